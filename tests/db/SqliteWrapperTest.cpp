#include <gtest/gtest.h>
#include <sqlite3.h>


#include "db/sqlitepp/FormatSql.hpp"
#include "db/sqlitepp/SqliteConnection.hpp"
#include "db/sqlitepp/SqliteCursor.hpp"
#include "db/sqlitepp/SqliteException.hpp"
#include "support/DbTempFolder.hpp"

using namespace sqlitepp;

namespace {

class SqliteWrapper : public ::testing::Test {
protected:
    void SetUp() override {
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
    insert->bindString(1, std::string("ab\0cd", 5));
    ASSERT_EQ(SQLITE_DONE, sqlite3_step(insert->handle()));
    auto select = connection.createStatement("SELECT s, length(CAST(s AS BLOB)) FROM t");
    SqliteCursor cursor(*select);
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ("ab", cursor.getString(0));
    EXPECT_EQ(2, cursor.getInt(1));
}

TEST_F(SqliteWrapper, BindOutOfRangeRaisesAtOnce) {
    auto statement = connection.createStatement("SELECT * FROM t WHERE n=?");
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
        cursor.next();
        FAIL();
    } catch (const QueryException& e) {
        EXPECT_EQ(0u, std::string(e.what()).find("SqliteCursor::checkResult() : "));
    }
}

TEST(SqliteFormat, QDoublesSingleQuotesAndKeepsTheFormatsQuotes) {
    EXPECT_EQ("name='O''Brien' AND id=7", formatSql("name='%q' AND id=%d", "O'Brien", 7));
    EXPECT_EQ("x=NULL", formatSql("x=%Q", static_cast<const char*>(nullptr)));
}

TEST(SqliteOpen, FailedOpenLeavesTheConnectionClosedSoTheNextOpenTriesAgain) {
    dbtest::DbTempFolder folder;
    SqliteConnection connection;
    std::string path = folder.file("missing-folder/x.db");
    try {
        connection.open(path);
        FAIL();
    } catch (const ConnectionException& e) {
        EXPECT_EQ(0u, std::string(e.what()).find("SqliteConnection::open() : "));
    }
    EXPECT_FALSE(connection.isOpen());
    std::filesystem::create_directory(folder.path() / "missing-folder");
    connection.open(path);
    EXPECT_TRUE(connection.isOpen());
}

TEST(SqliteOpen, AFileThatIsNotADatabaseFailsOnFirstUse) {
    dbtest::DbTempFolder folder;
    frametest::writeFile(folder.file("junk"), "this is not a database file, just some text that is long enough");
    SqliteConnection connection;
    connection.open(folder.file("junk"));
    try {
        connection.createStatement("SELECT count(*) FROM sqlite_master");
        FAIL();
    } catch (const QueryException& e) {
        EXPECT_EQ(SQLITE_NOTADB, e.code());
    }
}

}  // namespace
