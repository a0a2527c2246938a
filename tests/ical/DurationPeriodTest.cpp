/*
 * Tests the duration and period types. It covers parsing of duration text field by field, and
 * writing durations from a count of seconds so that the text reads back to the same total. It also
 * checks that periods are written in the form, end or duration, they were read in. parsed reads
 * text into a default duration.
 */
#include <gtest/gtest.h>

#include <climits>

#include "ical/CICalendarDuration.hpp"
#include "ical/CICalendarPeriod.hpp"

using iCal::CICalendarDateTime;
using iCal::CICalendarDuration;
using iCal::CICalendarPeriod;

namespace {

CICalendarDuration parsed(const std::string& text) {
    CICalendarDuration d;
    d.parse(text);
    return d;
}

}  // namespace

TEST(DurationParse, SignFieldsAndTotalAreReadUntilAPartDoesNotFit) {
    struct Case {
        const char* text;
        bool forward;
        int weeks, days, hours, minutes, seconds;
        int64_t total;
    };
    // Parsing reads an optional sign, P, then fields in W, D, T, H, M, S order, and stops at the
    // first part that does not fit while keeping what it already has. For +P15DT5H0M20S the total
    // is 15 × 86400 + 5 × 3600 + 20 = 1314020 seconds.
    const Case cases[] = {
        {"-P1W", false, 1, 0, 0, 0, 0, -604800},
        {"P1DT12H", true, 0, 1, 12, 0, 0, 129600},
        {"PT90M", true, 0, 0, 0, 90, 0, 5400},
        {"PT1H0M5S", true, 0, 0, 1, 0, 5, 3605},
        {"+P15DT5H0M20S", true, 0, 15, 5, 0, 20, 1314020},
        {"PT5M10S", true, 0, 0, 0, 5, 10, 310},
        {"PT10S5M", true, 0, 0, 0, 0, 10, 10},  // units out of order: the rest is ignored
        {"-PT15M", false, 0, 0, 0, 15, 0, -900},
        {"P", true, 0, 0, 0, 0, 0, 0},
        {"-P", false, 0, 0, 0, 0, 0, 0},
        {"PT0S", true, 0, 0, 0, 0, 0, 0},
        {"1H", true, 0, 0, 0, 0, 0, 0},
        {"P2DT", true, 0, 2, 0, 0, 0, 172800},
        // A count beyond the 32-bit range ends the parse; what came before stays.
        {"P3DT2147483648S", true, 0, 3, 0, 0, 0, 259200},
        {"PT4294967296H", true, 0, 0, 0, 0, 0, 0},
        {"PT2147483647S", true, 0, 0, 0, 0, 2147483647, 2147483647},
    };
    for (const auto& c : cases) {
        const CICalendarDuration d = parsed(c.text);
        EXPECT_EQ(c.forward, d.isForward()) << c.text;
        EXPECT_EQ(c.weeks, d.getWeeks()) << c.text;
        EXPECT_EQ(c.days, d.getDays()) << c.text;
        EXPECT_EQ(c.hours, d.getHours()) << c.text;
        EXPECT_EQ(c.minutes, d.getMinutes()) << c.text;
        EXPECT_EQ(c.seconds, d.getSeconds()) << c.text;
        EXPECT_EQ(c.total, d.getTotalSeconds()) << c.text;
    }
}

// A zero duration was written "P", which RFC 5545 does not allow.
TEST(DurationText, ZeroIsWrittenPT0S) {
    EXPECT_EQ("PT0S", CICalendarDuration().getText());
    // An empty duration is written PT0S, with a leading minus when it was read as backward.
    EXPECT_EQ("PT0S", parsed("P").getText());
    EXPECT_EQ("-PT0S", parsed("-P").getText());
    EXPECT_EQ(0, parsed(parsed("P").getText()).getTotalSeconds());
}

TEST(DurationText, SecondsAreWrittenAsADurationThatReadsBackToThem) {
    // Whole weeks are written with W, so 1209600 is P2W, but 691200 (8 days) is P8D. Zero minutes
    // are written between hours and seconds (PT1H0M5S), but zero hours and minutes are not written
    // between days and seconds (P1DT5S).
    const std::pair<int64_t, const char*> cases[] = {
        {-3600, "-PT1H"},      {1209600, "P2W"},         {691200, "P8D"}, {90061, "P1DT1H1M1S"},
        {3605, "PT1H0M5S"},    {5400, "PT1H30M"},        {59, "PT59S"},   {-604800, "-P1W"},
        {86400 + 5, "P1DT5S"}, {86400 + 3600, "P1DT1H"}, {300, "PT5M"},   {0, "PT0S"},
    };
    for (const auto& c : cases) {
        CICalendarDuration d;
        d.setFromSeconds(c.first);
        EXPECT_EQ(c.second, d.getText()) << c.first;
        EXPECT_EQ(c.first, parsed(c.second).getTotalSeconds()) << c.second;
    }
    // Parsed fields are kept as read, so 90 minutes are not split into hours.
    EXPECT_EQ("PT90M", parsed("PT90M").getText());
}

// The magnitude of the lowest int64 and day counts beyond 32 bits overflowed.
TEST(DurationText, ExtremeSecondsAreHeldAtTheLimit) {
    CICalendarDuration d;
    // The magnitude of INT64_MIN is too large, and the day count is held at INT_MAX.
    d.setFromSeconds(INT64_MIN);
    EXPECT_FALSE(d.isForward());
    EXPECT_EQ(INT_MAX, d.getDays());
    // 4000000000 weeks exceed INT_MAX, so the weeks are held there.
    d.setFromSeconds(INT64_C(604800) * INT64_C(4000000000));
    EXPECT_EQ(INT_MAX, d.getWeeks());
}

TEST(Period, APeriodIsWrittenInTheFormItWasReadIn) {
    CICalendarPeriod byDuration;
    byDuration.parse("19970101T180000Z/PT5H30M");
    EXPECT_TRUE(byDuration.isUseDuration());
    // 18:00 plus 5 hours 30 minutes gives the end 23:30.
    EXPECT_EQ("19970101T233000Z", byDuration.getEnd().getText());
    EXPECT_EQ("19970101T180000Z/PT5H30M", byDuration.getText());

    CICalendarPeriod byEnd;
    byEnd.parse("19970101T180000Z/19970102T070000Z");
    EXPECT_FALSE(byEnd.isUseDuration());
    // 18:00 to 07:00 the next day is 13 hours.
    EXPECT_EQ(13 * 3600, byEnd.getDuration().getTotalSeconds());
    EXPECT_EQ("19970101T180000Z/19970102T070000Z", byEnd.getText());

    CICalendarPeriod none;
    none.parse("19970101T180000Z");
    // Text without a slash leaves the default period, which starts and ends at 1970-01-01 00:00
    // with no Z.
    EXPECT_EQ("19700101T000000/19700101T000000", none.getText());

    const CICalendarPeriod built(CICalendarDateTime(2013, 4, 5, 9), CICalendarDateTime(2013, 4, 5, 10, 30));
    EXPECT_EQ(5400, built.getDuration().getTotalSeconds());
    // Built from two date-times, the period is written in end form.
    EXPECT_EQ("20130405T090000/20130405T103000", built.getText());
}
