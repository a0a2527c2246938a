// End to end: a run killed at any of its groupware requests, before or after the groupware made the
// change, leaves a state from which the next run converges to what an uninterrupted run gives:
// nothing deleted that the user did not delete, nothing doubled on either side.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <boost/filesystem.hpp>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarProperty.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "support/DbTempFolder.hpp"
#include "sync/CalendarRowText.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

// More requests than one run of the scenario makes, so every one of them is a point to end at.
constexpr int kMaxRequests = 10;

std::string timedSchedule(const std::string& detail, int day, const std::string& from, const std::string& to) {
    return "{\"event_type\": \"normal\", \"detail\": \"" + detail +
           "\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}], \"datetimes\": [{\"start\": \"" + isoDay(day) +
           "T" + from + "\", \"end\": \"" + isoDay(day) + "T" + to + "\"}]}";
}

VEventText eventAt(const std::string& uid, const std::string& summary, int day) {
    VEventText text(uid);
    text.start(tokyoAt(day, "130000")).end(tokyoAt(day, "140000")).summary(summary);
    return text;
}

std::string vevent(const std::string& uid, const std::string& summary, int day, const std::string& extra = "") {
    return eventAt(uid, summary, day).lines(extra).text();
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

// Two synced sides, then edits on both: a change, a deletion and an addition on each side.
void prepare(SyncHome& home) {
    const std::string delta = home.addSchedule(timedSchedule("Delta", 2, "09:00:00", "10:00:00"));
    const std::string echo = home.addSchedule(timedSchedule("Echo", 3, "09:00:00", "10:00:00"));
    home.putCalendarEvents(vevent("a@client", "Alpha", 2) + vevent("b@client", "Bravo", 3) +
                           vevent("c@client", "Charlie", 4));
    home.sync();

    home.emulator({"delete-schedule", "--id", delta});
    home.emulator({"modify-schedule", "--id", echo, "--json", "{\"detail\": \"Echo changed\"}"});
    home.addSchedule(timedSchedule("Hotel", 5, "09:00:00", "10:00:00"));
    auto calendar = home.calendar();
    for (auto* event : events(*calendar)) {
        if (event->getSummary() == "Bravo") {
            calendar->removeComponent(event);
        } else if (event->getSummary() == "Charlie") {
            event->setSummary("Charlie changed");
            event->removeProperties("LAST-MODIFIED");
            iCal::CICalendarDateTime stamp;
            stamp.parse("20990101T000000Z");
            event->addProperty(iCal::CICalendarProperty("LAST-MODIFIED", stamp));
        }
    }
    std::string data, cache;
    Orvy::saveCalendarCache(*calendar, data, cache);
    data.insert(data.rfind("END:VCALENDAR"), vevent("f@client", "Foxtrot", 6));
    home.putCalendarRow(data, cache);
}

// The prepared state, made once. Asked for before any other home is made, as each home points the
// services at itself for its lifetime.
const SyncHome& preparedHome() {
    static SyncHome home;
    static const bool done = (prepare(home), true);
    (void)done;
    return home;
}

// Copies the prepared state into a home: the groupware store and the user's calendar and link
// files, their rows moved to the home's users id.
void copyPrepared(const SyncHome& prepared, SyncHome& to) {
    using boost::filesystem::copy_option;
    boost::filesystem::copy_file(prepared.path() + "/ag.exe.db", to.path() + "/ag.exe.db",
                                 copy_option::overwrite_if_exists);
    const auto userFile = [](const SyncHome& home, const std::string& name) {
        return home.path() + "/vesk/data/users/" + std::to_string(home.usersId()) + "/" + name;
    };
    for (const std::string table : {"calendar", "calendar_link"}) {
        boost::filesystem::copy_file(userFile(prepared, table), userFile(to, table), copy_option::overwrite_if_exists);
        dbtest::RawDb(userFile(to, table)).exec("UPDATE " + table + " SET users_id=" + std::to_string(to.usersId()));
    }
}

// The number of requests logged by the emulator so far.
int loggedRequests(const SyncHome& home) {
    const std::string out = home.emulator({"log"});
    return std::stoi(testsupport::run({"python3", "-c", "import json,sys; print(len(json.load(sys.stdin)))"}, out));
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

// What both sides hold after an uninterrupted run, in the days of the prepared state: like that
// state, made once a process, so a test that runs after midnight compares with the same days.
const std::vector<std::string>& expectedSchedules() {
    static const std::vector<std::string> expected = {
        "Alpha|" + isoDay(2) + "T13:00:00|" + isoDay(2) + "T14:00:00",
        "Charlie changed|" + isoDay(4) + "T13:00:00|" + isoDay(4) + "T14:00:00",
        "Echo changed|" + isoDay(3) + "T09:00:00|" + isoDay(3) + "T10:00:00",
        "Foxtrot|" + isoDay(6) + "T13:00:00|" + isoDay(6) + "T14:00:00",
        "Hotel|" + isoDay(5) + "T09:00:00|" + isoDay(5) + "T10:00:00"};
    return expected;
}

const std::vector<std::string>& expectedCalendar() {
    static const std::vector<std::string> expected = {
        "Alpha|" + compactDay(2) + "T130000", "Charlie changed|" + compactDay(4) + "T130000",
        "Echo changed|" + compactDay(3) + "T090000", "Foxtrot|" + compactDay(6) + "T130000",
        "Hotel|" + compactDay(5) + "T090000"};
    return expected;
}

TEST(SyncEarlyEnd, AnUninterruptedRunOfTheScenarioChangesBothSidesWithinTheRequestsTried) {
    const SyncHome& prepared = preparedHome();
    SyncHome home;
    copyPrepared(prepared, home);
    const int before = loggedRequests(home);
    home.sync();
    EXPECT_LT(loggedRequests(home) - before, kMaxRequests);
    EXPECT_EQ(home.liveSchedules(), expectedSchedules());
    EXPECT_EQ(calendarEvents(home), expectedCalendar());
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

class KilledRun : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(KilledRun, TheNextRunConvergesWithNothingLostOrDoubled) {
    const int n = std::get<0>(GetParam());
    const bool afterAction = std::get<1>(GetParam());
    const SyncHome& prepared = preparedHome();
    SyncHome home;
    copyPrepared(prepared, home);
    std::vector<std::string> inject = {"inject",  "--action",       "*", "--kind", "kill_caller",
                                       "--value", std::to_string(n)};
    if (afterAction) inject.push_back("--after-action");
    home.emulator(inject);
    const int code = runProgram(home);
    EXPECT_TRUE(code == 128 + 9 || code == 0) << code;
    home.emulator({"clear-injections"});

    home.sync();
    EXPECT_EQ(home.liveSchedules(), expectedSchedules());
    EXPECT_EQ(calendarEvents(home), expectedCalendar());

    const int since = lastLogId(home);
    const std::string data = home.calendarRow()->data;
    home.sync();
    EXPECT_EQ(writesSince(home, since), 0) << "a settled state needs no further writes";
    EXPECT_EQ(home.calendarRow()->data, data);
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, KilledRun,
                         ::testing::Combine(::testing::Range(1, kMaxRequests), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& c) {
                             return "Request" + std::to_string(std::get<0>(c.param)) +
                                    (std::get<1>(c.param) ? "AfterItsChange" : "BeforeItsChange");
                         });

}  // namespace
}  // namespace synctest
