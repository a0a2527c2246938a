/*
 * Each helper works through the shared service manager, whose home path an ApiTestHome has already
 * set, so rows land in the temporary tree. Credentials and system rows are inserted with bound SQL
 * after a service call that makes sure the table exists.
 */
#include "api/support/ClientFixtures.hpp"

#include <stdexcept>
#include <vector>

#include "app/StringUtil.hpp"
#include "db/Path.hpp"
#include "db/ServiceManager.hpp"
#include "support/HomeTreeRows.hpp"

namespace apitest {

int addUsersRow(int status, int groupwareId) {
    Orvy::DB::Users row;
    row.status = status;
    row.dn_user_id = groupwareId;
    auto& users = Orvy::Service::serviceManager.getUserService();
    users.saveUsers(row);
    // The new row's id is read from the last element of getAllUsers, which assumes the row just
    // saved comes last.
    return users.getAllUsers()->back()->id;
}

int usersStatus(int usersId) { return Orvy::Service::serviceManager.getUserService().getUsers(usersId)->status; }

void addCredentials(int usersId, const std::string& loginName, const std::string& password, int authority) {
    Orvy::Service::serviceManager.getUserService().getDesknetsUser(usersId);  // creates the table
    // The database file is chosen per user from the users id as text, and the password goes
    // through storedPassword before insertion.
    dbtest::runBound(Orvy::DB::Path::getUserPath(Orvy::DB::kPathCybozuUserDb, Orvy::toString(usersId)),
                     "INSERT INTO cybozu_user (users_id, login_id, password, authority) VALUES (?, ?, ?, ?)",
                     {Orvy::toString(usersId), loginName, dbtest::storedPassword(password), Orvy::toString(authority)});
}

void putSystemValue(const ApiTestHome&, const std::string& code, const std::string& value) {
    Orvy::Service::serviceManager.getSystemService().getValue("none");  // creates the table
    dbtest::runBound(Orvy::DB::Path::getPath(Orvy::DB::kPathSystemDb), "INSERT INTO system (code, value) VALUES (?, ?)",
                     {code, value});
}

}  // namespace apitest
