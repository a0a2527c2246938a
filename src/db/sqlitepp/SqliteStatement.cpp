/*
 * Binds values to a prepared statement and checks every SQLite result, raising a QueryException
 * with the connection's message. When destroyed, it gives its handle back to the connection's
 * cache while that cache still exists, and otherwise finalizes it.
 */
#include "db/sqlitepp/SqliteStatement.hpp"

#include <sqlite3.h>

#include <cstring>

#include "db/sqlitepp/SqliteException.hpp"
#include "db/sqlitepp/StatementCache.hpp"

namespace sqlitepp {

SqliteStatement::~SqliteStatement() {
    if (!stmt_) return;
    if (auto cache = cache_.lock())
        cache->give(sql_, stmt_);
    else
        sqlite3_finalize(stmt_);
}

void SqliteStatement::bindInt(int index, int value) { checkResult(sqlite3_bind_int(stmt_, index, value)); }

void SqliteStatement::bindString(int index, const std::string& value) {
    const char* text = value.c_str();
    // SQLITE_TRANSIENT makes SQLite copy the text, so value may go away right after the call.
    checkResult(sqlite3_bind_text(stmt_, index, text, static_cast<int>(std::strlen(text)), SQLITE_TRANSIENT));
}

void SqliteStatement::bindNull(int index) { checkResult(sqlite3_bind_null(stmt_, index)); }

void SqliteStatement::checkResult(int result) const {
    if (result != 0) {
        throw QueryException(std::string("SqliteStatement::checkResult() : ") + sqlite3_errmsg(db_), result);
    }
}

}  // namespace sqlitepp
