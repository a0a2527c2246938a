// The groupware's texts written straight from a date-time's fields, after the Tokyo wall-time shift.
#include <string>

#include <gtest/gtest.h>

#include "api/CybozuDateText.hpp"
#include "api/support/ApiTestHome.hpp"
#include "app/Clock.hpp"
#include "app/StringUtil.hpp"
#include "ical/CICalendarDateTime.hpp"

namespace {

using iCal::CICalendarDateTime;
using Orvy::format;

// Picks how make() marks the value: a Tokyo zone id, the UTC flag, the date-only flag, or, for
// kFloating, nothing at all.
enum class Zone { kTokyo, kUtc, kFloating, kDate };

// One row of the table: the fields given, how they are marked, and the three texts expected once
// the value is moved to Tokyo wall time; dateTime and time are null for date-only rows, which
// check the date text alone.
struct Case {
    const char* what;
    int year, month, day, hours, minutes, seconds;
    Zone zone;
    const char* date;
    const char* dateTime;
    const char* time;
};

// Each zone sets at most one flag or id, so kFloating leaves a value with no zone, which the table
// expects to pass through the shift unchanged.
CICalendarDateTime make(const Case& c) {
    CICalendarDateTime value(c.year, c.month, c.day, c.hours, c.minutes, c.seconds);
    if (c.zone == Zone::kDate) value.setDateOnly(true);
    if (c.zone == Zone::kUtc) value.setUTC(true);
    if (c.zone == Zone::kTokyo) value.setTimezoneID("Asia/Tokyo");
    return value;
}

// Rows marked kUtc gain nine hours: 20:00 UTC on 2014-03-10 becomes 05:00 on 03-11, 15:00 becomes
// exactly midnight of the next day, and 15:30 on 12-31 rolls over both month and year to
// 2015-01-01T00:30:00.
TEST(CybozuDateText, FieldsGiveTheTextsOfTheTokyoWallTime) {
    apitest::ApiTestHome home;
    const Case cases[] = {
        {"plain", 2014, 3, 15, 9, 5, 7, Zone::kTokyo, "2014-03-15", "2014-03-15T09:05:07", "09:05:07"},
        {"floating", 2014, 3, 15, 9, 5, 7, Zone::kFloating, "2014-03-15", "2014-03-15T09:05:07", "09:05:07"},
        {"midnight", 2014, 3, 1, 0, 0, 0, Zone::kTokyo, "2014-03-01", "2014-03-01T00:00:00", "00:00:00"},
        {"month end", 2014, 4, 30, 23, 59, 59, Zone::kTokyo, "2014-04-30", "2014-04-30T23:59:59", "23:59:59"},
        {"leap day", 2016, 2, 29, 12, 0, 0, Zone::kTokyo, "2016-02-29", "2016-02-29T12:00:00", "12:00:00"},
        {"shift within the day", 2014, 3, 10, 3, 0, 0, Zone::kUtc, "2014-03-10", "2014-03-10T12:00:00", "12:00:00"},
        {"shift to the next day", 2014, 3, 10, 20, 0, 0, Zone::kUtc, "2014-03-11", "2014-03-11T05:00:00", "05:00:00"},
        {"shift to midnight", 2014, 3, 10, 15, 0, 0, Zone::kUtc, "2014-03-11", "2014-03-11T00:00:00", "00:00:00"},
        {"shift past a leap day", 2016, 2, 29, 15, 0, 0, Zone::kUtc, "2016-03-01", "2016-03-01T00:00:00", "00:00:00"},
        {"shift onto a leap day", 2016, 2, 28, 16, 0, 0, Zone::kUtc, "2016-02-29", "2016-02-29T01:00:00", "01:00:00"},
        {"shift past a month end", 2014, 4, 30, 22, 30, 0, Zone::kUtc, "2014-05-01", "2014-05-01T07:30:00", "07:30:00"},
        {"shift past the year's end", 2014, 12, 31, 15, 30, 0, Zone::kUtc, "2015-01-01", "2015-01-01T00:30:00",
         "00:30:00"},
        {"whole day", 2014, 12, 31, 0, 0, 0, Zone::kDate, "2014-12-31", nullptr, nullptr},
        {"whole leap day", 2016, 2, 29, 0, 0, 0, Zone::kDate, "2016-02-29", nullptr, nullptr},
        // The date alone is the date's fields: the leap second moves only the date-time.
        {"leap second", 2014, 12, 31, 23, 59, 60, Zone::kTokyo, "2014-12-31", "2015-01-01T00:00:00", "00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every text below is taken from the shifted value, never from the fields as given.
        const CICalendarDateTime wall = Orvy::Entity::toTokyoWallTime(make(c));
        EXPECT_EQ(Orvy::Entity::cybozuDateText(wall), c.date);
        // The texts went once through a compact local text and a parse: the fields give the same bytes.
        EXPECT_EQ(
            Orvy::Entity::toCybozuDateText(format("%04d%02d%02d", wall.getYear(), wall.getMonth(), wall.getDay())),
            c.date);
        // Date-only rows have no time part, so only the two date checks apply to them.
        if (c.dateTime == nullptr) continue;
        EXPECT_EQ(Orvy::Entity::cybozuDateTimeText(wall), c.dateTime);
        EXPECT_EQ(Orvy::Entity::cybozuTimeText(wall), c.time);
        // Builds the compact form by hand, e.g. 20140311T050000 for the next-day row, and expects
        // the parser to give back the same text the fields gave directly.
        EXPECT_EQ(Orvy::Entity::toCybozuDateTimeText(format("%04d%02d%02dT%02d%02d%02d", wall.getYear(),
                                                            wall.getMonth(), wall.getDay(), wall.getHours(),
                                                            wall.getMinutes(), wall.getSeconds())),
                  c.dateTime);
    }
}

// A text that stops short of a field says nothing of it: the result is the same at any time of day.
TEST(CybozuDateText, FieldsATextStopsShortOfAreZeroWhateverTheClockSays) {
    apitest::ApiTestHome home;
    // Pins the clock, so a converter that filled a missing field from the current time would give
    // a text other than the expected one.
    const Orvy::ScopedClock clock(1592619757);  // 2020-06-20 11:22:37 in Tokyo
    // All converters share one signature, so the table can hold a pointer to any of them next to
    // its input and expected output.
    struct Short {
        std::string (*convert)(const std::string&);
        const char* input;
        const char* expected;
    } cases[] = {
        {Orvy::Entity::toLocalDateTimeText, "2014-03-15T09:05", "20140315T090500"},
        {Orvy::Entity::toLocalDateTimeText, "2014-03-15", "20140315T000000"},
        {Orvy::Entity::toLocalDateTimeText, "2014-03-15T15:00Z", "20140316T000000"},
        {Orvy::Entity::toLocalDateText, "2014-03", "20140301"},
        {Orvy::Entity::toLocalTimeText, "09:05", "090500"},
        {Orvy::Entity::toCybozuTimeText, "0905", "09:05:00"},
        {Orvy::Entity::toCybozuDateTimeText, "20140315T09", "2014-03-15T09:00:00"},
    };
    // Worked rows: missing seconds come out 00, a missing time 000000, a missing day 01, and
    // 15:00Z moves nine hours to midnight of the next day.
    for (const Short& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(c.convert(c.input), c.expected);
    }
}

}  // namespace
