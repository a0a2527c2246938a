// The groupware's repeat condition as an RRULE, and a series' rule as the condition in Tokyo days
// or divided; whether its Tokyo time stays the same for the whole series.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <boost/lexical_cast.hpp>

#include "api/CybozuDateText.hpp"
#include "api/CybozuSchedule.hpp"
#include "api/RepeatConditionType.hpp"
#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarRecurrence.hpp"
#include "sync/OrvyDTO.hpp"
#include "sync/RepeatMapping.hpp"

namespace {

using iCal::CICalendarDateTime;

// Parses a wall time in iCalendar text and attaches a zone ID only when one is given. An empty
// tzid leaves the value as the text made it: a "Z" time, a bare date or a floating time. A parse
// failure is recorded as a test failure, but the value is still returned.
CICalendarDateTime at(const std::string& text, const std::string& tzid = std::string()) {
    CICalendarDateTime value;
    EXPECT_TRUE(value.parse(text)) << text;
    // The zone is set after parsing, on the parsed wall time.
    if (!tzid.empty()) value.setTimezoneID(tzid);
    return value;
}

// Parses one RRULE value without its "RRULE:" prefix. A failure is reported, and the default
// recurrence is returned, so the row also fails on its own comparison.
iCal::CICalendarRecurrence rule(const std::string& text) {
    iCal::CICalendarRecurrence value;
    EXPECT_TRUE(value.parse(text)) << text;
    return value;
}

// A repeat that cannot be expressed prints as "divided"; otherwise it prints its type text with
// day and week in brackets. For example, a weekly Monday repeat prints "week day[] week[1]", so
// each row compares one string.
std::string shown(const Orvy::TokyoRepeat& repeat) {
    if (!repeat.expressible) return "divided";
    return std::string(Orvy::Entity::repeatTypeText(repeat.type)) + " day[" + repeat.day + "] week[" + repeat.week +
           "]";
}

// Builds a condition starting Thursday 2026-12-10, 10:00 to 11:00 in Tokyo. The caller varies only
// type, day, week and end date; tests that need other times overwrite the fields afterwards.
Orvy::Entity::CybozuSchedule::RepeatInfo::Condition condition(const char* type, const char* day, const char* week,
                                                              const char* endDate) {
    Orvy::Entity::CybozuSchedule::RepeatInfo::Condition value;
    value.type = type;
    value.day = day;
    value.week = week;
    value.start_date = "2026-12-10";  // a Thursday
    value.start_time = "10:00:00";    // Tokyo wall times
    value.end_time = "11:00:00";
    value.end_date = endDate;
    return value;
}

// Each condition type, and its way back: the rule of a condition makes the same condition again.
TEST(RepeatMapping, EachConditionTypeBecomesOneRuleFromItsFirstOccurrence) {
    // Each row gives a condition's type, day, week and end date, then the expected rule and first
    // occurrence. The first occurrence is the first allowed day on or after 2026-12-10. So "month"
    // day 5 gives 2027-01-05, and "1stweek" Tuesday also gives 2027-01-05, since December's first
    // Tuesday, the 1st, is already past. An end date with times becomes UNTIL at 11:00 Tokyo on
    // that day, which is 02:00 UTC.
    struct Case {
        const char* type;
        const char* day;
        const char* week;
        const char* endDate;
        const char* rule;
        const char* start;
    } cases[] = {
        {"day", "1", "", "", "FREQ=DAILY", "20261210T100000"},
        {"week", "", "1", "", "FREQ=WEEKLY;BYDAY=MO", "20261214T100000"},
        {"week", "", "0", "", "FREQ=WEEKLY;BYDAY=SU", "20261213T100000"},
        {"week", "", "6", "", "FREQ=WEEKLY;BYDAY=SA", "20261212T100000"},
        {"weekday", "", "", "", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "20261210T100000"},
        {"month", "15", "", "", "FREQ=MONTHLY", "20261215T100000"},
        {"month", "5", "", "", "FREQ=MONTHLY", "20270105T100000"},  // the 5th has passed in December
        {"1stweek", "", "2", "", "FREQ=MONTHLY;BYDAY=1TU", "20270105T100000"},
        {"2ndweek", "", "4", "", "FREQ=MONTHLY;BYDAY=2TH", "20261210T100000"},
        {"3rdweek", "", "3", "", "FREQ=MONTHLY;BYDAY=3WE", "20261216T100000"},
        {"4thweek", "", "5", "", "FREQ=MONTHLY;BYDAY=4FR", "20261225T100000"},
        {"lastweek", "", "1", "", "FREQ=MONTHLY;BYDAY=-1MO", "20261228T100000"},
        {"day", "1", "", "2027-01-31", "FREQ=DAILY;UNTIL=20270131T020000Z", "20261210T100000"},
    };
    // SCOPED_TRACE tags every failure inside the loop with the row's type, day, week and end date.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.day + c.week + " " + c.endDate);
        const auto value = condition(c.type, c.day, c.week, c.endDate);
        // toRepeatRule gives the rule, the condition's type, and the first occurrence's start and
        // end; known reports whether the type has a mapping.
        const Orvy::RepeatRule mapped = Orvy::toRepeatRule(value);
        ASSERT_TRUE(mapped.known);
        EXPECT_STREQ(Orvy::Entity::repeatTypeText(mapped.type), c.type);
        EXPECT_EQ(mapped.rule.getText(), c.rule);
        EXPECT_EQ(mapped.start.getText(), c.start);
        // The first occurrence's end, 11:00, falls on the same day as its start.
        EXPECT_TRUE(mapped.end.isSameDay(mapped.start));
        // The round trip passes the first occurrence as both the local and the Tokyo time, as for
        // a series in Tokyo's own zone. It must give back the same type.
        const Orvy::TokyoRepeat back = Orvy::toTokyoRepeat(mapped.rule, mapped.start, mapped.start);
        ASSERT_TRUE(back.expressible);
        EXPECT_STREQ(Orvy::Entity::repeatTypeText(back.type), c.type);
        // A monthly repeat takes its day from the first occurrence, so the 5th maps back to day
        // "5" even though the occurrence lies in January.
        if (std::string(c.type) == "month") {
            EXPECT_EQ(back.day, std::to_string(mapped.start.getDay()));
        }
        // Week is compared only where the row gives one; the check `*c.week != '\0'` skips empty
        // strings.
        if (*c.week != '\0') {
            EXPECT_EQ(back.week, c.week);
        }
    }
    // "year" has no mapping: toRepeatRule reports known false, and parseRepeatType gives an empty
    // result for it.
    const Orvy::RepeatRule unknown = Orvy::toRepeatRule(condition("year", "", "", ""));
    EXPECT_FALSE(unknown.known);
    EXPECT_FALSE(Orvy::Entity::parseRepeatType("year"));
    // A non-numeric week is not tolerated: boost::bad_lexical_cast escapes from the conversion.
    EXPECT_THROW(Orvy::toRepeatRule(condition("week", "", "x", "")), boost::bad_lexical_cast);
}

