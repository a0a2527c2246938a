// End to end: a series with one occurrence moved (an overridden instance) while the other side
// deletes or changes its part. The moved occurrence stays once on each side, and a slot the user
// emptied never shows its original occurrence again.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Clock.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "support/DbTempFolder.hpp"
#include "sync/support/CalendarEdits.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

// Snapshots every link row as type, id, peer id and update_tz, one per line, so two snapshots
// compare equal only when no row was added, removed or changed and links() lists them in the same
// order.
std::string linkRows(const SyncHome& home) {
    std::string text;
    for (const auto& link : home.links())
        text += link->link_type + "|" + link->link_id + "|" + link->pear_id + "|" + link->update_tz + "\n";
    return text;
}

// Checks that the state a run left is settled: the groupware's latest schedule version and the
// link snapshot are taken before one more sync and must both be unchanged after it.
void expectAFurtherRunWritesNothing(SyncHome& home) {
    const long long version = home.latestScheduleVersion();
    const std::string rows = linkRows(home);
    home.sync();
    EXPECT_EQ(home.latestScheduleVersion(), version) << "a further run writes nothing to the groupware";
    EXPECT_EQ(linkRows(home), rows);
}

// The id of the first live schedule of the kind; throws when there is none.
std::string sidOf(const SyncHome& home, const std::string& eventType) {
    // Walks storedSchedules() in its order and returns at the first schedule of the kind, so
    // callers use it where only one schedule of that kind is live.
    for (const StoredSchedule& s : home.storedSchedules())
        if (s.eventType == eventType) return s.id;
    throw std::runtime_error("no live " + eventType + " schedule");
}

// The calendar moves one occurrence of its series: an overridden instance with a new time.
std::string movedInstance(const std::string& uid, int day, const std::string& from, const std::string& to,
                          const std::string& until, const std::string& summary) {
    // The RECURRENCE-ID keeps the occurrence's original start `from` on `day`, while the new start
    // `to` and end `until` fall on the same day; for example day 21 with "100000", "150000" and
    // "160000" moves that day's 10:00 occurrence to 15:00–16:00.
    return VEventText(uid)
        .recurrenceId(tokyoAt(day, from))
        .start(tokyoAt(day, to))
        .end(tokyoAt(day, until))
        .summary(summary)
        .text();
}

// Runs vesk_dn for the user as its own process; its exit code.
int runProgram(const SyncHome& home) {
    // The user's id is passed as text after -u; only the exit code comes back, so callers read the
    // run's effects from the home and its log.
    return frametest::runProgram({frametest::veskDnPath(), "-h", home.path(), "-u", std::to_string(home.usersId())},
                                 home.path() + "/vesk/bin")
        .exitCode;
}

// `extra` is appended right after FREQ=WEEKLY, so it must begin with ";" and may carry further
// content lines after the rule, as the EXDATE in the first test does; an empty string leaves the
// series without an end.
std::string weeklySeries(const std::string& uid, int day, const std::string& summary, const std::string& extra) {
    return VEventText(uid)
        .start(tokyoAt(day, "100000"))
        .end(tokyoAt(day, "110000"))
        .rule("FREQ=WEEKLY" + extra)
        .summary(summary)
        .text();
}

// The series runs weekly from day 7 and ends before day 36, day 14 is excluded and day 21 is moved
// to 15:00–16:00; the groupware then deletes the repeat's schedule only.
TEST(SyncMovedOccurrence, ASeriesDeletedInTheGroupwareLeavesItsMovedOccurrenceOnceOnEachSide) {
    SyncHome home;
    home.putCalendarEvents(
        weeklySeries("weekly@client", 7, "Standup",
                     ";UNTIL=" + compactDay(36) + "T000000Z\r\nEXDATE;TZID=Asia/Tokyo:" + compactDay(14) + "T100000") +
        movedInstance("weekly@client", 21, "100000", "150000", "160000", "Standup (moved)"));
    home.sync();
    // One schedule for the repeat and one for the moved occurrence, so the deletion below leaves
    // exactly one of them.
    ASSERT_EQ(home.liveScheduleCount(), 2) << "the series and its moved occurrence";

    home.emulator({"delete-schedule", "--id", sidOf(home, "repeat")});
    // A second run follows so that the state checked below must also survive a run that no longer
    // sees the deletion as new.
    home.sync();
    home.sync();

    auto calendar = home.calendar();
    // Only the override is left in the calendar database: the master event with its rule is gone,
    // yet its moved occurrence still shows on day 21.
    ASSERT_EQ(calendar->getVEventDB().size(), 1u);
    EXPECT_EQ(instancesOnDay(*calendar, 21),
              std::vector<std::string>({"Standup (moved)@" + compactDay(21) + "T150000"}));
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Standup (moved)|" + isoDay(21) + "T15:00:00|" + isoDay(21) + "T16:00:00"}));
    // Two link rows remain for the moved occurrence that is still on both sides.
    EXPECT_EQ(home.links().size(), 2u);
}

