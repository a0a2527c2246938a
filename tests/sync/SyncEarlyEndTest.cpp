// End to end: runs that end early (killed at a groupware request, or kept waiting by a locked
// calendar) and the runs after them. Killing a run at each of its requests is the walks' (their
// cases killed_at_request_N).
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include <boost/filesystem.hpp>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "support/DbTempFolder.hpp"
#include "sync/support/CalendarEdits.hpp"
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

std::string userFile(const SyncHome& home, const std::string& name) {
    return home.path() + "/vesk/data/users/" + std::to_string(home.usersId()) + "/" + name;
}

// The notes of that kind in the user's run notes file.
int noteCount(const SyncHome& home, const std::string& kind) {
    if (!boost::filesystem::exists(userFile(home, "calendar_link_run"))) return 0;
    dbtest::RawDb notes(userFile(home, "calendar_link_run"));
    return std::stoi(notes.text("SELECT count(*) FROM calendar_link WHERE pear_id='" + kind + "'"));
}

// A schedule's version as a link row keeps it: the second in UTC.
std::string versionText(long long version) {
    const std::time_t seconds = static_cast<std::time_t>(version);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[20];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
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

// The calendar's Foxtrot stands once on each side, linked.
void expectFoxtrotOnceAndLinked(const SyncHome& home) {
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Foxtrot|" + isoDay(6) + "T13:00:00|" + isoDay(6) + "T14:00:00"}));
    EXPECT_EQ(calendarEvents(home), std::vector<std::string>({"Foxtrot|" + compactDay(6) + "T130000"}));
    EXPECT_EQ(home.links().size(), 2u);
}

TEST(SyncEarlyEnd, TheRunAfterOneThatEndedEarlyAdoptsEqualItemsEvenWithoutResynchronisation) {
    SyncHome home({"RESYNCHRONIZE=false"});
    home.putCalendarEvents(vevent("f@client", "Foxtrot", 6));
    home.emulator({"inject", "--action", "ScheduleAddEvents", "--kind", "kill_caller", "--after-action"});
    EXPECT_EQ(runProgram(home), 128 + 9);
    ASSERT_EQ(home.liveSchedules().size(), 1u) << "the groupware made the schedule, the run died before its link";

    home.sync();
    expectFoxtrotOnceAndLinked(home);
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

// The user's live schedules as "detail|start|end" lines, a repeat as "detail|type from start date", sorted.
std::vector<std::string> userSchedules(const SyncHome& home) {
    std::vector<std::string> lines;
    for (const StoredSchedule& s : home.storedSchedules()) {
        if (s.condition)
            lines.push_back(s.detail + "|" + s.condition->type + " from " + s.condition->startDate);
        else
            lines.push_back(s.detail + "|" + s.start() + "|" + s.end());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A run that failed after the groupware carried out its addition keeps its notes and says so by
// its mark, as a run that ended early does: the next run links the schedule instead of taking it
// for one of the user's.
TEST(SyncEarlyEnd, AnAdditionOfARunThatFailedIsLinkedByTheNextRun) {
    SyncHome home({"RESYNCHRONIZE=false"});
    home.putCalendarEvents(vevent("f@client", "Foxtrot", 6));
    home.emulator({"inject", "--action", "ScheduleAddEvents", "--kind", "http_status", "--after-action"});
    EXPECT_EQ(runProgram(home), 255);
    ASSERT_EQ(home.liveSchedules().size(), 1u) << "the groupware made the schedule, the run failed before its link";

    home.sync();
    expectFoxtrotOnceAndLinked(home);
}

// An earlier version of the program ran to its end after a run that was killed right after its
// change was carried out; it cleared its own kinds of notes and the run mark, not the change's
// note. The user then makes the schedule hold what that note sent: an edit of the user's, which
// the calendar takes.
TEST(SyncEarlyEnd, AChangeNoteNoRunMarkVouchesForIsStaleAndClearedUnused) {
    SyncHome home;
    home.putCalendarEvents(stamped("a@client", "Alpha", 2, "20261201T000000Z"));
    home.sync();
    home.putCalendarEvents(stamped("a@client", "Alpha 1", 2, "20261202T000000Z"));
    home.emulator({"inject", "--action", "ScheduleModifyEvents", "--kind", "kill_caller", "--after-action"});
    ASSERT_EQ(runProgram(home), 128 + 9);
    home.emulator({"clear-injections"});
    ASSERT_EQ(noteCount(home, "CHANGE"), 1);

    // The earlier version's run, as it leaves the home: the user's next edit sent, both link rows
    // written with the stamps of the two sides, the run mark gone with the run's commit.
    home.putCalendarEvents(stamped("a@client", "Alpha 2", 2, "20261203T000000Z"));
    const std::string sid = home.storedSchedules().front().id;
    home.emulator({"modify-schedule", "--id", sid, "--json", "{\"detail\": \"Alpha 2\"}"});
    {
        dbtest::RawDb links(userFile(home, "calendar_link"));
        links.exec("DELETE FROM calendar_link WHERE link_type='RUN'");
        links.exec("UPDATE calendar_link SET update_tz='20261203T000000Z' WHERE link_type='ICALENDAR'");
        links.exec("UPDATE calendar_link SET update_tz='" + versionText(home.storedSchedule(sid).version) +
                   "' WHERE link_type='CYBOZU'");
    }
    home.emulator({"modify-schedule", "--id", sid, "--json", "{\"detail\": \"Alpha 1\"}"});

    home.clearLog();
    home.sync();
    EXPECT_EQ(calendarEvents(home), std::vector<std::string>({"Alpha 1|" + compactDay(2) + "T130000"})) << home.log();
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Alpha 1|" + isoDay(2) + "T13:00:00|" + isoDay(2) + "T14:00:00"}));
    EXPECT_EQ(home.log().find("SETTLE MODIFIED CYBOZU"), std::string::npos) << home.log();
    EXPECT_EQ(noteCount(home, "CHANGE"), 0);
    const int since = lastLogId(home);
    home.sync();
    EXPECT_EQ(writesSince(home, since), 0);
}

// A killed run sent a weekly series (an addition, or a change of its title); the user then deletes one
// occurrence in the groupware. What the run sent leaves out the groupware's exclusions, as the run
// sends them by requests of their own: one the event does not make is the user's, and the calendar
// takes it.
TEST(SyncEarlyEnd, AnOccurrenceTheUserDeletesInTheGroupwareAfterAKilledRunSentTheSeriesLeavesTheCalendar) {
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "a change sent" : "an addition sent");
        SyncHome home;
        const auto series = [](const std::string& summary, const std::string& lastModified) {
            return VEventText("w@client")
                .start(tokyoAt(2, "100000"))
                .end(tokyoAt(2, "110000"))
                .rule("FREQ=WEEKLY")
                .summary(summary)
                .lastModified(lastModified)
                .text();
        };
        home.putCalendarEvents(series("Weekly", "20261201T000000Z"));
        if (change) {
            home.sync();
            home.putCalendarEvents(series("Weekly 1", "20261202T000000Z"));
        }
        home.emulator({"inject", "--action", change ? "ScheduleModifyRepeatEvents" : "ScheduleAddEvents", "--kind",
                       "kill_caller", "--after-action"});
        ASSERT_EQ(runProgram(home), 128 + 9);
        home.emulator({"clear-injections"});
        const StoredSchedule sent = home.storedSchedules().front();
        ASSERT_TRUE(sent.condition.has_value());
        home.emulator({"modify-schedule", "--id", sent.id, "--json",
                       "{\"repeat_info\": {\"condition\": " + sent.condition->json() +
                           ", \"exclusive_datetimes\": [{\"start\": \"" + isoDay(9) + "T00:00:00\", \"end\": \"" +
                           isoDay(10) + "T00:00:00\"}]}}"});

        home.sync();
        auto calendar = home.calendar();
        EXPECT_TRUE(instancesOnDay(*calendar, 9).empty()) << home.log();
        const std::string summary = change ? "Weekly 1" : "Weekly";
        EXPECT_EQ(instancesOnDay(*calendar, 16),
                  std::vector<std::string>({summary + "@" + compactDay(16) + "T100000"}));
        ASSERT_EQ(home.storedSchedules().size(), 1u);
        EXPECT_EQ(home.storedSchedules().front().detail, summary);
        EXPECT_EQ(home.storedSchedules().front().exclusions.size(), 1u);
        const int since = lastLogId(home);
        home.sync();
        EXPECT_EQ(writesSince(home, since), 0);
    }
}

// The user adds an event and edits it twice; the runs after the first two edits are each killed
// right after their request that writes the groupware was carried out. The second killed run
// changed the schedule the first one added before it could link it: the change, settled, settles
// the addition too, and nothing stands twice.
struct TwiceKilledCase {
    const char* name;
    std::string (*event)(const std::string& summary, const std::string& lastModified);
    std::vector<std::string> (*schedules)(const std::string& summary);
    std::vector<std::string> (*events)(const std::string& summary);
};

void PrintTo(const TwiceKilledCase& c, std::ostream* os) { *os << c.name; }

const TwiceKilledCase kTwiceKilled[] = {
    {"Single",
     [](const std::string& summary, const std::string& lastModified) {
         return stamped("t@client", summary, 5, lastModified);
     },
     [](const std::string& summary) {
         return std::vector<std::string>({summary + "|" + isoDay(5) + "T13:00:00|" + isoDay(5) + "T14:00:00"});
     },
     [](const std::string& summary) { return std::vector<std::string>({summary + "|" + compactDay(5) + "T130000"}); }},
    {"AllDayWeeklySeries",
     [](const std::string& summary, const std::string& lastModified) {
         return VEventText("w@client")
             .start(";VALUE=DATE:" + compactDay(3))
             .end(";VALUE=DATE:" + compactDay(4))
             .rule("FREQ=WEEKLY")
             .summary(summary)
             .lastModified(lastModified)
             .text();
     },
     [](const std::string& summary) { return std::vector<std::string>({summary + "|week from " + isoDay(3)}); },
     [](const std::string& summary) { return std::vector<std::string>({summary + "|" + compactDay(3)}); }},
};

class SyncTwiceKilled : public ::testing::TestWithParam<TwiceKilledCase> {};

TEST_P(SyncTwiceKilled, AnEventEditedBetweenTwoRunsKilledAfterTheirWritesStandsOnceOnBothSides) {
    const TwiceKilledCase& c = GetParam();
    SyncHome home;
    home.putCalendarEvents(c.event("Tango", "20261201T000000Z"));
    for (const auto& next :
         {std::make_pair("Tango 1", "20261202T000000Z"), std::make_pair("Tango 2", "20261203T000000Z")}) {
        home.emulator({"inject", "--action", "*", "--kind", "kill_caller", "--value", "4", "--after-action"});
        ASSERT_EQ(runProgram(home), 128 + 9) << home.log();
        home.emulator({"clear-injections"});
        home.putCalendarEvents(c.event(next.first, next.second));
    }
    ASSERT_EQ(userSchedules(home), c.schedules("Tango 1")) << "the second killed run changed what the first one made";

    home.sync();
    EXPECT_EQ(userSchedules(home), c.schedules("Tango 2")) << home.log();
    EXPECT_EQ(calendarEvents(home), c.events("Tango 2"));
    EXPECT_EQ(home.links().size(), 2u);
    const int since = lastLogId(home);
    home.sync();
    EXPECT_EQ(writesSince(home, since), 0);
    EXPECT_EQ(calendarEvents(home), c.events("Tango 2"));
}

INSTANTIATE_TEST_SUITE_P(Shapes, SyncTwiceKilled, ::testing::ValuesIn(kTwiceKilled),
                         [](const ::testing::TestParamInfo<TwiceKilledCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace synctest