// The groupware names weekdays 0 to 6; a value outside them still makes a rule on one weekday.
TEST(RepeatMapping, AWeekValueOutsideTheWeekCountsBackFromSundayOrIsSunday) {
    // Negative week values count back from Sunday: -1 is Saturday, -6 Monday, -7 Sunday. Values of
    // 7 or more give Sunday. Nth-weekday types behave alike, so "2ndweek" with -2 gives the second
    // Friday.
    struct Case {
        const char* type;
        const char* week;
        const char* rule;
    } cases[] = {
        {"week", "-1", "FREQ=WEEKLY;BYDAY=SA"},       {"week", "-6", "FREQ=WEEKLY;BYDAY=MO"},
        {"week", "-7", "FREQ=WEEKLY;BYDAY=SU"},       {"week", "7", "FREQ=WEEKLY;BYDAY=SU"},
        {"week", "13", "FREQ=WEEKLY;BYDAY=SU"},       {"2ndweek", "-2", "FREQ=MONTHLY;BYDAY=2FR"},
        {"lastweek", "8", "FREQ=MONTHLY;BYDAY=-1SU"},
    };
    // Only the rule text is checked here, not the type or first occurrence.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.week);
        EXPECT_EQ(Orvy::toRepeatRule(condition(c.type, "", c.week, "")).rule.getText(), c.rule);
    }
}

