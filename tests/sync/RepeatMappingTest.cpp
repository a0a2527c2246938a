// The groupware's repeat condition as an RRULE, and a series' rule as the condition in Tokyo days
// or divided; whether its Tokyo time stays the same for the whole series.
#include <gtest/gtest.h>

#include <string>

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

CICalendarDateTime at(const std::string& text, const std::string& tzid = std::string()) {
    CICalendarDateTime value;
    EXPECT_TRUE(value.parse(text)) << text;
    if (!tzid.empty()) value.setTimezoneID(tzid);
    return value;
}

iCal::CICalendarRecurrence rule(const std::string& text) {
    iCal::CICalendarRecurrence value;
    EXPECT_TRUE(value.parse(text)) << text;
    return value;
}

std::string shown(const Orvy::TokyoRepeat& repeat) {
    if (!repeat.expressible) return "divided";
    return std::string(Orvy::Entity::repeatTypeText(repeat.type)) + " day[" + repeat.day + "] week[" + repeat.week +
           "]";
}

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
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.day + c.week + " " + c.endDate);
        const auto value = condition(c.type, c.day, c.week, c.endDate);
        const Orvy::RepeatRule mapped = Orvy::toRepeatRule(value);
        ASSERT_TRUE(mapped.known);
        EXPECT_STREQ(Orvy::Entity::repeatTypeText(mapped.type), c.type);
        EXPECT_EQ(mapped.rule.getText(), c.rule);
        EXPECT_EQ(mapped.start.getText(), c.start);
        EXPECT_TRUE(mapped.end.isSameDay(mapped.start));
        const Orvy::TokyoRepeat back = Orvy::toTokyoRepeat(mapped.rule, mapped.start, mapped.start);
        ASSERT_TRUE(back.expressible);
        EXPECT_STREQ(Orvy::Entity::repeatTypeText(back.type), c.type);
        if (std::string(c.type) == "month") {
            EXPECT_EQ(back.day, std::to_string(mapped.start.getDay()));
        }
        if (*c.week != '\0') {
            EXPECT_EQ(back.week, c.week);
        }
    }
    const Orvy::RepeatRule unknown = Orvy::toRepeatRule(condition("year", "", "", ""));
    EXPECT_FALSE(unknown.known);
    EXPECT_FALSE(Orvy::Entity::parseRepeatType("year"));
    EXPECT_THROW(Orvy::toRepeatRule(condition("week", "", "x", "")), boost::bad_lexical_cast);
}

// The groupware names weekdays 0 to 6; a value outside them still makes a rule on one weekday.
TEST(RepeatMapping, AWeekValueOutsideTheWeekCountsBackFromSundayOrIsSunday) {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.week);
        EXPECT_EQ(Orvy::toRepeatRule(condition(c.type, "", c.week, "")).rule.getText(), c.rule);
    }
}

// A repeat without times, or of an all-day schedule, is a series of dates: it ends with its last
// day as a date, which UNTIL at midnight UTC left out of the series.
TEST(RepeatMapping, ARepeatOfDatesEndsOnItsLastDay) {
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
        value.start_time = c.startTime;
        value.end_time = c.endTime;
        EXPECT_EQ(Orvy::toRepeatRule(value, c.allDay).rule.getText(), c.rule) << c.startTime << c.allDay;
    }
}

TEST(RepeatMapping, ARuleNamesTheDaysAsTheyFallInTokyoOrIsDivided) {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " from " + c.local);
        EXPECT_EQ(shown(Orvy::toTokyoRepeat(rule(c.rule), at(c.local), at(c.tokyo))), c.expected);
    }
}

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
        EXPECT_EQ(Orvy::keepsTokyoTime(rule(c.rule), at(c.start, c.tzid)), c.keeps);
        // A time that moves makes no condition.
        const CICalendarDateTime start = at(c.start, c.tzid);
        EXPECT_EQ(Orvy::toTokyoRepeat(rule(c.rule), start, Orvy::Entity::toTokyoWallTime(start)).expressible, c.keeps);
    }
    CICalendarDateTime utc = at("20261214T200000");
    utc.setUTC(true);
    EXPECT_TRUE(Orvy::keepsTokyoTime(rule("FREQ=DAILY"), utc));
    EXPECT_TRUE(Orvy::keepsTokyoTime(rule("FREQ=DAILY"), at("20261214T200000")));  // floating
}

// A condition as the groupware holds it: times as "HH:MM:SS", dates as "YYYY-MM-DD".
Orvy::Entity::CybozuSchedule::RepeatInfo::Condition held(const char* type, const char* week, const char* startDate,
                                                         const char* startTime, const char* endTime,
                                                         const char* endDate) {
    Orvy::Entity::CybozuSchedule::RepeatInfo::Condition value;
    value.type = type;
    value.week = week;
    value.day = std::string(type) == "day" ? "1" : "";
    value.start_date = startDate;
    value.start_time = startTime;
    value.end_time = endTime;
    value.end_date = endDate;
    return value;
}

TEST(RepeatMapping, TwoConditionsRepeatAlikeByTheirDaysTimesAndFirstAndLastOccurrence) {
    // Today's mapping of a Wednesday series 10:00 to 11:00 from 2026-12-16 to 2027-01-27.
    const auto sent = held("week", "3", "2026-12-16", "10:00:00", "11:00:00", "2027-01-27");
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Orvy::sameRepeat(c.held, sent, c.minuteUnit), c.same);
    }
    // A repeat that gives only its start time ends at its start, as the series made from it does.
    EXPECT_TRUE(Orvy::sameRepeat(held("day", "", "2026-12-16", "08:00:00", "", ""),
                                 held("day", "", "2026-12-16", "08:00:00", "08:00:00", ""), 0));
    EXPECT_TRUE(
        Orvy::sameRepeat(held("week", "5", "2026-12-18", "", "", ""), held("week", "5", "2026-12-18", "", "", ""), 0));
}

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
        const Orvy::TokyoRepeat days = Orvy::ownZoneDays(rule(c.rule), at(c.tokyo));
        EXPECT_EQ(shown(days), c.expected);
    }
    const Orvy::TokyoRepeat monday = Orvy::ownZoneDays(rule("FREQ=WEEKLY;BYDAY=MO"), at("20261215T040000"));
    EXPECT_TRUE(Orvy::namesDays(held("week", "1", "2026-12-15", "04:00:00", "05:00:00", ""), monday));
    EXPECT_FALSE(Orvy::namesDays(held("week", "2", "2026-12-15", "04:00:00", "05:00:00", ""), monday));
    EXPECT_FALSE(Orvy::namesDays(held("weekday", "", "2026-12-15", "04:00:00", "05:00:00", ""), monday));
    const Orvy::TokyoRepeat fifteenth = Orvy::ownZoneDays(rule("FREQ=MONTHLY"), at("20261215T040000"));
    auto month = held("month", "", "2026-12-15", "04:00:00", "05:00:00", "");
    month.day = "15";
    EXPECT_TRUE(Orvy::namesDays(month, fifteenth));
    month.day = "16";
    EXPECT_FALSE(Orvy::namesDays(month, fifteenth));
}

}  // namespace
