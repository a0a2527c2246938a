/*
 * Reads the cybozu_user table. The constructor sets the default key string, setPasswordKey may
 * replace it, and each read deciphers the stored password with whatever key is set at that moment.
 * findByUsersId binds the users id, takes only the first row in id order, and maps it column by
 * column into a DesknetsUser.
 */
#include "db/DesknetsUserDAO.hpp"

#include "db/DaoExceptions.hpp"
#include "db/PasswordCodec.hpp"

namespace Orvy {
namespace DB {

DesknetsUserDAO::DesknetsUserDAO() : passwordKey_(kDefaultPasswordKey) {}

std::string DesknetsUserDAO::tableName() const { return "cybozu_user"; }

std::string DesknetsUserDAO::createTableSql() const {
    return "CREATE TABLE " + tableName() +
           " (  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL DEFAULT 0, cb_user_id INTEGER NOT NULL DEFAULT 0, "
           "login_id TEXT, password TEXT, name TEXT, mail_address TEXT, rss_id TEXT, stoken TEXT, authority INTEGER)";
}

DesknetsUserPtr DesknetsUserDAO::findByUsersId(int usersId) {
    if (usersId < 1) throw SelectException("ID IS NULL");
    // Several rows for one users id are allowed. ORDER BY id with a single next() returns the
    // lowest id and ignores the rest.
    auto statement = createStatement("SELECT * FROM " + tableName() + " WHERE users_id = ? ORDER BY id ASC");
    statement->bindInt(1, usersId);
    auto cursor = createCursor(*statement);
    // When no row matches, the result is a fresh entity with id 0, not a null pointer.
    return cursor->next() ? readDesknetsUser(*cursor) : std::make_shared<DesknetsUser>();
}

DesknetsUserPtr DesknetsUserDAO::readDesknetsUser(const sqlitepp::SqliteCursor& cursor) const {
    auto user = std::make_shared<DesknetsUser>();
    // Columns are read by position from SELECT *, so positions 0 to 9 must keep the order
    // createTableSql gives them.
    user->id = cursor.getInt(0);
    user->users_id = cursor.getInt(1);
    user->cb_user_id = cursor.getInt(2);
    user->login_id = cursor.getString(3);
    // A non-empty stored password with a key string under 16 bytes makes decodePassword throw
    // std::invalid_argument here, which ends the whole read.
    user->password = decodePassword(cursor.getString(4), passwordKey_);
    user->name = cursor.getString(5);
    user->mail_address = cursor.getString(6);
    user->rss_id = cursor.getString(7);
    user->stoken = cursor.getString(8);
    user->authority = cursor.getInt(9);
    return user;
}

}  // namespace DB
}  // namespace Orvy