// A repeat without times, or of an all-day schedule, is a series of dates: it ends with its last
// day as a date, which UNTIL at midnight UTC left out of the series.
TEST(RepeatMapping, ARepeatOfDatesEndsOnItsLastDay) {
    // Every row is a daily repeat ending 2027-01-31. Without times, or when all-day, UNTIL is the
    // bare date 20270131. With times, it is the 11:00 Tokyo end on the last day written in UTC,
    // 02:00Z.
    struct Case {
        const char* startTime;
        const char* endTime;
        bool allDay;
        const char* rule;
    } cases[] = {
        {"", "", false, "FREQ=DAILY;UNTIL=20270131"},
        {"10:00:00", "11:00:00", true, "FREQ=DAILY;UNTIL=20270131"},
        {"10:00:00", "11:00:00", false, "FREQ=DAILY;UNTIL=20270131T020000Z"},
    };
    for (const auto& c : cases) {
        auto value = condition("day", "1", "", "2027-01-31");
        // Start and end times are overwritten after condition() so that a row can clear them to
        // empty strings.
        value.start_time = c.startTime;
        value.end_time = c.endTime;
        EXPECT_EQ(Orvy::toRepeatRule(value, c.allDay).rule.getText(), c.rule) << c.startTime << c.allDay;
    }
}

// The candidate reads FREQ, BYDAY and the first occurrence; the series' check reads the rest.
TEST(RepeatMapping, ARuleNamesTheDaysAsTheyFallInTokyoOrIsDivided) {
    // Local and Tokyo are the same instant, so each row fixes its own offset. For example, 10:00
    // local is 18:00 Tokyo, and 20:00 local is 04:00 the next day. A shifted weekday set stays a
    // repeat only if the groupware can still name it. Monday to Friday moved to Tuesday to
    // Saturday cannot be named, and a monthly 31st or 28th moved a day later would skip or miss
    // months.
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
        {"FREQ=DAILY;BYDAY=MO", "20261214T100000", "20261214T180000", "week day[] week[1]"},
        {"FREQ=MONTHLY", "20261214T200000", "20261215T040000", "month day[15] week[]"},
        {"FREQ=MONTHLY", "20261231T200000", "20270101T040000", "divided"},  // skips short months
        {"FREQ=MONTHLY", "20261228T200000", "20261229T040000", "divided"},  // no 29 February
        {"FREQ=MONTHLY", "20261201T080000", "20261130T200000", "divided"},  // the month's last day
        {"FREQ=MONTHLY;BYDAY=2TU", "20261208T100000", "20261208T180000", "2ndweek day[] week[2]"},
        {"FREQ=MONTHLY;BYDAY=-1FR", "20261225T100000", "20261225T180000", "lastweek day[] week[5]"},
        {"FREQ=MONTHLY;BYDAY=2TU", "20261208T200000", "20261209T040000", "divided"},   // not always 2WE
        {"FREQ=MONTHLY;BYDAY=5TU", "20261229T100000", "20261229T180000", "divided"},   // not every month
        {"FREQ=MONTHLY;BYDAY=-2FR", "20261218T100000", "20261218T180000", "divided"},  // not the last
        {"FREQ=MONTHLY;BYDAY=TU", "20261201T100000", "20261201T180000", "divided"},    // every Tuesday
        {"FREQ=MONTHLY;BYDAY=1TU,3TU", "20261201T100000", "20261201T180000", "divided"},
        {"FREQ=YEARLY", "20261214T100000", "20261214T180000", "divided"},
        {"FREQ=HOURLY", "20261214T100000", "20261214T180000", "divided"},
        {"FREQ=DAILY;COUNT=5", "20261214T100000", "20261214T180000", "divided"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO", "20261214T100000", "20261214T180000", "divided"},
        {"FREQ=WEEKLY;BYMONTH=12", "20261214T100000", "20261214T180000", "divided"},
        {"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,SA", "20261214T100000", "20261214T180000", "divided"},
        {"FREQ=WEEKLY;BYDAY=MO;BYMONTH=12", "20261214T100000", "20261214T180000", "week day[] week[1]"},
    };
    // toTokyoRepeat reads the weekday or month day from the Tokyo time. So a Monday 20:00 series
    // eight hours behind Tokyo repeats on week 2, Tuesday, and a monthly 14th becomes the 15th.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " from " + c.local);
        EXPECT_EQ(shown(Orvy::toTokyoRepeat(rule(c.rule), at(c.local), at(c.tokyo))), c.expected);
    }
}

