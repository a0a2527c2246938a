/*
 * Exercises AbstractBaseDAO through ProbeDAO, a minimal subclass, on SQLite files in a temporary
 * folder. setPath points the object at a file and ensures its table. The connection opens lazily,
 * and opens again after a close. Each step that meets a lock is tried again after 1000 ms pauses,
 * up to 601 times. Failures that waiting cannot mend (a file that is no database, corruption, a
 * constraint, a full disk or an I/O error) are raised at once with FILE[path] in the message. The
 * fixture records each pause asked for, so the count and length of pauses can be checked.
 * inTransaction rolls back on any exception and acts as a savepoint inside an open transaction.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "app/Logger.hpp"
#include "db/AbstractBaseDAO.hpp"
#include "platform/Sleeper.hpp"
#include "support/DbTempFolder.hpp"
#include "support/FaultyVfs.hpp"

namespace {

// Overlapping matches count too, since each search resumes one byte after the last hit: "aa"
// occurs twice in "aaa".
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class ProbeDAO : public Orvy::DB::AbstractBaseDAO {
public:
    std::string tableName() const override { return "probe"; }
    // The UNIQUE column k lets tests provoke constraint failures with a repeated value.
    std::string createTableSql() const override { return "CREATE TABLE probe(id INTEGER PRIMARY KEY, k TEXT UNIQUE);"; }

    void insert(const std::string& k) {
        // Goes through a prepared statement and executeUpdate, so the retry path of prepared steps
        // is exercised, not only that of executeSql.
        auto statement = createStatement("INSERT INTO probe(k) VALUES(?)");
        statement->bindString(1, k);
        executeUpdate(*statement);
    }
};

// Open descriptors of this process on the file.
int descriptorsOn(const std::string& path) {
    // canonical resolves the path the way the /proc/self/fd links show it, and throws if the file
    // does not exist.
    const auto file = std::filesystem::canonical(path);
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code unreadable;
        // The error_code overload turns a link that vanished or cannot be read into an empty path
        // instead of an exception.
        if (std::filesystem::read_symlink(entry.path(), unreadable) == file) ++count;
    }
    return count;
}

class TableAccess : public ::testing::Test {
protected:
    // The logger a test configures is process-wide: reset also when the test ends early.
    ~TableAccess() override { Orvy::Logger::reset(); }

    dbtest::DbTempFolder folder;
    std::vector<unsigned int> pauses;
    // Captures this to fill pauses, which is declared before it; while the sleeper lives, every
    // pause the code under test asks for lands in pauses, in milliseconds.
    platform::ScopedSleeper sleeper{[this](unsigned int ms) { pauses.push_back(ms); }};
    // Declared last, so the DAO and its connection are destroyed before the sleeper and the
    // temporary folder.
    ProbeDAO dao;
};

TEST_F(TableAccess, NewFileGetsTheTableWithExactlyItsText) {
    dao.setPath(folder.file("p"));
    dbtest::RawDb raw(folder.file("p"));
    // sqlite_master keeps the CREATE text without its trailing semicolon, hence the added one.
    EXPECT_EQ(dao.createTableSql(), raw.text("SELECT sql FROM sqlite_master WHERE name='probe'") + ";");
    EXPECT_TRUE(pauses.empty());
}

TEST_F(TableAccess, ExistingTableIsNotCreatedAgain) {
    {
        dbtest::RawDb raw(folder.file("p"));
        // A table of another shape, without UNIQUE. Its text is unchanged after the insert, which
        // proves no CREATE ran over it.
        raw.exec("CREATE TABLE probe(id INTEGER PRIMARY KEY, k TEXT, extra TEXT)");
    }
    dao.setPath(folder.file("p"));
    dao.insert("a");
    dbtest::RawDb raw(folder.file("p"));
    EXPECT_EQ("CREATE TABLE probe(id INTEGER PRIMARY KEY, k TEXT, extra TEXT)",
              raw.text("SELECT sql FROM sqlite_master WHERE name='probe'"));
    EXPECT_TRUE(pauses.empty());
}

TEST_F(TableAccess, SameOrEmptyPathKeepsTheConnection) {
    dao.setPath(folder.file("p"));
    dao.beginTransaction();
    dao.setPath(folder.file("p"));
    // An empty path counts as no change, just like the same path.
    dao.setPath("");
    // A reopened connection would have lost the open transaction.
    EXPECT_TRUE(dao.getConnection().inTransaction());
    dao.endTransaction();
}

TEST_F(TableAccess, AnotherPathSwitchesFilesAndEnsuresItsTable) {
    dao.setPath(folder.file("p"));
    dao.insert("a");
    dao.setPath(folder.file("q"));
    dao.insert("b");
    dbtest::RawDb p(folder.file("p")), q(folder.file("q"));
    EXPECT_EQ("a", p.text("SELECT group_concat(k) FROM probe"));
    EXPECT_EQ("b", q.text("SELECT group_concat(k) FROM probe"));
}

TEST_F(TableAccess, GetConnectionOpensLazily) {
    // An object not yet pointed at a file creates nothing.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    dao.setPath(folder.file("p"));
    EXPECT_TRUE(dao.tableExists("probe"));
    EXPECT_FALSE(dao.tableExists("other"));
    EXPECT_FALSE(dao.existsWhere("id=1", "probe"));
    dao.insert("a");
    EXPECT_TRUE(dao.existsWhere("id=1", "probe"));
    EXPECT_EQ(1, descriptorsOn(folder.file("p")));

    // Closed (as a rollback that failed leaves it), the file stays closed until the next step needs it.
    dao.getConnection().close();
    EXPECT_EQ(0, descriptorsOn(folder.file("p")));
    // The closed connection is reopened on demand, and the file's descriptor count goes from 0
    // back to 1.
    EXPECT_TRUE(dao.existsWhere("id=1", "probe"));
    EXPECT_EQ(1, descriptorsOn(folder.file("p")));
    EXPECT_TRUE(pauses.empty());
}

TEST_F(TableAccess, StepFailingTwiceSucceedsAfterTwoPauses) {
    dao.setPath(folder.file("p"));
    dbtest::RawDb other(folder.file("p"));
    // The other connection's exclusive lock makes the first two attempts fail busy. Released
    // during the second pause, it lets the third attempt succeed.
    other.exec("BEGIN EXCLUSIVE");
    // Installed over the fixture's recorder while it lives, so it records the pause itself.
    platform::ScopedSleeper releaseOnSecondPause([&](unsigned int ms) {
        pauses.push_back(ms);
        if (pauses.size() == 2) other.exec("COMMIT");
    });
    dao.executeSql("INSERT INTO probe(k) VALUES('a')");
    EXPECT_EQ((std::vector<unsigned int>{1000, 1000}), pauses);
    EXPECT_EQ(1, other.count("SELECT count(*) FROM probe"));
}

TEST_F(TableAccess, BusyWriteIsSteppedAgainOnTheSamePreparedStatement) {
    dao.setPath(folder.file("p"));
    // Prepared before the lock is taken, then stepped again after each pause instead of being
    // prepared anew.
    auto statement = dao.createStatement("INSERT INTO probe(k) VALUES('a')");
    dbtest::RawDb other(folder.file("p"));
    other.exec("BEGIN EXCLUSIVE");
    platform::ScopedSleeper releaseOnSecondPause([&](unsigned int ms) {
        pauses.push_back(ms);
        if (pauses.size() == 2) other.exec("COMMIT");
    });
    dao.executeUpdate(*statement);
    EXPECT_EQ((std::vector<unsigned int>{1000, 1000}), pauses);
    EXPECT_EQ(1, other.count("SELECT count(*) FROM probe"));
}

TEST_F(TableAccess, FailedOpenIsTriedAgainOnTheNextAccessWithoutPauses) {
    const std::string path = folder.file("later/p");
    // The folder later does not exist yet, so the open fails. The path is still taken: the same
    // path given next opens nothing until insert needs the connection.
    EXPECT_THROW(dao.setPath(path), sqlitepp::ConnectionException);
    std::filesystem::create_directory(folder.path() / "later");
    dao.setPath(path);  // same path: nothing happens until the next access
    dao.insert("a");
    dbtest::RawDb raw(path);
    EXPECT_EQ("a", raw.text("SELECT group_concat(k) FROM probe"));
    EXPECT_TRUE(pauses.empty());
}

TEST_F(TableAccess, StepFailingAlwaysIsTried602TimesThenRaisesItsLastFailure) {
    dao.setPath(folder.file("p"));
    dbtest::RawDb other(folder.file("p"));
    other.exec("BEGIN EXCLUSIVE");
    try {
        dao.executeSql("INSERT INTO probe(k) VALUES('a')");
        FAIL();
    } catch (const sqlitepp::QueryException& e) {
        // The mask takes SQLite's primary result code out of an extended one.
        EXPECT_EQ(SQLITE_BUSY, e.code() & 0xff);
        EXPECT_EQ(std::string(e.what()).find("FILE["), std::string::npos);  // unchanged
    }
    // 602 tries: the first attempt and 601 more, each after a 1000 ms pause.
    EXPECT_EQ(601u, pauses.size());
    for (unsigned int ms : pauses) ASSERT_EQ(1000u, ms);

    pauses.clear();
    auto statement = dao.createStatement("SELECT * FROM probe");
    // Stepping a cursor follows the same retry limit as writes.
    EXPECT_THROW(dao.createCursor(*statement)->next(), sqlitepp::QueryException);
    EXPECT_EQ(601u, pauses.size());
    other.exec("COMMIT");
}

TEST_F(TableAccess, LockedNewFileFailsTableCreationAfterTheRetries) {
    dbtest::RawDb other(folder.file("p"));
    other.exec("CREATE TABLE other(x)");
    other.exec("BEGIN EXCLUSIVE");
    try {
        // Ensuring the table on a file another connection holds exclusively also meets busy on
        // each try, and fails after the same 601 pauses.
        dao.setPath(folder.file("p"));
        FAIL();
    } catch (const sqlitepp::QueryException& e) {
        EXPECT_EQ(SQLITE_BUSY, e.code() & 0xff);
    }
    EXPECT_EQ(601u, pauses.size());
    other.exec("COMMIT");
}

TEST_F(TableAccess, FailedWriteInsideATransactionIsRolledBackAndTheConnectionStaysUsable) {
    dao.setPath(folder.file("p"));
    // Committed outside any transaction, so the later repeated value fails the UNIQUE constraint.
    dao.insert("dup");
    pauses.clear();
    EXPECT_THROW(dao.inTransaction([&] {
        dao.insert("first");
        dao.executeSql("INSERT INTO probe(k) VALUES('dup')");
    }),
                 sqlitepp::QueryException);
    // The failure rolled the transaction back, taking "first" with it, so the final list holds
    // only "dup" and "later".
    EXPECT_FALSE(dao.getConnection().inTransaction());
    pauses.clear();
    dao.inTransaction([&] { dao.insert("later"); });
    // No pause: the failed transaction left no lock behind.
    EXPECT_TRUE(pauses.empty());
    dbtest::RawDb raw(folder.file("p"));
    EXPECT_EQ("dup,later", raw.text("SELECT group_concat(k) FROM (SELECT k FROM probe ORDER BY id)"));
}

TEST_F(TableAccess, PreconditionFailureInsideATransactionReleasesTheWriteLock) {
    dao.setPath(folder.file("p"));
    EXPECT_THROW(dao.inTransaction([&] {
        dao.insert("x");
        // An exception that is not from SQLite also rolls back, and reaches the caller as
        // std::runtime_error.
        throw std::runtime_error("precondition");
    }),
                 std::runtime_error);
    dbtest::RawDb other(folder.file("p"));
    // Another connection can write at once, and the count of 1 shows "x" was not kept.
    other.exec("INSERT INTO probe(k) VALUES('other')");
    EXPECT_EQ(1, other.count("SELECT count(*) FROM probe"));
}

TEST_F(TableAccess, ReadOnALockedFileWaitsAndOneWarnLineSaysSo) {
    dao.setPath(folder.file("p"));
    dao.insert("a");
    const std::string ini = folder.file("vesk.ini");
    // These keys have no section header, yet the Logger still reads them and logs from WARN up.
    frametest::writeFile(ini, "LOG_LEVEL=WARN\nFILE_PATH=dao.log\n");
    Orvy::Logger::reset();
    Orvy::Logger::configure(ini, "vesk_dn.exe");
    auto statement = dao.createStatement("SELECT k FROM probe");
    dbtest::RawDb other(folder.file("p"));
    other.exec("BEGIN EXCLUSIVE");
    // Three pauses, yet the count below expects a single WARN line for the whole wait.
    platform::ScopedSleeper releaseOnThirdPause([&](unsigned int ms) {
        pauses.push_back(ms);
        if (pauses.size() == 3) other.exec("COMMIT");
    });
    auto cursor = dao.createCursor(*statement);
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ("a", cursor->getString(0));
    EXPECT_FALSE(cursor->next());
    EXPECT_EQ(3u, pauses.size());
    const std::string log = frametest::readFile(folder.file("dao.log"));
    Orvy::Logger::reset();
    EXPECT_EQ(1u, countOf(log, "[W][")) << log;
    EXPECT_NE(log.find("DATABASE RETRY FILE[" + folder.file("p") +
                       "] MESSAGE[SqliteCursor::checkResult() : database is locked]"),
              std::string::npos)
        << log;
}

// Failures that waiting cannot mend are raised at the first attempt, naming the file.
TEST_F(TableAccess, PermanentFailuresAreRaisedAtOnceNamingTheFile) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> prepare;
        std::function<void(ProbeDAO& dao)> act;
        int code;
    };
    // 4096 bytes of 'x' carry no SQLite header, so the file is no database.
    const auto notADatabase = [](const std::string& path) { frametest::writeFile(path, std::string(4096, 'x')); };
    const auto corrupt = [](const std::string& path) {
        {
            dbtest::RawDb raw(path);
            // 1024-byte pages put the table created first on page 2, at bytes 1024 to 2047 of the
            // file.
            raw.exec("PRAGMA page_size=1024");
            raw.exec("CREATE TABLE probe(id INTEGER PRIMARY KEY, k TEXT UNIQUE)");
            // 200 rows of over 40 bytes each cannot fit in one 1024-byte page, so the table spans
            // several pages under its root.
            for (int i = 0; i < 200; ++i)
                raw.exec("INSERT INTO probe(k) VALUES('" + std::string(40, 'a' + i % 26) + std::to_string(i) + "')");
        }
        std::string bytes = frametest::readFile(path);
        for (std::size_t at = 1024 + 8; at < 2048; ++at) bytes[at] = '\xff';  // the table's root page
        frametest::writeFile(path, bytes);
    };
    const auto withTable = [](const std::string& sql) {
        // The RawDb is a temporary, so its connection closes before the case acts.
        return [sql](const std::string& path) { dbtest::RawDb(path).exec(sql); };
    };
    const auto select = [](ProbeDAO& target) {
        auto statement = target.createStatement("SELECT k FROM probe");
        auto cursor = target.createCursor(*statement);
        while (cursor->next()) {
        }
    };
    const std::vector<Case> cases = {
        {"not a database", notADatabase, [](ProbeDAO& target) { target.insert("a"); }, SQLITE_NOTADB},
        {"corrupt", corrupt, select, SQLITE_CORRUPT},
        {"schema mismatch", withTable("CREATE TABLE probe(id INTEGER PRIMARY KEY, other TEXT)"),
         [](ProbeDAO& target) { target.insert("a"); }, SQLITE_ERROR},
        {"constraint",
         withTable("CREATE TABLE probe(id INTEGER PRIMARY KEY, k TEXT UNIQUE); INSERT INTO probe(k) VALUES('a')"),
         [](ProbeDAO& target) { target.insert("a"); }, SQLITE_CONSTRAINT},
        {"read-only", withTable("CREATE TABLE probe(id INTEGER PRIMARY KEY, k TEXT UNIQUE)"),
         [](ProbeDAO& target) {
             // query_only makes the connection refuse every write with SQLITE_READONLY.
             target.getConnection().executeStatement("PRAGMA query_only=1");
             target.insert("a");
         },
         SQLITE_READONLY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(std::string("f-") + c.name);
        c.prepare(path);
        // A fresh object per case, so no connection carries over from the previous case's file.
        ProbeDAO probe;
        pauses.clear();
        try {
            probe.setPath(path);
            c.act(probe);
            ADD_FAILURE() << "no failure";
        } catch (const sqlitepp::QueryException& e) {
            EXPECT_EQ(c.code, e.code() & 0xff) << e.what();
            // Permanent failures carry FILE[path] in their message; the busy failures above do
            // not.
            EXPECT_NE(std::string(e.what()).find("FILE[" + path + "]"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(pauses.empty());
    }
}

TEST_F(TableAccess, WorkInsideAnOpenTransactionIsASavepointOfIt) {
    dao.setPath(folder.file("p"));
    dao.beginTransaction();
    // Inside the open transaction this work is a savepoint: it succeeds without committing.
    dao.inTransaction([&] { dao.insert("kept"); });
    EXPECT_THROW(dao.inTransaction([&] {
        dao.insert("undone");
        dao.insert("kept");  // unique: fails
    }),
                 sqlitepp::QueryException);
    // The failed savepoint undid only its own rows; the outer transaction stays open and still
    // holds "kept".
    EXPECT_TRUE(dao.getConnection().inTransaction());
    {
        dbtest::RawDb other(folder.file("p"));
        EXPECT_EQ(0, other.count("SELECT count(*) FROM probe"));  // nothing committed yet
    }
    dao.endTransaction();
    dbtest::RawDb raw(folder.file("p"));
    EXPECT_EQ("kept", raw.text("SELECT group_concat(k) FROM probe"));
}

// A full disk or an I/O error is no lock: waiting mends nothing, and a write or COMMIT that met it
// may have taken the transaction with it, so trying the step again alone could only commit a part
// or find no transaction. The work fails at once, naming the file, and none of it stays.
TEST_F(TableAccess, FullDiskAndIoErrorsFailAtOnceAndLeaveNothingWritten) {
    // Armed with a code and a path, the VFS makes writes to that file fail with the code, and
    // failures counts the failures it injected.
    dbtest::FaultyVfs& vfs = dbtest::FaultyVfs::install();
    for (const int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
        for (const bool atCommit : {false, true}) {
            SCOPED_TRACE(std::to_string(code) + (atCommit ? " at the commit" : " at a write"));
            const std::string path = folder.file("disk-" + std::to_string(code) + (atCommit ? "-commit" : "-write"));
            ProbeDAO probe;
            probe.setPath(path);
            probe.insert("before");
            pauses.clear();
            try {
                probe.inTransaction([&] {
                    probe.insert("first");
                    // For a write, the failure is armed before the large insert. For the commit,
                    // it is armed after all the work, so only the COMMIT meets it.
                    if (!atCommit) vfs.arm(code, path);
                    // Enough rows to spill out of the page cache: the write itself reaches the file.
                    if (!atCommit)
                        probe.executeSql(
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
                            "INSERT INTO probe(k) SELECT 'row-' || i || '-' || hex(randomblob(64)) FROM n");
                    if (atCommit) vfs.arm(code, path);
                });
                ADD_FAILURE() << "no failure";
            } catch (const sqlitepp::QueryException& e) {
                EXPECT_EQ(code & 0xff, e.code() & 0xff) << e.what();
                EXPECT_NE(std::string(e.what()).find("FILE[" + path + "]"), std::string::npos) << e.what();
                EXPECT_EQ(std::string(e.what()).find("no transaction is active"), std::string::npos) << e.what();
            }
            vfs.disarm();
            EXPECT_GE(vfs.failures(), 1);
            EXPECT_TRUE(pauses.empty()) << pauses.size() << " pauses";
            // After the failure no transaction is open, and the file holds only the row from
            // before.
            EXPECT_FALSE(probe.getConnection().inTransaction());
            {
                dbtest::RawDb raw(path);
                EXPECT_EQ("before", raw.text("SELECT group_concat(k) FROM probe"));
            }
            // The same object works again once the VFS is disarmed.
            probe.inTransaction([&] { probe.insert("after"); });
            dbtest::RawDb raw(path);
            EXPECT_EQ("before,after", raw.text("SELECT group_concat(k) FROM (SELECT k FROM probe ORDER BY id)"));
        }
    }
}

TEST(TableAccessHelpers, APlaceholderListHasOneMarkPerValueBetweenCommas) {
    // One mark per value, with commas only between them: 3 gives "?,?,?", with no trailing comma.
    EXPECT_EQ("", Orvy::DB::AbstractBaseDAO::placeholderList(0));
    EXPECT_EQ("?", Orvy::DB::AbstractBaseDAO::placeholderList(1));
    EXPECT_EQ("?,?,?", Orvy::DB::AbstractBaseDAO::placeholderList(3));
}

}  // namespace