// The daily series starts on day 13 at 16:30; its UNTIL of 07:30Z is 16:30 in Tokyo (UTC+9), so
// day 66 itself is the last occurrence.
TEST(SyncMovedOccurrence, ASeriesTimeChangedInTheGroupwareKeepsTheMovedSlotEmpty) {
    SyncHome home;
    home.putCalendarEvents(VEventText("daily@client")
                               .start(tokyoAt(13, "163000"))
                               .end(tokyoAt(13, "173000"))
                               .rule("FREQ=DAILY;UNTIL=" + compactDay(66) + "T073000Z")
                               .summary("Review")
                               .text());
    home.sync();
    // The override enters after the first run, so the next run sees it as a calendar edit to a
    // series that is already linked.
    addToStoredCalendar(home, movedInstance("daily@client", 62, "163000", "153000", "163000", "Review (early)"));
    home.sync();
    ASSERT_EQ(home.liveScheduleCount(), 2);

    const std::string sid = sidOf(home, "repeat");
    // The groupware moves the repeat to 14:30–15:30 and excludes day 62 from 00:00 to 00:00 of day
    // 63, so the moved occurrence's slot must not come back at the new time.
    home.emulator({"modify-schedule", "--id", sid, "--json",
                   "{\"repeat_info\": {\"condition\": {\"type\": \"day\", \"week\": \"\", \"start_date\": \"" +
                       isoDay(13) + "\", \"end_date\": \"" + isoDay(66) +
                       "\", \"start_time\": \"14:30:00\", \"end_time\": \"15:30:00\", \"day\": \"\"}, "
                       "\"exclusive_datetimes\": [{\"start\": \"" +
                       isoDay(62) + "T00:00:00\", \"end\": \"" + isoDay(63) + "T00:00:00\"}]}}"});
    home.sync();
    // The changed repeat must reach the calendar in that one run, with nothing left to write in
    // the next.
    expectAFurtherRunWritesNothing(home);

    auto calendar = home.calendar();
    EXPECT_EQ(instancesOnDay(*calendar, 62),
              std::vector<std::string>({"Review (early)@" + compactDay(62) + "T153000"}));
    // Day 61 shows the series at the groupware's new 14:30 start, so the time change reached the
    // calendar while day 62 kept only the moved occurrence.
    EXPECT_EQ(instancesOnDay(*calendar, 61), std::vector<std::string>({"Review@" + compactDay(61) + "T143000"}));
    EXPECT_EQ(home.liveScheduleCount(), 2);
}

// A weekly series from day 0 whose day-42 occurrence is moved to 09:00–10:00 before the first run;
// the groupware then ends the repeat on day 21, before that moved occurrence.
TEST(SyncMovedOccurrence, ARepeatEndedInTheGroupwareBeforeAMovedOccurrenceSettlesInOneRun) {
    SyncHome home;
    home.putCalendarEvents(weeklySeries("weekly@client", 0, "Yoga", std::string()));
    addToStoredCalendar(home, movedInstance("weekly@client", 42, "100000", "090000", "100000", "Yoga (early)"));
    home.sync();
    ASSERT_EQ(home.liveScheduleCount(), 2);

    const std::string sid = sidOf(home, "repeat");
    // The repeat as the groupware holds it, ended on day 21.
    StoredSchedule::Condition ended = home.storedSchedule(sid).condition.value();
    ended.endDate = isoDay(21);
    home.emulator({"modify-schedule", "--id", sid, "--json",
                   "{\"repeat_info\": {\"condition\": " + ended.json() + ", \"exclusive_datetimes\": []}}"});
    home.sync();
    expectAFurtherRunWritesNothing(home);
    auto calendar = home.calendar();
    EXPECT_EQ(instancesOnDay(*calendar, 42), std::vector<std::string>({"Yoga (early)@" + compactDay(42) + "T090000"}));
    // Day 28 lies after the new end on day 21, so the series shows nothing there, while the moved
    // occurrence on day 42 stays.
    EXPECT_TRUE(instancesOnDay(*calendar, 28).empty());
}