// A condition as the groupware holds it: times as "HH:MM:SS", dates as "YYYY-MM-DD".
Orvy::Entity::CybozuSchedule::RepeatInfo::Condition held(const char* type, const char* week, const char* startDate,
                                                         const char* startTime, const char* endTime,
                                                         const char* endDate) {
    // Like condition(), but every date and time is given by the caller.
    Orvy::Entity::CybozuSchedule::RepeatInfo::Condition value;
    value.type = type;
    value.week = week;
    // Only "day" conditions carry day "1", as the daily rows above do; other types leave day
    // empty.
    value.day = std::string(type) == "day" ? "1" : "";
    value.start_date = startDate;
    value.start_time = startTime;
    value.end_time = endTime;
    value.end_date = endDate;
    return value;
}

// Splits "|"-separated RRULE texts and parses each piece.
std::vector<iCal::CICalendarRecurrence> rules(const std::string& texts) {
    std::vector<iCal::CICalendarRecurrence> out;
    std::size_t from = 0;
    // The loop runs while from is at most the size, so the last piece is taken even without a bar.
    // For example, "A|B" finds the bar at 1, then none, clamps to 3, and stops with from at 4.
    while (from <= texts.size()) {
        // find returns npos when no bar is left; clamping it to the size makes that piece run to
        // the end.
        const std::size_t bar = std::min(texts.find('|', from), texts.size());
        out.push_back(rule(texts.substr(from, bar - from)));
        from = bar + 1;
    }
    return out;
}

// Renders an optional condition compactly; an empty optional prints "divided". For example, "week
// 1 from 2026-12-14 09:30:00-10:30:00".
std::string shown(const std::optional<Orvy::RepeatCondition>& condition) {
    if (!condition) return "divided";
    const Orvy::RepeatCondition& c = *condition;
    std::string text = c.type;
    // A month condition shows its day, and other types show their week only when it is set. So
    // "weekday" and "day" show neither.
    if (c.type == "month" || !c.week.empty()) text += " " + (c.type == "month" ? c.day : c.week);
    text += " from " + c.start_date;
    if (!c.start_time.empty()) text += " " + c.start_time + "-" + c.end_time;
    if (!c.end_date.empty()) text += " to " + c.end_date;
    return text;
}

