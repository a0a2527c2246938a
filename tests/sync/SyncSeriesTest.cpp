// End to end: repeat schedules, recurring events with EXDATEs and overridden instances, and items
// that one side holds as several (divided series, tentative schedules, month-end repeats).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/CalendarRowText.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

// A series with one occurrence in every 35 days, the first 35 days ago.
std::string sparseReview() {
    // The rule gives five occurrences 35 days apart, on days -35, 0, 35, 70 and 105, each from
    // 18:00 to 19:00. A period that ends soon after today holds only the one on day 0 as a
    // schedule.
    return VEventText("sparse@client")
        .start(tokyoAt(-35, "180000"))
        .end(tokyoAt(-35, "190000"))
        .rule("FREQ=DAILY;INTERVAL=35;COUNT=5")
        .summary("Review")
        .text();
}

// The days excluded from the repeat schedules the groupware holds, sorted.
std::vector<std::string> excludedDays(const SyncHome& home, bool withDeleted) {
    // Each excluded day is taken from the start of an exclusion span, so a span from day 3 00:00
    // to day 4 00:00 counts once, as day 3.
    std::vector<std::string> days;
    // Schedules of any other event type are skipped. Only repeats carry exclusions that stand for
    // EXDATEs on the calendar side.
    for (const StoredSchedule& s : home.storedSchedules(withDeleted))
        if (s.eventType == "repeat")
            for (const StoredSchedule::Span& exclusion : s.exclusions) days.push_back(exclusion.start.substr(0, 10));
    // Sorted so that tests can check membership or equality without depending on the order in
    // which schedules are stored.
    std::sort(days.begin(), days.end());
    return days;
}

// The id of the live schedule whose first time starts on the day; throws when there is none.
std::string liveScheduleStartingOn(const SyncHome& home, const std::string& isoDate) {
    // Only live schedules are searched, and only each one's first datetime is looked at. A
    // tentative schedule is therefore found by its first candidate only.
    for (const StoredSchedule& s : home.storedSchedules())
        if (!s.datetimes.empty() && s.datetimes.front().start.compare(0, isoDate.size(), isoDate) == 0) return s.id;
    // Throwing fails the calling test at once, instead of letting it go on with an empty id that
    // the emulator would be asked to delete.
    throw std::runtime_error("no live schedule starts on " + isoDate);
}

// Counts link rows that match both the link type and the pear type. Tests use it to tell how many
// rows each side of a divided item holds.
int countLinks(const SyncHome& home, const std::string& type, const std::string& pearType) {
    int n = 0;
    // A row counts only when both fields match exactly; either one alone is not enough.
    for (const auto& link : home.links()) n += (link->link_type == type && link->pear_type == pearType) ? 1 : 0;
    return n;
}

// "Closing" at 17:00 on every month's end from today, with no end: the repeat the groupware
// divides into one calendar event per month end.
std::string addClosingAtMonthEnds(SyncHome& home) {
    // Returns the id of the new schedule, which one test reads back later to check that the repeat
    // itself survives.
    return home.addSchedule(
        "{\"event_type\": \"repeat\", \"detail\": \"Closing\", \"members\": [{\"type\": \"user\", "
        "\"id\": \"7\"}], \"repeat_info\": {\"condition\": {\"type\": \"month\", \"day\": \"0\", "
        "\"start_date\": \"" +
        isoDay(0) +
        "\", \"end_date\": \"\", \"start_time\": \"17:00:00\", "
        "\"end_time\": \"18:00:00\"}, \"exclusive_datetimes\": []}}");
}

// A daily repeat from day 1 to day 10 at 08:00 to 08:30, with day 3 excluded by a whole-day span.
// The calendar is expected to hold one daily series whose only EXDATE is day 3 at 08:00.
TEST(SyncSeries, ADailyRepeatWithAnExclusionBecomesASeriesWithAnExdate) {
    SyncHome home;
    home.addSchedule(
        "{\"event_type\": \"repeat\", \"detail\": \"Rounds\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}],"
        " \"repeat_info\": {\"condition\": {\"type\": \"day\", \"week\": \"\", \"start_date\": \"" +
        isoDay(1) + "\", \"end_date\": \"" + isoDay(10) +
        "\", \"start_time\": \"08:00:00\", \"end_time\": \"08:30:00\", \"day\": \"\"},"
        " \"exclusive_datetimes\": [{\"start\": \"" +
        isoDay(3) + "T00:00:00\", \"end\": \"" + isoDay(4) + "T00:00:00\"}]}}");
    // A single run creates the series; the assertions below read it back from the stored calendar.
    home.sync();
    auto calendar = home.calendar();
    ASSERT_EQ(events(*calendar).size(), 1u);
    // A series without a recurrence set would make the EXDATE and rule checks meaningless, so the
    // pointer is asserted first.
    const iCal::CICalendarRecurrenceSet* set = events(*calendar).front()->getRecurrenceSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->getExdates().size(), 1u);
    // The exclusion span starts at midnight, but the EXDATE is expected at the occurrence's own
    // start time, 08:00, because an EXDATE must name an occurrence instance.
    EXPECT_EQ(set->getExdates().front().getText(), compactDay(3) + "T080000");
    EXPECT_EQ(set->getRules().front().getFreq(), iCal::CICalendarRecurrence::kDaily);

    // The stored text is captured so that the next run can be shown to leave it byte for byte the
    // same.
    const std::string data = home.calendarRow()->data;
    home.sync();
    EXPECT_EQ(home.calendarRow()->data, data) << "a second run changes nothing";
}

