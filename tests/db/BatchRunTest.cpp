#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <unistd.h>

#include <chrono>
#include <ctime>

#include "platform/NamedMutex.hpp"
#include "support/DbTempFolder.hpp"
#include "support/FrameFixtures.hpp"

namespace {

int countOf(const std::string& text, const std::string& part) {
    int found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

std::string monthOf(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[8];
    std::strftime(text, sizeof text, "%Y%m", &local);
    return text;
}

// Runs the real program against a home tree of its own.
class BatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        home = boost::filesystem::canonical(folder.path().string()).string();
        boost::filesystem::create_directories(home + "/vesk/bin");
        frametest::writeFile(home + "/vesk/bin/vesk.ini", "[SETTINGS]\nLOG_LEVEL=DEBUG\nFILE_PATH=vesk_dn.log\n");
    }

    int run(const std::vector<std::string>& arguments) { return runFor(arguments).exitCode; }
    // `readOnly`: the home may not be written, not even by root (whose CAP_DAC_OVERRIDE the
    // program then runs without).
    frametest::ProgramResult runFor(const std::vector<std::string>& arguments, bool readOnly = false) {
        std::vector<std::string> all;
        if (readOnly && ::geteuid() == 0)
            all = {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
        all.push_back(frametest::veskDnPath());
        all.insert(all.end(), arguments.begin(), arguments.end());
        month = monthOf(std::time(nullptr));
        if (readOnly) std::system(("chmod -R a-w '" + home + "'").c_str());
        const frametest::ProgramResult result =
            frametest::runProgram(all, home + "/vesk/bin", {"LANG=C.UTF-8", "LC_ALL", "LC_CTYPE"});
        if (readOnly) std::system(("chmod -R u+w '" + home + "'").c_str());
        return result;
    }
    std::string log() { return frametest::readFile(home + "/vesk/bin/vesk_dn.log"); }
    std::string file(const std::string& relative) { return home + "/vesk/" + relative; }
    bool hasLine(const std::string& line) { return log().find("] - " + line + "\r\n") != std::string::npos; }
    // A users row and, as asked, the user's status-10 row and credentials.
    void addUser(int status, const std::string& url, bool withUserRow, bool withCredentials) {
        boost::filesystem::create_directories(file("data/users/5"));
        dbtest::RawDb users(file("data/users/users"));
        users.exec(
            "CREATE TABLE users (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, trigger INTEGER "
            "NOT NULL DEFAULT 0, dn_user_id INTEGER NOT NULL, register_datetime TEXT NOT NULL, update_datetime "
            "TEXT NOT NULL, version_no INTEGER DEFAULT 1)");
        users.exec("INSERT INTO users VALUES(5," + std::to_string(status) + ",0,8,'x','x',1)");
        if (withUserRow) {
            dbtest::RawDb user(file("data/users/5/user"));
            user.exec(
                "CREATE TABLE user(id INTEGER PRIMARY KEY, status INTEGER, users_id INTEGER, calendar_id TEXT, "
                "calendar_password TEXT, calendar_url TEXT, calendar_auth_type INTEGER, version_no INTEGER)");
            user.exec("INSERT INTO user VALUES(1,10,5,'','','" + url + "',1,NULL)");
        }
        if (withCredentials) {
            dbtest::RawDb credentials(file("data/users/5/cybozu_user"));
            credentials.exec(
                "CREATE TABLE cybozu_user (id INTEGER PRIMARY KEY, users_id INTEGER, cb_user_id INTEGER, "
                "login_id TEXT, password TEXT, name TEXT, mail_address TEXT, rss_id TEXT, stoken TEXT, "
                "authority INTEGER)");
            credentials.exec("INSERT INTO cybozu_user(users_id,login_id,password) VALUES(5,'u','')");
        }
    }
    int usersStatus() {
        dbtest::RawDb users(file("data/users/users"));
        return users.count("SELECT status FROM users WHERE id=5");
    }

    dbtest::DbTempFolder folder;
    std::string home;
    std::string month;
};

TEST_F(BatchRun, NoArgumentsEndsWithMinusOneAndASystemLogRow) {
    EXPECT_EQ(255, run({}));
    EXPECT_TRUE(hasLine("ERROR[ID IS NULL]"));
    dbtest::RawDb raw(file("data/log/" + month + "/system"));
    EXPECT_EQ("11101000|ID IS NULL|<null>|30|50|10|vesk_dn.exe",
              raw.text("SELECT code||'|'||message||'|'||ifnull(user_id,'<null>')||'|'||type||'|'||level||'|'||status"
                       "||'|'||process FROM log"));
}

// Without a log level the text log takes no line, so the failure that ends the run is said on
// standard error; the row is written all the same.
TEST_F(BatchRun, AFailureTheTextLogDoesNotTakeIsSaidOnStandardError) {
    frametest::writeFile(home + "/vesk/bin/vesk.ini", "[SETTINGS]\nFILE_PATH=vesk_dn.log\n");
    const frametest::ProgramResult result = runFor({});
    EXPECT_EQ(255, result.exitCode);
    EXPECT_EQ("vesk_dn: ERROR[ID IS NULL]\n", result.err);
    EXPECT_EQ("", log());
    dbtest::RawDb raw(file("data/log/" + month + "/system"));
    EXPECT_EQ("11101000|ID IS NULL", raw.text("SELECT code||'|'||message FROM log"));
}

TEST_F(BatchRun, UsersThatCannotBeSynchronisedOnlyGetDebugLines) {
    struct Case {
        const char* name;
        bool usersRow;
        int status;
        const char* url;
        bool userRow;
        const char* line;
    };
    const Case cases[] = {
        {"no users row", false, 0, "", false, "USERSID[5] USER NOT FOUND "},
        {"no status-10 user row", true, 20, "", false, "USERSID[5] USERS NOT FOUND"},
        {"status below 20", true, 19, "http://cal", true, "USERSID[5] USER CONFIGURATION NOT FOUND STATUS[19]"},
        {"no calendar url", true, 20, "", true, "USERSID[5] USER CONFIGURATION NOT FOUND STATUS[20]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boost::filesystem::remove_all(file("data"));
        boost::filesystem::remove(file("bin/vesk_dn.log"));
        if (c.usersRow) addUser(c.status, c.url, c.userRow, true);
        EXPECT_EQ(0, run({"-u", "5", "-h", home}));
        EXPECT_TRUE(hasLine(c.line)) << log();
        EXPECT_FALSE(boost::filesystem::exists(file("data/log"))) << "a log row was written";
        if (c.usersRow) {
            EXPECT_EQ(c.status, usersStatus());
        }
    }
}

TEST_F(BatchRun, UserWithoutCredentialsGetsStatus11AndOneRow) {
    addUser(20, "http://cal", true, false);
    EXPECT_EQ(0, run({"-u", "5", "-h", home}));
    EXPECT_TRUE(hasLine("USERSID[5] CYBOZU NOT FOUND"));
    // Switched off until credentials are stored: the operator reads it in the log, not only in a row.
    EXPECT_NE(std::string::npos, log().find("[W][vesk_dn.exe] - USERSID[5] NO GROUPWARE CREDENTIALS IN FILE[" +
                                            file("data/users/5/cybozu_user") + "]: STATUS SET TO 11"))
        << log();
    EXPECT_EQ(11, usersStatus());
    dbtest::RawDb raw(file("data/log/" + month + "/5"));
    EXPECT_EQ("11101001|Cybozu authentication information is not registered.|5|30|50",
              raw.text("SELECT code||'|'||message||'|'||user_id||'|'||type||'|'||level FROM log"));
    EXPECT_EQ(1, raw.count("SELECT count(*) FROM log"));
}

TEST_F(BatchRun, CalendarFileThatIsNotADatabaseEndsTheUserAtOnceWithALineAndARowNamingIt) {
    addUser(20, "http://cal", true, true);
    frametest::writeFile(file("data/users/5/calendar"), std::string(4096, 'x'));
    EXPECT_EQ(255, run({"-u", "5", "-h", home}));
    const std::string named = "file is not a database FILE[" + file("data/users/5/calendar") + "]";
    EXPECT_NE(std::string::npos,
              log().find("[E][vesk_dn.exe] - USERSID[5] ERROR[SqliteConnection::createStatement() : " + named))
        << log();
    EXPECT_EQ(std::string::npos, log().find("DATABASE RETRY")) << "waited on a failure that cannot pass";
    dbtest::RawDb raw(file("data/log/" + month + "/5"));
    EXPECT_EQ("11101000|SqliteConnection::createStatement() : " + named + "|5|50",
              raw.text("SELECT code||'|'||message||'|'||ifnull(user_id,'<null>')||'|'||level FROM log"));
}

// A user file that exists but lost its table (emptied, or replaced by a new database) is damage:
// neither "no user" nor "no credentials". The run stops, says which file, and changes nothing.
TEST_F(BatchRun, ZeroLengthOrTablelessUserFileEndsTheRunNamingItAndChangesNothing) {
    for (const char* name : {"users", "5/user", "5/cybozu_user"}) {
        for (const bool zeroLength : {true, false}) {
            SCOPED_TRACE(std::string(name) + (zeroLength ? " zero-length" : " without its table"));
            boost::filesystem::remove_all(file("data"));
            boost::filesystem::remove(file("bin/vesk_dn.log"));
            addUser(20, "http://cal", true, true);
            const std::string damaged = file(std::string("data/users/") + name);
            boost::filesystem::remove(damaged);
            if (zeroLength)
                frametest::writeFile(damaged, "");
            else
                dbtest::RawDb(damaged).exec("CREATE TABLE other(x)");
            EXPECT_EQ(255, run({"-u", "5", "-h", home}));
            const std::string named = "DAMAGED FILE[" + damaged + "]";
            // The user is named before the user's own step, in the line and in the row.
            EXPECT_NE(std::string::npos, log().find("[E][vesk_dn.exe] - USERSID[5] ERROR[" + named)) << log();
            dbtest::RawDb raw(file("data/log/" + month + "/5"));
            EXPECT_EQ(1, raw.count("SELECT count(*) FROM log WHERE code='11101000' AND level=50 AND user_id=5 AND "
                                   "message LIKE '" +
                                   named + "%'"));
            EXPECT_FALSE(frametest::exists(file("data/log/" + month + "/system")));
            if (std::string(name) != "users") {
                EXPECT_EQ(20, usersStatus()) << "the user was switched off for a damaged file";
            }
            // Left as found, for the operator to restore.
            dbtest::RawDb left(damaged);
            EXPECT_EQ(zeroLength ? 0 : 1, left.count("SELECT count(*) FROM sqlite_master"));
        }
    }
}

// The users file held by another program for a moment: the run waits with one WARN line, which
// names the run's user as every line about the run does.
TEST_F(BatchRun, TheRetryLineOfAUsersFileHeldByAnotherProgramNamesTheUser) {
    addUser(20, "http://cal", true, false);  // the run goes on to store status 11 (no credentials)
    {
        dbtest::RawDb holder(file("data/users/users"));
        holder.exec("BEGIN EXCLUSIVE");
        frametest::StartedProgram started =
            frametest::startProgram({frametest::veskDnPath(), "-u", "5", "-h", home}, home + "/vesk/bin");
        EXPECT_TRUE(frametest::waitForText(file("bin/vesk_dn.log"), "DATABASE RETRY", 1));
        holder.exec("COMMIT");
        EXPECT_EQ(0, frametest::finishProgram(started).exitCode);
    }
    EXPECT_NE(std::string::npos, log().find("[W][vesk_dn.exe] - USERSID[5] DATABASE RETRY FILE[" +
                                            file("data/users/users") + "] MESSAGE["))
        << log();
    EXPECT_EQ(1, countOf(log(), "DATABASE RETRY")) << log();
    EXPECT_EQ(11, usersStatus());
}

// Runs started together on a new home make its users file at the same moment: every user is
// simply not found, none is told of damage.
TEST_F(BatchRun, RunsStartedTogetherOnANewHomeAllMakeItsUsersFile) {
    constexpr int kRuns = 12;
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        boost::filesystem::remove_all(file("data"));
        boost::filesystem::remove(file("bin/vesk_dn.log"));
        std::vector<std::vector<std::string>> commands;
        for (int id = 1; id <= kRuns; ++id)
            commands.push_back({frametest::veskDnPath(), "-h", home, "-u", std::to_string(id)});
        std::vector<frametest::StartedProgram> runs = frametest::startTogether(commands, home + "/vesk/bin");
        for (int id = 1; id <= kRuns; ++id) {
            const frametest::ProgramResult result = frametest::finishProgram(runs[id - 1]);
            EXPECT_EQ(0, result.exitCode) << result.err;
            EXPECT_TRUE(hasLine("USERSID[" + std::to_string(id) + "] USER NOT FOUND ")) << log();
        }
        EXPECT_EQ(std::string::npos, log().find("[E]")) << log();
        for (boost::filesystem::directory_iterator it(file("data/users")), end; it != end; ++it)
            EXPECT_EQ(std::string::npos, it->path().filename().string().find(".new-")) << "a file left half made";
        if (HasFailure()) break;
    }
}

// Failures of runs that meet while the month's system log gets its table each keep their row: the
// runs wait for another program that holds the (empty) file's write lock, and then all go on at once.
TEST_F(BatchRun, RunsThatMeetWhileTheLogTableIsMadeEachKeepTheirRow) {
    constexpr int kRuns = 6;
    month = monthOf(std::time(nullptr));
    const std::string systemLog = file("data/log/" + month + "/system");
    boost::filesystem::create_directories(file("data/log/" + month));
    frametest::writeFile(systemLog, "");
    {
        dbtest::RawDb holder(systemLog);
        holder.exec("BEGIN IMMEDIATE");
        std::vector<frametest::StartedProgram> runs = frametest::startTogether(
            std::vector<std::vector<std::string>>(kRuns, {frametest::veskDnPath(), "-h", home, "-u", "0"}),
            home + "/vesk/bin");
        EXPECT_TRUE(frametest::waitForText(file("bin/vesk_dn.log"), "DATABASE RETRY FILE[" + systemLog + "]", kRuns));
        holder.exec("COMMIT");
        for (auto& started : runs) EXPECT_EQ(255, frametest::finishProgram(started).exitCode);
    }
    EXPECT_EQ(std::string::npos, log().find("LOG TABLE ERROR")) << log();
    dbtest::RawDb raw(systemLog);
    EXPECT_EQ(kRuns, raw.count("SELECT count(*) FROM log WHERE message='ID IS NULL'")) << log();
}

TEST_F(BatchRun, FailedLogRowInTheEntryPointsHandlerCostsAnErrorLineOnly) {
    // A folder where the month's system log file belongs: the row cannot be written.
    month = monthOf(std::time(nullptr));
    boost::filesystem::create_directories(file("data/log/" + month + "/system"));
    EXPECT_EQ(255, run({}));
    EXPECT_TRUE(hasLine("ERROR[ID IS NULL]"));
    EXPECT_NE(std::string::npos, log().find("] - LOG TABLE ERROR[SqliteConnection::open() : ")) << log();
}

// Another run of the same user holds its lock: this run waits, then ends with 3 having read and
// written nothing of the user, with a WARN line and a row naming the user. Other users run.
TEST_F(BatchRun, AnotherRunOfTheSameUserEndsThisRunBusyWithoutTouchingTheUser) {
    addUser(20, "http://cal", true, false);  // a run that starts stores status 11 (no credentials)
    frametest::writeFile(file("bin/vesk.ini"), "[SETTINGS]\nLOG_LEVEL=DEBUG\nFILE_PATH=vesk_dn.log\nRUN_LOCK_WAIT=1\n");
    const std::string lockFile = file("data/users/5/run_lock");
    {
        platform::NamedMutex otherRun(lockFile);
        ASSERT_TRUE(otherRun.tryLockFor(std::chrono::milliseconds(0)));
        EXPECT_EQ(3, run({"-u", "5", "-h", home}));
        EXPECT_EQ(20, usersStatus());
        EXPECT_FALSE(hasLine("USERSID[5] CYBOZU NOT FOUND"));
        EXPECT_TRUE(hasLine("USERSID[5] RUN LOCK WAIT FILE[" + lockFile + "] SECONDS[1]")) << log();
        EXPECT_NE(std::string::npos,
                  log().find("[W][vesk_dn.exe] - USERSID[5] RUN LOCKED FILE[" + lockFile +
                             "]: another run of the user is still working; this run ends without synchronising\r\n"))
            << log();
        dbtest::RawDb raw(file("data/log/" + month + "/5"));
        EXPECT_EQ(
            "11101000|RUN LOCKED: another run of the user held the lock for 1 seconds; nothing was "
            "synchronised.|5|30|40",
            raw.text("SELECT code||'|'||message||'|'||user_id||'|'||type||'|'||level FROM log"));

        // Runs of other users go on meanwhile.
        EXPECT_EQ(0, run({"-u", "6", "-h", home}));
        EXPECT_TRUE(hasLine("USERSID[6] USER NOT FOUND "));
    }
    EXPECT_EQ(0, run({"-u", "5", "-h", home}));
    EXPECT_EQ(11, usersStatus());
}

// A home that may not be written: the run cannot do its work and the log file cannot take its
// lines, so they reach standard error (cron mails them) and the run ends with 255. With and
// without the lock file an earlier run left.
TEST_F(BatchRun, ARunInAReadOnlyHomeSaysWhyOnStandardError) {
    if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root without setpriv";
    addUser(20, "http://cal", true, false);  // the run has to store status 11
    for (const bool earlierRun : {true, false}) {
        SCOPED_TRACE(earlierRun ? "lock file left by an earlier run" : "no lock file yet");
        if (earlierRun) frametest::writeFile(file("data/users/5/run_lock"), "");
        const frametest::ProgramResult result = runFor({"-u", "5", "-h", home}, true);
        EXPECT_EQ(255, result.exitCode);
        EXPECT_EQ(0u,
                  result.err.rfind("Logger file write failed : " + file("bin/vesk_dn.log") + " (Permission denied)", 0))
            << result.err;
        EXPECT_NE(std::string::npos, result.err.find("[D][vesk_dn.exe] - ▼メイン処理処理開始\n")) << result.err;
        // The ERROR line says why: the folder of the system table, or the lock file, may not be made.
        const auto error = result.err.find("[E][vesk_dn.exe] - USERSID[5] ERROR[");
        ASSERT_NE(std::string::npos, error) << result.err;
        const std::string line = result.err.substr(error, result.err.find('\n', error) - error);
        EXPECT_NE(std::string::npos, line.find("Permission denied")) << line;
        if (!earlierRun) {
            EXPECT_NE(std::string::npos, line.find("cannot open the lock file " + file("data/users/5/run_lock")));
        }
        EXPECT_EQ(20, usersStatus());
        EXPECT_FALSE(frametest::exists(file("bin/vesk_dn.log")));
        boost::filesystem::remove(file("data/users/5/run_lock"));
    }
}

}  // namespace