// Shapes calendar clients write, each from a DTSTART on one of its occurrences. A series is one
// repeat only when the repeat shows it on exactly its own days and times; a part of the rule
// that changes them divides it.
TEST(RepeatMapping, ASeriesIsOneRepeatOnlyWhenTheRepeatYieldsExactlyItsOccurrences) {
    // Each row is a series' rules, its start and zone, and the condition expected.
    struct Case {
        const char* rules;  // RRULEs, "|" between two
        const char* start;  // DTSTART; the event lasts an hour, or its day
        const char* tzid;   // "" floating, a UTC time or a date
        const char* expected;
    } cases[] = {
        // Every weekday, as some clients write it; 2026-12-14 is a Monday.
        {"FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", "20261214T093000", "Asia/Tokyo",
         "weekday from 2026-12-14 09:30:00-10:30:00"},
        {"FREQ=DAILY;INTERVAL=1;BYDAY=MO,TU,WE,TH,FR;WKST=SU", "20261214T093000", "Asia/Tokyo",
         "weekday from 2026-12-14 09:30:00-10:30:00"},
        {"FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;UNTIL=20270226T003000Z", "20261214T093000", "Asia/Tokyo",
         "weekday from 2026-12-14 09:30:00-10:30:00 to 2027-02-26"},
        {"FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", "20261214", "", "weekday from 2026-12-14"},
        {"FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", "20261214T093000", "", "weekday from 2026-12-14 09:30:00-10:30:00"},
        {"FREQ=DAILY;BYDAY=TH", "20261217T093000", "Asia/Tokyo", "week 4 from 2026-12-17 09:30:00-10:30:00"},
        {"FREQ=DAILY;BYDAY=MO,WE,FR", "20261214T093000", "Asia/Tokyo", "divided"},
        // 20:00 UTC is 05:00 the next day in Tokyo: Tuesday to Saturday.
        {"FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", "20261214T200000Z", "", "divided"},
        {"FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", "20261214T093000", "Europe/Berlin", "divided"},  // summer time
        {"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "20261214T093000", "Asia/Tokyo",
         "weekday from 2026-12-14 09:30:00-10:30:00"},
        {"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12", "20261214T093000", "Asia/Tokyo",
         "weekday from 2026-12-14 09:30:00-10:30:00"},
        {"FREQ=WEEKLY;BYDAY=MO", "20261214T003000Z", "", "week 1 from 2026-12-14 09:30:00-10:30:00"},
        {"FREQ=WEEKLY;BYDAY=MO;BYHOUR=9", "20261214T093000", "Asia/Tokyo", "week 1 from 2026-12-14 09:30:00-10:30:00"},
        {"FREQ=WEEKLY;BYDAY=MO;BYHOUR=9,15", "20261214T093000", "Asia/Tokyo", "divided"},
        {"FREQ=WEEKLY;BYDAY=MO,TU", "20261214T093000", "Asia/Tokyo", "divided"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO", "20261214T093000", "Asia/Tokyo", "divided"},
        {"FREQ=WEEKLY;BYDAY=MO|FREQ=WEEKLY;BYDAY=TU", "20261214T093000", "Asia/Tokyo", "divided"},
        {"FREQ=WEEKLY;BYDAY=MO|FREQ=WEEKLY;BYDAY=MO", "20261214T093000", "Asia/Tokyo",
         "week 1 from 2026-12-14 09:30:00-10:30:00"},
        // Months and days of the year the repeat has no part for.
        {"FREQ=DAILY;BYMONTH=2", "20270201T093000", "Asia/Tokyo", "divided"},
        {"FREQ=DAILY;INTERVAL=1;BYMONTH=1", "20270101T093000", "Asia/Tokyo", "divided"},
        {"FREQ=WEEKLY;BYDAY=TU;BYMONTH=2", "20270202T093000", "Asia/Tokyo", "divided"},
        {"FREQ=WEEKLY;BYDAY=MO;BYMONTH=12", "20261214T100000", "Asia/Tokyo", "divided"},
        // A 53rd week comes back in 2032 only: the check looks that far.
        {"FREQ=WEEKLY;BYDAY=MO;BYWEEKNO=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,"
         "28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52",
         "20270104T093000", "Asia/Tokyo", "divided"},
        {"FREQ=DAILY", "20261214T093000", "Asia/Tokyo", "day from 2026-12-14 09:30:00-10:30:00"},
        {"FREQ=DAILY;UNTIL=20270110", "20261214", "", "day from 2026-12-14 to 2027-01-10"},
        {"FREQ=DAILY;COUNT=10", "20261214T093000", "Asia/Tokyo", "divided"},
        {"FREQ=YEARLY", "20261214T093000", "Asia/Tokyo", "divided"},
        // Days of the month.
        {"FREQ=MONTHLY;BYMONTHDAY=-1", "20261231T093000", "Asia/Tokyo", "divided"},
        {"FREQ=MONTHLY;BYMONTHDAY=-1", "20261231", "", "divided"},
        {"FREQ=MONTHLY;BYMONTHDAY=1,15", "20261215T093000", "Asia/Tokyo", "divided"},
        {"FREQ=MONTHLY;BYMONTHDAY=15", "20261215T093000", "Asia/Tokyo", "month 15 from 2026-12-15 09:30:00-10:30:00"},
        {"FREQ=MONTHLY", "20261215T093000", "Asia/Tokyo", "month 15 from 2026-12-15 09:30:00-10:30:00"},
        // Both skip the months without the day, 29 February of 2028 included.
        {"FREQ=MONTHLY;BYMONTHDAY=31", "20261231T093000", "Asia/Tokyo", "month 31 from 2026-12-31 09:30:00-10:30:00"},
        {"FREQ=MONTHLY;BYMONTHDAY=29", "20270129T093000", "Asia/Tokyo", "month 29 from 2027-01-29 09:30:00-10:30:00"},
        // Weekdays of the month.
        {"FREQ=MONTHLY;BYDAY=-1FR", "20261225T093000", "Asia/Tokyo", "lastweek 5 from 2026-12-25 09:30:00-10:30:00"},
        {"FREQ=MONTHLY;BYDAY=2TU", "20261208T093000", "Asia/Tokyo", "2ndweek 2 from 2026-12-08 09:30:00-10:30:00"},
        {"FREQ=MONTHLY;BYDAY=2TU;BYMONTHDAY=8,9,10,11,12,13,14", "20261208T093000", "Asia/Tokyo",
         "2ndweek 2 from 2026-12-08 09:30:00-10:30:00"},
        {"FREQ=MONTHLY;BYDAY=2TU;BYMONTH=3,6,9,12", "20261208T093000", "Asia/Tokyo", "divided"},
        {"FREQ=MONTHLY;BYDAY=FR;BYSETPOS=-1", "20261225T093000", "Asia/Tokyo", "divided"},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "20261231T093000", "Asia/Tokyo", "divided"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rules) + " from " + c.start + " " + c.tzid);
        // Builds the series' start, and from it an end an hour later, or a day later for a date
        // start, since toTokyoCondition takes both.
        const CICalendarDateTime start = at(c.start, c.tzid);
        CICalendarDateTime end = start;
        // A date-only start lasts a day, so its condition has no times, as in "weekday from
        // 2026-12-14".
        end.offsetByUnit(start.isDateOnly() ? CICalendarDateTime::kDays : CICalendarDateTime::kHours, 1);
        end.normalise();
        // For example, BYDAY=MO from 20261214T003000Z is 09:30 Monday in Tokyo, giving "week 1
        // from 2026-12-14 09:30:00-10:30:00". Two identical rules give one repeat, while two
        // different ones divide.
        const auto condition = Orvy::toTokyoCondition(rules(c.rules), start, end, 0);
        EXPECT_EQ(shown(condition), c.expected);
        // A repeat taken without the comparison (the series' own rule) passes it all the same.
        if (condition) {
            // Every condition produced must also pass yieldsExactly against the same rules and
            // start, so conversion and check agree.
            EXPECT_TRUE(Orvy::yieldsExactly(*condition, rules(c.rules), start));
        }
    }
}