// Two edits meet in one run. The calendar holds an overridden instance of day 3, and the groupware
// moves the whole repeat from 16:00 to 08:00. The override must survive at its own time, and the
// series must follow the groupware.
TEST(SyncSeries, ARepeatChangedInTheGroupwareRewritesTheSeriesAndItsMovedInstancesStay) {
    SyncHome home;
    const std::string sid = home.addSchedule(
        "{\"event_type\": \"repeat\", \"detail\": \"Check-in\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}],"
        " \"repeat_info\": {\"condition\": {\"type\": \"day\", \"week\": \"\", \"start_date\": \"" +
        isoDay(1) + "\", \"end_date\": \"" + isoDay(8) +
        "\", \"start_time\": \"16:00:00\", \"end_time\": \"16:15:00\", \"day\": \"\"}, \"exclusive_datetimes\": []}}");
    // The first run creates the single series that the override below attaches to by its UID.
    home.sync();
    // The user moves the third day's check-in in the calendar: an overridden instance.
    {
        auto calendar = home.calendar();
        ASSERT_EQ(calendar->getVEventDB().size(), 1u);
        // The override must reuse the series' UID to be taken as one of its instances, so the UID
        // is read from the stored calendar.
        const std::string uid = calendar->getVEventDB().begin()->second->getUID();
        // RECURRENCE-ID names day 3 at 16:00, the original occurrence start, while the new start
        // is 17:00. This makes it an overridden instance rather than a new event.
        std::istringstream in(testsupport::calendarText(VEventText(uid)
                                                            .recurrenceId(tokyoAt(3, "160000"))
                                                            .start(tokyoAt(3, "170000"))
                                                            .end(tokyoAt(3, "171500"))
                                                            .summary("Check-in (moved)")
                                                            .lastModified("")
                                                            .text(),
                                                        "-//t//EN"));
        // The override is parsed into the same calendar object, so it joins the existing series
        // instead of standing alone.
        ASSERT_TRUE(calendar->parse(in));
        std::string data, cache;
        // The edited calendar is written back as the row's data and cache, which is how the next
        // run sees a change made by the user in the calendar.
        Orvy::saveCalendarCache(*calendar, data, cache);
        home.putCalendarRow(data, cache);
    }
    // The groupware moves the whole series to another time.
    home.emulator({"modify-schedule", "--id", sid, "--json",
                   "{\"repeat_info\": {\"condition\": {\"type\": \"day\", \"week\": \"\", \"start_date\": \"" +
                       isoDay(1) + "\", \"end_date\": \"" + isoDay(8) +
                       "\", \"start_time\": \"08:00:00\", \"end_time\": \"08:15:00\", \"day\": \"\"}, "
                       "\"exclusive_datetimes\": []}}"});
    // This run must apply the groupware's new times to the series while keeping the calendar's
    // moved instance.
    home.sync();
    auto calendar = home.calendar();
    std::vector<std::string> seen;
    for (auto* event : events(*calendar)) {
        // Each event is labelled as summary, "@", start, plus " series" when it has a non-empty
        // recurrence set. One sorted comparison then checks both times and kinds.
        seen.push_back(
            event->getSummary() + "@" + event->getStart().getText() +
            (event->getRecurrenceSet() != nullptr && !event->getRecurrenceSet()->isEmpty() ? " series" : ""));
    }
    std::sort(seen.begin(), seen.end());
    // The moved instance keeps 17:00 on day 3, and the series now starts on day 1 at 08:00, the
    // groupware's new time.
    EXPECT_EQ(seen, std::vector<std::string>({"Check-in (moved)@" + compactDay(3) + "T170000",
                                              "Check-in@" + compactDay(1) + "T080000 series"}));
    EXPECT_EQ(home.liveScheduleCount(), 2) << "the moved instance stands as a schedule of its own";
    // Two further runs check that neither the override nor the series gets copied again on either
    // side.
    home.sync();
    home.sync();
    EXPECT_EQ(home.calendar()->getVEventDB().size(), 2u) << "later runs add nothing";
    EXPECT_EQ(home.liveScheduleCount(), 2);
}

// The schedule runs every Wednesday from today for 56 days, at 10:00 to 11:00, with no exclusions.
TEST(SyncSeries, AWeeklyRepeatBecomesOneSeriesOnItsWeekday) {
    SyncHome home;
    // Every Wednesday from today on, for eight weeks, with the second one excluded.
    home.addSchedule(
        "{\"event_type\": \"repeat\", \"detail\": \"Weekly sync\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}],"
        " \"repeat_info\": {\"condition\": {\"type\": \"week\", \"week\": \"3\", \"start_date\": \"" +
        isoDay(0) + "\", \"end_date\": \"" + isoDay(56) +
        "\", \"start_time\": \"10:00:00\", \"end_time\": \"11:00:00\", \"day\": \"\"},"
        " \"exclusive_datetimes\": []}}");
    // A single run creates the series that the assertions below examine.
    home.sync();
    auto calendar = home.calendar();
    ASSERT_EQ(events(*calendar).size(), 1u);
    iCal::CICalendarVEvent& series = *events(*calendar).front();
    ASSERT_NE(series.getRecurrenceSet(), nullptr);
    // Exactly one weekly rule is expected, not one rule per occurrence.
    const auto& rules = series.getRecurrenceSet()->getRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules.front().getFreq(), iCal::CICalendarRecurrence::kWeekly);
    ASSERT_EQ(rules.front().getByDay().size(), 1u);
    // The rule's BYDAY entry must hold weekday 3, which the test takes as Wednesday, matching the
    // repeat's week value "3".
    EXPECT_EQ(rules.front().getByDay().front().second, 3) << "Wednesday";
    // Today need not be a Wednesday, so the series start is moved forward to the first matching
    // day. Otherwise DTSTART would add an extra occurrence that the repeat does not have.
    EXPECT_EQ(series.getStart().getDayOfWeek(), 3) << "DTSTART moves to the first Wednesday";
    EXPECT_EQ(series.getStart().getHours(), 10);
    // The repeat's end date becomes the rule's UNTIL rather than a COUNT.
    EXPECT_TRUE(rules.front().getUseUntil());
    // One link row is expected for each side of the single pair.
    EXPECT_EQ(home.links().size(), 2u);

    const std::string data = home.calendarRow()->data;
    home.sync();
    EXPECT_EQ(home.calendarRow()->data, data) << "a second run changes nothing";
    // Besides the calendar staying the same, no new schedule may appear in the groupware.
    EXPECT_EQ(home.liveScheduleCount(), 1);
}

TEST(SyncSeries, ARepeatPastMidnightStaysTheOneRepeatItsSeriesWasMadeFrom) {
    // A night shift ending at 01:00: sent from the calendar such a series would be divided, but
    // this one was made from the repeat, which stays its source.
    SyncHome home;
    // The times run from 23:00 to 01:00, so each occurrence ends on the next day.
    home.addSchedule(
        "{\"event_type\": \"repeat\", \"detail\": \"Night shift\", \"members\": [{\"type\": \"user\", \"id\": "
        "\"7\"}], \"repeat_info\": {\"condition\": {\"type\": \"week\", \"week\": \"2\", \"start_date\": \"" +
        isoDay(1) + "\", \"end_date\": \"" + isoDay(43) +
        "\", \"start_time\": \"23:00:00\", \"end_time\": \"01:00:00\", \"day\": \"\"}, \"exclusive_datetimes\": []}}");
    // The first run is expected to make exactly one series event from the repeat.
    home.sync();
    ASSERT_EQ(events(*home.calendar()).size(), 1u);
    // The latest schedule version is recorded, so the later runs can be shown to write nothing to
    // the groupware.
    const long long version = home.latestScheduleVersion();
    // Two more runs would show whether the series gets sent back as divided schedules or replaces
    // the repeat.
    home.sync();
    home.sync();
    // An unchanged version means no schedule was added, modified or replaced by the later runs.
    EXPECT_EQ(home.latestScheduleVersion(), version) << "nothing is added beside the repeat, nor is it replaced";
    EXPECT_EQ(home.liveScheduleCount(), 1);
    EXPECT_EQ(events(*home.calendar()).size(), 1u);
}

