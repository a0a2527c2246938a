/*
 * Tests LogService, which writes each log row to a monthly SQLite file under
 * vesk/data/log/<yyyymm>/, named by user id or "system" for user 0. It attaches the previous
 * month's file when one exists. ScopedClock fixes the current time, makeLogFile prepares a
 * previous month's file, and RawDb reads the results back through a separate connection. The tests
 * cover month rollover, switching users, keeping the month for a user once it is open, and files
 * that are not databases.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "app/Clock.hpp"
#include "db/LogService.hpp"
#include "support/HomeTreeFixture.hpp"

namespace {

// Noon in Tokyo of the given day.
std::time_t tokyoNoon(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    // timegm reads the fields as UTC, and 03:00 UTC is noon at UTC+9. Noon keeps the date the same
    // in both zones, so 2014-02-10 stays in month 201402.
    t.tm_hour = 3;
    return timegm(&t);
}

class LogService : public dbtest::HomeTreeFixture {
protected:
    std::string logFile(const std::string& month, const std::string& name) {
        return veskFile("data/log/" + month + "/" + name);
    }
    void makeLogFile(const std::string& month, const std::string& name) {
        std::filesystem::create_directories(home.path() / "vesk/data/log" / month);
        dbtest::RawDb raw(logFile(month, name));
        // A minimal table is enough for the file to be a database that can be attached.
        raw.exec("CREATE TABLE log (id INTEGER PRIMARY KEY)");
    }
    Orvy::Service::LogService service;
};

TEST_F(LogService, RowOfAUserGoesToItsMonthlyFileWithThePreviousMonthAttached) {
    Orvy::ScopedClock clock(tokyoNoon(2014, 2, 10));
    makeLogFile("201401", "5");
    // An error on Feb 10 writes to 201402/5 and attaches 201401/5.
    service.error("11101001", "message", 5, 30);
    EXPECT_EQ(std::vector<std::string>{logFile("201401", "5")}, service.getLogDAO(5).attachedFiles());
    dbtest::RawDb raw(logFile("201402", "5"));
    EXPECT_EQ("10|5|30|50|11101001|message|vesk_dn.exe|<null>|<null>|<null>|1",
              raw.text("SELECT status||'|'||user_id||'|'||type||'|'||level||'|'||code||'|'||message||'|'||process||'|'"
                       "||ifnull(line,'<null>')||'|'||ifnull(file,'<null>')||'|'||ifnull(function,'<null>')||'|'||"
                       "version_no FROM log"));
    // A new row has equal register and update times, each 19 characters long.
    EXPECT_EQ(1, raw.count("SELECT count(*) FROM log WHERE register_datetime=update_datetime AND "
                           "length(register_datetime)=19"));
    // The attachment is live on the service's connection.
    auto statement = service.getLogDAO(5).createStatement("SELECT count(*) FROM as_1.sqlite_master");
    EXPECT_NO_THROW(service.getLogDAO(5).createCursor(*statement)->next());
}

TEST_F(LogService, JanuaryAttachesDecemberOfThePreviousYear) {
    Orvy::ScopedClock clock(tokyoNoon(2014, 1, 31));
    makeLogFile("201312", "5");
    // January's previous month is December of the year before. A warning is stored with level 40,
    // where an error is stored with 50.
    service.warning("11000011", "w", 5, 30);
    EXPECT_EQ(std::vector<std::string>{logFile("201312", "5")}, service.getLogDAO(5).attachedFiles());
    dbtest::RawDb raw(logFile("201401", "5"));
    EXPECT_EQ("40", raw.text("SELECT level FROM log"));
}

TEST_F(LogService, MissingPreviousFileIsNotAttached) {
    Orvy::ScopedClock clock(tokyoNoon(2014, 3, 1));
    service.error("c", "m", 5, 30);
    EXPECT_TRUE(service.getLogDAO(5).attachedFiles().empty());
    // No file is attached, but the 201402 log directory exists afterwards.
    EXPECT_TRUE(std::filesystem::is_directory(home.path() / "vesk/data/log/201402"));
}

TEST_F(LogService, UserZeroWritesToTheSystemFileWithNullUserId) {
    Orvy::ScopedClock clock(tokyoNoon(2014, 2, 10));
    service.error("11101000", "ID IS NULL", 0, 30);
    dbtest::RawDb raw(logFile("201402", "system"));
    // User 0 writes to the "system" file with a NULL user_id.
    EXPECT_EQ("<null>", raw.text("SELECT user_id FROM log"));
    EXPECT_EQ("ID IS NULL", raw.text("SELECT message FROM log"));
}

TEST_F(LogService, SwitchingUsersAndBackReattachesThePreviousMonth) {
    Orvy::ScopedClock clock(tokyoNoon(2014, 2, 10));
    makeLogFile("201401", "5");
    makeLogFile("201401", "system");
    service.error("a", "1", 5, 30);
    service.error("b", "2", 5, 30);
    service.error("c", "3", 0, 30);
    // Each switch of user moves the attachment to that user's previous file.
    EXPECT_EQ(std::vector<std::string>{logFile("201401", "system")}, service.getLogDAO(0).attachedFiles());
    service.error("d", "4", 5, 30);
    EXPECT_EQ(std::vector<std::string>{logFile("201401", "5")}, service.getLogDAO(5).attachedFiles());
    dbtest::RawDb user(logFile("201402", "5")), system(logFile("201402", "system"));
    EXPECT_EQ("a,b,d", user.text("SELECT group_concat(code) FROM (SELECT code FROM log ORDER BY id)"));
    EXPECT_EQ("c", system.text("SELECT group_concat(code) FROM log"));
}

TEST_F(LogService, MonthStaysFixedForTheSameUserAfterTheMonthEnds) {
    std::time_t now = tokyoNoon(2014, 2, 28);
    // The clock reads now on each call, so moving now mid-test changes the time the service sees.
    Orvy::ScopedClock clock([&] { return now; });
    service.error("a", "1", 5, 30);
    now = tokyoNoon(2014, 3, 1);
    // The same user's row on March 1 still goes to the 201402 file that is already open.
    service.error("b", "2", 5, 30);
    dbtest::RawDb raw(logFile("201402", "5"));
    EXPECT_EQ(2, raw.count("SELECT count(*) FROM log"));
}

TEST_F(LogService, LogFileThatIsNotADatabaseRaisesAtOnceNamingTheFileAndWritesNothing) {
    Orvy::ScopedClock clock(tokyoNoon(2014, 2, 10));
    std::filesystem::create_directories(home.path() / "vesk/data/log/201402");
    frametest::writeFile(logFile("201402", "5"), "plain text, no database header at all, but long enough for sqlite");
    try {
        service.error("c", "m", 5, 30);
        FAIL();
    } catch (const sqlitepp::QueryException& e) {
        // The failure comes at once with SQLITE_NOTADB, and its message names the file.
        EXPECT_EQ(SQLITE_NOTADB, e.code());
        EXPECT_NE(std::string(e.what()).find("FILE[" + logFile("201402", "5") + "]"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(pauses.empty());
}

TEST_F(LogService, FailedSwitchToAnotherUserKeepsTheNextRowsInTheirOwnFile) {
    Orvy::ScopedClock clock(tokyoNoon(2014, 2, 10));
    service.error("a", "1", 5, 30);
    frametest::writeFile(logFile("201402", "system"),
                         "plain text, no database header at all, but long enough for sqlite");
    EXPECT_THROW(service.error("b", "2", 0, 30), sqlitepp::SqliteException);
    // Pauses from the failed switch are cleared so that only the later write is checked.
    pauses.clear();
    // After the failed switch, user 5's rows still go to user 5's file, in order.
    service.error("c", "3", 5, 30);
    EXPECT_TRUE(pauses.empty());
    dbtest::RawDb raw(logFile("201402", "5"));
    EXPECT_EQ("a,c", raw.text("SELECT group_concat(code) FROM (SELECT code FROM log ORDER BY id)"));
}

TEST_F(LogService, EmptyProgramNameIsStoredAsNull) {
    Orvy::ScopedClock clock(tokyoNoon(2014, 2, 10));
    Orvy::Service::serviceManager.setProgramName("");
    service.warning("", "", 5, 30);
    dbtest::RawDb raw(logFile("201402", "5"));
    EXPECT_EQ("<null>|||5",
              raw.text("SELECT ifnull(process,'<null>')||'|'||code||'|'||message||'|'||user_id FROM log"));
    EXPECT_EQ(1, raw.count("SELECT count(*) FROM log WHERE code IS NOT NULL AND message IS NOT NULL"));
}

}  // namespace