TEST(SyncMovedOccurrence, TheScheduleOfAMovedOccurrenceDeletedInTheGroupwareEmptiesItsSlot) {
    // Both ways the series can have come into being: made in the calendar, or in the groupware.
    for (const bool fromGroupware : {false, true}) {
        // Each pass builds a fresh home, so the two origins share no state.
        SCOPED_TRACE(fromGroupware ? "series from the groupware" : "series from the calendar");
        SyncHome home;
        std::string uid = "open@client";
        if (fromGroupware) {
            home.addSchedule(
                "{\"event_type\": \"repeat\", \"detail\": \"Planning\", \"members\": [{\"type\": \"user\", "
                "\"id\": \"7\"}], \"repeat_info\": {\"condition\": {\"type\": \"day\", \"week\": \"\", "
                "\"start_date\": \"" +
                isoDay(2) +
                "\", \"end_date\": \"\", \"start_time\": \"10:00:00\", "
                "\"end_time\": \"11:00:00\", \"day\": \"\"}, \"exclusive_datetimes\": []}}");
            home.sync();
            // The series made in the groupware gets its UID from the run; it is the only event at
            // this point, and the override must carry that UID to attach to the series.
            uid = home.calendar()->getVEventDB().begin()->second->getUID();
        } else {
            home.putCalendarEvents(weeklySeries(uid, 2, "Planning", std::string()));
            home.sync();
        }
        // Day 16 is two weeks after day 2, so it is an occurrence of the weekly series made in the
        // calendar.
        addToStoredCalendar(home, movedInstance(uid, 16, "100000", "120000", "130000", "Planning (noon)"));
        home.sync();
        home.sync();
        ASSERT_EQ(home.liveScheduleCount(), 2);

        // The groupware deletes the moved occurrence's schedule; the repeat's schedule stays.
        home.emulator({"delete-schedule", "--id", sidOf(home, "normal")});
        home.sync();
        home.sync();

        auto calendar = home.calendar();
        EXPECT_TRUE(instancesOnDay(*calendar, 16).empty()) << ::testing::PrintToString(instancesOnDay(*calendar, 16));
        EXPECT_EQ(home.liveScheduleCount(), 1);
        // Takes the first ten characters of each exclusion start, the ISO date, from every stored
        // schedule, so the check fails if any schedule carries an exclusion on any other day.
        std::set<std::string> excluded;
        for (const StoredSchedule& s : home.storedSchedules())
            for (const StoredSchedule::Span& exclusion : s.exclusions) excluded.insert(exclusion.start.substr(0, 10));
        EXPECT_EQ(excluded, std::set<std::string>({isoDay(16)}));
    }
}

// The user deletes their only series, which has a moved occurrence: one event gone, not every
// linked event, so the run removes both of its schedules without the operator's setting.
TEST(SyncMovedOccurrence, TheOnlySeriesDeletedInTheCalendarWithItsMovedOccurrenceLeavesTheGroupware) {
    // The series is made in one of two ways, the override is added, and then the whole calendar is
    // emptied before the program runs as a process of its own.
    for (const bool fromGroupware : {false, true}) {
        SCOPED_TRACE(fromGroupware ? "series from the groupware" : "series from the calendar");
        SyncHome home;
        std::string uid = "only@client";
        if (fromGroupware) {
            home.addSchedule(
                "{\"event_type\": \"repeat\", \"detail\": \"Review\", \"members\": [{\"type\": \"user\", "
                "\"id\": \"7\"}], \"repeat_info\": {\"condition\": {\"type\": \"week\", \"week\": \"" +
                std::to_string(tokyoTime(2, "100000").getDayOfWeek()) + "\", \"start_date\": \"" + isoDay(2) +
                "\", \"end_date\": \"\", \"start_time\": \"10:00:00\", \"end_time\": \"11:00:00\", \"day\": \"\"}, "
                "\"exclusive_datetimes\": []}}");
            home.sync();
            uid = home.calendar()->getVEventDB().begin()->second->getUID();
        } else {
            home.putCalendarEvents(weeklySeries(uid, 2, "Review", std::string()));
            home.sync();
        }
        addToStoredCalendar(home, movedInstance(uid, 16, "100000", "140000", "150000", "Review (moved)"));
        home.sync();
        ASSERT_EQ(home.liveScheduleCount(), 2) << home.log();

        // An empty text leaves the calendar with no events, so both the series and its override
        // are deleted in one step.
        home.putCalendarEvents("");
        // Clearing the log first means the search for the guard's message sees only this run's
        // output.
        home.clearLog();
        EXPECT_EQ(runProgram(home), 0) << home.log();
        EXPECT_EQ(home.liveScheduleCount(), 0);
        EXPECT_TRUE(home.links().empty());
        EXPECT_EQ(home.log().find("EVERY LINKED EVENT IS GONE"), std::string::npos) << home.log();
    }
}

