#include "api/support/ClientFixtures.hpp"

#include <sqlite3.h>

#include <stdexcept>
#include <vector>

#include "db/Path.hpp"
#include "db/PasswordCodec.hpp"
#include "db/ServiceManager.hpp"
#include "app/StringUtil.hpp"

namespace apitest {
namespace {

void execute(const std::string& file, const std::string& sql, const std::vector<std::string>& values) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + file);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        const std::string error = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(error + " in " + sql);
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                          SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (rc != SQLITE_DONE) throw std::runtime_error("cannot run " + sql);
}

// The stored form: the counter-mode transform with every NUL byte written as "\0".
std::string storedPassword(const std::string& clear) {
    const std::string cipher = Orvy::DB::cryptCtr(clear, Orvy::DB::kDefaultPasswordKey);
    std::string stored;
    for (char c : cipher) stored += c == '\0' ? std::string("\\0") : std::string(1, c);
    if (Orvy::DB::decodePassword(stored, Orvy::DB::kDefaultPasswordKey) != clear)
        throw std::runtime_error("choose another test password");
    return stored;
}

}  // namespace

int addUsersRow(int status, int groupwareId) {
    Orvy::DB::Users row;
    row.status = status;
    row.dn_user_id = groupwareId;
    auto& users = Orvy::Service::serviceManager.getUserService();
    users.saveUsers(row);
    return users.getAllUsers()->back()->id;
}

int usersStatus(int usersId) { return Orvy::Service::serviceManager.getUserService().getUsers(usersId)->status; }

void addCredentials(int usersId, const std::string& loginName, const std::string& password, int authority) {
    Orvy::Service::serviceManager.getUserService().getDesknetsUser(usersId);  // creates the table
    execute(Orvy::DB::Path::getUserPath(Orvy::DB::PATH_CYBOZU_USER_DB, Orvy::toString(usersId)),
            "INSERT INTO cybozu_user (users_id, login_id, password, authority) VALUES (?, ?, ?, ?)",
            {Orvy::toString(usersId), loginName, storedPassword(password), Orvy::toString(authority)});
}

void putSystemValue(const ApiTestHome&, const std::string& code, const std::string& value) {
    Orvy::Service::serviceManager.getSystemService().getValue("none");  // creates the table
    execute(Orvy::DB::Path::getPath(Orvy::DB::PATH_SYSTEM_DB), "INSERT INTO system (code, value) VALUES (?, ?)",
            {code, value});
}

}  // namespace apitest
