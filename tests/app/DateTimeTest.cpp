#include <gtest/gtest.h>

#include <stdexcept>

#include "app/DateTime.hpp"
#include "app/LexicalCast.hpp"
#include "support/FrameFixtures.hpp"

namespace {

// The caller's record: 2014-02-15 10:20:30 local, as every caller fills it from "now" first.
std::tm callerRecord() {
    std::tm t{};
    t.tm_year = 114;
    t.tm_mon = 1;
    t.tm_mday = 15;
    t.tm_hour = 10;
    t.tm_min = 20;
    t.tm_sec = 30;
    return t;
}

std::string text(const std::tm& t) { return Orvy::formatTime(t, "%Y-%m-%d %H:%M:%S w%w j%j"); }

std::string parsed(const char* format, const char* input) {
    std::tm t = callerRecord();
    clx::parseDateTime(format, input, &t);
    return text(t);
}

}  // namespace

TEST(ParseDateTime, ReadsByTheFormat) {
    struct Case {
        const char* format;
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        // Fixed widths.
        {"%4Y%2m%2dT%2H%2M%2S", "20140301T123456", "2014-03-01 12:34:56 w6 j060"},
        {"%4Y%2m%2d", "20141231", "2014-12-31 10:20:30 w3 j365"},
        // Values end at the next literal, not at a width.
        {"%Y-%m-%d", "2014-3-5", "2014-03-05 10:20:30 w3 j064"},
        {"%Y-%m-%dT%H:%M:%SZ", "2014-03-05T12:00:00Z", "2014-03-05 12:00:00 w3 j064"},
        {"%Y-%m-%dT%H:%M:%S+09:00", "2014-03-05T12:00:09+09:00", "2014-03-05 12:00:09 w3 j064"},
        {"%F %T", "2014-03-05 01:02:03", "2014-03-05 01:02:03 w3 j064"},
        // Overflowing fields carry.
        {"%H:%M:%S", "25:00:00", "2014-02-16 01:00:00 w0 j047"},
        {"%Y-%m-%d", "2014-01-32", "2014-02-01 10:20:30 w6 j032"},
        // Input shorter than the format: the caller's fields stay.
        {"%2H%2M%2S", "1234", "2014-02-15 12:34:30 w6 j046"},
        {"%Y-%m-%dT%H:%M:%S", "2014-03-05", "2014-03-05 10:20:30 w3 j064"},
        {"%Y-%m-%d", "", "2014-02-15 10:20:30 w6 j046"},
        // Blanks in the input before a literal and before a value are skipped.
        {"%Y-%m-%d", " 2014 - 3 - 5", "2014-03-05 10:20:30 w3 j064"},
        // Two-digit years, month names, a repeated letter keeps its first value.
        {"%y-%m-%d", "14-03-05", "2014-03-05 10:20:30 w3 j064"},
        {"%y-%m-%d", "99-03-05", "1999-03-05 10:20:30 w5 j064"},
        {"%d %b %Y", "5 Mar 2014", "2014-03-05 10:20:30 w3 j064"},
        {"%d %B %Y", "5 December 2014", "2014-12-05 10:20:30 w5 j339"},
        {"%H:%H", "07:09", "2014-02-15 07:20:30 w6 j046"},
        {"%e.%m.%Y", "5.3.2014", "2014-03-05 10:20:30 w3 j064"},
        // A literal that stops matching ends the reading; what was read stays.
        {"%Y/%m/%d", "2014/03-05", "2014-03-15 10:20:30 w6 j074"},
        {"100%% %H", "100% 07", "2014-02-15 07:20:30 w6 j046"},
        // Only the first "%F" is expanded; the second one runs on to the next letter, so the
        // seconds read everything after the first date.
        {"%F/%F/%S", "2014-03-05/2014-04-06/07", "2014-03-05 10:53:34 w3 j064"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parsed(c.format, c.input), c.expected) << c.format << " <- " << c.input;
    }
}