// The series runs daily from day 1 until day 10 at 09:00, with day 2 excluded. Day 3 is overridden
// to 10:00 under the same UID. The groupware should receive one repeat plus one normal schedule
// for the moved day.
TEST(SyncSeries, ARecurringEventWithExdateAndOverriddenInstanceReachesTheGroupware) {
    SyncHome home;
    // Both VEVENTs share the UID "daily@client". The second, with its RECURRENCE-ID, is the
    // override of day 3.
    home.putCalendarEvents(VEventText("daily@client")
                               .start(tokyoAt(1, "090000"))
                               .end(tokyoAt(1, "093000"))
                               .rule("FREQ=DAILY;UNTIL=" + compactDay(10) + "T000000Z")
                               .exdate(tokyoAt(2, "090000"))
                               .summary("Morning run")
                               .text() +
                           VEventText("daily@client")
                               .recurrenceId(tokyoAt(3, "090000"))
                               .start(tokyoAt(3, "100000"))
                               .end(tokyoAt(3, "103000"))
                               .summary("Morning run (late)")
                               .text());
    // The first run sends the series and its override to the groupware.
    home.sync();

    std::vector<std::string> kinds;
    // Each live schedule is reduced to "type:detail", which shows both how the series was mapped
    // and how the override was mapped.
    for (const StoredSchedule& s : home.storedSchedules()) kinds.push_back(s.eventType + ":" + s.detail);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, std::vector<std::string>({"normal:Morning run (late)", "repeat:Morning run"}));
    // The calendar's EXDATE gives day 2. Day 3 is excluded because its override now lives as a
    // separate normal schedule.
    const std::vector<std::string> excluded = excludedDays(home, true);
    EXPECT_THAT(excluded, testing::Contains(isoDay(2)));
    EXPECT_THAT(excluded, testing::Contains(isoDay(3))) << "the overridden day is excluded";
    std::vector<std::string> conditions;
    // The series must give exactly one repeat, and its condition type must be "day", matching
    // FREQ=DAILY.
    for (const StoredSchedule& s : home.storedSchedules(true))
        if (s.eventType == "repeat") conditions.push_back(s.condition ? s.condition->type : "<none>");
    EXPECT_EQ(conditions, std::vector<std::string>({"day"}));
    // Four link rows are expected for the two pairs, the series with its repeat and the override
    // with its normal schedule.
    EXPECT_EQ(home.links().size(), 4u);

    // A second run with no changes must neither duplicate schedules nor add link rows.
    home.sync();
    EXPECT_EQ(home.liveScheduleCount(), 2) << "no duplicates";
    EXPECT_EQ(home.links().size(), 4u);

    // A day excluded later in the calendar is excluded in the groupware too.
    {
        auto calendar = home.calendar();
        // The component is looked up by "u:" followed by its UID, the same key form that the run's
        // WARN line prints.
        auto* series = dynamic_cast<iCal::CICalendarVEvent*>(calendar->findComponent("u:daily@client"));
        ASSERT_NE(series, nullptr);
        // The date is parsed from local text and then given the Asia/Tokyo zone, matching the zone
        // the series is written in. Otherwise it would not name an occurrence.
        iCal::CICalendarDateTime day5(0);
        day5.parse(compactDay(5) + "T090000");
        day5.setTimezoneID("Asia/Tokyo");
        // The new exclusion is day 5 at 09:00, the start of that occurrence.
        series->addExcludedDate(day5);
        // LAST-MODIFIED is renewed, so the run sees the series as changed.
        series->updateLastModified();
        std::string data, cache;
        Orvy::saveCalendarCache(*calendar, data, cache);
        home.putCalendarRow(data, cache);
    }
    home.sync();
    // Passing false reads only live schedules, so the new exclusion must be on the repeat that is
    // still in use.
    EXPECT_THAT(excludedDays(home, false), testing::Contains(isoDay(5)));
    EXPECT_EQ(home.liveScheduleCount(), 2);
}

// A rule whose occurrences in the period lie beyond the work one expansion may take: the run
// says so in a WARN line instead of treating the missing occurrences as none.
TEST(SyncSeries, ASeriesWhoseExpansionIsCutShortIsReported) {
    // Default settings are used, so the only unusual input is the oversized rule below.
    SyncHome home;
    home.putCalendarEvents(VEventText("cut@client")
                               .start(testsupport::tokyo("19800107T000000"))
                               .end(testsupport::tokyo("19800107T000100"))
                               .rule("FREQ=MINUTELY;COUNT=2000000000;BYDAY=MO")
                               .summary("Ticker")
                               .text());
    // The run is expected to finish and log the warning, rather than give up or send a partial
    // series.
    home.sync();
    // The log line names the series by its "u:" key, so the message can be traced to the event.
    // The full log is printed when the expectation fails.
    EXPECT_NE(home.log().find("EXPAND OCCURRENCES CUT SHORT MAPKEY[u:cut@client]"), std::string::npos) << home.log();
    // No schedule is created from an expansion that was cut short.
    EXPECT_TRUE(home.liveSchedules().empty());
}

// The series runs every second day, three times: days 1, 3 and 5 at 18:00 to 19:00. The groupware
// receives three normal schedules, which the calendar keeps as one divided series.
TEST(SyncSeries, ASeriesTheGroupwareCannotHoldGoesAsOneScheduleForEachOccurrence) {
    SyncHome home;
    home.putCalendarEvents(VEventText("three@client")
                               .start(tokyoAt(1, "180000"))
                               .end(tokyoAt(1, "190000"))
                               .rule("FREQ=DAILY;INTERVAL=2;COUNT=3")
                               .summary("Course")
                               .text());
    // The first run divides the series into its three occurrence schedules.
    home.sync();
    // Live schedules are listed as "detail|start|end" with groupware wall times, one for each
    // occurrence.
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Course|" + isoDay(1) + "T18:00:00|" + isoDay(1) + "T19:00:00",
                                        "Course|" + isoDay(3) + "T18:00:00|" + isoDay(3) + "T19:00:00",
                                        "Course|" + isoDay(5) + "T18:00:00|" + isoDay(5) + "T19:00:00"}));
    // There are three rows of the first link type, one for each occurrence schedule, and one row
    // of the other type for the single series event.
    EXPECT_EQ(countLinks(home, "CYBOZU", "SINGLE_TO_MULTI"), 3);
    EXPECT_EQ(countLinks(home, "ICALENDAR", "SINGLE_TO_MULTI"), 1);

    // A rerun with no changes must keep three schedules and four link rows.
    home.sync();
    EXPECT_EQ(home.liveSchedules().size(), 3u) << "no duplicates";
    EXPECT_EQ(home.links().size(), 4u);

    // One occurrence's schedule is deleted in the groupware: that occurrence leaves the series.
    const std::string middle = liveScheduleStartingOn(home, isoDay(3));
    home.emulator({"delete-schedule", "--id", middle});
    // This run must turn the groupware deletion into an EXDATE, rather than deleting the series or
    // sending the occurrence again.
    home.sync();
    {
        auto calendar = home.calendar();
        ASSERT_EQ(events(*calendar).size(), 1u);
        // The day 3 occurrence is excluded at its own start, 18:00, as an EXDATE on the one
        // series.
        const auto& exdates = events(*calendar).front()->getRecurrenceSet()->getExdates();
        ASSERT_EQ(exdates.size(), 1u);
        EXPECT_EQ(exdates.front().getText(), compactDay(3) + "T180000");
    }
    EXPECT_EQ(home.liveSchedules().size(), 2u);
    // Only the deleted occurrence's link row goes; the two remaining schedules keep theirs.
    EXPECT_EQ(countLinks(home, "CYBOZU", "SINGLE_TO_MULTI"), 2);
    home.sync();
    EXPECT_EQ(home.liveSchedules().size(), 2u) << "the excluded occurrence is not sent again";

    // The series is deleted in the calendar: every schedule goes.
    {
        auto calendar = home.calendar();
        // Removing the series from the calendar and storing it is how a deletion by the user in
        // the calendar is simulated.
        calendar->removeComponent(events(*calendar).front());
        std::string data, cache;
        Orvy::saveCalendarCache(*calendar, data, cache);
        home.putCalendarRow(data, cache);
    }
    // The run must remove both remaining schedules and every link row of the divided series.
    home.sync();
    EXPECT_TRUE(home.liveSchedules().empty());
    EXPECT_TRUE(home.links().empty());
}