// The check itself: a condition that starts, ends or repeats otherwise than the series does not
// yield it.
TEST(RepeatMapping, AConditionYieldsASeriesOnlyFromItsFirstToItsLastOccurrence) {
    // Wednesdays at 10:00 Tokyo from 2026-12-16. UNTIL 01:00 UTC is 10:00 Tokyo on 2027-01-27, so
    // the series holds seven occurrences: 16, 23 and 30 December, then 6, 13, 20 and 27 January.
    const auto series = rules("FREQ=WEEKLY;BYDAY=WE;UNTIL=20270127T010000Z");
    const CICalendarDateTime start = at("20261216T100000", "Asia/Tokyo");
    // A start on Monday the 14th still first falls on the 16th, so it yields. A start on the 17th
    // loses the 16th, an end on the 26th loses the 27th, and no end runs past the series.
    struct Case {
        const char* name;
        Orvy::RepeatCondition condition;
        bool yields;
    } cases[] = {
        {"the same", held("week", "3", "2026-12-16", "10:00:00", "11:00:00", "2027-01-27"), true},
        {"from the Monday before", held("week", "3", "2026-12-14", "10:00:00", "11:00:00", "2027-01-27"), true},
        {"a week later", held("week", "3", "2026-12-17", "10:00:00", "11:00:00", "2027-01-27"), false},
        {"a week shorter", held("week", "3", "2026-12-16", "10:00:00", "11:00:00", "2027-01-26"), false},
        {"without an end", held("week", "3", "2026-12-16", "10:00:00", "11:00:00", ""), false},
        {"on Thursdays", held("week", "4", "2026-12-16", "10:00:00", "11:00:00", "2027-01-27"), false},
        {"at another time", held("week", "3", "2026-12-16", "10:30:00", "11:00:00", "2027-01-27"), false},
        {"of another type", held("year", "3", "2026-12-16", "10:00:00", "11:00:00", "2027-01-27"), false},
    };
    // A changed weekday, start time or type breaks the match just as changed dates do.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Orvy::yieldsExactly(c.condition, series, start), c.yields);
    }
}