TEST(ParseDateTime, AFieldThatIsNotANumberThrowsAfterTheFieldsBeforeIt) {
    std::tm t = callerRecord();
    EXPECT_THROW(clx::parseDateTime("%Y-%m-%d", "2014-xx-05", &t), clx::bad_lexical_cast);
    EXPECT_EQ(t.tm_year, 114);
    EXPECT_THROW(clx::parseDateTime("%Y", "abcd", &t), clx::bad_lexical_cast);
    EXPECT_THROW(clx::parseDateTime("%Y", "99999999999", &t), clx::bad_lexical_cast);
    // Extreme numbers neither crash nor overflow.
    t = callerRecord();
    EXPECT_NO_THROW(clx::parseDateTime("%Y|%m|%d|%H", "-2147483648|-2147483648|2147483647|2147483647", &t));
}

TEST(ParseDateTime, DaylightSavingZoneDoesNotShiftTheResult) {
    frametest::ScopedTimeZone zone("America/New_York");
    std::tm probe = callerRecord();
    probe.tm_mon = 6;
    probe.tm_isdst = -1;
    std::mktime(&probe);
    ASSERT_EQ(probe.tm_isdst, 1) << "the zone's data is missing";
    // 02:30 on the day the clocks spring forward does not exist there as local time.
    std::tm t = callerRecord();
    clx::parseDateTime("%Y-%m-%dT%H:%M:%S", "2014-03-09T02:30:00", &t);
    EXPECT_EQ(text(t), "2014-03-09 02:30:00 w0 j068");
    // A record filled in winter and set to a summer date keeps the wall time read.
    t = callerRecord();
    t.tm_isdst = 0;
    clx::parseDateTime("%Y-%m-%d %H:%M", "2014-07-01 12:00", &t);
    EXPECT_EQ(text(t), "2014-07-01 12:00:30 w2 j182");
}

TEST(AddSeconds, MovesTheWallClockAcrossMonthEndsAndDaylightSaving) {
    std::tm t = callerRecord();
    clx::parseDateTime("%Y-%m-%d %H:%M:%S", "2014-01-31 20:00:00", &t);
    Orvy::addSeconds(t, 32400);
    EXPECT_EQ(text(t), "2014-02-01 05:00:00 w6 j032");
    Orvy::addSeconds(t, -32400);
    EXPECT_EQ(text(t), "2014-01-31 20:00:00 w5 j031");
    {
        frametest::ScopedTimeZone zone("America/New_York");
        clx::parseDateTime("%Y-%m-%d %H:%M:%S", "2014-03-09 00:30:00", &t);
        Orvy::addSeconds(t, 32400);
        EXPECT_EQ(text(t), "2014-03-09 09:30:00 w0 j068");
    }
}

TEST(FormatTime, FormatsAndRejectsEmptyOrOverlongResults) {
    const std::tm t = callerRecord();
    EXPECT_EQ(Orvy::formatTime(t, "%Y%m"), "201402");
    EXPECT_EQ(Orvy::formatTime(t, "%Y-%m-%dT%H:%M:%SZ"), "2014-02-15T10:20:30Z");
    try {
        Orvy::formatTime(t, "");
        FAIL() << "an empty result must throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "temporary buffer is overflow");
    }
    EXPECT_THROW(Orvy::formatTime(t, std::string(1024, 'x')), std::runtime_error);
    EXPECT_EQ(Orvy::formatTime(t, std::string(1023, 'x')).size(), 1023u);
}

TEST(LexicalCast, ReadsTheLeadingNumberOrThrows) {
    EXPECT_EQ(clx::lexical_cast<int>(std::string("12x")), 12);
    EXPECT_EQ(clx::lexical_cast<int>(std::string("  -7")), -7);
    EXPECT_EQ(clx::lexical_cast<std::string>(std::string("a b")), "a b");
    for (const char* bad : {"", "x1", "-", " "}) {
        EXPECT_THROW(clx::lexical_cast<int>(std::string(bad)), clx::bad_lexical_cast) << bad;
    }
    EXPECT_STREQ(clx::bad_lexical_cast().what(), "bad lexical cast");
}