// The cases cover a series written in UTC, whose schedules appear in Tokyo time, and a start of
// 18:07 that is not on a 15-minute unit. In both, a later run compares schedule times that differ
// from the event's own text.
TEST(SyncSeries, ADividedSeriesIsNotSentAgainWhenItsGroupwareTimesDifferFromItsOwnTexts) {
    // The schedules hold Tokyo wall times cut to the groupware's minute unit; a later run must
    // still recognise every occurrence as sent.
    struct Case {
        const char* name;
        std::string start;
        std::string end;
        const char* unit;
    };
    // In the first case, 09:00 UTC is 18:00 in Tokyo. In the second, 18:07 does not fall on a
    // 15-minute boundary.
    const Case cases[] = {
        {"UTC times", utc(compactDay(1) + "T090000"), utc(compactDay(1) + "T100000"), "0"},
        {"minutes off the unit", tokyoAt(1, "180700"), tokyoAt(1, "190000"), "15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncHome home;
        // The minute unit is set before the first run, so the schedules are created under it.
        home.emulator({"set", "event_reserve_unit", c.unit});
        home.putCalendarEvents(VEventText("utc-course@client")
                                   .start(c.start)
                                   .end(c.end)
                                   .rule("FREQ=DAILY;INTERVAL=2;COUNT=3")
                                   .summary("Course")
                                   .text());
        home.sync();
        ASSERT_EQ(home.liveSchedules().size(), 3u);
        // Two more runs: a missed match would add another three schedules on each run.
        home.sync();
        home.sync();
        EXPECT_EQ(home.liveSchedules().size(), 3u) << "no duplicates";
        // Four link rows: three for the schedules and one for the series, as in the divided case
        // above.
        EXPECT_EQ(home.links().size(), 4u);
    }
}

// A tentative schedule with two candidate slots, on day 2 at 10:00 and day 4 at 14:00. Each slot
// becomes its own calendar event, and deleting the schedule removes both.
TEST(SyncSeries, ATentativeScheduleBecomesOneEventPerCandidateAndGoesAsAWhole) {
    SyncHome home;
    const std::string sid = home.addSchedule(
        "{\"event_type\": \"temporary\", \"detail\": \"Kick-off\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}],"
        " \"datetimes\": [{\"start\": \"" +
        isoDay(2) + "T10:00:00\", \"end\": \"" + isoDay(2) + "T11:00:00\"}, {\"start\": \"" + isoDay(4) +
        "T14:00:00\", \"end\": \"" + isoDay(4) + "T15:00:00\"}]}");
    // The first run creates one calendar event for each candidate slot.
    home.sync();
    auto calendar = home.calendar();
    std::vector<std::string> starts;
    for (auto* event : events(*calendar)) {
        // Each event's summary is the schedule's detail with a fixed prefix in front of it.
        EXPECT_EQ(event->getSummary(), "[\xE4\xBB\xAE]Kick-off");
        starts.push_back(event->getStart().getText());
    }
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, std::vector<std::string>({compactDay(2) + "T100000", compactDay(4) + "T140000"}));
    // Two rows of one link type, one for each event, and one row of the other type for the
    // schedule, the reverse of a divided series.
    EXPECT_EQ(countLinks(home, "ICALENDAR", "SINGLE_TO_MULTI"), 2);
    EXPECT_EQ(countLinks(home, "CYBOZU", "SINGLE_TO_MULTI"), 1);

    home.sync();
    EXPECT_EQ(events(*home.calendar()).size(), 2u) << "no duplicates";

    // The schedule is deleted in the groupware as a whole, so the next run must remove every event
    // made from it.
    home.emulator({"delete-schedule", "--id", sid});
    home.sync();
    EXPECT_TRUE(events(*home.calendar()).empty());
    EXPECT_TRUE(home.links().empty());
}

// The series is written in UTC at 09:00, and the groupware shows its occurrences at 18:00 Tokyo
// time.
TEST(SyncSeries, AnOccurrenceScheduleDeletedInTheGroupwareLeavesADividedUtcSeries) {
    SyncHome home;
    home.putCalendarEvents(VEventText("utc@client")
                               .start(utc(compactDay(1) + "T090000"))
                               .end(utc(compactDay(1) + "T100000"))
                               .rule("FREQ=DAILY;INTERVAL=2;COUNT=3")
                               .summary("Course")
                               .text());
    // The first run creates three occurrence schedules, on days 1, 3 and 5.
    home.sync();
    ASSERT_EQ(home.liveSchedules().size(), 3u);
    const std::string middle = liveScheduleStartingOn(home, isoDay(3));
    home.emulator({"delete-schedule", "--id", middle});
    // Two runs follow the deletion; the second would resend day 3 if the UTC series' exclusion
    // missed it.
    home.sync();
    home.sync();
    // The deleted occurrence on day 3 must stay gone after both runs.
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Course|" + isoDay(1) + "T18:00:00|" + isoDay(1) + "T19:00:00",
                                        "Course|" + isoDay(5) + "T18:00:00|" + isoDay(5) + "T19:00:00"}))
        << "the deleted occurrence is not sent again";
}

// A divided series whose occurrences start off the groupware's minute unit: its schedules start
// earlier than the occurrences they stand for.
struct OffUnitCase {
    // Used only for the trace label of each case.
    const char* name;
    // The minute unit set in the emulator before the series is sent.
    const char* unit;
    // The start text is either a Tokyo wall time or a UTC time.
    std::string start;
    std::string end;
    // The middle occurrence's own start, as the event writes it.
    std::string middleStart;
};

