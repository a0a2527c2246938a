#pragma once
// One SQLite database handle. Owned by value by a table access object.
#include <memory>
#include <string>

#include "db/sqlitepp/SqliteStatement.hpp"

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

    std::unique_ptr<SqliteStatement> createStatement(const std::string& sql);
    void executeStatement(const std::string& sql);

private:
    sqlite3* db_ = nullptr;
};

}  // namespace sqlitepp
