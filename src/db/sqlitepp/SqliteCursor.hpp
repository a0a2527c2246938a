#pragma once
// Steps a statement row by row. Never outlives its statement.
#include <functional>
#include <string>

#include "db/sqlitepp/SqliteStatement.hpp"

namespace sqlitepp {

class SqliteCursor {
public:
    explicit SqliteCursor(const SqliteStatement& statement);
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;
    virtual ~SqliteCursor() = default;

    // Runs one attempt of a step and may run it again after a failure (the owner's retry rule);
    // without one, a failed step raises at once.
    using StepRunner = std::function<void(const std::function<void()>&)>;
    void setStepRunner(StepRunner runner) { runner_ = std::move(runner); }

    // True when a row is current; false once the rows are done.
    bool next();
    bool isDone() const { return done_; }
    int getRowCount() const { return rowCount_; }
    int getColumnCount() const { return columnCount_; }

    // Column indexes start at 0; NULL reads as 0 or "".
    int getInt(int column) const;
    std::string getString(int column) const;
    void checkResult(int result) const;

private:
    // One sqlite3_step; a failure resets the statement so that another attempt starts over.
    bool stepOnce();

    StepRunner runner_;
    bool replay_ = false;  // a failed attempt reset the statement: rows already read come again first
    bool done_ = false;
    int rowCount_ = 0;
    int columnCount_ = 0;
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

}  // namespace sqlitepp