// The starts are all 10:05 Tokyo time, once as local time under 10- and 15-minute units and once
// as 01:05 UTC. The schedules therefore start at 10:00, five minutes before the occurrences.
std::vector<OffUnitCase> offUnitCases() {
    return {
        {"Tokyo times, 10-minute unit", "10", tokyoAt(1, "100500"), tokyoAt(1, "110500"), compactDay(3) + "T100500"},
        {"Tokyo times, 15-minute unit", "15", tokyoAt(1, "100500"), tokyoAt(1, "110500"), compactDay(3) + "T100500"},
        {"UTC times, 15-minute unit", "15", utc(compactDay(1) + "T010500"), utc(compactDay(1) + "T020500"),
         compactDay(3) + "T010500Z"},
    };
}

// The optional extra line is placed after the rule. Tests use it to add an EXDATE without touching
// LAST-MODIFIED.
std::string offUnitCourse(const OffUnitCase& c, const std::string& exdateLine = std::string()) {
    return VEventText("off-unit@client")
        .start(c.start)
        .end(c.end)
        .rule("FREQ=DAILY;INTERVAL=2;COUNT=3")
        .line(exdateLine)
        .summary("Course")
        .text();
}

// The series sent divided at the case's unit: three schedules.
void sendOffUnitCourse(SyncHome& home, const OffUnitCase& c) {
    // The unit must be set before the first run, or the schedules would not be cut off the
    // occurrence times.
    home.emulator({"set", "event_reserve_unit", c.unit});
    home.putCalendarEvents(offUnitCourse(c));
    home.sync();
    // A fatal assertion here only ends this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_EQ(home.liveSchedules().size(), 3u);
}

// Both units cut 10:05 and 11:05 to the hour.
std::string offUnitSchedule(int day, const std::string& from = "10", const std::string& to = "11") {
    // Gives the expected text of a live schedule, as "detail|start|end" on the given day.
    return "Course|" + isoDay(day) + "T" + from + ":00:00|" + isoDay(day) + "T" + to + ":00:00";
}

// In each case, the day 3 schedule, shifted to 10:00, is deleted. The match back to the 10:05
// occurrence must still be found, so it is excluded once and not resent.
TEST(SyncSeries, AnOccurrenceOffTheMinuteUnitDeletedInTheGroupwareStaysDeleted) {
    for (const OffUnitCase& c : offUnitCases()) {
        SCOPED_TRACE(c.name);
        SyncHome home;
        ASSERT_NO_FATAL_FAILURE(sendOffUnitCourse(home, c));

        // The schedule is found by its day, since its time is the cut one and not the event's own
        // start.
        home.emulator({"delete-schedule", "--id", liveScheduleStartingOn(home, isoDay(3))});
        // This run turns the deletion into an exclusion on the series.
        home.sync();
        const std::vector<std::string> left = {offUnitSchedule(1), offUnitSchedule(5)};
        EXPECT_EQ(home.liveSchedules(), left) << "the deleted occurrence is not sent again";
        // The version is recorded after the exclusion has been applied, so any write by the next
        // run would show.
        const long long version = home.latestScheduleVersion();
        // A rerun with no changes must write nothing to the groupware.
        home.sync();
        EXPECT_EQ(home.liveSchedules(), left);
        EXPECT_EQ(home.latestScheduleVersion(), version) << "the second run sends nothing";

        auto calendar = home.calendar();
        ASSERT_EQ(events(*calendar).size(), 1u);
        const iCal::CICalendarVEvent& course = *events(*calendar).front();
        const auto& exdates = course.getRecurrenceSet()->getExdates();
        ASSERT_EQ(exdates.size(), 1u);
        // The occurrence itself is excluded: its own start, in the zone the series is written in.
        EXPECT_EQ(exdates.front().getText(), c.middleStart);
        // The zone and UTC form must match the series start, or the EXDATE would not match its
        // occurrence.
        EXPECT_EQ(exdates.front().getTimezoneID(), course.getStart().getTimezoneID());
        EXPECT_EQ(exdates.front().isUTC(), course.getStart().isUTC());
        // Only the two remaining schedules keep link rows of the first type.
        EXPECT_EQ(countLinks(home, "CYBOZU", "SINGLE_TO_MULTI"), 2);
    }
}

// The day 3 schedule is moved to 14:00 to 15:00 in the groupware. The calendar must then hold a
// single event at 14:00 and exclude the original 10:05 occurrence exactly once.
TEST(SyncSeries, AnOccurrenceOffTheMinuteUnitMovedInTheGroupwareLeavesItsSeriesOnce) {
    for (const OffUnitCase& c : offUnitCases()) {
        SCOPED_TRACE(c.name);
        SyncHome home;
        ASSERT_NO_FATAL_FAILURE(sendOffUnitCourse(home, c));

        // The moved schedule gets whole-hour times, which are within both units.
        home.emulator({"modify-schedule", "--id", liveScheduleStartingOn(home, isoDay(3)), "--json",
                       "{\"datetimes\": [{\"start\": \"" + isoDay(3) + "T14:00:00\", \"end\": \"" + isoDay(3) +
                           "T15:00:00\"}]}"});
        // This run must both exclude the occurrence from the series and create the single event.
        home.sync();
        const std::vector<std::string> moved = {offUnitSchedule(1), offUnitSchedule(3, "14", "15"),
                                                offUnitSchedule(5)};
        EXPECT_EQ(home.liveSchedules(), moved) << "the occurrence is not sent again at its old time";
        // The version is recorded after the move has been applied, so a repeated resend on the
        // next run would show.
        const long long version = home.latestScheduleVersion();
        home.sync();
        EXPECT_EQ(home.liveSchedules(), moved);
        EXPECT_EQ(home.latestScheduleVersion(), version) << "the second run sends nothing";

        auto calendar = home.calendar();
        std::vector<std::string> singles;
        // Events without a non-empty recurrence set are taken as the moved single; any other is
        // the series, which must carry exactly one EXDATE.
        for (const iCal::CICalendarVEvent* event : events(*calendar)) {
            const iCal::CICalendarRecurrenceSet* set = event->getRecurrenceSet();
            if (set == nullptr || set->isEmpty()) {
                singles.push_back(event->getStart().getText());
                continue;
            }
            // ASSERT inside the loop stops the test body if the series has more or fewer than one
            // EXDATE.
            ASSERT_EQ(set->getExdates().size(), 1u);
            EXPECT_EQ(set->getExdates().front().getText(), c.middleStart);
        }
        // Exactly one single event is expected, at 14:00 on day 3 in Tokyo time.
        EXPECT_EQ(singles, std::vector<std::string>({compactDay(3) + "T140000"}));
    }
}

