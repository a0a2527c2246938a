/*
 * Steps a prepared statement and reads columns of its current row, counting the rows read so that
 * a step failing partway can be retried. A failed step resets the statement, and the next attempt
 * first steps silently past the rows already read before it returns a new one. A step runner, when
 * set, wraps each attempt so the owner's retry rule can run it again.
 */
#include "db/sqlitepp/SqliteCursor.hpp"

#include <sqlite3.h>

#include "db/sqlitepp/SqliteException.hpp"

namespace sqlitepp {

// A null handle gives a column count of 0, so every column read on such a cursor throws
// SQLITE_RANGE.
SqliteCursor::SqliteCursor(const SqliteStatement& statement)
    : columnCount_(statement.handle() ? sqlite3_column_count(statement.handle()) : 0),
      db_(statement.database()),
      stmt_(statement.handle()) {}

bool SqliteCursor::next() {
    bool row = false;
    if (runner_)
        runner_([&] { row = stepOnce(); });
    else
        row = stepOnce();
    return row;
}

bool SqliteCursor::stepOnce() {
    if (replay_) {
        // Example: 3 rows were read, then a busy failure. rowCount_ is 3 and replay_ is true, so
        // the retry steps 3 rows without counting them. The next step returns the fourth row and
        // rowCount_ becomes 4.
        for (int skipped = 0; skipped < rowCount_; ++skipped) {
            int result = sqlite3_step(stmt_);
            if (result == SQLITE_ROW) continue;
            // Fewer rows than before the reset: those already read can no longer be trusted.
            if (result == SQLITE_DONE)
                throw QueryException("SqliteCursor::next() : rows changed during a retry", SQLITE_ABORT);
            int code = sqlite3_reset(stmt_);
            checkResult(code != SQLITE_OK ? code : result);
        }
        replay_ = false;
    }
    int result = sqlite3_step(stmt_);
    if (result == SQLITE_ROW) {
        ++rowCount_;
        return true;
    }
    if (result == SQLITE_DONE) {
        done_ = true;
        return false;
    }
    // The reset gives the step's real code (and makes the statement ready for another attempt).
    int code = sqlite3_reset(stmt_);
    // With no rows read, the reset statement starts from its first row anyway, so there is nothing
    // to skip.
    replay_ = rowCount_ > 0;
    checkResult(code != SQLITE_OK ? code : result);
    return false;
}

int SqliteCursor::getInt(int column) const {
    if (column < 0 || column >= columnCount_) throw QueryException("getInt", SQLITE_RANGE);
    return sqlite3_column_int(stmt_, column);
}

std::string SqliteCursor::getString(int column) const {
    if (column < 0 || column >= columnCount_) throw QueryException("getString", SQLITE_RANGE);
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

void SqliteCursor::checkResult(int result) const {
    if (result != 0) {
        throw QueryException(std::string("SqliteCursor::checkResult() : ") + sqlite3_errmsg(db_), result);
    }
}

}  // namespace sqlitepp
