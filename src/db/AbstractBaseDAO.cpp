#include "db/AbstractBaseDAO.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>

#include "app/StringUtil.hpp"
#include "app/UserLog.hpp"
#include "platform/RenameFile.hpp"
#include "platform/Sleeper.hpp"

namespace Orvy {
namespace DB {

void AbstractBaseDAO::setPath(const std::string& path) {
    if (path.empty() || path == path_) return;
    connection_.close();
    initialised_ = false;
    path_ = path;
    openAndEnsureTable();
}

sqlitepp::SqliteConnection& AbstractBaseDAO::getConnection() {
    if (connection_.isOpen()) return connection_;
    openAndEnsureTable();
    return connection_;
}

void AbstractBaseDAO::openAndEnsureTable() {
    boost::system::error_code unknown;
    const bool existed = boost::filesystem::exists(path_, unknown);
    if (!existed) placeNewFile();
    try {
        connection_.open(path_);
    } catch (const sqlitepp::ConnectionException& failure) {
        throw sqlitepp::ConnectionException(format("%s FILE[%s]", failure.what(), path_));
    }
    if (initialised_) return;
    if (existed && tableRequired() && !tableExists(tableName())) {
        // Closed again, so every later access meets the same verdict instead of a missing table.
        connection_.close();
        throw DamagedFileException(format("DAMAGED FILE[%s]: NO TABLE %s", path_, tableName()));
    }
    ensureTable();
    initialised_ = true;
}

std::unique_ptr<sqlitepp::SqliteStatement> AbstractBaseDAO::createStatement(const std::string& sql) {
    sqlitepp::SqliteConnection& connection = getConnection();
    return retry([&] { return connection.createStatement(sql); });
}

void AbstractBaseDAO::executeSql(const std::string& sql) {
    sqlitepp::SqliteConnection& connection = getConnection();
    retry([&] { connection.executeStatement(sql); });
}

void AbstractBaseDAO::executeUpdate(sqlitepp::SqliteStatement& statement) {
    getConnection();
    retry([&] {
        int result = sqlite3_step(statement.handle());
        if (result == SQLITE_ROW || result == SQLITE_DONE) return;
        // The reset gives the step's real code (and makes the statement ready for another attempt).
        int code = sqlite3_reset(statement.handle());
        statement.checkResult(code != SQLITE_OK ? code : result);
    });
}

std::unique_ptr<sqlitepp::SqliteCursor> AbstractBaseDAO::createCursor(sqlitepp::SqliteStatement& statement) {
    getConnection();
    auto cursor = retry([&] { return std::make_unique<sqlitepp::SqliteCursor>(statement); });
    // Stepping reads the file, so a busy database shows there: the steps fall under the rule too.
    cursor->setStepRunner([this](const std::function<void()>& step) { retry(step); });
    return cursor;
}

void AbstractBaseDAO::beginTransaction() { executeSql("BEGIN TRANSACTION"); }

void AbstractBaseDAO::endTransaction() { executeSql("END TRANSACTION"); }

void AbstractBaseDAO::rollbackTransaction() {
    if (!connection_.inTransaction()) return;
    try {
        connection_.executeStatement("ROLLBACK TRANSACTION");
    } catch (const sqlitepp::SqliteException&) {
        // Closing the connection is the last way to drop the transaction and its locks.
        connection_.close();
    }
}

void AbstractBaseDAO::rollbackSavepoint() {
    try {
        connection_.executeStatement("ROLLBACK TO dao_work");
        connection_.executeStatement("RELEASE dao_work");
    } catch (const sqlitepp::SqliteException&) {
        // Closing the connection is the last way to drop the work and its locks (the enclosing
        // transaction goes with it).
        connection_.close();
    }
}

bool AbstractBaseDAO::isPermanent(const sqlitepp::SqliteException& failure) {
    const auto* query = dynamic_cast<const sqlitepp::QueryException*>(&failure);
    if (query == nullptr) return false;
    switch (query->code() & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_SCHEMA: return false;
        default: return true;
    }
}

void AbstractBaseDAO::raisePermanent(const sqlitepp::SqliteException& failure, bool transactionLost) const {
    const auto* query = dynamic_cast<const sqlitepp::QueryException*>(&failure);
    const int code = query != nullptr ? query->code() : SQLITE_ERROR;
    throw sqlitepp::QueryException(
        format("%s%s FILE[%s]", failure.what(), transactionLost ? " (TRANSACTION ROLLED BACK)" : "", path_), code);
}

void AbstractBaseDAO::warnRetryStarts(const sqlitepp::SqliteException& failure) const {
    UserLog::forRun().warn(format("DATABASE RETRY FILE[%s] MESSAGE[%s]", path_, failure.what()));
}

void AbstractBaseDAO::placeNewFile() {
    const std::string made = format("%s.new-%d", path_, static_cast<int>(::getpid()));
    boost::system::error_code ignored;
    const auto discard = [&] {
        boost::filesystem::remove(made, ignored);
        boost::filesystem::remove(made + "-journal", ignored);
    };
    discard();
    try {
        sqlitepp::SqliteConnection connection;
        connection.open(made);
        connection.executeStatement("BEGIN TRANSACTION");
        connection.executeStatement(createTableSql());
        connection.executeStatement("END TRANSACTION");
    } catch (const sqlitepp::SqliteException&) {
        // Opening the path itself then says what is wrong with the folder.
        discard();
        return;
    }
    // Refused when another process placed its file first: that one holds the table just the same.
    if (!platform::renameNoReplace(made, path_)) discard();
}

void AbstractBaseDAO::ensureTable() {
    if (!tableExists(tableName())) {
        // Another process may make the table meanwhile: it is looked for again under the write lock.
        executeSql("BEGIN IMMEDIATE TRANSACTION");
        try {
            if (!tableExists(tableName())) executeSql(createTableSql());
            endTransaction();
        } catch (...) {
            rollbackTransaction();
            throw;
        }
    }
    ensureIndexes();
}

void AbstractBaseDAO::ensureIndexes() {
    for (const std::string& sql : createIndexSqls()) {
        // An index only speeds lookups up: a file that is locked, read-only or holds an older
        // table without the column is used as it is, without waiting for the retry rule.
        try {
            connection_.executeStatement(sql);
        } catch (const sqlitepp::SqliteException&) {
        }
    }
}

bool AbstractBaseDAO::tableExists(const std::string& name) {
    auto statement = createStatement("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?");
    statement->bindString(1, name);
    auto cursor = createCursor(*statement);
    return cursor->next() && cursor->getInt(0) >= 1;
}

bool AbstractBaseDAO::existsWhere(const std::string& condition, const std::string& table) {
    auto statement = createStatement("SELECT count(*) FROM " + table + " WHERE " + condition);
    auto cursor = createCursor(*statement);
    return cursor->next() && cursor->getInt(0) >= 1;
}

void AbstractBaseDAO::sleepSeconds(double seconds) {
    platform::sleepMilliseconds(static_cast<unsigned int>(seconds * 1000));
}

std::string AbstractBaseDAO::placeholderList(std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += i == 0 ? "?" : ",?";
    return list;
}

}  // namespace DB
}  // namespace Orvy
