// End to end: times of other zones reach the groupware as the Tokyo wall times it holds, and a
// series' UNTIL, an instant, ends the groupware repeat on the day of its last occurrence. A
// second run sees nothing to change.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sync/support/CalendarEdits.hpp"
#include "sync/support/SyncHome.hpp"
#include "sync/support/ZoneTimes.hpp"

namespace synctest {
namespace {

// Builds one VEVENT through VEventText in the order start, end, extra lines, summary. `extra` is
// raw property text that the caller ends with "\r\n" for each line, as the RRULE and EXDATE
// strings below do; the default adds no lines.
std::string vevent(const std::string& uid, const std::string& start, const std::string& end, const std::string& summary,
                   const std::string& extra = std::string()) {
    return VEventText(uid).start(start).end(end).lines(extra).summary(summary).text();
}

// Of every schedule the groupware holds, deleted ones too: the repeat condition shown by `show`.
template <class Show>
std::vector<std::string> conditions(const SyncHome& home, Show show) {
    // Keeps the order of storedSchedules(true), so callers compare against vectors in that order.
    std::vector<std::string> shown;
    for (const StoredSchedule& s : home.storedSchedules(true))
        shown.push_back(s.condition ? show(*s.condition) : std::string("<no condition>"));
    return shown;
}

TEST(SyncTimeZone, ZonedTimesReachTheGroupwareAsTokyoWallTimes) {
    struct Case {
        const char* zone;
        int day;
        int hour;  // local start; the end is an hour later
    };
    // Expected times come from tokyoText, not literals, so each case holds whatever offset its
    // zone has on that day.
    const Case cases[] = {
        {"Europe/Berlin", 3, 9},
        {"Europe/Berlin", 80, 9},
        {"America/New_York", 5, 9},
        {"America/New_York", 85, 20},  // the next day in Tokyo
    };
    SyncHome home;
    std::string vevents;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        const std::string summary = std::string(c.zone) + " " + std::to_string(c.day);
        // The prefix ends in "T", and the hour is appended as two digits plus "0000". Hour 9 gives
        // "...T090000" and its end "...T100000". The latest start is 20, so hour + 1 never passes
        // 23.
        const std::string tzid = std::string(";TZID=") + c.zone + ":" + compactDay(c.day) + "T";
        vevents += vevent(summary + "@client", tzid + twoDigits(c.hour) + "0000", tzid + twoDigits(c.hour + 1) + "0000",
                          summary);
        // Rows take the "summary|start|end" form that liveSchedules is compared in, with both
        // times as Tokyo text.
        expected.push_back(summary + "|" + tokyoText(c.zone, c.day, c.hour) + "|" +
                           tokyoText(c.zone, c.day, c.hour + 1));
    }
    // Floating and date-only values stay as they stand.
    vevents += vevent("floating@client", ":" + compactDay(4) + "T090000", ":" + compactDay(4) + "T100000", "Floating");
    // Without a TZID the value is floating: 09:00 stays 09:00, with no shift to Tokyo.
    expected.push_back("Floating|" + isoDay(4) + "T09:00:00|" + isoDay(4) + "T10:00:00");
    vevents += vevent("allday@client", ";VALUE=DATE:" + compactDay(6), ";VALUE=DATE:" + compactDay(7), "All day");
    // DTEND of a date-only event is exclusive, so an end on day 7 becomes the groupware's end date
    // of day 6, the last day covered.
    expected.push_back("All day|" + isoDay(6) + "|" + isoDay(6));
    // The Berlin and New York VTIMEZONE texts go in front of the events so that their TZIDs have
    // definitions in the calendar.
    home.putCalendarEvents(std::string(kBerlin) + kNewYork + vevents);
    home.sync();
    // EXPECT_EQ compares vectors in order, so the expected rows are sorted. The check then needs
    // liveSchedules to list in that same sorted order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(home.liveSchedules(), expected);

