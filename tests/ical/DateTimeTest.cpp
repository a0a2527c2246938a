/*
 * Tests the date-time type against its calendar tables. It covers parsing and writing of the
 * compact date and date-time text, and comparison across date-only, floating and zoned values. It
 * also covers unit and duration arithmetic with normalisation of out-of-range fields, epoch
 * seconds, weekday and week-number placement, and the total order used for sorted containers. Two
 * shared zones are used throughout: a UTC zone and an Asia/Tokyo zone that the time-zone store
 * resolves to +09:00. One test changes the process-wide default zone and sets it back to null
 * before asserting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarDuration.hpp"
#include "ical/CalendarTables.hpp"

using iCal::CICalendarDateTime;
using iCal::CICalendarTimezone;

namespace {

// Constructed with true and an empty ID, this zone gives values written with a trailing Z.
const CICalendarTimezone kUTC(true, "");
const CICalendarTimezone kTokyo(false, "Asia/Tokyo");

// Leaving z null gives the values the tests treat as floating.
CICalendarDateTime dt(int y, int m, int d, int h = 0, int mi = 0, int s = 0, const CICalendarTimezone* z = nullptr) {
    return CICalendarDateTime(y, m, d, h, mi, s, z);
}

CICalendarDateTime date(int y, int m, int d) {
    CICalendarDateTime v(y, m, d);
    v.setDateOnly(true);
    return v;
}

CICalendarDateTime parsed(const std::string& text) {
    CICalendarDateTime v;
    v.parse(text);
    return v;
}

// Reference seconds come from the system's timegm, which reads the fields as a Gregorian UTC time;
// they are only compared against dates after 1752.
int64_t timegmOf(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    std::tm parts{};
    parts.tm_year = y - 1900;
    parts.tm_mon = m - 1;
    parts.tm_mday = d;
    parts.tm_hour = h;
    parts.tm_min = mi;
    parts.tm_sec = s;
    return timegm(&parts);
}

// The enumerator's name, so a failing case reads like its row of the table.
std::string unitName(int unit) {
    switch (unit) {
        case CICalendarDateTime::kSeconds: return "kSeconds";
        case CICalendarDateTime::kMinutes: return "kMinutes";
        case CICalendarDateTime::kHours: return "kHours";
        case CICalendarDateTime::kDays: return "kDays";
        case CICalendarDateTime::kWeeks: return "kWeeks";
        case CICalendarDateTime::kMonths: return "kMonths";
        case CICalendarDateTime::kYears: return "kYears";
    }
    // Any other number, such as the 9 used for an unknown unit, is printed as it is.
    return std::to_string(unit);
}

}  // namespace

TEST(DateTimeParse, FormDependsOnTextLength) {
    struct Case {
        const char* text;
        bool dateOnly;
        bool utc;
        int hours, minutes, seconds;
    };
    // Time fields of a date text keep what the value held (11:22:33).
    const Case cases[] = {
        {"20130405", true, false, 11, 22, 33},         {"20130405T", true, false, 11, 22, 33},
        {"20130405T1234", true, false, 11, 22, 33},    {"20130405T123456", false, false, 12, 34, 56},
        {"20130405T123456Z", false, true, 12, 34, 56}, {"20130405T123456X", false, false, 12, 34, 56},
    };
    // Eight digits make a date, and "T" with fewer than six time digits still leaves a date. Six
    // time digits give a floating time, a trailing Z makes it UTC and any other trailing byte is
    // ignored.
    for (const auto& c : cases) {
        // Starting from 11:22:33 shows that the date forms leave the time fields as they were.
        CICalendarDateTime v = dt(2000, 1, 1, 11, 22, 33);
        EXPECT_TRUE(v.parse(c.text)) << c.text;
        EXPECT_EQ(2013, v.getYear()) << c.text;
        EXPECT_EQ(4, v.getMonth()) << c.text;
        EXPECT_EQ(5, v.getDay()) << c.text;
        EXPECT_EQ(c.dateOnly, v.isDateOnly()) << c.text;
        EXPECT_EQ(c.utc, v.isUTC()) << c.text;
        EXPECT_EQ(c.hours, v.getHours()) << c.text;
        EXPECT_EQ(c.minutes, v.getMinutes()) << c.text;
        EXPECT_EQ(c.seconds, v.getSeconds()) << c.text;
    }
}

TEST(DateTimeParse, KeepsTheTimezoneID) {
    // Parsing replaces the fields but not the zone the value already held.
    CICalendarDateTime v = dt(2000, 1, 1, 0, 0, 0, &kTokyo);
    v.parse("20130405T090000");
    EXPECT_EQ("Asia/Tokyo", v.getTimezoneID());
}

// Digits that form no valid date or time used to index the month tables out of range.
TEST(DateTimeParse, InvalidOrShortTextLeavesTheValueUnchanged) {
    const char* texts[] = {"2013040",         "20131345",        "2013-01-01",      "20130001",
                           "20130230",        "20130100",        "2013O405",        "20130405T246000",
                           "20130405T126000", "20130405T12a456", "20130405T123461", "        T123456Z"};
    // Each text is invalid or too short: month 13, 30 February, day 0, a letter for a digit, hour
    // 24, minute 60, second 61, or blanks for the date. The value must stay exactly as set.
    for (const char* text : texts) {
        CICalendarDateTime v = dt(2001, 2, 3, 4, 5, 6, &kUTC);
        EXPECT_FALSE(v.parse(text)) << text;
        EXPECT_EQ("20010203T040506Z", v.getText()) << text;
    }
    EXPECT_TRUE(parsed("20120229").isDateOnly());
    // A seconds field of 60 is accepted and written back unchanged.
    EXPECT_EQ("20161231T235960", parsed("20161231T235960").getText());  // leap second
}

// "%4d" wrote blanks before years below 1000, which read back as another value.
TEST(DateTimeText, YearsBelowOneThousandHaveLeadingZeros) {
    // Year 987 is written 0987 and year 5 as 0005, and both read back to the same year.
    EXPECT_EQ("09870301", date(987, 3, 1).getText());
    EXPECT_EQ("00050101T010203Z", dt(5, 1, 1, 1, 2, 3, &kUTC).getText());
    EXPECT_EQ("09870301", parsed("09870301").getText());
    EXPECT_EQ(987, parsed("09870301").getYear());
}

TEST(DateTimeText, OnlyDatesAndUtcTimesChangeTheFormOfTheText) {
    EXPECT_EQ("20130405", date(2013, 4, 5).getText());
    EXPECT_EQ("20130405T090807", dt(2013, 4, 5, 9, 8, 7).getText());
    EXPECT_EQ("20130405T090807", dt(2013, 4, 5, 9, 8, 7, &kTokyo).getText());
    EXPECT_EQ("20130405T090807Z", dt(2013, 4, 5, 9, 8, 7, &kUTC).getText());
}

// The writer appends the same text getText gives, beyond four-digit years too.
TEST(DateTimeText, AppendedTextIsTheText) {
    // The cases include years above 9999 and year -44, where the year text is wider than four
    // digits.
    const iCal::CICalendarDateTime cases[] = {date(2013, 4, 5),  dt(2013, 4, 5, 9, 8, 7, &kUTC),  dt(5, 1, 1, 1, 2, 3),
                                              date(12345, 6, 7), dt(10000, 1, 1, 0, 0, 0, &kUTC), date(-44, 3, 15)};
    for (const auto& t : cases) {
        std::string out = "x";
        t.appendText(out);
        EXPECT_EQ("x" + t.getText(), out);
    }
}

TEST(DateTimeCompare, DateOnlyEqualsEveryTimeOfItsDay) {
    const CICalendarDateTime day = date(2013, 4, 5);
    // A date-only value compares equal to any time of its day, in either order and whatever the
    // other side's zone.
    for (const auto& other : {dt(2013, 4, 5), dt(2013, 4, 5, 23, 59, 59, &kUTC), dt(2013, 4, 5, 12, 0, 0, &kTokyo)}) {
        EXPECT_EQ(0, day.compare(other)) << other.getText();
        EXPECT_EQ(0, other.compare(day)) << other.getText();
    }
    EXPECT_EQ(-1, day.compare(dt(2013, 4, 6, 0, 0, 0, &kUTC)));
    // Outside its day, the date is ordered by the day alone: 4 April 23:00 is before 5 April.
    EXPECT_EQ(1, day.compare(dt(2013, 4, 4, 23, 0, 0)));
}

TEST(DateTimeCompare, FloatingComparesFieldsAndZonesByEpochSeconds) {
    // A floating zone equals every zone: fields decide.
    EXPECT_EQ(-1, dt(2013, 4, 5, 9, 0, 0).compare(dt(2013, 4, 5, 10, 0, 0, &kTokyo)));
    EXPECT_EQ(0, dt(2013, 4, 5, 9, 0, 0).compare(dt(2013, 4, 5, 9, 0, 0, &kUTC)));
    // A TZID that the time-zone store lacks counts as UTC.
    const CICalendarTimezone unknown(false, "Test/Unknown");
    // Test/Unknown is a TZID the store does not hold, so its 09:00 counts as 09:00Z.
    EXPECT_EQ(0, dt(2013, 4, 5, 9, 0, 0, &unknown).compare(dt(2013, 4, 5, 9, 0, 0, &kUTC)));
    EXPECT_EQ(1, dt(2013, 4, 5, 9, 0, 1, &unknown).compare(dt(2013, 4, 5, 9, 0, 0, &kUTC)));
    EXPECT_FALSE(dt(2013, 4, 5, 9, 0, 0, &unknown) == dt(2013, 4, 5, 9, 0, 1, &kUTC));
    // Asia/Tokyo is +09:00 (the store's built-in VTIMEZONE when no calendar supplied one).
    EXPECT_EQ(0, dt(2013, 4, 5, 9, 0, 0, &kTokyo).compare(dt(2013, 4, 5, 0, 0, 0, &kUTC)));
}

TEST(DateTimeArithmetic, AnOffsetMovesByItsUnitAndMonthStepsSkipMonthsWithoutTheDay) {
    struct Case {
        CICalendarDateTime start;
        int unit;
        int amount;
        const char* expected;
    };
    // Month steps keep the day number and skip any month that lacks it. 31 January plus one
    // reaches 31 March because February has no 31st. 29 February 2012 plus 12 months passes over
    // 2013 to 2015 to 29 February 2016. A year step does not skip, so 29 February 2013 carries to
    // 1 March. Unit 9 names no unit and leaves the value unchanged.
    const Case cases[] = {
        {dt(2013, 1, 31), CICalendarDateTime::kMonths, 1, "20130331T000000"},
        {dt(2013, 3, 31), CICalendarDateTime::kMonths, 1, "20130531T000000"},
        {dt(2013, 3, 31), CICalendarDateTime::kMonths, -1, "20130131T000000"},
        {dt(2012, 2, 29), CICalendarDateTime::kMonths, 12, "20160229T000000"},
        {dt(2013, 1, 15), CICalendarDateTime::kMonths, 0, "20130115T000000"},
        {dt(2012, 2, 29), CICalendarDateTime::kYears, 1, "20130301T000000"},
        {dt(2013, 1, 1), CICalendarDateTime::kSeconds, -1, "20121231T235959"},
        {dt(2013, 12, 31, 23, 30), CICalendarDateTime::kMinutes, 45, "20140101T001500"},
        {dt(2013, 3, 1, 1), CICalendarDateTime::kHours, -2, "20130228T230000"},
        {dt(2012, 2, 28), CICalendarDateTime::kDays, 1, "20120229T000000"},
        {dt(2013, 12, 25), CICalendarDateTime::kWeeks, 2, "20140108T000000"},
        {dt(2013, 4, 5, 1, 2, 3), 9, 100, "20130405T010203"},
    };
    for (const auto& c : cases) {
        CICalendarDateTime v = c.start;
        v.offsetByUnit(c.unit, c.amount);
        EXPECT_EQ(c.expected, v.getText()) << c.start.getText() << " " << unitName(c.unit) << " by " << c.amount;
    }
}

// A day above 31 made the month loop run forever.
TEST(DateTimeArithmetic, MonthStepFromAnUnnormalisedDayEnds) {
    CICalendarDateTime v = dt(2013, 1, 1);
    v.setDay(40);
    v.offsetByUnit(CICalendarDateTime::kMonths, 1);
    // 40 January is 9 February, so one month on is 9 March.
    EXPECT_EQ("20130309T000000", v.getText());
    CICalendarDateTime w = dt(2013, 4, 1);
    w.setDay(31);  // 31 April: the same month every 12 months
    w.offsetByUnit(CICalendarDateTime::kMonths, 12);
    // No year has a 31 April, so the first step stands and 31 April 2014 carries to 1 May.
    EXPECT_EQ("20140501T000000", w.getText());
}

// Field sums beyond 32 bits are carried in 64 bits and held at the year's limit.
TEST(DateTimeArithmetic, ExtremeAmountsDoNotOverflow) {
    CICalendarDateTime v = dt(2013, 1, 1);
    // A year sum past INT_MAX is held at INT_MAX.
    v.offsetByUnit(CICalendarDateTime::kYears, INT_MAX);
    EXPECT_EQ(INT_MAX, v.getYear());
    CICalendarDateTime w = dt(2013, 1, 1);
    w.offsetByUnit(CICalendarDateTime::kWeeks, INT_MIN);
    // INT_MIN weeks is about 15.03 billion days, roughly 41 million years back, so the year falls
    // below -40000000.
    EXPECT_LT(w.getYear(), -40000000);
    CICalendarDateTime x = dt(2013, 1, 31);
    x.offsetByUnit(CICalendarDateTime::kMonths, INT_MAX);
    EXPECT_EQ(31, x.getDay());
    CICalendarDateTime y = dt(INT_MAX, 12, 31, 23, 59, 59);
    y.offsetByUnit(CICalendarDateTime::kSeconds, INT_MAX);
    EXPECT_EQ(INT_MAX, y.getYear());
    iCal::CICalendarDuration huge;
    huge.setWeeks(INT_MAX);
    EXPECT_GT(dt(2013, 1, 1).plusDuration(huge).getYear(), 40000000);
}

TEST(DateTimeArithmetic, NormaliseBorrowsAndClearsTimeOfDates) {
    CICalendarDateTime v = dt(2013, 1, 1);
    v.setMonth(0);
    v.setDay(0);
    v.setHours(-1);
    // Month 0 of 2013 is December 2012, day 0 of that is 30 November, and -1 hour gives 29
    // November 23:00.
    v.normalise();
    EXPECT_EQ("20121129T230000", v.getText());
    CICalendarDateTime d = date(2013, 1, 31);
    d.setHours(25);
    d.normalise();
    // For a date-only value the 25 hours carry one day, 31 January to 1 February, and the hours
    // are then cleared.
    EXPECT_EQ("20130201", d.getText());
    EXPECT_EQ(0, d.getHours());
}

TEST(DateTimeArithmetic, PlusZeroDurationGivesAnEqualNormalisedCopy) {
    CICalendarDateTime v = dt(2013, 1, 31, 10);
    v.setDay(32);
    const CICalendarDateTime w = v.plusDuration(iCal::CICalendarDuration());
    // Day 32 of January normalises to 1 February in the copy.
    EXPECT_EQ("20130201T100000", w.getText());
}

TEST(DateTimeArithmetic, DifferenceOfFloatingValuesCountsAsUTC) {
    // 10:00 minus 08:30 is 5400 seconds; the sign follows the order of the operands.
    EXPECT_EQ(5400, dt(2013, 4, 5, 10).difference(dt(2013, 4, 5, 8, 30)).getTotalSeconds());
    EXPECT_EQ(-86400, dt(2013, 3, 1).difference(dt(2013, 3, 2)).getTotalSeconds());
    // A floating side takes the other side's zone.
    EXPECT_EQ(3600, dt(2013, 4, 5, 10, 0, 0, &kUTC).difference(dt(2013, 4, 5, 9)).getTotalSeconds());
    // 2012 is a leap year, so the year between the two values has 366 days.
    EXPECT_EQ(86400 * 366, dt(2013, 1, 1).difference(dt(2012, 1, 1)).getTotalSeconds());
}

TEST(CalendarTables, LeapYearsAreJulianUntil1752AndGregorianAfterwards) {
    // Up to 1752 every fourth year is leap, centuries included (1700 and 1752). After that a
    // century is leap only when divisible by 400. Years 0 and -4 follow the four-year rule.
    const std::pair<int, bool> cases[] = {{1700, true}, {1752, true}, {1800, false}, {1900, false},
                                          {2000, true}, {2012, true}, {2013, false}, {2100, false},
                                          {0, true},    {-4, true},   {-1, false}};
    for (const auto& c : cases) EXPECT_EQ(c.second, iCal::isLeapYear(c.first)) << c.first;
    EXPECT_EQ(29, iCal::daysInMonth(2, 2012));
    EXPECT_EQ(28, iCal::daysInMonth(2, 1900));
    // January's 31 days plus 29 in a leap February give 60 days before March.
    EXPECT_EQ(60, iCal::daysBeforeMonth(3, 2000));
    // Months outside 1 to 12 give 0.
    EXPECT_EQ(0, iCal::daysInMonth(13, 2000));
    EXPECT_EQ(0, iCal::daysBeforeMonth(0, 2000));
}

// The day number counted every fourth year as leap, so weekdays and epoch seconds were wrong
// before 1901 and after 2100.
TEST(CalendarTables, DayNumbersFollowTheLeapYearRule) {
    for (int64_t year = -500; year <= 3000; ++year) {
        // Consecutive 1 January day numbers must differ by that year's length under the leap rule.
        ASSERT_EQ(iCal::isLeapYear(year) ? 366 : 365,
                  iCal::daysFromCivil(year + 1, 1, 1) - iCal::daysFromCivil(year, 1, 1))
            << year;
    }
    // Every seventh day over about 3285 years either side of day 0 must round-trip through the
    // civil fields and land on a valid day of its month.
    for (int64_t days = -1200000; days <= 1200000; days += 7) {
        int64_t y = 0;
        int32_t m = 0, d = 0;
        iCal::civilFromDays(days, y, m, d);
        ASSERT_EQ(days, iCal::daysFromCivil(y, m, d)) << days;
        ASSERT_TRUE(d >= 1 && d <= iCal::daysInMonth(m, y)) << days;
    }
}

TEST(DateTimeEpoch, AgreesWithTheSystemCalendarAfter1752) {
    const int cases[][6] = {{1970, 1, 1, 0, 0, 0}, {2013, 4, 5, 12, 34, 56}, {1753, 1, 1, 0, 0, 0},
                            {1800, 3, 1, 0, 0, 0}, {1900, 2, 28, 23, 0, 0},  {1900, 3, 1, 0, 0, 0},
                            {2100, 3, 1, 0, 0, 0}, {2400, 2, 29, 6, 0, 0},   {1969, 12, 31, 23, 59, 59}};
    for (const auto& c : cases) {
        const CICalendarDateTime v = dt(c[0], c[1], c[2], c[3], c[4], c[5], &kUTC);
        EXPECT_EQ(timegmOf(c[0], c[1], c[2], c[3], c[4], c[5]), v.getEpochSeconds()) << v.getText();
    }
    // Weekdays count from Sunday as 0: 1 January 1970 was a Thursday, so 4.
    EXPECT_EQ(4, dt(1970, 1, 1).getDayOfWeek());
    EXPECT_EQ(5, dt(2013, 4, 5).getDayOfWeek());
    EXPECT_EQ(4, dt(1900, 3, 1).getDayOfWeek());
    EXPECT_EQ(1, dt(2100, 3, 1).getDayOfWeek());
}

TEST(DateTimeEpoch, CacheFollowsTheFields) {
    CICalendarDateTime v = dt(2013, 4, 5, 9, 0, 0, &kTokyo);
    const int64_t before = v.getEpochSeconds();
    const CICalendarDateTime copy = v;
    // A copy gives the same epoch seconds as the original.
    EXPECT_EQ(before, copy.getEpochSeconds());
    v.setHours(10);
    // Changing a field must change the epoch seconds, so no stale result survives a setter.
    EXPECT_EQ(before + 3600, v.getEpochSeconds());
    v.setTime(10, 0, 0);
    v.offsetByUnit(CICalendarDateTime::kDays, 1);
    EXPECT_EQ(before + 3600 + 86400, v.getEpochSeconds());
}

TEST(DateTimeZone, FloatingAndUnknownZonesCountAsUtcWhenAdjustedToUtc) {
    CICalendarDateTime floating = dt(2013, 4, 5, 9);
    // A floating value keeps its fields and only takes the UTC form.
    floating.adjustToUTC();
    EXPECT_EQ("20130405T090000Z", floating.getText());
    const CICalendarTimezone unknownZone(false, "Test/Unknown");
    CICalendarDateTime unknown = dt(2013, 4, 5, 9, 0, 0, &unknownZone);
    unknown.adjustToUTC();
    EXPECT_TRUE(unknown.isUTC());
    // The unknown zone's ID is cleared along with the zone.
    EXPECT_EQ("", unknown.getTimezoneID());
    EXPECT_EQ("20130405T090000Z", unknown.getText());
    CICalendarDateTime tokyo = dt(2013, 4, 5, 9, 0, 0, &kTokyo);
    tokyo.adjustToUTC();
    // Tokyo 09:00 is 00:00Z, nine hours back.
    EXPECT_EQ("20130405T000000Z", tokyo.getText());
}

TEST(DateTimeZone, DefaultZoneStartsNewValues) {
    const CICalendarTimezone zone(false, "Europe/Paris");
    // The default is process-wide; it is reset to null before any assertion, so a failing check
    // cannot leave it set for later tests.
    CICalendarDateTime::setDefaultTimezone(&zone);
    const CICalendarDateTime v;
    // An explicit zone overrides the default.
    const CICalendarDateTime w(2013, 1, 2, 3, 4, 5, &kUTC);
    CICalendarDateTime::setDefaultTimezone(nullptr);
    EXPECT_EQ("Europe/Paris", v.getTimezoneID());
    EXPECT_TRUE(w.isUTC());
    // With the default cleared, a new value is floating.
    EXPECT_TRUE(CICalendarDateTime().getTimezone().isFloating());
}

TEST(DateTimeZone, NowIsUTC) {
    const CICalendarDateTime now = CICalendarDateTime::getNowUTC();
    EXPECT_TRUE(now.isUTC());
    EXPECT_FALSE(now.isDateOnly());
    // The clock reading must fall within five seconds of time(nullptr).
    EXPECT_LE(std::llabs(now.getEpochSeconds() - static_cast<int64_t>(std::time(nullptr))), 5);
}

TEST(DateTimeWeekdays, TheNthWeekdayIsFoundInTheMonthOrYearFromEitherEnd) {
    struct Case {
        bool inYear;
        int nth, weekday;
        const char* expected;
    };
    // April 2013 begins on a Monday. A positive nth counts from the start and a negative one from
    // the end: the 2nd Tuesday is 9 April, the last Friday 26 April, the second-last Sunday 21
    // April. In the year, the 20th Tuesday is 1 January plus 19 weeks, 14 May. An nth of 0 gives 1
    // April.
    const Case cases[] = {
        {false, 2, 2, "20130409"},  {false, -1, 5, "20130426"}, {false, 1, 1, "20130401"},
        {false, -2, 0, "20130421"}, {false, 0, 3, "20130401"},  {true, 1, 1, "20130107"},
        {true, -1, 0, "20131229"},  {true, 20, 2, "20130514"},  {true, 1, 2, "20130101"},
    };
    for (const auto& c : cases) {
        CICalendarDateTime v = date(2013, 4, 17);
        if (c.inYear)
            v.setDayOfWeekInYear(c.nth, c.weekday);
        else
            v.setDayOfWeekInMonth(c.nth, c.weekday);
        EXPECT_EQ(c.expected, v.getText()) << c.inYear << " " << c.nth << " " << c.weekday;
    }
    CICalendarDateTime feb = date(2013, 2, 10);
    feb.setDayOfWeekInMonth(5, 1);  // February 2013 has four Mondays
    // February 2013 has only four Mondays, so the fifth runs on to 4 March.
    EXPECT_EQ("20130304", feb.getText());
    // isDayOfWeekInMonth takes the weekday first and the position second, the reverse of
    // setDayOfWeekInMonth; position 0 matches any occurrence of that weekday.
    EXPECT_TRUE(date(2013, 4, 26).isDayOfWeekInMonth(5, -1));
    EXPECT_TRUE(date(2013, 4, 26).isDayOfWeekInMonth(5, 4));
    EXPECT_FALSE(date(2013, 4, 19).isDayOfWeekInMonth(5, -1));
    EXPECT_TRUE(date(2013, 4, 19).isDayOfWeekInMonth(5, 0));
    EXPECT_FALSE(date(2013, 4, 19).isDayOfWeekInMonth(4, 0));
    CICalendarDateTime far = date(2013, 4, 1);
    far.setDayOfWeekInYear(INT_MIN, 1);  // no overflow, just far back
    EXPECT_LT(far.getYear(), 2013);
}

TEST(DateTimeWeekdays, WeekNumbersAgreeBothWays) {
    EXPECT_EQ(1, date(2013, 1, 1).getWeekNo());
    // 1 January 2012 was a Sunday and falls in week 52; 29 December 2014 is already in week 1.
    EXPECT_EQ(52, date(2012, 1, 1).getWeekNo());
    EXPECT_EQ(53, date(2015, 12, 31).getWeekNo());
    EXPECT_EQ(1, date(2014, 12, 29).getWeekNo());
    for (int year : {2013, 2015, 2020}) {
        // 28 December always lies in the year's last week, so its number is the year's week count.
        const int weeks = date(year, 12, 28).getWeekNo();
        for (int n = 1; n <= weeks; ++n) {
            CICalendarDateTime v = date(year, 6, 12);
            v.setWeekNo(n);
            EXPECT_EQ(n, v.getWeekNo()) << year << " " << n;
            EXPECT_EQ(date(year, 6, 12).getDayOfWeek(), v.getDayOfWeek());
            CICalendarDateTime back = date(year, 6, 12);
            // A negative week counts from the end: n - weeks - 1 names the same week as n, so -1
            // is the last week.
            back.setWeekNo(n - weeks - 1);
            EXPECT_TRUE(back.isSameDay(v)) << year << " " << n;
        }
    }
}

// compare() is no strict weak ordering (a date equals every time of its day), so sorted
// containers use the total order.
TEST(DateTimeOrder, ContainersGetATotalOrderThatAgreesWithCompare) {
    std::vector<CICalendarDateTime> values = {dt(2013, 4, 5, 10),
                                              dt(2013, 4, 5, 9, 0, 0, &kTokyo),
                                              date(2013, 4, 5),
                                              dt(2013, 4, 5, 9, 0, 0, &kUTC),
                                              date(2013, 4, 4),
                                              dt(2013, 4, 5, 9),
                                              dt(2013, 4, 6, 0, 0, 0, &kUTC)};
    std::sort(values.begin(), values.end(), iCal::CICalendarDateTimeOrder());
    std::vector<std::string> texts;
    for (const auto& v : values) texts.push_back(v.getText() + v.getTimezoneID());
    // The expected row is ordered by the written fields, a date before the times of its day, and
    // at equal fields floating, UTC, then Tokyo. So Tokyo 09:00 comes after 09:00Z, although
    // compare puts it nine hours earlier.
    const std::vector<std::string> expected = {
        "20130404",        "20130405",        "20130405T090000", "20130405T090000Z", "20130405T090000Asia/Tokyo",
        "20130405T100000", "20130406T000000Z"};
    EXPECT_EQ(expected, texts);
    // Equivalent in the order means equal by compare; same-zone pairs keep compare's order.
    const iCal::CICalendarDateTimeOrder less;
    for (const auto& a : values) {
        for (const auto& b : values) {
            if (!less(a, b) && !less(b, a)) {
                EXPECT_EQ(0, a.compare(b));
            }
            // Only values in the same zone are required to keep compare's order.
            if (a.getTimezone().equals(b.getTimezone()) && a.compare(b) < 0) {
                EXPECT_TRUE(less(a, b));
            }
        }
    }
    std::set<CICalendarDateTime> set(values.begin(), values.end());
    EXPECT_EQ(values.size(), set.size());
    // The inserted value already appears in values, so the set does not grow.
    set.insert(dt(2013, 4, 5, 9, 0, 0, &kUTC));
    EXPECT_EQ(values.size(), set.size());
}

// 29 February of a Julian century year stepped by 400 years only meets common years: the month
// search never ended.
TEST(DateTimeArithmetic, AMonthStepFromALeapDayStepsOnToALeapYearOrKeepsTheFirstStep) {
    struct Case {
        CICalendarDateTime start;
        int amount;
        const char* expected;
    };
    // A month step from 29 February repeats until it meets a leap year. From 1700, 400-year steps
    // meet 2100, 2500, 2900 and so on, none of them leap, so 29 February 2100 carries to 1 March.
    // From 2000, 75-year steps need a year divisible by 4; 2300, 2600 and 2900 are century years
    // not divisible by 400, so 3200 is the first. Going back 400 years reaches 1300, a leap year
    // under the Julian rule.
    const Case cases[] = {
        {dt(1700, 2, 29), 4800, "21000301T000000"},  // no leap year ahead: the first step stands
        {dt(1700, 2, 29), 2400, "19000301T000000"},  {dt(1100, 2, 29, 8), 9600, "19000301T080000"},
        {dt(2000, 2, 29), 1200, "24000229T000000"},  // found after four steps
        {dt(2000, 2, 29), 900, "32000229T000000"},   // found after sixteen steps
        {dt(1700, 2, 29), -4800, "13000229T000000"},
    };
    for (const auto& c : cases) {
        CICalendarDateTime v = c.start;
        v.offsetByUnit(CICalendarDateTime::kMonths, c.amount);
        EXPECT_EQ(c.expected, v.getText()) << c.start.getText() << " by " << c.amount;
    }
}

// Time fields out of range were carried before the weekday was taken, so the first Monday of a
// value at 24:00 came out as a Sunday. The day is placed first, then the time carries over.
TEST(DateTimeWeekdays, PositionIgnoresUncarriedTimeFields) {
    struct Case {
        bool inYear;
        int nth, weekday, hours;
        const char* expected;
    };
    // The day is found first and the hours carry afterwards. The last Tuesday of 2013 is 31
    // December, and 48 hours later is 2 January 2014. The second Tuesday of April, the 9th, less
    // one hour is 8 April 23:00.
    const Case cases[] = {
        {false, 1, 1, 24, "20130402T000000"}, {false, -1, 5, 24, "20130427T000000"},
        {false, 2, 2, -1, "20130408T230000"}, {true, 1, 2, 24, "20130102T000000"},
        {true, -1, 2, 48, "20140102T000000"}, {true, 1, 1, -24, "20130106T000000"},
    };
    for (const auto& c : cases) {
        CICalendarDateTime v = dt(2013, 4, 17);
        v.setHours(c.hours);
        if (c.inYear)
            v.setDayOfWeekInYear(c.nth, c.weekday);
        else
            v.setDayOfWeekInMonth(c.nth, c.weekday);
        EXPECT_EQ(c.expected, v.getText()) << c.inYear << " " << c.nth << " " << c.weekday << " " << c.hours;
    }
    CICalendarDateTime thirteenth = dt(2012, 1, 9);
    thirteenth.setMonth(13);  // January 2013
    // Month 13 of 2012 is taken as January 2013, whose first Monday is the 7th.
    thirteenth.setDayOfWeekInMonth(1, 1);
    EXPECT_EQ("20130107T000000", thirteenth.getText());
}

// The month step normalised the whole value first, so hours beyond the day moved the day
// before the month search: 30 January 48:00 plus one month became 1 March instead of the
// 30 March it is, carried on to 1 April.
TEST(DateTimeArithmetic, MonthStepCarriesTheTimeAfterTheStep) {
    struct Case {
        int month, day, hours, amount;
        const char* expected;
    };
    // Day 0 steps with its month, March to April, and only then carries back to 31 March. 30
    // January plus one month skips February to 30 March, and the 48 hours then give 1 April.
    const Case cases[] = {
        {1, 30, 48, 1, "20130401T000000"},
        {1, 31, -1, 1, "20130330T230000"},
        {3, 0, 0, 1, "20130331T000000"},
        {14, 31, 0, 1, "20140331T000000"},  // month 14 is February of the next year
    };
    CICalendarDateTime lowest = dt(2013, 1, 1);
    lowest.setMonth(INT_MIN);
    lowest.offsetByUnit(CICalendarDateTime::kMonths, -1);  // no overflow, just far back
    // INT_MIN months is about 179 million years, so the year falls below -170000000.
    EXPECT_LT(lowest.getYear(), -170000000);
    for (const auto& c : cases) {
        CICalendarDateTime v = dt(2013, 1, 1);
        v.setMonth(c.month);
        v.setDay(c.day);
        v.setHours(c.hours);
        v.offsetByUnit(CICalendarDateTime::kMonths, c.amount);
        EXPECT_EQ(c.expected, v.getText()) << c.month << "/" << c.day << " " << c.hours << "h by " << c.amount;
    }
}