// Day 5's occurrence is moved beyond the period and then back into it; both moves must reach the
// groupware and settle in a single run.
TEST(SyncMovedOccurrence, AnOccurrenceMovedBeyondThePeriodReachesTheGroupwareAndComesBack) {
    for (const bool fromGroupware : {false, true}) {
        SCOPED_TRACE(fromGroupware ? "series from the groupware" : "series from the calendar");
        SyncHome home;
        std::string uid = "daily@client";
        if (fromGroupware) {
            home.addSchedule(
                "{\"event_type\": \"repeat\", \"detail\": \"Walk\", \"members\": [{\"type\": \"user\", "
                "\"id\": \"7\"}], \"repeat_info\": {\"condition\": {\"type\": \"day\", \"week\": \"\", "
                "\"start_date\": \"" +
                isoDay(2) +
                "\", \"end_date\": \"\", \"start_time\": \"10:00:00\", "
                "\"end_time\": \"11:00:00\", \"day\": \"1\"}, \"exclusive_datetimes\": []}}");
            home.sync();
            uid = home.calendar()->getVEventDB().begin()->second->getUID();
        } else {
            home.putCalendarEvents(VEventText(uid)
                                       .start(tokyoAt(2, "100000"))
                                       .end(tokyoAt(2, "110000"))
                                       .rule("FREQ=DAILY")
                                       .summary("Walk")
                                       .text());
            home.sync();
        }
        // A single repeat schedule before any occurrence is moved.
        ASSERT_EQ(home.liveScheduleCount(), 1);

        // Day 5's occurrence moved 95 days later, past the period's end.
        addToStoredCalendar(home, VEventText(uid)
                                      .recurrenceId(tokyoAt(5, "100000"))
                                      .start(tokyoAt(100, "100000"))
                                      .end(tokyoAt(100, "110000"))
                                      .summary("Walk (later)")
                                      .text());
        home.sync();
        expectAFurtherRunWritesNothing(home);
        std::vector<std::string> schedules = home.liveSchedules();
        // The repeat plus the schedule of the moved occurrence.
        EXPECT_EQ(schedules.size(), 2u);
        EXPECT_NE(std::find(schedules.begin(), schedules.end(),
                            "Walk (later)|" + isoDay(100) + "T10:00:00|" + isoDay(100) + "T11:00:00"),
                  schedules.end())
            << ::testing::PrintToString(schedules);
        // The repeat must exclude day 5, the slot the occurrence left, and no other day.
        std::set<std::string> excluded;
        for (const StoredSchedule& s : home.storedSchedules())
            for (const StoredSchedule::Span& exclusion : s.exclusions) excluded.insert(exclusion.start.substr(0, 10));
        EXPECT_EQ(excluded, std::set<std::string>({isoDay(5)}));

        // And back into the period.
        editCalendar(home, [&](iCal::CICalendar& calendar) {
            iCal::CICalendarVEvent* moved = findBySummary(calendar, "Walk (later)");
            ASSERT_NE(moved, nullptr);
            // Day 6 at 15:00–16:00 is back inside the period, next to that day's regular 10:00
            // occurrence.
            moved->setTiming(tokyoTime(6, "150000"), tokyoTime(6, "160000"));
            stampEdited(*moved);
        });
        home.sync();
        expectAFurtherRunWritesNothing(home);
        // Still two schedules: the moved occurrence's schedule is changed, not duplicated.
        schedules = home.liveSchedules();
        EXPECT_EQ(schedules.size(), 2u);
        EXPECT_NE(std::find(schedules.begin(), schedules.end(),
                            "Walk (later)|" + isoDay(6) + "T15:00:00|" + isoDay(6) + "T16:00:00"),
                  schedules.end())
            << ::testing::PrintToString(schedules);
        auto calendar = home.calendar();
        // The expected list puts the moved occurrence before the regular one, and the comparison
        // depends on the order in which instancesOnDay returns them.
        EXPECT_EQ(instancesOnDay(*calendar, 6), std::vector<std::string>({"Walk (later)@" + compactDay(6) + "T150000",
                                                                          "Walk@" + compactDay(6) + "T100000"}));
        // Day 5 stays empty after the move back, so the series' exclusion of that slot holds.
        EXPECT_TRUE(instancesOnDay(*calendar, 5).empty());
    }
}

