#pragma once
// Base of the table access objects: one SQLite file each, its table created on first use,
// and the retry rule around the basic database steps.
#include <memory>
#include <string>
#include <vector>

#include "db/DaoExceptions.hpp"
#include "db/sqlitepp/SqliteConnection.hpp"
#include "db/sqlitepp/SqliteCursor.hpp"
#include "db/sqlitepp/SqliteException.hpp"
#include "db/sqlitepp/SqliteStatement.hpp"

namespace Orvy {
namespace DB {

class AbstractBaseDAO {
public:
    // A step is tried this often before its last failure reaches the caller (one pause after each other failure).
    static constexpr int kMaxAttempts = 602;

    AbstractBaseDAO() = default;
    AbstractBaseDAO(const AbstractBaseDAO&) = delete;
    AbstractBaseDAO& operator=(const AbstractBaseDAO&) = delete;
    virtual ~AbstractBaseDAO() = default;

    // Switches to another file and opens it at once; the same or an empty path changes nothing.
    virtual void setPath(const std::string& path);
    virtual sqlitepp::SqliteConnection& getConnection();
    virtual std::string createTableSql() const = 0;
    virtual std::string tableName() const = 0;
    // True for a table whose file is never made empty on purpose: an existing file without the
    // table is damaged (emptied or replaced) and is refused instead of being given a new table.
    virtual bool tableRequired() const { return false; }
    // "CREATE INDEX IF NOT EXISTS" texts of the table's indexes, made for old files too.
    virtual std::vector<std::string> createIndexSqls() const { return {}; }

    const std::string& getPath() const { return path_; }
    // The connection as it is, not opened when closed.
    sqlitepp::SqliteConnection& currentConnection() { return connection_; }

    // Retried steps.
    std::unique_ptr<sqlitepp::SqliteStatement> createStatement(const std::string& sql);
    void executeSql(const std::string& sql);
    void executeUpdate(sqlitepp::SqliteStatement& statement);
    std::unique_ptr<sqlitepp::SqliteCursor> createCursor(sqlitepp::SqliteStatement& statement);

    void beginTransaction();
    void endTransaction();
    // Rolls back a transaction left open by a failed write; never raises.
    void rollbackTransaction();

    // BEGIN, the work, END; on any failure the transaction is rolled back and the failure rethrown,
    // so the connection stays usable and no half-written rows remain. Inside a transaction that is
    // already open the work is a savepoint of it: it is undone alone on failure and otherwise
    // commits with the enclosing transaction.
    template <class Work>
    void inTransaction(Work&& work) {
        if (getConnection().inTransaction()) {
            executeSql("SAVEPOINT dao_work");
            try {
                work();
                executeSql("RELEASE dao_work");
            } catch (...) {
                rollbackSavepoint();
                throw;
            }
            return;
        }
        beginTransaction();
        try {
            work();
            endTransaction();
        } catch (...) {
            rollbackTransaction();
            throw;
        }
    }

    // Steps the statement to its end for a table where at most one row may match: no row gives a
    // new empty entity, one row what `read` makes of it, a second row raises SelectException.
    template <class Entity, class Read>
    std::shared_ptr<Entity> readOnlyRow(sqlitepp::SqliteStatement& statement, const std::string& secondRowMessage,
                                        Read read) {
        auto entity = std::make_shared<Entity>();
        auto cursor = createCursor(statement);
        while (cursor->next()) {
            if (cursor->getRowCount() > 1) throw SelectException(secondRowMessage);
            entity = read(*cursor);
        }
        return entity;
    }

    bool tableExists(const std::string& name);
    // The condition is complete SQL; callers build it only from numbers.
    bool existsWhere(const std::string& condition, const std::string& table);

    static void sleepSeconds(double seconds);

    // True for a failure that waiting cannot mend (not a database, corrupt, read-only, a statement
    // the file's tables do not fit, a broken constraint, a full disk, an I/O error): it is raised at
    // once, not retried.
    static bool isPermanent(const sqlitepp::SqliteException& failure);

    // "?,?,?" for an IN list of count bound values.
    static std::string placeholderList(std::size_t count);

protected:
    void ensureTable();
    void ensureIndexes();

    // Runs the step under the retry rule: failures that can pass (busy, locked) are waited out, the
    // others raised at once with the file named. A failure that took the open transaction with it
    // is never tried again: the step alone would run outside the work it belonged to (a COMMIT
    // would find no transaction, a write would commit by itself).
    template <class Step>
    auto retry(Step&& step) -> decltype(step()) {
        for (int failures = 0;; ++failures) {
            const bool inTransaction = connection_.inTransaction();
            try {
                return step();
            } catch (const sqlitepp::SqliteException& failure) {
                const bool transactionLost = inTransaction && !connection_.inTransaction();
                if (transactionLost || isPermanent(failure)) raisePermanent(failure, transactionLost);
                if (failures + 1 >= kMaxAttempts) throw;
                if (failures == 0) warnRetryStarts(failure);
                sleepSeconds(1.0);
            }
        }
    }

private:
    [[noreturn]] void raisePermanent(const sqlitepp::SqliteException& failure, bool transactionLost) const;
    // Opens the current path; a new file gets its table, so does an existing one of a table that
    // is not required, and an existing one of a required table without it raises
    // DamagedFileException.
    void openAndEnsureTable();
    // Makes a missing file whole, its table in it, under a name of its own and moves it into
    // place: no other process ever finds the file there without its table, which is damage for a
    // required one. Leaves the path missing when the folder takes no new file.
    void placeNewFile();
    void warnRetryStarts(const sqlitepp::SqliteException& failure) const;
    // Undoes the innermost savepoint's work; the enclosing transaction stays open.
    void rollbackSavepoint();

    bool initialised_ = false;
    std::string path_;
    sqlitepp::SqliteConnection connection_;
};

}  // namespace DB
}  // namespace Orvy
