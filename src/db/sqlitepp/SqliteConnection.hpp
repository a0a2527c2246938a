#pragma once
// One SQLite database handle. Owned by value by a table access object.
#include <memory>
#include <string>

#include "db/sqlitepp/SqliteStatement.hpp"
#include "db/sqlitepp/StatementCache.hpp"

struct sqlite3;

namespace sqlitepp {

class SqliteConnection {
public:
    SqliteConnection() = default;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    virtual ~SqliteConnection();

    // Opens (creating when missing) the file; a failed open leaves the connection closed.
    void open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }

    // True while a transaction is open on this connection.
    bool inTransaction() const;

    // A statement of this text prepared before and not in use is reused (reset, no bindings).
    std::unique_ptr<SqliteStatement> createStatement(const std::string& sql);
    void executeStatement(const std::string& sql);

private:
    sqlite3* db_ = nullptr;
    // Present while open; statements still in use when it closes are finalized by themselves.
    std::shared_ptr<StatementCache> cache_;
};

}  // namespace sqlitepp