// Honolulu's evening is the next day in Tokyo: the slot of the evening before the period's first
// day lies in the period there. Moved beyond the period, that occurrence must reach the groupware,
// whose repeat excludes its slot.
TEST(SyncMovedOccurrence, AnOccurrenceMovedBeyondThePeriodFromItsFirstTokyoDayReachesTheGroupware) {
    // Honolulu is UTC−10 and Tokyo UTC+9, 19 hours apart, so 20:00 in Honolulu is 15:00 on the
    // next day in Tokyo.
    const Orvy::ScopedClock clock(runningFrom(2027, 1, 15));  // the period runs from 2026-12-15
    SyncHome home;
    const std::string honolulu = ";TZID=Pacific/Honolulu:";
    home.putCalendarEvents(VEventText("evening@client")
                               .start(honolulu + "20261201T200000")
                               .end(honolulu + "20261201T210000")
                               .rule("FREQ=DAILY")
                               .summary("Call")
                               .text());
    home.sync();
    ASSERT_EQ(home.liveScheduleCount(), 1) << "one repeat, at 15:00 in Tokyo";
    // The occurrence of 2026-12-14 at 20:00 in Honolulu is 2026-12-15 at 15:00 in Tokyo, the
    // period's first day; it is moved to 2027-05-01 at 10:00 in Honolulu, which is 2027-05-02 at
    // 05:00 in Tokyo.
    addToStoredCalendar(home, VEventText("evening@client")
                                  .recurrenceId(honolulu + "20261214T200000")
                                  .start(honolulu + "20270501T100000")
                                  .end(honolulu + "20270501T110000")
                                  .summary("Call (later)")
                                  .text());
    home.sync();
    expectAFurtherRunWritesNothing(home);
    const std::vector<std::string> schedules = home.liveSchedules();
    EXPECT_NE(std::find(schedules.begin(), schedules.end(), "Call (later)|2027-05-02T05:00:00|2027-05-02T06:00:00"),
              schedules.end())
        << ::testing::PrintToString(schedules);
    std::set<std::string> excluded;
    for (const StoredSchedule& s : home.storedSchedules())
        for (const StoredSchedule::Span& exclusion : s.exclusions) excluded.insert(exclusion.start.substr(0, 10));
    // The exclusion is dated by the Tokyo day 2026-12-15, not by the Honolulu date of the
    // occurrence.
    EXPECT_EQ(excluded, std::set<std::string>({"2026-12-15"}));
}

// "Course" on days 2, 9 and 16 at 10:00: a series the groupware holds as one schedule per occurrence.
void syncDividedCourse(SyncHome& home) {
    // COUNT=3 from day 2 gives occurrences on days 2, 9 and 16, each at 10:00–11:00.
    home.putCalendarEvents(weeklySeries("course@client", 2, "Course", ";COUNT=3"));
    home.sync();
    ASSERT_EQ(home.liveScheduleCount(), 3) << "one schedule for each occurrence";
}

// Matches on a 10:00 start on the day; the tests that call it have no other schedule starting at
// that time.
std::string courseScheduleOn(const SyncHome& home, int day) {
    for (const StoredSchedule& s : home.storedSchedules())
        if (s.start() == isoDay(day) + "T10:00:00") return s.id;
    throw std::runtime_error("no schedule of the course on day " + std::to_string(day));
}

