/*
 * Maps the users table: creates its schema, reads rows by position into Users entities, and
 * inserts or updates rows. SQLite's local-time datetime function stamps the rows; the caller
 * supplies no dates.
 */
#include "db/UsersDAO.hpp"

#include "db/DaoExceptions.hpp"

namespace Orvy {
namespace DB {
namespace {

// The indexes follow createTableSql's column order (id, status, trigger, dn_user_id,
// register_datetime, update_datetime, version_no), on which SELECT * depends.
UsersPtr readUsers(const sqlitepp::SqliteCursor& cursor) {
    auto users = std::make_shared<Users>();
    users->id = cursor.getInt(0);
    users->status = cursor.getInt(1);
    users->trigger = cursor.getInt(2);
    users->dn_user_id = cursor.getInt(3);
    users->register_datetime = cursor.getString(4);
    users->update_datetime = cursor.getString(5);
    users->version_no = cursor.getInt(6);
    return users;
}

}  // namespace

std::string UsersDAO::tableName() const { return "users"; }

std::string UsersDAO::createTableSql() const {
    return "CREATE TABLE users (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, trigger INTEGER NOT NULL "
           "DEFAULT 0, dn_user_id INTEGER NOT NULL, register_datetime TEXT NOT NULL, update_datetime TEXT NOT NULL, "
           "version_no INTEGER DEFAULT 1)";
}

UsersPtr UsersDAO::findById(int id) {
    if (id < 1) throw SelectException("ID IS NULL");
    auto statement = createStatement("SELECT * FROM users WHERE id=? ORDER BY id ASC");
    statement->bindInt(1, id);
    auto cursor = createCursor(*statement);
    // With no matching row the caller gets a newly constructed Users entity rather than a null
    // pointer.
    return cursor->next() ? readUsers(*cursor) : std::make_shared<Users>();
}

UsersListPtr UsersDAO::findAll() {
    auto list = std::make_shared<UsersList>();
    auto statement = createStatement("SELECT * FROM users WHERE status>=?");
    // Only rows whose status is at least Users::kStatusInactive are listed; lower statuses are
    // left out.
    statement->bindInt(1, Users::kStatusInactive);
    auto cursor = createCursor(*statement);
    while (cursor->next()) list->push_back(readUsers(*cursor));
    return list;
}

void UsersDAO::insert(const Users& users) {
    // trigger and version_no take their column defaults (0 and 1), SQLite assigns the id, and both
    // timestamps get the same local time.
    auto statement = createStatement(
        "INSERT INTO users(status,dn_user_id,register_datetime,update_datetime) "
        "VALUES(?,?,datetime('now','localtime'),datetime('now','localtime'))");
    statement->bindInt(1, users.status);
    statement->bindInt(2, users.dn_user_id);
    executeUpdate(*statement);
}

void UsersDAO::update(const Users& users) {
    auto statement = createStatement(
        "UPDATE users SET status=?,trigger=?/*,dn_user_id=?*/,update_datetime=datetime('now','localtime') WHERE id=?");
    statement->bindInt(1, users.status);
    statement->bindInt(2, users.trigger);
    // Index 3 is the WHERE id placeholder, because the commented-out one does not count.
    statement->bindInt(3, users.id);
    executeUpdate(*statement);
}

}  // namespace DB
}  // namespace Orvy
