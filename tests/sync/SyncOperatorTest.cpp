// End to end: what an operator meets on real servers. Damaged user files and a calendar that lost
// every linked event stop the run before it removes anything; a full disk or an I/O error ends
// the run at once without waiting; a run that could not do its work exits non-zero and says why;
// a schedule that is simply gone from the groupware is no error.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <memory>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>

#include "db/sqlitepp/SqliteException.hpp"
#include "support/DbTempFolder.hpp"
#include "support/FaultyVfs.hpp"
#include "sync/CalendarRowText.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

std::string timedSchedule(const std::string& detail, int day, const std::string& from, const std::string& to,
                          const std::string& description = std::string()) {
    return "{\"event_type\": \"normal\", \"detail\": \"" + detail + "\", \"description\": \"" + description +
           "\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}], \"datetimes\": [{\"start\": \"" + isoDay(day) +
           "T" + from + "\", \"end\": \"" + isoDay(day) + "T" + to + "\"}]}";
}

std::string userFile(const SyncHome& home, const std::string& name) {
    return home.path() + "/vesk/data/users/" + std::to_string(home.usersId()) + "/" + name;
}

// The real program for the user, as cron starts it.
int runProgram(const SyncHome& home) {
    return frametest::runProgram({frametest::veskDnPath(), "-h", home.path(), "-u", std::to_string(home.usersId())},
                                 home.path() + "/vesk/bin")
        .exitCode;
}

// Requests since the emulator's log entry `since` that change schedules.
int writesSince(const SyncHome& home, int since) {
    return std::stoi(testsupport::run(
        {"python3", "-c",
         "import json,sys; print(sum(1 for e in json.load(sys.stdin) if not e['action'].startswith(('ScheduleGet', "
         "'Base'))))"},
        home.emulator({"log", "--since", std::to_string(since)})));
}

int lastLogId(const SyncHome& home) {
    return std::stoi(
        testsupport::run({"python3", "-c", "import json,sys; l=json.load(sys.stdin); print(l[-1]['id'] if l else 0)"},
                         home.emulator({"log"})));
}

int linkRowCount(const SyncHome& home) {
    dbtest::RawDb raw(userFile(home, "calendar_link"));
    return raw.count("SELECT count(*) FROM calendar_link WHERE link_type IN ('ICALENDAR','CYBOZU')");
}

bool hasRow(const SyncHome& home, int level, const std::string& messagePart) {
    for (const auto& row : home.logRows())
        if (row->level == level && row->message.find(messagePart) != std::string::npos) return true;
    return false;
}

// A user linked to two schedules.
void linkTwo(SyncHome& home) {
    home.addSchedule(timedSchedule("Dentist", 2, "15:00:00", "16:00:00"));
    home.addSchedule(timedSchedule("Gym", 3, "18:00:00", "19:00:00"));
    ASSERT_EQ(runProgram(home), 0);
    ASSERT_EQ(home.liveSchedules().size(), 2u);
    ASSERT_EQ(linkRowCount(home), 4);
}

// Runs the program on a home made by linkTwo that must stop before any change; returns its log.
std::string expectStoppedBeforeAnyChange(const SyncHome& home) {
    home.clearLog();
    const int since = lastLogId(home);
    EXPECT_EQ(runProgram(home), 255);
    EXPECT_EQ(writesSince(home, since), 0);
    EXPECT_EQ(home.liveSchedules().size(), 2u);
    EXPECT_EQ(linkRowCount(home), 4);
    return home.log();
}