// Replaces the schedule's datetimes with 10:00–11:00 on `day`, the hour every course occurrence
// has, with an empty facility id.
void moveCourseSchedule(const SyncHome& home, const std::string& sid, int day) {
    home.emulator({"modify-schedule", "--id", sid, "--json",
                   "{\"datetimes\": [{\"start\": \"" + isoDay(day) + "T10:00:00\", \"end\": \"" + isoDay(day) +
                       "T11:00:00\", \"facility_id\": \"\"}]}"});
}

// Both sides show the course twice on day `twice`, once on day `once`, and every schedule stands
// for an event of its own.
void expectCourseTwiceOn(SyncHome& home, int twice, int once) {
    const std::string at = "Course@" + compactDay(twice) + "T100000";
    // The same event text twice on day `twice` means the moved occurrence and the regular one both
    // show.
    auto calendar = home.calendar();
    EXPECT_EQ(instancesOnDay(*calendar, twice), std::vector<std::string>({at, at}));
    EXPECT_EQ(instancesOnDay(*calendar, once), std::vector<std::string>({"Course@" + compactDay(once) + "T100000"}));
    const std::string both = "Course|" + isoDay(twice) + "T10:00:00|" + isoDay(twice) + "T11:00:00";
    std::vector<std::string> schedules = {both, both,
                                          "Course|" + isoDay(once) + "T10:00:00|" + isoDay(once) + "T11:00:00"};
    // Sorted because liveSchedules() is compared as a whole vector, and the two equal entries make
    // the expected order matter.
    std::sort(schedules.begin(), schedules.end());
    EXPECT_EQ(home.liveSchedules(), schedules);
    // Counts only the CYBOZU link rows, one per schedule, so three means each of the course's
    // schedules is linked.
    int linked = 0;
    for (const auto& link : home.links()) linked += link->link_type == "CYBOZU" ? 1 : 0;
    EXPECT_EQ(linked, 3) << "every schedule is linked";
}

// The groupware moves one schedule of a divided series onto the very times of another occurrence
// of the series: it is still its own occurrence, moved, and the calendar shows that time twice.
TEST(SyncMovedOccurrence, AScheduleOfADividedSeriesMovedOntoAnotherOccurrenceShowsTwiceOnBothSides) {
    struct Case {
        const char* name;
        int from;
        int onto;
        int other;
    };
    // Day 2 moved onto day 9 with day 16 untouched, and day 16 moved back onto day 2 with day 9
    // untouched.
    for (const Case& c : {Case{"onto the next occurrence", 2, 9, 16}, Case{"onto an earlier one", 16, 2, 9}}) {
        SCOPED_TRACE(c.name);
        SyncHome home;
        syncDividedCourse(home);
        moveCourseSchedule(home, courseScheduleOn(home, c.from), c.onto);
        home.sync();
        expectAFurtherRunWritesNothing(home);
        // The day the schedule left shows nothing: the moved occurrence is not shown a second time
        // there.
        EXPECT_TRUE(instancesOnDay(*home.calendar(), c.from).empty());
        expectCourseTwiceOn(home, c.onto, c.other);
    }
}

// Nor is it taken for an instance of another series of the same title that the groupware holds as
// one repeat.
TEST(SyncMovedOccurrence, AScheduleOfADividedSeriesMovedOntoAnEqualSeriesStaysAnEventOfItsOwn) {
    // The daily series runs from day 1 at 14:00; its UNTIL of 05:00Z is 14:00 in Tokyo, so day 20
    // is its last occurrence.
    SyncHome home;
    home.putCalendarEvents(VEventText("daily@client")
                               .start(tokyoAt(1, "140000"))
                               .end(tokyoAt(1, "150000"))
                               .rule("FREQ=DAILY;UNTIL=" + compactDay(20) + "T050000Z")
                               .summary("Course")
                               .text());
    addToStoredCalendar(home, weeklySeries("course@client", 2, "Course", ";COUNT=3"));
    home.sync();
    ASSERT_EQ(home.liveScheduleCount(), 4) << "the repeat, and one schedule for each weekly occurrence";
    const std::string moved = courseScheduleOn(home, 2);
    // The course's day-2 schedule is moved onto day 3 at 14:00–15:00, the very slot of the daily
    // series' occurrence of that day.
    home.emulator({"modify-schedule", "--id", moved, "--json",
                   "{\"datetimes\": [{\"start\": \"" + isoDay(3) + "T14:00:00\", \"end\": \"" + isoDay(3) +
                       "T15:00:00\", \"facility_id\": \"\"}]}"});
    home.sync();
    expectAFurtherRunWritesNothing(home);
    auto calendar = home.calendar();
    // Day 2 keeps only the daily series' 14:00 occurrence; the course's 10:00 occurrence has left
    // it.
    EXPECT_EQ(instancesOnDay(*calendar, 2), std::vector<std::string>({"Course@" + compactDay(2) + "T140000"}));
    const std::string at = "Course@" + compactDay(3) + "T140000";
    EXPECT_EQ(instancesOnDay(*calendar, 3), std::vector<std::string>({at, at}));
    int linked = 0;
    for (const auto& link : home.links()) linked += link->link_type == "CYBOZU" ? 1 : 0;
    // Four CYBOZU rows: the daily repeat and the three course schedules, each still linked.
    EXPECT_EQ(linked, 4) << "every schedule is linked";
}

