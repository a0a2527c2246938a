/*
 * Tests the sqlitepp wrapper. SqliteConnection opens a file, runs statements and hands out
 * prepared statements. SqliteStatement binds parameters, and SqliteCursor steps a statement and
 * reads its columns. Failures surface as QueryException or ConnectionException, which carry the
 * SQLite result code and a text that starts with the throwing method's name. The connection keeps
 * prepared statements in a StatementCache keyed by SQL text. The middle tests check that a kept
 * statement comes back reset and unbound, holds no lock, and survives schema changes, rollbacks
 * and its own failures. They also check that the cache is bounded and is finalized on close.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>

#include "db/sqlitepp/FormatSql.hpp"
#include "db/sqlitepp/SqliteConnection.hpp"
#include "db/sqlitepp/SqliteCursor.hpp"
#include "db/sqlitepp/SqliteException.hpp"
#include "db/sqlitepp/StatementCache.hpp"
#include "support/DbTempFolder.hpp"

using namespace sqlitepp;

namespace {

class SqliteWrapper : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh file with table t. The id column is the rowid, so inserts name
        // only n and s.
        connection.open(folder.file("t.db"));
        connection.executeStatement("CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER, s TEXT)");
    }
    dbtest::DbTempFolder folder;
    SqliteConnection connection;
};

TEST_F(SqliteWrapper, NullReadsAsZeroAndEmptyText) {
    connection.executeStatement("INSERT INTO t(n,s) VALUES(NULL,NULL)");
    auto statement = connection.createStatement("SELECT n,s FROM t");
    SqliteCursor cursor(*statement);
    // NULL columns read as 0 and as an empty string instead of raising an error.
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(0, cursor.getInt(0));
    EXPECT_EQ("", cursor.getString(1));
    EXPECT_EQ(1, cursor.getRowCount());
    EXPECT_FALSE(cursor.next());
    EXPECT_TRUE(cursor.isDone());
}

TEST_F(SqliteWrapper, ColumnOutOfRangeRaisesCode25OnAValidRow) {
    connection.executeStatement("INSERT INTO t(n,s) VALUES(1,'a')");
    auto statement = connection.createStatement("SELECT n,s FROM t");
    SqliteCursor cursor(*statement);
    ASSERT_TRUE(cursor.next());
    struct Case {
        bool text;
        int column;
        const char* message;
    };
    // The index is checked against the row's column count. Past the end (2 of 2 columns) and
    // negative indexes are both refused with SQLITE_RANGE and a text that is just the method name.
    for (const Case& c : {Case{false, 2, "getInt"}, Case{true, 2, "getString"}, Case{true, -1, "getString"},
                          Case{false, -1, "getInt"}}) {
        try {
            if (c.text)
                cursor.getString(c.column);
            else
                cursor.getInt(c.column);
            ADD_FAILURE() << "no exception for column " << c.column;
        } catch (const QueryException& e) {
            EXPECT_STREQ(c.message, e.what());
            EXPECT_EQ(SQLITE_RANGE, e.code());
        }
    }
}

TEST_F(SqliteWrapper, SyntaxErrorFailsInCreateStatementWithSqlitesText) {
    try {
        connection.createStatement("SELEC * FROM t");
        FAIL();
    } catch (const QueryException& e) {
        // The text starts with the method name and carries SQLite's own error message after it.
        EXPECT_EQ(0u, std::string(e.what()).find("SqliteConnection::createStatement() : "));
        EXPECT_NE(std::string::npos, std::string(e.what()).find("syntax error"));
        EXPECT_EQ(SQLITE_ERROR, e.code());
    }
}

TEST_F(SqliteWrapper, ExecuteStatementFailureCarriesSqlitesText) {
    try {
        connection.executeStatement("INSERT INTO missing VALUES(1)");
        FAIL();
    } catch (const QueryException& e) {
        EXPECT_EQ("SqliteConnection::executeStatement() : no such table: missing", std::string(e.what()));
    }
}

TEST_F(SqliteWrapper, TextIsBoundUpToItsFirstNul) {
    auto insert = connection.createStatement("INSERT INTO t(s) VALUES(?)");
    // The bound text stops at the first NUL: five bytes go in and two are stored, as the blob
    // length read back shows.
    insert->bindString(1, std::string("ab\0cd", 5));
    // sqlite3_step on the raw handle runs the insert without a cursor.
    ASSERT_EQ(SQLITE_DONE, sqlite3_step(insert->handle()));
    auto select = connection.createStatement("SELECT s, length(CAST(s AS BLOB)) FROM t");
    SqliteCursor cursor(*select);
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ("ab", cursor.getString(0));
    EXPECT_EQ(2, cursor.getInt(1));
}

TEST_F(SqliteWrapper, BindOutOfRangeRaisesAtOnce) {
    auto statement = connection.createStatement("SELECT * FROM t WHERE n=?");
    // Binding index 2 on a statement with one parameter, or index 0 (SQLite numbers parameters
    // from 1), fails inside the bind call itself, not later at the step.
    EXPECT_THROW(statement->bindInt(2, 1), QueryException);
    try {
        statement->bindNull(0);
        FAIL();
    } catch (const QueryException& e) {
        EXPECT_EQ(SQLITE_RANGE, e.code());
        EXPECT_EQ(0u, std::string(e.what()).find("SqliteStatement::checkResult() : "));
    }
}

TEST_F(SqliteWrapper, SteppingAConstraintFailureRaisesFromTheCursor) {
    connection.executeStatement("CREATE TABLE u(k TEXT UNIQUE)");
    connection.executeStatement("INSERT INTO u VALUES('x')");
    auto statement = connection.createStatement("INSERT INTO u VALUES('x')");
    SqliteCursor cursor(*statement);
    try {
        // A constraint error shows up only when the statement is stepped, so it is raised by the
        // cursor and not by createStatement.
        cursor.next();
        FAIL();
    } catch (const QueryException& e) {
        EXPECT_EQ(0u, std::string(e.what()).find("SqliteCursor::checkResult() : "));
    }
}

// Statements kept by the connection for their text: each use starts like a fresh one.

int statementsOn(sqlite3* db) {
    int count = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++count;
    return count;
}

std::string firstText(SqliteStatement& statement) {
    SqliteCursor cursor(statement);
    return cursor.next() ? cursor.getString(0) : "<none>";
}

TEST_F(SqliteWrapper, AStatementRunAgainIsReusedWithoutItsBindingsOrPosition) {
    connection.executeStatement("INSERT INTO t(n,s) VALUES(1,'a'),(2,'b')");
    const std::string sql = "SELECT s FROM t WHERE n>=? ORDER BY n";
    sqlite3_stmt* first = nullptr;
    {
        auto statement = connection.createStatement(sql);
        // The raw handle is recorded to show that a later createStatement with the same text
        // returns this very prepared statement.
        first = statement->handle();
        statement->bindInt(1, 2);
        EXPECT_EQ("b", firstText(*statement));
    }
    {
        // Once the first holder is gone, the same text gets the kept statement back with the
        // earlier binding of 2 cleared, and n>=NULL matches no row.
        auto again = connection.createStatement(sql);
        EXPECT_EQ(first, again->handle());
        EXPECT_EQ("<none>", firstText(*again));  // the unbound value is NULL, as on a new statement
    }
    auto third = connection.createStatement(sql);
    EXPECT_EQ(first, third->handle());
    // Binding 1 returns "a", so the cursor position the second use left behind was reset as well.
    third->bindInt(1, 1);
    EXPECT_EQ("a", firstText(*third));  // from the first row again
}

TEST_F(SqliteWrapper, ATextInUseIsPreparedOnceMoreAndOnlyOneIsKept) {
    connection.executeStatement("INSERT INTO t(n,s) VALUES(1,'a'),(2,'b')");
    const std::string sql = "SELECT s FROM t ORDER BY n";
    {
        auto outer = connection.createStatement(sql);
        SqliteCursor cursor(*outer);
        ASSERT_TRUE(cursor.next());
        // While outer is still stepping, the kept statement is busy, so the same text is prepared
        // a second time. Each cursor then advances on its own.
        auto inner = connection.createStatement(sql);
        EXPECT_NE(outer->handle(), inner->handle());
        EXPECT_EQ("a", firstText(*inner));
        ASSERT_TRUE(cursor.next());
        EXPECT_EQ("b", cursor.getString(0));
    }
    // After both are released only one prepared statement is left: the cache keeps one per text
    // and the extra one is finalized.
    EXPECT_EQ(1, statementsOn(connection.handle()));
}

TEST_F(SqliteWrapper, AKeptStatementHoldsNoLockOnceGivenBack) {
    connection.executeStatement("INSERT INTO t(n,s) VALUES(1,'a'),(2,'b')");
    {
        auto statement = connection.createStatement("SELECT s FROM t");
        SqliteCursor cursor(*statement);
        ASSERT_TRUE(cursor.next());  // a read left unfinished
    }
    // The other connection can take an exclusive lock only if the unfinished read was reset when
    // its statement went back to the cache.
    dbtest::RawDb other(folder.file("t.db"));
    other.exec("BEGIN EXCLUSIVE");
    other.exec("INSERT INTO t(n,s) VALUES(3,'c')");
    other.exec("COMMIT");
}

TEST_F(SqliteWrapper, AKeptStatementRunsAfterTheSchemaChanged) {
    connection.executeStatement("INSERT INTO t(n,s) VALUES(1,'a')");
    const std::string sql = "SELECT s FROM t WHERE n=1";
    EXPECT_EQ("a", firstText(*connection.createStatement(sql)));
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    dbtest::RawDb other(folder.file("t.db"));
    // Each change invalidates prepared statements in its own way, and the kept SELECT must still
    // run after each one. The order matters: the detach needs the earlier attach, and the drop
    // needs the index made first.
    for (const Case& c : std::initializer_list<Case>{
             {"index made by this connection", [&] { connection.executeStatement("CREATE INDEX t_n ON t(n)"); }},
             {"table made by another connection", [&] { other.exec("CREATE TABLE v(x)"); }},
             {"file attached", [&] { connection.executeStatement("ATTACH DATABASE ':memory:' AS side"); }},
             {"file detached", [&] { connection.executeStatement("DETACH DATABASE side"); }},
             {"table rebuilt by another connection",
              [&] { other.exec("DROP INDEX t_n; ALTER TABLE t ADD COLUMN extra TEXT"); }}}) {
        c.change();
        EXPECT_EQ("a", firstText(*connection.createStatement(sql))) << c.name;
    }
}

TEST_F(SqliteWrapper, AKeptWriteIsUsableAfterItsTransactionAndSavepointRolledBack) {
    const std::string sql = "INSERT INTO t(n,s) VALUES(?,'x')";
    auto insert = [&](int n) {
        // The statement is taken from the cache on each call, so every insert reuses one kept
        // write.
        auto statement = connection.createStatement(sql);
        statement->bindInt(1, n);
        SqliteCursor cursor(*statement);
        cursor.next();
    };
    connection.executeStatement("BEGIN");
    insert(1);
    connection.executeStatement("SAVEPOINT work");
    insert(2);
    connection.executeStatement("ROLLBACK TO work");
    connection.executeStatement("RELEASE work");
    connection.executeStatement("ROLLBACK");
    insert(3);
    dbtest::RawDb other(folder.file("t.db"));
    // The outer ROLLBACK undoes rows 1 and 2. Only row 3, inserted afterwards by the kept
    // statement, remains, as a second connection confirms.
    EXPECT_EQ("3", other.text("SELECT group_concat(n) FROM t"));
}

TEST_F(SqliteWrapper, AKeptStatementFailingOnceRunsAgainAfterwards) {
    connection.executeStatement("CREATE TABLE u(k TEXT UNIQUE)");
    const std::string sql = "INSERT INTO u VALUES(?)";
    // The second "x" breaks the unique key, and the kept statement must still insert "y"
    // afterwards, which gives "x,y".
    for (const char* key : {"x", "x", "y"}) {
        auto statement = connection.createStatement(sql);
        statement->bindString(1, key);
        SqliteCursor cursor(*statement);
        try {
            cursor.next();
        } catch (const QueryException& e) {
            EXPECT_EQ(SQLITE_CONSTRAINT, e.code());
        }
    }
    dbtest::RawDb other(folder.file("t.db"));
    EXPECT_EQ("x,y", other.text("SELECT group_concat(k) FROM u"));
}

TEST_F(SqliteWrapper, ClosingFinalizesKeptStatementsAndOneStillInUseLaterAlone) {
    // The temporary statement is released at once and goes into the cache. Together with the one
    // still held, two statements are prepared on the handle.
    connection.createStatement("SELECT 1");
    sqlite3* before = connection.handle();
    auto inUse = connection.createStatement("SELECT 2");
    EXPECT_EQ(2, statementsOn(before));
    connection.close();  // the handle stays behind while a statement is left on it
    connection.open(folder.file("t.db"));
    // After reopening, the same text is prepared again on the new handle, not taken over from the
    // old one.
    auto fresh = connection.createStatement("SELECT 2");
    EXPECT_NE(inUse->handle(), fresh->handle());
    // close finalized the kept SELECT 1, so only the statement still in use remains on the old
    // handle.
    EXPECT_EQ(1, statementsOn(before));
    inUse.reset();  // finalized, not given to the new connection
    // With its last statement finalized, the old handle closes cleanly, which shows close left
    // nothing else on it.
    EXPECT_EQ(SQLITE_OK, sqlite3_close(before));
    fresh.reset();
    // fresh goes into the new connection's cache, so one statement remains there.
    EXPECT_EQ(1, statementsOn(connection.handle()));
}

TEST_F(SqliteWrapper, TextsBeyondTheCapacityPushOutTheLeastRecentlyUsed) {
    const std::string hot = "SELECT count(*) FROM t";
    sqlite3_stmt* kept = connection.createStatement(hot)->handle();
    // Three times the capacity of distinct texts passes through the cache. The hot text is asked
    // for again after every 8 of them, which keeps it recently used, so it stays the same prepared
    // statement throughout.
    for (std::size_t i = 0; i < 3 * StatementCache::kCapacity; ++i) {
        connection.createStatement("SELECT " + std::to_string(i));
        if (i % 8 == 0) {
            EXPECT_EQ(kept, connection.createStatement(hot)->handle());
        }
    }
    // The cache ends up holding exactly kCapacity statements, because the older texts were
    // finalized as newer ones pushed them out.
    EXPECT_EQ(static_cast<int>(StatementCache::kCapacity), statementsOn(connection.handle()));
}

// A run writes all its rows in one transaction. A statement whose undo record outgrew SQLite's
// memory limit used to move it into a temporary file, and every later statement of the
// transaction then wrote to that file.
TEST_F(SqliteWrapper, ALongTransactionOpensNoTemporaryFile) {
    // /proc/self/fd lists this process's open descriptors. Counting its entries before and after
    // the large statements shows whether a file was opened.
    const std::filesystem::path descriptors("/proc/self/fd");
    if (!std::filesystem::exists(descriptors)) GTEST_SKIP() << "open files are not listed here";
    const auto openFiles = [&] {
        return std::distance(std::filesystem::directory_iterator(descriptors), std::filesystem::directory_iterator());
    };
    connection.executeStatement("CREATE TABLE big(n INTEGER UNIQUE, s TEXT)");
    connection.executeStatement("BEGIN");
    // 2000 rows of about 1000 characters each build a large transaction before the count is taken.
    connection.executeStatement(
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<2000) "
        "INSERT INTO big SELECT i, printf('%.1000c', 'x') FROM c");
    const auto before = openFiles();
    // Changes every page written so far, and may fail half-way on the unique column.
    connection.executeStatement("UPDATE big SET n=n+100000, s=s||'y'");
    connection.executeStatement("INSERT INTO big VALUES(1, 'z')");
    // Equal counts show that neither statement opened a temporary file for its undo record.
    EXPECT_EQ(before, openFiles());
    connection.executeStatement("COMMIT");
}

TEST(SqliteFormat, QDoublesSingleQuotesAndKeepsTheFormatsQuotes) {
    // %q doubles each single quote in its argument and adds no quotes, so the format's own quotes
    // are kept. %Q adds quotes itself and writes NULL for a null pointer.
    EXPECT_EQ("name='O''Brien' AND id=7", formatSql("name='%q' AND id=%d", "O'Brien", 7));
    EXPECT_EQ("x=NULL", formatSql("x=%Q", static_cast<const char*>(nullptr)));
}

TEST(SqliteOpen, FailedOpenLeavesTheConnectionClosedSoTheNextOpenTriesAgain) {
    dbtest::DbTempFolder folder;
    SqliteConnection connection;
    std::string path = folder.file("missing-folder/x.db");
    try {
        // The parent folder does not exist, so the open fails with the method-name prefix.
        connection.open(path);
        FAIL();
    } catch (const ConnectionException& e) {
        EXPECT_EQ(0u, std::string(e.what()).find("SqliteConnection::open() : "));
    }
    // A failed open leaves no half-open handle, so isOpen is false and the next open goes ahead.
    EXPECT_FALSE(connection.isOpen());
    std::filesystem::create_directory(folder.path() / "missing-folder");
    connection.open(path);
    EXPECT_TRUE(connection.isOpen());
}

TEST(SqliteOpen, AFileThatIsNotADatabaseFailsOnFirstUse) {
    dbtest::DbTempFolder folder;
    frametest::writeFile(folder.file("junk"), "this is not a database file, just some text that is long enough");
    SqliteConnection connection;
    // Opening does not read the file, so a file that is not a database opens without error.
    // Preparing the first statement reads the header and fails with SQLITE_NOTADB.
    connection.open(folder.file("junk"));
    try {
        connection.createStatement("SELECT count(*) FROM sqlite_master");
        FAIL();
    } catch (const QueryException& e) {
        EXPECT_EQ(SQLITE_NOTADB, e.code());
    }
}

}  // namespace