// keepsTokyoTime is false for a series whose occurrences cross a daylight saving change of its
// zone. Berlin's change is on 28 March 2027, so a daily rule until the 27th keeps its Tokyo time,
// while one until the 29th does not. Zones without such a change, including Tokyo's, keep it.
// Windows-style zone names are judged the same way as IANA ones.
TEST(RepeatMapping, ASeriesAcrossADaylightSavingChangeOfItsZoneHasNoOneTokyoTime) {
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
        // The rule is parsed again for each call, and both calls use the same start.
        EXPECT_EQ(Orvy::keepsTokyoTime(rule(c.rule), at(c.start, c.tzid)), c.keeps);
        // A time that moves makes no condition.
        const CICalendarDateTime start = at(c.start, c.tzid);
        // The Tokyo time of the first occurrence is passed, and the repeat must be refused exactly
        // when the time moves, even for weekly rules the groupware could otherwise express.
        EXPECT_EQ(Orvy::toTokyoRepeat(rule(c.rule), start, Orvy::Entity::toTokyoWallTime(start)).expressible, c.keeps);
    }
    // A start in UTC keeps its Tokyo time here.
    CICalendarDateTime utc = at("20261214T200000");
    utc.setUTC(true);
    EXPECT_TRUE(Orvy::keepsTokyoTime(rule("FREQ=DAILY"), utc));
    // So does a floating start, which has no zone.
    EXPECT_TRUE(Orvy::keepsTokyoTime(rule("FREQ=DAILY"), at("20261214T200000")));  // floating
}

// The sent condition is Wednesdays 10:00 to 11:00 from 2026-12-16 to 2027-01-27.
TEST(RepeatMapping, TwoConditionsRepeatAlikeByTheirDaysTimesAndFirstAndLastOccurrence) {
    // Today's mapping of a Wednesday series 10:00 to 11:00 from 2026-12-16 to 2027-01-27.
    const auto sent = held("week", "3", "2026-12-16", "10:00:00", "11:00:00", "2027-01-27");
    // Dates off the weekday still match when they bound the same Wednesdays, as Monday the 14th to
    // Friday the 29th does. With a minute unit of 15, 10:07 and 11:14 match the sent 10:00 and
    // 11:00; with unit 0 they do not.
    struct Case {
        const char* name;
        Orvy::Entity::CybozuSchedule::RepeatInfo::Condition held;
        int minuteUnit;
        bool same;
    } cases[] = {
        {"the same condition", sent, 0, true},
        // A repeat made in the groupware names a start date and an end date off its weekday.
        {"from a Monday to a Friday", held("week", "3", "2026-12-14", "10:00:00", "11:00:00", "2027-01-29"), 0, true},
        {"a week later", held("week", "3", "2026-12-17", "10:00:00", "11:00:00", "2027-01-27"), 0, false},
        {"a week shorter", held("week", "3", "2026-12-16", "10:00:00", "11:00:00", "2027-01-26"), 0, false},
        {"without an end", held("week", "3", "2026-12-16", "10:00:00", "11:00:00", ""), 0, false},
        {"on Tuesdays", held("week", "2", "2026-12-15", "10:00:00", "11:00:00", "2027-01-26"), 0, false},
        {"Monday to Friday", held("weekday", "", "2026-12-16", "10:00:00", "11:00:00", "2027-01-27"), 0, false},
        {"an hour later", held("week", "3", "2026-12-16", "11:00:00", "12:00:00", "2027-01-27"), 0, false},
        {"ending later", held("week", "3", "2026-12-16", "10:00:00", "11:30:00", "2027-01-27"), 0, false},
        // Times the groupware's minute unit rounds as it rounds the sent ones.
        {"minutes off the unit", held("week", "3", "2026-12-16", "10:07:00", "11:14:00", "2027-01-27"), 15, true},
        {"minutes off without a unit", held("week", "3", "2026-12-16", "10:07:00", "11:14:00", "2027-01-27"), 0, false},
        {"an unknown type", held("year", "3", "2026-12-16", "10:00:00", "11:00:00", "2027-01-27"), 0, false},
    };
    // The held condition comes first and the sent one second, with the row's minute unit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Orvy::sameRepeat(c.held, sent, c.minuteUnit), c.same);
    }
    // A repeat that gives only its start time ends at its start, as the series made from it does.
    EXPECT_TRUE(Orvy::sameRepeat(held("day", "", "2026-12-16", "08:00:00", "", ""),
                                 held("day", "", "2026-12-16", "08:00:00", "08:00:00", ""), 0));
    // A repeat with neither times nor end matches the identical one.
    EXPECT_TRUE(
        Orvy::sameRepeat(held("week", "5", "2026-12-18", "", "", ""), held("week", "5", "2026-12-18", "", "", ""), 0));
}

