/*
 * Defines the user table and reads its first in-use row into a User entity, leaving a default
 * entity when none matches.
 */
#include "db/UserDAO.hpp"

namespace Orvy {
namespace DB {

std::string UserDAO::tableName() const { return "user"; }

std::string UserDAO::createTableSql() const {
    return "CREATE TABLE user(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id INTEGER NOT NULL, "
           "calendar_id TEXT, calendar_password TEXT, calendar_url TEXT, calendar_auth_type INTEGER NOT NULL DEFAULT "
           "1, version_no INTEGER)";
}

UserPtr UserDAO::findUser() {
    auto user = std::make_shared<User>();
    auto statement = createStatement("SELECT * FROM user WHERE status=?");
    // kStatusInUse selects the configured row; rows with any other status are never read.
    statement->bindInt(1, kStatusInUse);
    auto cursor = createCursor(*statement);
    // Only the first matching row is read, and further rows are ignored. The column indexes follow
    // createTableSql's order from id to version_no, so they depend on SELECT * keeping that
    // layout.
    if (cursor->next()) {
        user->id = cursor->getInt(0);
        user->status = cursor->getInt(1);
        user->users_id = cursor->getInt(2);
        user->calendar_id = cursor->getString(3);
        user->calendar_password = cursor->getString(4);
        user->calendar_url = cursor->getString(5);
        user->calendar_auth_type = cursor->getInt(6);
        user->version_no = cursor->getInt(7);
    }
    return user;
}

}  // namespace DB
}  // namespace Orvy