// The EXDATE is added in the calendar at the occurrence's own start. The run must still find the
// schedule that starts five minutes earlier and delete it.
TEST(SyncSeries, AnOccurrenceOffTheMinuteUnitExcludedLaterInTheCalendarLeavesTheGroupware) {
    for (const OffUnitCase& c : offUnitCases()) {
        SCOPED_TRACE(c.name);
        SyncHome home;
        // All three schedules must exist before the EXDATE is added.
        ASSERT_NO_FATAL_FAILURE(sendOffUnitCourse(home, c));
        // Its LAST-MODIFIED stays: only the update check sees the excluded occurrence.
        const bool inUtc = c.middleStart.back() == 'Z';
        // The same event text is stored again with only the EXDATE line added.
        home.putCalendarEvents(offUnitCourse(c, (inUtc ? "EXDATE:" : "EXDATE;TZID=Asia/Tokyo:") + c.middleStart));
        // This run must match the off-unit schedule to the excluded occurrence and delete it.
        home.sync();
        EXPECT_EQ(home.liveSchedules(), std::vector<std::string>({offUnitSchedule(1), offUnitSchedule(5)}));
    }
}

// The series grows from three to four occurrences while every schedule delete fails. The run must
// still keep the link rows of the four new schedules, and a second run must add none.
TEST(SyncSeries, ADividedSeriesRewrittenAfterLeavingItsSchedulesKeepsTheNewLinks) {
    // The groupware refuses the deletes, so the old schedules are left and live on; the pass
    // still holds their ids in its list after the series got its new schedules. Without
    // resynchronisation nothing would make up for new links lost.
    SyncHome home({"RESYNCHRONIZE=false"});
    // Each version of the series carries its own LAST-MODIFIED, so the second one is seen as
    // changed.
    const auto course = [](const std::string& rule, const std::string& lastModified) {
        return VEventText("left@client")
            .start(tokyoAt(1, "180000"))
            .end(tokyoAt(1, "190000"))
            .rule(rule)
            .summary("Course")
            .lastModified(lastModified)
            .text();
    };
    // The first version has three occurrences with an earlier stamp.
    home.putCalendarEvents(course("FREQ=DAILY;INTERVAL=2;COUNT=3", "20200101T000000Z"));
    home.sync();
    ASSERT_EQ(home.liveSchedules().size(), 3u);
    // Every later ScheduleRemoveEvents call answers with a SOAP fault.
    home.emulator({"inject", "--action", "ScheduleRemoveEvents", "--kind", "soap_fault", "--always"});
    // The rewritten series has four occurrences and a later LAST-MODIFIED than the first version.
    home.putCalendarEvents(course("FREQ=DAILY;INTERVAL=2;COUNT=4", "20210101T000000Z"));
    // In this run the deletes of the old schedules fail while the new schedules are made.
    home.sync();
    EXPECT_EQ(home.liveSchedules().size(), 4u);
    // Five link rows: four for the schedules, one for the series.
    EXPECT_EQ(home.links().size(), 5u);
    // A lost link would show here as schedules made a second time.
    home.sync();
    EXPECT_EQ(home.liveSchedules().size(), 4u) << "no duplicates";
    EXPECT_EQ(home.links().size(), 5u);
}

// Two candidates, on days -45 and -43. The first run still reaches them; the period is then
// shortened, so the schedule is no longer fetched.
TEST(SyncSeries, OneEventOfATentativeScheduleBeforeThePeriodDeletedKeepsTheOthers) {
    // The schedule is no longer fetched, so events taken away could not be made again from it.
    SyncHome home({"SYNCHRONIZE_PERIOD_DAY_BEGIN=3"});
    // Both candidate slots are far enough back that the shortened period no longer reaches them.
    const std::string sid = home.addSchedule(
        "{\"event_type\": \"temporary\", \"detail\": \"Old plan\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}],"
        " \"datetimes\": [{\"start\": \"" +
        isoDay(-45) + "T10:00:00\", \"end\": \"" + isoDay(-45) + "T11:00:00\"}, {\"start\": \"" + isoDay(-43) +
        "T14:00:00\", \"end\": \"" + isoDay(-43) + "T15:00:00\"}]}");
    // With the original period both candidates are in range, so the first run creates two events.
    home.sync();
    ASSERT_EQ(events(*home.calendar()).size(), 2u);
    // The period begin changes from 3 to 1, which puts the schedule outside what the run fetches.
    home.changeSetting("SYNCHRONIZE_PERIOD_DAY_BEGIN=3", "SYNCHRONIZE_PERIOD_DAY_BEGIN=1");
    {
        auto calendar = home.calendar();
        // Only the day -45 event, at 10:00, is removed from the calendar; the day -43 event stays.
        for (auto* event : events(*calendar))
            if (event->getStart().getText() == compactDay(-45) + "T100000") calendar->removeComponent(event);
        std::string data, cache;
        Orvy::saveCalendarCache(*calendar, data, cache);
        home.putCalendarRow(data, cache);
    }
    // This run must not treat the missing event as a reason to delete the whole schedule, which it
    // can no longer fetch.
    home.sync();
    auto calendar = home.calendar();
    ASSERT_EQ(events(*calendar).size(), 1u);
    EXPECT_EQ(events(*calendar).front()->getStart().getText(), compactDay(-43) + "T140000");
    // Two rows remain, one for the schedule and one for the remaining event, down from three.
    EXPECT_EQ(home.links().size(), 2u);
    EXPECT_FALSE(home.storedSchedule(sid).deleted);
}

// Ten weekly occurrences from day 1, but with a short period only some of them get schedules. All
// of those are then deleted in the groupware.
TEST(SyncSeries, ADividedSeriesWhoseSchedulesWereAllDeletedKeepsItsLaterOccurrences) {
    // Only the occurrences within the period ever had schedules; the later ones are still to come.
    SyncHome home({"SYNCHRONIZE_PERIOD_DAY_END=1"});
    // Seven-day spacing over ten occurrences spans 63 days, more than the short period reaches.
    home.putCalendarEvents(VEventText("long@client")
                               .start(tokyoAt(1, "180000"))
                               .end(tokyoAt(1, "190000"))
                               .rule("FREQ=DAILY;INTERVAL=7;COUNT=10")
                               .summary("Course")
                               .text());
    // Only the occurrences within the period get schedules in this run.
    home.sync();
    std::size_t sent = 0;
    // Every live schedule is deleted, and the count gives the number of EXDATEs expected.
    for (const StoredSchedule& s : home.storedSchedules()) {
        home.emulator({"delete-schedule", "--id", s.id});
        ++sent;
    }
    ASSERT_GT(sent, 0u);
    // Between one and nine schedules proves that the period cut the series short.
    ASSERT_LT(sent, 10u);
    // Two runs: the first excludes the deleted occurrences, and the second shows that the result
    // is stable.
    home.sync();
    home.sync();
    auto calendar = home.calendar();
    ASSERT_EQ(events(*calendar).size(), 1u) << "the series stays";
    // One EXDATE for each deleted schedule. The later occurrences stay in the series.
    EXPECT_EQ(events(*calendar).front()->getRecurrenceSet()->getExdates().size(), sent);
    EXPECT_TRUE(home.liveSchedules().empty());
}