// ownZoneDays keeps BYDAY's days as the rule's zone names them, not as they fall in Tokyo. The
// Tokyo first occurrence is Tuesday 04:00, yet BYDAY=MO stays week 1 and 2MO stays week 1. Without
// BYDAY, the day comes from the given time: week 2, or month day 15.
TEST(RepeatMapping, ARuleNamesItsOwnZonesDaysUnmovedToTokyos) {
    struct Case {
        const char* rule;
        const char* tokyo;  // the first occurrence as Tokyo wall time
        const char* expected;
    } cases[] = {
        // 20:00 on Monday 2026-12-14 in Berlin is Tuesday 04:00 in Tokyo.
        {"FREQ=WEEKLY;BYDAY=MO", "20261215T040000", "week day[] week[1]"},
        {"FREQ=WEEKLY", "20261215T040000", "week day[] week[2]"},
        {"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "20261215T040000", "weekday day[] week[]"},
        {"FREQ=DAILY", "20261215T040000", "day day[1] week[]"},
        {"FREQ=MONTHLY", "20261215T040000", "month day[15] week[]"},
        {"FREQ=MONTHLY;BYDAY=2MO", "20261215T040000", "2ndweek day[] week[1]"},
        {"FREQ=MONTHLY;BYDAY=-1FR", "20261226T040000", "lastweek day[] week[5]"},
        {"FREQ=YEARLY", "20261215T040000", "divided"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // Only the rule and the Tokyo first occurrence are given; no zone is passed.
        const Orvy::TokyoRepeat days = Orvy::ownZoneDays(rule(c.rule), at(c.tokyo));
        EXPECT_EQ(shown(days), c.expected);
    }
    // namesDays compares a held condition's type and days with the own-zone repeat. Week 1 matches
    // Monday, while week 2 or a weekday type does not.
    const Orvy::TokyoRepeat monday = Orvy::ownZoneDays(rule("FREQ=WEEKLY;BYDAY=MO"), at("20261215T040000"));
    EXPECT_TRUE(Orvy::namesDays(held("week", "1", "2026-12-15", "04:00:00", "05:00:00", ""), monday));
    EXPECT_FALSE(Orvy::namesDays(held("week", "2", "2026-12-15", "04:00:00", "05:00:00", ""), monday));
    EXPECT_FALSE(Orvy::namesDays(held("weekday", "", "2026-12-15", "04:00:00", "05:00:00", ""), monday));
    // A monthly repeat matches only by the same day: 15 does, 16 does not.
    const Orvy::TokyoRepeat fifteenth = Orvy::ownZoneDays(rule("FREQ=MONTHLY"), at("20261215T040000"));
    auto month = held("month", "", "2026-12-15", "04:00:00", "05:00:00", "");
    month.day = "15";
    EXPECT_TRUE(Orvy::namesDays(month, fifteenth));
    month.day = "16";
    EXPECT_FALSE(Orvy::namesDays(month, fifteenth));
}

}  // namespace
