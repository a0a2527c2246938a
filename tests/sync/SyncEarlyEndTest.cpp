// End to end: runs that end early (killed at a groupware request, or kept waiting by a locked
// calendar) and the runs after them. The sweep over every request of a run is the walks' (their
// cases at_every_request).
#include <gtest/gtest.h>

#include <algorithm>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "support/DbTempFolder.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

VEventText eventAt(const std::string& uid, const std::string& summary, int day) {
    VEventText text(uid);
    text.start(tokyoAt(day, "130000")).end(tokyoAt(day, "140000")).summary(summary);
    return text;
}

std::string vevent(const std::string& uid, const std::string& summary, int day) {
    return eventAt(uid, summary, day).text();
}

std::string stamped(const std::string& uid, const std::string& summary, int day, const std::string& lastModified) {
    return eventAt(uid, summary, day).lastModified(lastModified).text();
}

// The stored calendar's events as "summary|start" lines, sorted.
std::vector<std::string> calendarEvents(const SyncHome& home) {
    auto calendar = home.calendar();
    std::vector<std::string> lines;
    for (auto* event : events(*calendar)) lines.push_back(event->getSummary() + "|" + event->getStart().getText());
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Requests since `since` that change schedules.
int writesSince(const SyncHome& home, int since) {
    const std::string out = home.emulator({"log", "--since", std::to_string(since)});
    return std::stoi(testsupport::run(
        {"python3", "-c",
         "import json,sys; print(sum(1 for e in json.load(sys.stdin) if not e['action'].startswith(('ScheduleGet', "
         "'Base'))))"},
        out));
}

int lastLogId(const SyncHome& home) {
    const std::string out = home.emulator({"log"});
    return std::stoi(testsupport::run(
        {"python3", "-c", "import json,sys; l=json.load(sys.stdin); print(l[-1]['id'] if l else 0)"}, out));
}

// Runs vesk_dn for the user as its own process (the CGI program's parent).
int runProgram(const SyncHome& home) {
    return frametest::runProgram({frametest::veskDnPath(), "-h", home.path(), "-u", std::to_string(home.usersId())},
                                 home.path() + "/vesk/bin")
        .exitCode;
}

TEST(SyncEarlyEnd, ACalendarLockedByAnotherProcessIsWaitedForWithOneWarnLine) {
    SyncHome home;
    home.putCalendarEvents(vevent("a@client", "Alpha", 2));
    dbtest::RawDb other(home.path() + "/vesk/data/users/" + std::to_string(home.usersId()) + "/calendar");
    other.exec("BEGIN EXCLUSIVE");
    int pauses = 0;
    platform::ScopedSleeper releaseOnSecondPause([&](unsigned int) {
        if (++pauses == 2) other.exec("COMMIT");
    });
    home.sync();
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Alpha|" + isoDay(2) + "T13:00:00|" + isoDay(2) + "T14:00:00"}));
    EXPECT_EQ(home.links().size(), 2u);
    const std::string log = home.log();
    const std::size_t warn = log.find("[W][vesk_dn.exe] - DATABASE RETRY FILE[");
    EXPECT_NE(warn, std::string::npos) << log;
    EXPECT_EQ(log.find("DATABASE RETRY", log.find("DATABASE RETRY") + 1), std::string::npos) << log;
}

TEST(SyncEarlyEnd, TheRunAfterOneThatEndedEarlyAdoptsEqualItemsEvenWithoutResynchronisation) {
    SyncHome home({"RESYNCHRONIZE=false"});
    home.putCalendarEvents(vevent("f@client", "Foxtrot", 6));
    home.emulator({"inject", "--action", "ScheduleAddEvents", "--kind", "kill_caller", "--after-action"});
    EXPECT_EQ(runProgram(home), 128 + 9);
    ASSERT_EQ(home.liveSchedules().size(), 1u) << "the groupware made the schedule, the run died before its link";

    home.sync();
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Foxtrot|" + isoDay(6) + "T13:00:00|" + isoDay(6) + "T14:00:00"}));
    EXPECT_EQ(calendarEvents(home), std::vector<std::string>({"Foxtrot|" + compactDay(6) + "T130000"}));
    EXPECT_EQ(home.links().size(), 2u);
    EXPECT_NE(home.log().find("USERSID[" + std::to_string(home.usersId()) +
                              "] PREVIOUS RUN ENDED EARLY: EQUAL ITEMS ARE ADOPTED\r\n"),
              std::string::npos);

    home.clearLog();
    const int since = lastLogId(home);
    home.sync();
    EXPECT_EQ(writesSince(home, since), 0);
    EXPECT_EQ(home.log().find("PREVIOUS RUN ENDED EARLY"), std::string::npos) << "a finished run clears the mark";
}

// A user's edit stamped in the very second the event had when a killed run sent it shows no
// change by its stamp; what the event sends now must still reach the groupware, once.
TEST(SyncEarlyEnd, AnEditInTheSecondOfAnAdditionAKilledRunMadeReachesTheGroupware) {
    SyncHome home;
    home.putCalendarEvents(stamped("f@client", "Foxtrot", 6, "20261201T000000Z"));
    home.emulator({"inject", "--action", "ScheduleAddEvents", "--kind", "kill_caller", "--after-action"});
    EXPECT_EQ(runProgram(home), 128 + 9);
    home.emulator({"clear-injections"});
    home.putCalendarEvents(stamped("f@client", "Foxtrot changed", 6, "20261201T000000Z"));

    home.sync();
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Foxtrot changed|" + isoDay(6) + "T13:00:00|" + isoDay(6) + "T14:00:00"}));
    EXPECT_EQ(calendarEvents(home), std::vector<std::string>({"Foxtrot changed|" + compactDay(6) + "T130000"}));
}

// A killed run's change has a groupware stamp later than the user's next edit of the event: the
// change is the program's own, so the edit wins, even one stamped in the second of the change.
TEST(SyncEarlyEnd, AnEditAfterAChangeAKilledRunMadeWinsOverTheGroupwaresLaterStamp) {
    for (const char* second : {"20261202T000000Z", "20261203T000000Z"}) {
        SCOPED_TRACE(second);
        SyncHome home;
        home.putCalendarEvents(stamped("a@client", "Alpha", 2, "20261201T000000Z"));
        home.sync();
        home.putCalendarEvents(stamped("a@client", "Alpha 1", 2, "20261202T000000Z"));
        home.emulator({"inject", "--action", "ScheduleModifyEvents", "--kind", "kill_caller", "--after-action"});
        EXPECT_EQ(runProgram(home), 128 + 9);
        home.emulator({"clear-injections"});
        ASSERT_EQ(home.liveSchedules(),
                  std::vector<std::string>({"Alpha 1|" + isoDay(2) + "T13:00:00|" + isoDay(2) + "T14:00:00"}));
        home.putCalendarEvents(stamped("a@client", "Alpha 2", 2, second));

        home.sync();
        EXPECT_EQ(home.liveSchedules(),
                  std::vector<std::string>({"Alpha 2|" + isoDay(2) + "T13:00:00|" + isoDay(2) + "T14:00:00"}));
        EXPECT_EQ(calendarEvents(home), std::vector<std::string>({"Alpha 2|" + compactDay(2) + "T130000"}));
    }
}

}  // namespace
}  // namespace synctest