    // The calendar's stored text and the newest schedule version are taken before a second sync.
    // If either changes, that run wrote something.
    const std::string data = home.calendarRow()->data;
    const long long version = home.latestScheduleVersion();
    home.sync();
    EXPECT_EQ(home.calendarRow()->data, data) << "a second run changes nothing";
    EXPECT_EQ(home.latestScheduleVersion(), version);
}

TEST(SyncTimeZone, AZonedSeriesRepeatsAtItsTokyoTimeAndExcludesItsTokyoDays) {
    // 20:00 in Berlin is the next morning in Tokyo. Five weeks that keep Berlin's offset: across
    // a change of it, no one repeat time would hold the series.
    int first = 2;
    // The occurrences fall on first, first+7, …, first+28. The loop moves the start day until the
    // first and fifth occurrence days share Berlin's offset.
    while (offsetHours("Europe/Berlin", compactDay(first)) != offsetHours("Europe/Berlin", compactDay(first + 28)))
        ++first;
    SyncHome home;
    // UNTIL is 00:00 UTC on day first+29, after the fifth occurrence at 20:00 Berlin on first+28.
    // So all five count, and the EXDATE then removes the second one, on first+7.
    home.putCalendarEvents(std::string(kBerlin) +
                           vevent("evening@client", ";TZID=Europe/Berlin:" + compactDay(first) + "T200000",
                                  ";TZID=Europe/Berlin:" + compactDay(first) + "T210000", "Call home",
                                  "RRULE:FREQ=WEEKLY;UNTIL=" + compactDay(first + 29) +
                                      "T000000Z\r\nEXDATE;TZID=Europe/Berlin:" + compactDay(first + 7) +
                                      "T200000\r\n"));
    home.sync();
    // tokyoText gives "YYYY-MM-DDTHH:MM:SS": substr(0, 10) is the date and substr(11) the time.
    const std::string start = tokyoText("Europe/Berlin", first, 20);
    // The expected end date is the Tokyo date of the last occurrence (first+28), not the date
    // named by UNTIL.
    EXPECT_EQ(
        conditions(
            home, [](const StoredSchedule::Condition& c) { return c.startDate + " " + c.startTime + " " + c.endDate; }),
        std::vector<std::string>({start.substr(0, 10) + " " + start.substr(11) + " " +
                                  tokyoText("Europe/Berlin", first + 28, 20).substr(0, 10)}));
    std::vector<std::string> excluded;
    // Every stored schedule's exclusions are gathered, deleted ones too. Only one should exist:
    // the Tokyo day after the Berlin EXDATE day.
    for (const StoredSchedule& s : home.storedSchedules(true))
        for (const StoredSchedule::Span& exclusion : s.exclusions) excluded.push_back(exclusion.start.substr(0, 10));
    EXPECT_EQ(excluded, std::vector<std::string>({tokyoText("Europe/Berlin", first + 7, 20).substr(0, 10)}));

    const std::string data = home.calendarRow()->data;
    const long long version = home.latestScheduleVersion();
    home.sync();
    EXPECT_EQ(home.calendarRow()->data, data) << "a second run changes nothing";
    EXPECT_EQ(home.latestScheduleVersion(), version);
}

TEST(SyncTimeZone, ADividedSeriesAcrossAZoneChangeGetsEachOccurrenceAtItsTokyoTime) {
    // A zone of the calendar's own whose offset changes on day 40, whatever today is.
    const std::string zone =
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Test\r\n"
        "BEGIN:STANDARD\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\n"
        "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nDTSTART:" +
        compactDay(40) + "T020000\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    // Before day 40 the zone is +01:00, so 09:00 is 08:00 UTC and 17:00 in Tokyo. From day 40 it
    // is +02:00, so 09:00 is 07:00 UTC and 16:00 in Tokyo. With INTERVAL=2 and COUNT=4 the
    // occurrences fall on days 20, 34, 48 and 62. Two of them come before the change and two
    // after, so no one repeat time fits and four single schedules are expected.
    SyncHome home;
    home.putCalendarEvents(zone + vevent("course@client", ";TZID=Europe/Test:" + compactDay(20) + "T090000",
                                         ";TZID=Europe/Test:" + compactDay(20) + "T100000", "Course",
                                         "RRULE:FREQ=WEEKLY;INTERVAL=2;COUNT=4\r\n"));
    home.sync();
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Course|" + isoDay(20) + "T17:00:00|" + isoDay(20) + "T18:00:00",
                                        "Course|" + isoDay(34) + "T17:00:00|" + isoDay(34) + "T18:00:00",
                                        "Course|" + isoDay(48) + "T16:00:00|" + isoDay(48) + "T17:00:00",
                                        "Course|" + isoDay(62) + "T16:00:00|" + isoDay(62) + "T17:00:00"}));
    const long long version = home.latestScheduleVersion();
    home.sync();
    // The count is checked again so that the second run neither doubles nor drops the divided
    // occurrences.
    EXPECT_EQ(home.liveSchedules().size(), 4u);
    EXPECT_EQ(home.latestScheduleVersion(), version) << "a second run changes nothing";
}

