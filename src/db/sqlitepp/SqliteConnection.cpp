#include "db/sqlitepp/SqliteConnection.hpp"

#include <sqlite3.h>

#include "db/sqlitepp/SqliteException.hpp"

namespace sqlitepp {

SqliteConnection::~SqliteConnection() { close(); }

void SqliteConnection::open(const std::string& path) {
    close();
    sqlite3* db = nullptr;
    int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        std::string message = "SqliteConnection::open() : ";
        message += db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
        // A handle kept after a failed open would count as open and block every later attempt.
        sqlite3_close(db);
        throw ConnectionException(message);
    }
    db_ = db;
    // A run writes all its link rows in one transaction: once they outgrew the small page cache,
    // their dirty pages went out to the file and came back for every later insert, a cost that
    // grew with the rows held. They stay in memory until the commit instead.
    sqlite3_exec(db_, "PRAGMA cache_spill=OFF", nullptr, nullptr, nullptr);
    // For the same transaction: once one statement's undo record outgrew 64 KiB, it went to a
    // temporary file on disk, and so did every later statement's until the commit.
    sqlite3_exec(db_, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    cache_ = std::make_shared<StatementCache>();
}

void SqliteConnection::close() {
    // Idle statements first: a handle with statements left is not closed.
    cache_.reset();
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

bool SqliteConnection::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

std::unique_ptr<SqliteStatement> SqliteConnection::createStatement(const std::string& sql) {
    if (sqlite3_stmt* idle = cache_ ? cache_->take(sql) : nullptr)
        return std::make_unique<SqliteStatement>(sql, idle, db_, cache_);
    sqlite3_stmt* stmt = nullptr;
    // A kept statement outlives changes of the schema (an attached file, a new index, another
    // connection's table): this preparation compiles it again when it next runs, where the legacy
    // one would fail it for good.
    int result = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw QueryException(std::string("SqliteConnection::createStatement() : ") + sqlite3_errmsg(db_), result);
    }
    return std::make_unique<SqliteStatement>(sql, stmt, db_, cache_);
}

void SqliteConnection::executeStatement(const std::string& sql) {
    char* error = nullptr;
    int result = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (result != SQLITE_OK) {
        std::string message = "SqliteConnection::executeStatement() : ";
        if (error) {
            message += error;
            sqlite3_free(error);
        }
        throw QueryException(message, result);
    }
}

}  // namespace sqlitepp
