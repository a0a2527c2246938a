#pragma once
// A prepared statement; finalized when destroyed, or given back to the cache of its connection
// while that connection is open.
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlitepp {

class StatementCache;

class SqliteStatement {
public:
    SqliteStatement(const std::string& sql, sqlite3_stmt* stmt, sqlite3* db,
                    std::weak_ptr<StatementCache> cache = std::weak_ptr<StatementCache>())
        : sql_(sql), stmt_(stmt), db_(db), cache_(std::move(cache)) {}
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    virtual ~SqliteStatement();

    // Bind indexes start at 1. A failed bind raises at once.
    void bindInt(int index, int value);
    // The bytes are bound as they are, up to the first NUL.
    void bindString(int index, const std::string& value);
    void bindNull(int index);
    void checkResult(int result) const;

    const std::string& sql() const { return sql_; }
    sqlite3_stmt* handle() const { return stmt_; }
    sqlite3* database() const { return db_; }

private:
    std::string sql_;
    sqlite3_stmt* stmt_;
    sqlite3* db_;
    // Expired once the connection closed: the statement is then finalized alone.
    std::weak_ptr<StatementCache> cache_;
};

}  // namespace sqlitepp