TEST(SyncTimeZone, AUtcUntilEndsTheRepeatOnTheDayOfItsLastOccurrence) {
    struct Case {
        const char* name;
        std::string start;  // DTSTART and DTEND of day 1
        std::string end;
        std::string until;
        std::string expected;  // the groupware's end date
    };
    // All cases start on day 1 and repeat weekly, so occurrences fall on days 1, 8, 15, 22, 29.
    // Tokyo is UTC+9.
    const Case cases[] = {
        {"UNTIL is the last start", ";TZID=Asia/Tokyo:" + compactDay(1) + "T083000",
         ";TZID=Asia/Tokyo:" + compactDay(1) + "T093000", compactDay(28) + "T233000Z", isoDay(29)},
        {"UNTIL before that day's start", ";TZID=Asia/Tokyo:" + compactDay(1) + "T190000",
         ";TZID=Asia/Tokyo:" + compactDay(1) + "T200000", compactDay(29) + "T000000Z", isoDay(22)},
        {"date-only UNTIL", ";VALUE=DATE:" + compactDay(1), ";VALUE=DATE:" + compactDay(2), compactDay(29), isoDay(29)},
        // other clients write a date-time UNTIL for a series of dates: its day is the last
        {"date series with a UTC UNTIL", ";VALUE=DATE:" + compactDay(1), ";VALUE=DATE:" + compactDay(2),
         compactDay(29) + "T000000Z", isoDay(29)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asia/Tokyo is given by TZID alone, with no VTIMEZONE in the calendar.
        SyncHome home;
        home.putCalendarEvents(
            vevent("weekly@client", c.start, c.end, "Weekly", "RRULE:FREQ=WEEKLY;UNTIL=" + c.until + "\r\n"));
        home.sync();
        EXPECT_EQ(conditions(home, [](const StoredSchedule::Condition& condition) { return condition.endDate; }),
                  std::vector<std::string>({c.expected}));
        const long long version = home.latestScheduleVersion();
        home.sync();
        EXPECT_EQ(home.latestScheduleVersion(), version) << "a second run changes nothing";
    }
}

// The first Monday from day `from` on whose next `weeks` Mondays keep Berlin's offset.
int steadyBerlinMonday(int from, int weeks) {
    // Steps a day at a time until the day is a Monday (weekdayOf of 1) and the day `weeks` weeks
    // later has the same Berlin offset. The loop only ends if such a day exists.
    int day = from;
    while (weekdayOf(day) != 1 ||
           offsetHours("Europe/Berlin", compactDay(day)) != offsetHours("Europe/Berlin", compactDay(day + 7 * weeks)))
        ++day;
    return day;
}

TEST(SyncTimeZone, AMondayEveningSeriesInBerlinRepeatsOnTuesdayInTokyoAndComesBackUnchanged) {
    struct Case {
        const char* name;
        std::string zoneText;
        std::string tzid;
    };
    const Case cases[] = {
        {"with its VTIMEZONE", kBerlin, "Europe/Berlin"},
        {"by TZID alone", "", "Europe/Berlin"},
        {"by its Windows name", "", "W. Europe Standard Time"},
    };
    // Three weeks of steady offset cover the occurrences on day, day+7, day+14 and day+21. UNTIL
    // at 00:00 UTC on day+22 falls after the last of them, at 20:00 Berlin on day+21.
    const int day = steadyBerlinMonday(1, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncHome home;
        // In the third case the TZID is a Windows zone name with no VTIMEZONE given, yet the same
        // Tokyo condition is expected.
        const std::string tzid = ";TZID=" + c.tzid + ":";
        home.putCalendarEvents(c.zoneText +
                               vevent("evening@client", tzid + compactDay(day) + "T200000",
                                      tzid + compactDay(day) + "T210000", "Call home",
                                      "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=" + compactDay(day + 22) + "T000000Z\r\n"));
        home.sync();
        const std::string first = tokyoText("Europe/Berlin", day, 20);
        EXPECT_EQ(conditions(home,
                             [](const StoredSchedule::Condition& condition) {
                                 // The expected condition is of type "week" on the weekday number
                                 // of day+1, the Tuesday on which 20:00 Berlin falls in Tokyo. It
                                 // ends on the Tokyo date of the Berlin occurrence on day+21.
                                 return condition.type + " " + condition.week + " " + condition.startDate + " " +
                                        condition.startTime + " " + condition.endDate;
                             }),
                  std::vector<std::string>({"week " + std::to_string(weekdayOf(day + 1)) + " " + first.substr(0, 10) +
                                            " " + first.substr(11) + " " +
                                            tokyoText("Europe/Berlin", day + 21, 20).substr(0, 10)}));
        const std::string data = home.calendarRow()->data;
        const long long version = home.latestScheduleVersion();
        home.sync();
        EXPECT_EQ(home.calendarRow()->data, data) << "a second run changes nothing";
        EXPECT_EQ(home.latestScheduleVersion(), version);

        // Back from the groupware: the same instants, Tuesday mornings in Tokyo.
        home.emulator({"modify-schedule", "--id", home.storedSchedules().front().id, "--json",
                       "{\"detail\": \"Call home again\"}"});
        home.sync();
        auto calendar = home.calendar();
        // The hour is taken from the first Tokyo time with minutes and seconds written as "0000".
        // This holds because Berlin's offset from Tokyo is a whole number of hours.
        const std::string at = "@" + compactDay(day + 8) + "T" + first.substr(11, 2) + "0000";
        // After the round trip, the Berlin Monday day+7 holds no instance, and the Tuesday day+8
        // holds the edited occurrence at its Tokyo hour.
        EXPECT_EQ(instancesOnDay(*calendar, day + 7), std::vector<std::string>());
        EXPECT_EQ(instancesOnDay(*calendar, day + 8), std::vector<std::string>({"Call home again" + at}));
        const long long after = home.latestScheduleVersion();
        home.sync();
        EXPECT_EQ(home.latestScheduleVersion(), after) << "a further run changes nothing";
    }
}

TEST(SyncTimeZone, ABerlinSeriesWithNoOneTokyoConditionIsDividedAtItsTokyoTimes) {
    struct Case {
        const char* name;
        std::string rule;
        int first;              // day of the first occurrence
        int count;              // occurrences checked from the first on
        std::vector<int> days;  // offsets of the occurrences from the first
    };
    // Two weeks of steady offset cover the Monday-to-Friday case, whose last occurrence is on
    // monday+11.
    const int monday = steadyBerlinMonday(1, 2);
    std::vector<int> weekly;
    // The offsets are 0, 7, …, 63, ten Mondays. The unbounded case only checks these, though its
    // stored list may be longer.
    for (int week = 0; week < 10; ++week) weekly.push_back(7 * week);
    const Case cases[] = {
        // Monday to Friday at 20:00 is Tuesday to Saturday in Tokyo.
        {"Monday to Friday",
         "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;UNTIL=" + compactDay(monday + 12) + "T000000Z",
         monday,
         10,
         {0, 1, 2, 3, 4, 7, 8, 9, 10, 11}},
        // Unbounded: it meets Berlin's summer time, an hour earlier in Tokyo.
        {"into daylight saving", "FREQ=WEEKLY;BYDAY=MO", monday, 10, weekly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncHome home;
        const std::string tzid = ";TZID=Europe/Berlin:";
        home.putCalendarEvents(std::string(kBerlin) + vevent("evening@client", tzid + compactDay(c.first) + "T200000",
                                                             tzid + compactDay(c.first) + "T210000", "Call home",
                                                             "RRULE:" + c.rule + "\r\n"));
        home.sync();
        std::vector<std::string> expected;
        for (int offset : c.days)
            expected.push_back("Call home|" + tokyoText("Europe/Berlin", c.first + offset, 20) + "|" +
                               tokyoText("Europe/Berlin", c.first + offset, 21));
        std::vector<std::string> schedules = home.liveSchedules();
        // liveSchedules may hold more than the checked occurrences, for example from the unbounded
        // rule. The list must be at least that long, and it is cut to the expected rows before
        // comparing.
        ASSERT_GE(schedules.size(), expected.size());
        schedules.resize(expected.size());
        EXPECT_EQ(schedules, expected);
        // Every stored schedule must be a plain "normal" one: the series is stored as single
        // occurrences, not as a repeat.
        for (const StoredSchedule& s : home.storedSchedules()) EXPECT_EQ(s.eventType, "normal");
        const std::string data = home.calendarRow()->data;
        const long long version = home.latestScheduleVersion();
        home.sync();
        EXPECT_EQ(home.calendarRow()->data, data) << "a second run changes nothing";
        EXPECT_EQ(home.latestScheduleVersion(), version);
    }
}


// A Berlin evening series is the next morning in Tokyo: the groupware excludes the Tokyo day of a
// moved occurrence, while the occurrence's RECURRENCE-ID names its Berlin day. A groupware edit of
// the repeat keeps the moved occurrence shown (no exclusion of its slot), and keeps every other
// day the groupware excludes out of the series.
TEST(SyncTimeZone, AGroupwareEditOfABerlinEveningRepeatKeepsItsMovedOccurrence) {
    struct Case {
        const char* name;
        const char* rule;
        int step;       // days between occurrences
        int excludeAt;  // occurrence (Berlin day, from the moved one) the groupware also excludes, 0 for none
    };
    const Case cases[] = {
        {"weekly, retitled", "FREQ=WEEKLY;BYDAY=MO", 7, 0},
        // The day before's occurrence is excluded on the Tokyo day that is the moved one's Berlin day.
        {"daily, the day before excluded", "FREQ=DAILY", 1, -1},
    };
    // Removes '-' and ':' so that tokyoText's "YYYY-MM-DDTHH:MM:SS" becomes the "YYYYMMDDTHHMMSS"
    // form used in instancesOnDay entries.
    const auto compact = [](std::string text) {
        text.erase(std::remove_if(text.begin(), text.end(), [](char ch) { return ch == '-' || ch == ':'; }),
                   text.end());
        return text;
    };
    // Four weeks of steady offset cover day through day+21, the last occurrence before UNTIL at
    // day+22. The moved occurrence is the one from day+14.
    const int day = steadyBerlinMonday(1, 4);
    const int moved = day + 14;
    const std::string tzid = ";TZID=Europe/Berlin:";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncHome home;
        home.putCalendarEvents(
            std::string(kBerlin) +
            vevent("evening@client", tzid + compactDay(day) + "T190000", tzid + compactDay(day) + "T200000",
                   "Call home", std::string("RRULE:") + c.rule + ";UNTIL=" + compactDay(day + 22) + "T000000Z\r\n") +
            VEventText("evening@client")
                .recurrenceId(tzid + compactDay(moved) + "T190000")
                .start(tzid + compactDay(moved) + "T150000")
                .end(tzid + compactDay(moved) + "T160000")
                .summary("Call home (early)")
                .text());
        home.sync();
        home.sync();
        // The two live schedules are the repeat and the moved occurrence. On failure the message
        // prints the live rows.
        ASSERT_EQ(home.liveScheduleCount(), 2) << ::testing::PrintToString(home.liveSchedules());

        std::string sid;
        // Takes the id of the "repeat" schedule. If there were several, the last one listed wins.
        for (const StoredSchedule& s : home.storedSchedules())
            if (s.eventType == "repeat") sid = s.id;
        const StoredSchedule repeat = home.storedSchedule(sid);
        ASSERT_TRUE(repeat.condition.has_value());
        // 19:00 in Berlin is the next day in Tokyo, 15:00 the same day.
        std::vector<int> excludedDays;
        // Maps each existing exclusion to its day number by scanning a 30-day window from `day`.
        // Exclusions outside that window are not carried into the edit.
        for (const StoredSchedule::Span& span : repeat.exclusions)
            for (int d = day; d < day + 30; ++d)
                if (span.start.substr(0, 10) == isoDay(d)) excludedDays.push_back(d);
        // An occurrence on Berlin day d at 19:00 lands on Tokyo day d+1. So with excludeAt -1 the
        // added exclusion is moved - 1 + 1 = moved, the Tokyo day that is also the moved
        // occurrence's Berlin day.
        if (c.excludeAt != 0) excludedDays.push_back(moved + c.excludeAt + 1);
        std::string exclusions;
        for (const int d : excludedDays)
            exclusions += std::string(exclusions.empty() ? "" : ", ") + "{\"start\": \"" + isoDay(d) +
                          "T00:00:00\", \"end\": \"" + isoDay(d + 1) + "T00:00:00\"}";
        // The repeat condition is sent back as it was read, so only the detail and the exclusion
        // list change.
        home.emulator({"modify-schedule", "--id", sid, "--json",
                       "{\"detail\": \"Call home again\", \"repeat_info\": {\"condition\": " +
                           repeat.condition->json() + ", \"exclusive_datetimes\": [" + exclusions + "]}}"});
        home.sync();

        auto calendar = home.calendar();
        // Clients hide a moved occurrence whose slot the series excludes.
        const iCal::CICalendarVEvent* series = findBySummary(*calendar, "Call home again");
        const iCal::CICalendarVEvent* early = findBySummary(*calendar, "Call home (early)");
        ASSERT_NE(series, nullptr);
        ASSERT_NE(early, nullptr);
        ASSERT_NE(series->getRecurrenceSet(), nullptr);
        // No EXDATE may equal the moved occurrence's RECURRENCE-ID, since clients would then hide
        // it.
        for (const iCal::CICalendarDateTime& exdate : series->getRecurrenceSet()->getExdates())
            EXPECT_NE(exdate.compare(early->getRecurrenceID()), 0)
                << "the series excludes the moved occurrence's slot " << exdate.getText();
        EXPECT_EQ(instancesOnDay(*calendar, moved),
                  std::vector<std::string>({"Call home (early)@" + compactDay(moved) + "T150000"}))
            << "the moved occurrence stays, alone on its Tokyo day";
        // Berlin day `moved` at 19:00 is Tokyo day moved+1. That day stays empty because the moved
        // occurrence replaced the slot.
        EXPECT_EQ(instancesOnDay(*calendar, moved + 1), std::vector<std::string>()) << "its slot stays empty";
        // The next series occurrence after the moved one, on Berlin day moved+step, shows on Tokyo
        // day moved+step+1 with the new title at its Tokyo time.
        EXPECT_EQ(instancesOnDay(*calendar, moved + c.step + 1),
                  std::vector<std::string>({"Call home again@" + compact(tokyoText("Europe/Berlin", moved + c.step, 19))}));
        const long long version = home.latestScheduleVersion();
        home.sync();
        EXPECT_EQ(home.latestScheduleVersion(), version) << "a further run writes nothing";
        // The further run must keep the repeat and the moved occurrence as exactly two live
        // schedules.
        EXPECT_EQ(home.liveScheduleCount(), 2) << ::testing::PrintToString(home.liveSchedules());
    }
}

}  // namespace
}  // namespace synctest