// An unlinked schedule at the times of an occurrence that a schedule of its own stands for already
// is no instance of the series: it reaches the calendar as an event of its own.
TEST(SyncMovedOccurrence, AnUnlinkedScheduleAtAnOccurrenceAnotherScheduleIsBecomesAnEventOfItsOwn) {
    // The same end state is reached from a schedule an earlier run left unlinked and from one
    // newly added in the groupware.
    for (const bool leftByEarlierRun : {false, true}) {
        SCOPED_TRACE(leftByEarlierRun ? "a moved schedule an earlier run left unlinked" : "added in the groupware");
        SyncHome home;
        syncDividedCourse(home);
        if (leftByEarlierRun) {
            // What the moved schedule's run used to leave: its slot excluded, the schedule unlinked.
            const std::string moved = courseScheduleOn(home, 2);
            const std::string other = courseScheduleOn(home, 16);
            // The day-2 schedule moves onto day 9, and the link table is then edited by hand to
            // the state described above.
            moveCourseSchedule(home, moved, 9);
            dbtest::RawDb links(home.path() + "/vesk/data/users/" + std::to_string(home.usersId()) + "/calendar_link");
            // Dropping the moved schedule's CYBOZU row leaves it unlinked on the groupware side.
            links.exec("DELETE FROM calendar_link WHERE link_type='CYBOZU' AND link_id='" + moved + "'");
            // The calendar's ICALENDAR row that pointed at the moved schedule is pointed at day
            // 16's schedule instead, so no row names the moved schedule any more.
            links.exec("UPDATE calendar_link SET pear_id='" + other + "' WHERE link_type='ICALENDAR' AND pear_id='" +
                       moved + "'");
            editCalendar(home, [](iCal::CICalendar& calendar) {
                iCal::CICalendarVEvent* series = findBySummary(calendar, "Course");
                ASSERT_NE(series, nullptr);
                // Excludes day 2 at 10:00 from the calendar series, matching the slot the moved
                // schedule left.
                series->addExcludedDate(tokyoTime(2, "100000"));
            });
        } else {
            // A new schedule at 10:00–11:00 on day 9, the times of the occurrence that day 9's own
            // schedule already stands for.
            home.addSchedule(timedScheduleJson("Course", 9, "10:00:00", "11:00:00"));
        }
        home.sync();
        expectAFurtherRunWritesNothing(home);
        if (leftByEarlierRun) {
            EXPECT_TRUE(instancesOnDay(*home.calendar(), 2).empty());
            expectCourseTwiceOn(home, 9, 16);
        } else {
            EXPECT_EQ(instancesOnDay(*home.calendar(), 2),
                      std::vector<std::string>({"Course@" + compactDay(2) + "T100000"}));
            // The three course schedules plus the added one.
            EXPECT_EQ(home.liveScheduleCount(), 4);
            auto calendar = home.calendar();
            const std::string at = "Course@" + compactDay(9) + "T100000";
            EXPECT_EQ(instancesOnDay(*calendar, 9), std::vector<std::string>({at, at}));
            // Four CYBOZU rows for the schedules and two ICALENDAR rows, one for the series and
            // one for the new event.
            EXPECT_EQ(home.links().size(), 6u) << "four schedules linked, two events";
        }
    }
}

}  // namespace
}  // namespace synctest