// All events of the month-end repeat are removed from the calendar. The repeat must survive with
// only its in-period dates excluded, so widening the period brings new events.
TEST(SyncSeries, AMonthEndRepeatWhoseEventsWereAllDeletedStillBringsItsLaterOccurrences) {
    SyncHome home({"SYNCHRONIZE_PERIOD_DAY_END=1"});
    addClosingAtMonthEnds(home);
    home.sync();
    ASSERT_FALSE(events(*home.calendar()).empty());
    // Storing an empty set of events removes every event made from the repeat.
    home.putCalendarEvents(std::string());
    home.sync();
    ASSERT_TRUE(events(*home.calendar()).empty());
    ASSERT_EQ(home.liveScheduleCount(), 1) << "the repeat lives on; only its occurrences in the period are excluded";

    // Later month ends come into the period.
    home.changeSetting("SYNCHRONIZE_PERIOD_DAY_END=1", "SYNCHRONIZE_PERIOD_DAY_END=3");
    // Month ends that were outside the old period must now reach the calendar as events.
    home.sync();
    EXPECT_FALSE(events(*home.calendar()).empty());
}

// The single in-period event of the repeat is renamed in the calendar. It must become a schedule
// of its own, while the repeat stays a repeat.
TEST(SyncSeries, TheOnlyEventOfAMonthEndRepeatChangedInTheCalendarLeavesTheRepeat) {
    SyncHome home({"SYNCHRONIZE_PERIOD_DAY_END=1"});
    const std::string sid = addClosingAtMonthEnds(home);
    home.sync();
    {
        auto calendar = home.calendar();
        auto found = events(*calendar);
        // The month ends within a short period depend on today's date, so the test is skipped
        // unless exactly one falls in it.
        if (found.size() != 1u) GTEST_SKIP() << "one month end in the period is needed";
        found.front()->setSummary("Closing (moved)");
        std::string data, cache;
        Orvy::saveCalendarCache(*calendar, data, cache);
        // A change stamp of its own, not within the second the event was written.
        data = std::regex_replace(data, std::regex("LAST-MODIFIED:[0-9TZ]+"), "LAST-MODIFIED:20300101T000000Z");
        home.putCalendarRow(data, cache);
    }
    home.sync();
    // The repeat keeps its id and event type, so it was neither deleted nor replaced.
    const StoredSchedule repeat = home.storedSchedule(sid);
    EXPECT_FALSE(repeat.deleted);
    EXPECT_EQ(repeat.eventType, "repeat");
    const std::vector<StoredSchedule> live = home.storedSchedules();
    // The renamed occurrence is expected as exactly one schedule.
    EXPECT_EQ(
        std::count_if(live.begin(), live.end(), [](const StoredSchedule& s) { return s.detail == "Closing (moved)"; }),
        1);
}

// The sparse review has only day 0 in the short period. Deleting or changing its schedule must
// exclude just that day, never end the series.
TEST(SyncSeries, TheOnlyScheduleOfADividedSeriesInThePeriodStandsForOneOccurrenceOnly) {
    // Deleted or changed in the groupware, it takes its own occurrence out of the series, never
    // the series with the occurrences after the period.
    struct Case {
        const char* name;
        bool deleted;
        std::size_t events;
    };
    // A deletion leaves only the series event. A change adds a single event for the renamed
    // occurrence, for two events in all.
    for (const Case& c : {Case{"deleted", true, 1u}, Case{"changed", false, 2u}}) {
        SCOPED_TRACE(c.name);
        SyncHome home({"SYNCHRONIZE_PERIOD_DAY_END=1"});
        home.putCalendarEvents(sparseReview());
        home.sync();
        // Exactly one live schedule exists here, for day 0.
        const std::string sid = home.storedSchedules().at(0).id;
        ASSERT_EQ(home.liveSchedules().size(), 1u);
        if (c.deleted) {
            home.emulator({"delete-schedule", "--id", sid});
        } else {
            home.emulator({"modify-schedule", "--id", sid, "--json", "{\"detail\": \"Review (moved)\"}"});
        }
        // This run must exclude day 0 from the series and not treat the deletion as a deletion of
        // the whole series.
        home.sync();
        auto calendar = home.calendar();
        ASSERT_EQ(events(*calendar).size(), c.events);
        bool seriesKept = false;
        for (auto* event : events(*calendar)) {
            // Only the event still titled "Review" is checked; the renamed single is skipped.
            if (event->getSummary() != "Review") continue;
            // The series must keep its rule and carry exactly one EXDATE, for the day 0
            // occurrence.
            seriesKept =
                !event->getRecurrenceSet()->getRules().empty() && event->getRecurrenceSet()->getExdates().size() == 1u;
        }
        EXPECT_TRUE(seriesKept);
    }
}

// Widening the period end from 1 to 3 brings the occurrences on days 35 and 70 in as schedules,
// next to the one on day 0.
TEST(SyncSeries, LaterOccurrencesOfADividedSeriesWithOneScheduleReachTheGroupwareAsThePeriodMoves) {
    SyncHome home({"SYNCHRONIZE_PERIOD_DAY_END=1"});
    home.putCalendarEvents(sparseReview());
    // With the short period, only the day 0 occurrence gets a schedule.
    home.sync();
    ASSERT_EQ(home.liveSchedules().size(), 1u);
    home.changeSetting("SYNCHRONIZE_PERIOD_DAY_END=1", "SYNCHRONIZE_PERIOD_DAY_END=3");
    home.sync();
    // Day -35 is not among the expected schedules; only days 0, 35 and 70 are.
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Review|" + isoDay(0) + "T18:00:00|" + isoDay(0) + "T19:00:00",
                                        "Review|" + isoDay(35) + "T18:00:00|" + isoDay(35) + "T19:00:00",
                                        "Review|" + isoDay(70) + "T18:00:00|" + isoDay(70) + "T19:00:00"}));
}

// Widening the period brings at least two more month-end events, and a rerun adds none.
TEST(SyncSeries, LaterMonthEndsOfALinkedRepeatReachTheCalendarAsThePeriodMoves) {
    SyncHome home({"SYNCHRONIZE_PERIOD_DAY_END=1"});
    addClosingAtMonthEnds(home);
    home.sync();
    // The count before widening depends on today's date, so only the increase is checked.
    const std::size_t before = events(*home.calendar()).size();
    ASSERT_GT(before, 0u);
    home.changeSetting("SYNCHRONIZE_PERIOD_DAY_END=1", "SYNCHRONIZE_PERIOD_DAY_END=3");
    home.sync();
    const std::size_t after = events(*home.calendar()).size();
    // At least two new month-end events are expected in the widened period.
    EXPECT_GE(after, before + 2u);
    home.sync();
    EXPECT_EQ(events(*home.calendar()).size(), after) << "no duplicates";
    // One link row for each event, plus one for the repeat.
    EXPECT_EQ(home.links().size(), after + 1u);
}

