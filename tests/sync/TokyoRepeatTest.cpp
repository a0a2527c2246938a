// A series' rule as the groupware's repeat condition in Tokyo days, and whether its Tokyo time
// stays the same for the whole series.
#include <gtest/gtest.h>

#include <string>

#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarRecurrence.hpp"
#include "sync/TokyoRepeat.hpp"

namespace {

using iCal::CICalendarDateTime;

// Parses a date-time text and, only when a zone is given, attaches it by ID; a failed parse is
// recorded as a test failure but the value is still returned, so one case's failure does not stop
// the others.
CICalendarDateTime at(const std::string& text, const std::string& tzid = std::string()) {
    CICalendarDateTime value;
    EXPECT_TRUE(value.parse(text)) << text;
    if (!tzid.empty()) value.setTimezoneID(tzid);
    return value;
}

// A failed parse is recorded as a test failure, and the unparsed default recurrence is still
// returned.
iCal::CICalendarRecurrence rule(const std::string& text) {
    iCal::CICalendarRecurrence value;
    EXPECT_TRUE(value.parse(text)) << text;
    return value;
}

// Any repeat that cannot be expressed prints as "divided", whatever its type, day and week hold.
// Otherwise all three fields print, so an empty field shows as "day[]" or "week[]".
std::string shown(const Orvy::TokyoRepeat& repeat) {
    if (!repeat.expressible) return "divided";
    return repeat.type + " day[" + repeat.day + "] week[" + repeat.week + "]";
}

// The cases show that the week field numbers weekdays from 0 for Sunday to 6 for Saturday. For
// example, a Saturday at 20:00 local is Sunday 04:00 in Tokyo, so it gives week[0]. A Monday at
// 20:00 becomes Tuesday in Tokyo and gives week[2].
TEST(TokyoRepeat, TheConditionNamesTheDaysAsTheyFallInTokyo) {
    struct Case {
        const char* rule;
        const char* local;  // DTSTART in the series' own zone
        const char* tokyo;  // the same instant as Tokyo wall time
        const char* expected;
    } cases[] = {
        // 2026-12-14 is a Monday.
        {"FREQ=WEEKLY;BYDAY=MO", "20261214T100000", "20261214T180000", "week day[] week[1]"},
        {"FREQ=WEEKLY;BYDAY=MO", "20261214T200000", "20261215T040000", "week day[] week[2]"},
        {"FREQ=WEEKLY;BYDAY=SA", "20261219T200000", "20261220T040000", "week day[] week[0]"},
        {"FREQ=WEEKLY;BYDAY=SU", "20261220T080000", "20261219T200000", "week day[] week[6]"},  // east of Tokyo
        {"FREQ=WEEKLY", "20261214T200000", "20261215T040000", "week day[] week[2]"},
        {"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "20261214T100000", "20261214T180000", "weekday day[] week[]"},
        {"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "20261214T200000", "20261215T040000", "divided"},  // Tue-Sat
        {"FREQ=WEEKLY;BYDAY=MO,WE", "20261214T100000", "20261214T180000", "divided"},
        {"FREQ=DAILY", "20261214T200000", "20261215T040000", "day day[1] week[]"},
        {"FREQ=DAILY;BYDAY=MO", "20261214T200000", "20261215T040000", "divided"},
        {"FREQ=MONTHLY", "20261214T200000", "20261215T040000", "month day[15] week[]"},
        {"FREQ=MONTHLY", "20261231T200000", "20270101T040000", "divided"},  // skips short months
        {"FREQ=MONTHLY", "20261228T200000", "20261229T040000", "divided"},  // no 29 February
        {"FREQ=MONTHLY", "20261201T080000", "20261130T200000", "divided"},  // the month's last day
        {"FREQ=MONTHLY;BYDAY=2TU", "20261208T100000", "20261208T180000", "2ndweek day[] week[2]"},
        {"FREQ=MONTHLY;BYDAY=-1FR", "20261225T100000", "20261225T180000", "lastweek day[] week[5]"},
        {"FREQ=MONTHLY;BYDAY=2TU", "20261208T200000", "20261209T040000", "divided"},  // not always 2WE
        {"FREQ=YEARLY", "20261214T100000", "20261214T180000", "divided"},
        {"FREQ=HOURLY", "20261214T100000", "20261214T180000", "divided"},
    };
    // Both texts are parsed without a zone, so the Tokyo wall time is handed over as given rather
    // than worked out from a zone.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " from " + c.local);
        EXPECT_EQ(shown(Orvy::toTokyoRepeat(rule(c.rule), at(c.local), at(c.tokyo))), c.expected);
    }
}

// Each case passes the rule and a start in a named zone. An open-ended Berlin series crosses
// summer time and so has no single Tokyo time. One that ends before the change keeps its Tokyo
// time. Moscow and Tokyo cases keep theirs, and the Windows zone name behaves like the IANA one.
TEST(TokyoRepeat, ASeriesAcrossADaylightSavingChangeOfItsZoneHasNoOneTokyoTime) {
    struct Case {
        const char* rule;
        const char* start;
        const char* tzid;
        bool keeps;
    } cases[] = {
        {"FREQ=WEEKLY;BYDAY=MO", "20261214T200000", "Europe/Berlin", false},
        {"FREQ=WEEKLY;BYDAY=MO", "20261214T200000", "W. Europe Standard Time", false},
        {"FREQ=WEEKLY;BYDAY=MO;UNTIL=20270301T000000Z", "20261214T200000", "Europe/Berlin", true},  // all winter
        {"FREQ=WEEKLY;BYDAY=MO;UNTIL=20270330T000000Z", "20261214T200000", "Europe/Berlin", false},
        {"FREQ=DAILY;UNTIL=20270329", "20261214T200000", "Europe/Berlin", false},  // summer from 28 March
        {"FREQ=DAILY;UNTIL=20270327", "20261214T200000", "Europe/Berlin", true},
        {"FREQ=DAILY", "20261214T200000", "Europe/Moscow", true},
        {"FREQ=DAILY", "20261214T200000", "Tokyo Standard Time", true},
        {"FREQ=DAILY", "20261214T200000", "Asia/Tokyo", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " in " + c.tzid);
        EXPECT_EQ(Orvy::keepsTokyoTime(rule(c.rule), at(c.start, c.tzid)), c.keeps);
    }
    // A start marked as UTC has no offset change, so an unbounded daily series keeps a single
    // Tokyo time.
    CICalendarDateTime utc = at("20261214T200000");
    utc.setUTC(true);
    EXPECT_TRUE(Orvy::keepsTokyoTime(rule("FREQ=DAILY"), utc));
    EXPECT_TRUE(Orvy::keepsTokyoTime(rule("FREQ=DAILY"), at("20261214T200000")));  // floating
}

}  // namespace