// A calendar file emptied, replaced or without the user's row, beside link rows, is damage: read as
// an empty calendar it would delete the user's groupware schedules.
TEST(SyncOperator, ADamagedCalendarFileStopsTheRunBeforeAnyChangeAndTheRestoredFileConverges) {
    struct Case {
        const char* name;
        void (*damage)(const std::string& path);
    };
    const Case cases[] = {
        {"zero length", [](const std::string& path) { frametest::writeFile(path, ""); }},
        {"without the user's row", [](const std::string& path) { dbtest::RawDb(path).exec("DELETE FROM calendar"); }},
        {"a new database without the table",
         [](const std::string& path) {
             boost::filesystem::remove(path);
             dbtest::RawDb(path).exec("CREATE TABLE other(x)");
         }},
        {"missing", [](const std::string& path) { boost::filesystem::remove(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncHome home;
        linkTwo(home);
        const std::string calendar = userFile(home, "calendar");
        const std::string kept = frametest::readFile(calendar);
        c.damage(calendar);
        const std::string log = expectStoppedBeforeAnyChange(home);
        EXPECT_NE(log.find("[E][vesk_dn.exe] - USERSID[" + std::to_string(home.usersId()) + "] ERROR[DAMAGED FILE[" +
                           calendar + "]"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(hasRow(home, 50, "DAMAGED FILE[" + calendar + "]"));

        frametest::writeFile(calendar, kept);
        home.clearLog();
        EXPECT_EQ(runProgram(home), 0) << home.log();
        EXPECT_EQ(home.liveSchedules().size(), 2u);
        EXPECT_EQ(linkRowCount(home), 4);
        EXPECT_EQ(home.log().find("[E]"), std::string::npos) << home.log();
    }
}

TEST(SyncOperator, ANewUserWithoutFilesStillHasAFirstRun) {
    SyncHome home;
    home.addSchedule(timedSchedule("Dentist", 2, "15:00:00", "16:00:00"));
    EXPECT_FALSE(boost::filesystem::exists(userFile(home, "calendar")));
    EXPECT_EQ(runProgram(home), 0) << home.log();
    EXPECT_EQ(home.calendar()->getVEventDB().size(), 1u);
    EXPECT_EQ(linkRowCount(home), 2);
}

// A calendar that lost every linked event at once is far more often damage than a wish: the
// groupware keeps the schedules until the operator allows the removal.
TEST(SyncOperator, RemovingEveryLinkedScheduleNeedsTheSetting) {
    SyncHome home({"ALLOW_REMOVING_ALL_SCHEDULES=false"});
    linkTwo(home);
    home.putCalendarEvents("");
    const std::string log = expectStoppedBeforeAnyChange(home);
    EXPECT_NE(log.find("[E][vesk_dn.exe] - USERSID[" + std::to_string(home.usersId()) +
                       "] EVERY LINKED EVENT IS GONE FROM THE CALENDAR: THEIR 2 GROUPWARE SCHEDULES ARE NOT "
                       "REMOVED UNLESS SETTINGS ALLOW_REMOVING_ALL_SCHEDULES=true"),
              std::string::npos)
        << log;
    EXPECT_TRUE(hasRow(home, 50, "ALLOW_REMOVING_ALL_SCHEDULES=true"));

    home.changeSetting("ALLOW_REMOVING_ALL_SCHEDULES=false", "ALLOW_REMOVING_ALL_SCHEDULES=true");
    EXPECT_EQ(runProgram(home), 0) << home.log();
    EXPECT_TRUE(home.liveSchedules().empty());
    EXPECT_EQ(linkRowCount(home), 0);
}

TEST(SyncOperator, RemovingSomeLinkedSchedulesNeedsNoSetting) {
    SyncHome home;
    linkTwo(home);
    home.addSchedule(timedSchedule("Lunch", 4, "12:00:00", "13:00:00"));
    ASSERT_EQ(runProgram(home), 0);
    // The user keeps only the newest event: two of three linked events are gone.
    auto calendar = home.calendar();
    for (auto* event : events(*calendar))
        if (event->getSummary() != "Lunch") calendar->removeComponent(event);
    std::string data, cache;
    Orvy::saveCalendarCache(*calendar, data, cache);
    home.putCalendarRow(data, cache);
    EXPECT_EQ(runProgram(home), 0) << home.log();
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Lunch|" + isoDay(4) + "T12:00:00|" + isoDay(4) + "T13:00:00"}));
}

TEST(SyncOperator, ARunThatCouldNotDoItsWorkExitsNonZeroAndStillStoresTheCalendar) {
    SyncHome home;
    home.putCalendarEvents(
        VEventText("a@client").start(tokyoAt(2, "090000")).end(tokyoAt(2, "100000")).summary("Alpha").text());
    home.emulator({"inject", "--action", "*", "--kind", "http_status", "--always"});
    EXPECT_EQ(runProgram(home), 255);
    EXPECT_NE(home.log().find("[E][vesk_dn.exe] - USERSID[" + std::to_string(home.usersId()) + "] ERROR["),
              std::string::npos)
        << home.log();
    EXPECT_EQ(home.calendarRow()->status, 1);
    home.emulator({"clear-injections"});
    EXPECT_EQ(runProgram(home), 0) << home.log();
    EXPECT_EQ(home.liveSchedules().size(), 1u);
}

// The file of the run's notes is read by every run: damaged, the user is not synchronised.
TEST(SyncOperator, ADamagedRunNotesFileExitsNonZeroNamingIt) {
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder" : "garbage");
        SyncHome home;
        linkTwo(home);
        const std::string notes = userFile(home, "calendar_link_run");
        boost::filesystem::remove_all(notes);
        if (folder)
            boost::filesystem::create_directory(notes);
        else
            frametest::writeFile(notes, std::string(4096, 'g'));
        home.clearLog();
        EXPECT_EQ(runProgram(home), 255);
        const std::string log = home.log();
        EXPECT_NE(log.find("FILE[" + notes + "]"), std::string::npos) << log;
        EXPECT_NE(log.find("[E]"), std::string::npos) << log;
        EXPECT_EQ(home.liveSchedules().size(), 2u);
    }
}

TEST(SyncOperator, AScheduleGoneFromTheGroupwareIsNoError) {
    SyncHome home;
    const std::string sid = home.addSchedule(timedSchedule("Offsite", 3, "09:00:00", "17:00:00"));
    ASSERT_EQ(runProgram(home), 0);
    home.emulator({"delete-schedule", "--id", sid});
    home.clearLog();
    EXPECT_EQ(runProgram(home), 0);
    const std::string log = home.log();
    EXPECT_EQ(log.find("[E]"), std::string::npos) << log;
    EXPECT_NE(
        log.find("[I][vesk_dn.exe] - USERSID[" + std::to_string(home.usersId()) + "] SCHEDULE GONE SID[" + sid + "]"),
        std::string::npos)
        << log;
    EXPECT_TRUE(home.calendar()->getVEventDB().empty());
}

TEST(SyncOperator, AFailedLookupOfALinkedScheduleStaysAnError) {
    SyncHome home;
    const std::string sid = home.addSchedule(timedSchedule("Offsite", 3, "09:00:00", "17:00:00"));
    ASSERT_EQ(runProgram(home), 0);
    home.emulator({"delete-schedule", "--id", sid});
    home.emulator({"inject", "--action", "ScheduleGetEventsById", "--kind", "soap_fault", "--always"});
    home.clearLog();
    EXPECT_EQ(runProgram(home), 0);
    EXPECT_NE(home.log().find("[E]"), std::string::npos) << home.log();
    EXPECT_EQ(home.calendar()->getVEventDB().size(), 1u);
}

// A run whose calendar commit fails for the disk (full, or an I/O error) ends at once: no pause of
// the retry rule, nothing of it stays, and the run after the disk is mended converges.
void expectFailsAtOnceAndConverges(SyncHome& home, const std::function<void()>& breakDisk,
                                   const std::function<void()>& mendDisk, const std::string& failureText) {
    const std::string before = home.calendarRow()->data;
    int pauses = 0;
    platform::ScopedSleeper counting([&](unsigned int) { ++pauses; });
    breakDisk();
    home.clearLog();
    try {
        home.sync();
        ADD_FAILURE() << "the run did not fail";
    } catch (const sqlitepp::SqliteException& e) {
        EXPECT_NE(std::string(e.what()).find(failureText), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("FILE[" + userFile(home, "calendar_link") + "]"), std::string::npos)
            << e.what();
    }
    mendDisk();
    EXPECT_EQ(pauses, 0);
    const std::string log = home.log();
    EXPECT_EQ(log.find("DATABASE RETRY"), std::string::npos) << log;
    EXPECT_EQ(log.find("no transaction is active"), std::string::npos) << log;
    EXPECT_EQ(home.calendarRow()->data, before) << "a part of the run was stored";
    EXPECT_EQ(linkRowCount(home), 2);

    home.sync();
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(home.calendar()->getVEventDB().size(), 2u);
    EXPECT_EQ(linkRowCount(home), 4);
}

TEST(SyncOperator, AnIoErrorAtTheCalendarCommitEndsTheRunAtOnce) {
    dbtest::FaultyVfs& vfs = dbtest::FaultyVfs::install();
    SyncHome home;
    home.addSchedule(timedSchedule("Dentist", 2, "15:00:00", "16:00:00"));
    home.sync();
    home.addSchedule(timedSchedule("Gym", 3, "18:00:00", "19:00:00"));
    expectFailsAtOnceAndConverges(
        home, [&] { vfs.arm(SQLITE_IOERR_WRITE, userFile(home, "calendar-journal")); }, [&] { vfs.disarm(); },
        "disk I/O error");
}

// A small file system of its own in place of a folder (its files copied in), mounted where the
// test may (as root); elsewhere the I/O error case above covers the same way out.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder) : folder_(folder) {
        std::vector<std::pair<std::string, std::string>> files;
        for (boost::filesystem::directory_iterator it(folder), end; it != end; ++it)
            files.emplace_back(it->path().string(), frametest::readFile(it->path().string()));
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m") != 0) return;
        mounted_ = true;
        for (const auto& file : files) frametest::writeFile(file.first, file.second);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Leaves about `freeBytes` free.
    void fill(std::size_t freeBytes) {
        struct statvfs fs {};
        ::statvfs(folder_.c_str(), &fs);
        const std::size_t available = static_cast<std::size_t>(fs.f_bavail) * fs.f_bsize;
        frametest::writeFile(folder_ + "/filler", std::string(available - freeBytes, 'f'));
    }
    void empty() { boost::filesystem::remove(folder_ + "/filler"); }

private:
    std::string folder_;
    bool mounted_ = false;
};

TEST(SyncOperator, AFullDiskAtTheCalendarCommitEndsTheRunAtOnce) {
    SyncHome home;
    SmallDisk disk(boost::filesystem::path(userFile(home, "user")).parent_path().string());
    if (!disk.mounted()) GTEST_SKIP() << "no file system can be mounted here";
    home.addSchedule(timedSchedule("Dentist", 2, "15:00:00", "16:00:00"));
    home.sync();
    // The new schedule's text alone is more than the disk has left.
    home.addSchedule(timedSchedule("Gym", 3, "18:00:00", "19:00:00", std::string(100000, 'x')));
    expectFailsAtOnceAndConverges(
        home, [&] { disk.fill(32 * 1024); }, [&] { disk.empty(); }, "database or disk is full");
}

}  // namespace
}  // namespace synctest