// A tentative schedule with two events gets three link rows. Removing both events and the schedule
// in the same run must leave none.
TEST(SyncSeries, ATentativeScheduleGoneOnBothSidesLeavesNoLinkRows) {
    SyncHome home;
    const std::string sid = home.addSchedule(
        "{\"event_type\": \"temporary\", \"detail\": \"Kick-off\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}],"
        " \"datetimes\": [{\"start\": \"" +
        isoDay(2) + "T10:00:00\", \"end\": \"" + isoDay(2) + "T11:00:00\"}, {\"start\": \"" + isoDay(4) +
        "T14:00:00\", \"end\": \"" + isoDay(4) + "T15:00:00\"}]}");
    home.sync();
    // Three rows: one for each of the two events, and one for the schedule.
    ASSERT_EQ(home.links().size(), 3u);
    // The calendar loses its events in the same run that the groupware loses the schedule.
    home.putCalendarEvents(std::string());
    home.emulator({"delete-schedule", "--id", sid});
    home.sync();
    EXPECT_TRUE(home.links().empty());
    EXPECT_TRUE(events(*home.calendar()).empty());
}

// A new normal schedule has the same slot and the same prefixed text as one of the tentative
// events. The test expects it to get an event of its own, and the tentative schedule keeps both of
// its links.
TEST(SyncSeries, AnEventOfADividedScheduleIsNotAdoptedByAnEqualNewSchedule) {
    // Only the last event of a divided schedule is named by the schedule's row; the others are
    // linked through their own rows all the same.
    SyncHome home;
    const std::string tentative = home.addSchedule(
        "{\"event_type\": \"temporary\", \"detail\": \"Kick-off\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}],"
        " \"datetimes\": [{\"start\": \"" +
        isoDay(2) + "T10:00:00\", \"end\": \"" + isoDay(2) + "T11:00:00\"}, {\"start\": \"" + isoDay(4) +
        "T14:00:00\", \"end\": \"" + isoDay(4) + "T15:00:00\"}]}");
    home.sync();
    ASSERT_EQ(events(*home.calendar()).size(), 2u);
    // The detail is given with the prefix already included, so it equals the summary of the day 2
    // event.
    home.addSchedule(
        "{\"event_type\": \"normal\", \"detail\": \"[\u4eee]Kick-off\", \"members\": [{\"type\": \"user\", "
        "\"id\": \"7\"}], \"datetimes\": [{\"start\": \"" +
        isoDay(2) + "T10:00:00\", \"end\": \"" + isoDay(2) + "T11:00:00\"}]}");
    home.sync();
    // Three events: two from the tentative schedule and one new event for the normal schedule.
    EXPECT_EQ(events(*home.calendar()).size(), 3u);
    int keysOfTentative = 0;
    for (const auto& link : home.links())
        keysOfTentative += (link->link_type == "ICALENDAR" && link->pear_id == tentative) ? 1 : 0;
    EXPECT_EQ(keysOfTentative, 2);
    // Five rows: three from the tentative schedule, and two for the new schedule and its event.
    EXPECT_EQ(home.links().size(), 5u);
}

// A single event with the same times and summary as the divided series' first occurrence must get
// a schedule of its own. It must not take over the series' first schedule.
TEST(SyncSeries, AScheduleOfADividedSeriesIsNotAdoptedByAnEqualNewEvent) {
    // Only the last schedule of a divided series is named by the series' row; the others are
    // linked through their own rows all the same.
    SyncHome home;
    // Each occurrence runs from day N at 10:00 to day N+1 at 12:00. The single event below copies
    // the first one.
    const std::string series = VEventText("series@client")
                                   .start(tokyoAt(1, "100000"))
                                   .end(tokyoAt(2, "120000"))
                                   .rule("FREQ=DAILY;INTERVAL=2;COUNT=3")
                                   .summary("Course")
                                   .text();
    home.putCalendarEvents(series);
    home.sync();
    // Three schedules, from the series divided on days 1, 3 and 5.
    ASSERT_EQ(home.liveSchedules().size(), 3u);
    // The stored calendar now holds the series plus the single event.
    home.putCalendarEvents(
        series +
        VEventText("single@client").start(tokyoAt(1, "100000")).end(tokyoAt(2, "120000")).summary("Course").text());
    home.sync();
    // Four schedules: the series' three plus one new schedule for the single event.
    EXPECT_EQ(home.liveSchedules().size(), 4u);
    int schedulesOfSeries = 0;
    for (const auto& link : home.links())
        schedulesOfSeries += (link->link_type == "CYBOZU" && link->pear_id == "u:series@client") ? 1 : 0;
    EXPECT_EQ(schedulesOfSeries, 3);
    // Six rows: four for the series and its three schedules, and two for the single event and its
    // schedule.
    EXPECT_EQ(home.links().size(), 6u);
}

// The two EXDATE forms name the same instant. 18:00 in Tokyo is 09:00 UTC on day 3.
TEST(SyncSeries, AnOccurrenceExcludedLaterFromADividedSeriesLeavesTheGroupware) {
    // Calendar programs do not always renew LAST-MODIFIED for an added EXDATE.
    for (const std::string& exdate :
         {"EXDATE;TZID=Asia/Tokyo:" + compactDay(3) + "T180000", "EXDATE:" + compactDay(3) + "T090000Z"}) {
        SCOPED_TRACE(exdate);
        SyncHome home;
        const auto course = [](const std::string& exdateLine) {
            return VEventText("ex@client")
                .start(tokyoAt(1, "180000"))
                .end(tokyoAt(1, "190000"))
                .rule("FREQ=DAILY;INTERVAL=2;COUNT=3")
                .line(exdateLine)
                .summary("Course")
                .text();
        };
        // The series is first stored without an EXDATE, so three schedules are created.
        home.putCalendarEvents(course(""));
        home.sync();
        ASSERT_EQ(home.liveSchedules().size(), 3u);
        // Only the EXDATE line differs from the first text, and LAST-MODIFIED is unchanged.
        home.putCalendarEvents(course(exdate));
        home.sync();
        // The day 3 schedule must be gone, and days 1 and 5 must stay.
        EXPECT_EQ(home.liveSchedules(),
                  std::vector<std::string>({"Course|" + isoDay(1) + "T18:00:00|" + isoDay(1) + "T19:00:00",
                                            "Course|" + isoDay(5) + "T18:00:00|" + isoDay(5) + "T19:00:00"}));
    }
}

}  // namespace
}  // namespace synctest
