/*
 * Converts schedule times between the groupware's texts and the compact local texts, and between
 * date-time objects and the groupware's wall-clock texts. Each text conversion parses into a
 * std::tm through convert and writes it back in another layout. The object conversions shift or
 * rebuild CICalendarDateTime fields and then normalise them, so carried hours, days and months
 * land in range. dateNumber and daysMeetPeriod reduce days to comparable YYYYMMDD integers.
 */
#include "api/CybozuDateText.hpp"

#include <climits>
#include <ctime>

#include "app/DateTime.hpp"
#include "app/StringUtil.hpp"
#include "ical/CICalendarDateTime.hpp"
#include "ical/TimezoneOffset.hpp"

namespace Orvy {
namespace Entity {
namespace {

// Parses input with parseForm into a std::tm seeded as 1970-01-01 00:00:00, adds shiftSeconds when
// it is not zero, and writes the result with outputForm.
std::string convert(const std::string& input, const char* parseForm, const char* outputForm, int shiftSeconds = 0) {
    if (input.empty()) return std::string();
    // A field the text stops short of is zero (the first of a month for a day), never the clock's.
    std::tm t{};
    // tm_year counts from 1900, so 70 puts a text with no year, such as a time alone, on 1970;
    // toCybozuTimeText("090000") writes only the time, "09:00:00".
    t.tm_year = 70;
    t.tm_mday = 1;
    clx::parseDateTime(parseForm, input.c_str(), &t);
    if (shiftSeconds != 0) addSeconds(t, shiftSeconds);
    return formatTime(t, outputForm);
}

// False whenever tail is longer than text, so compare never starts before the beginning.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Compared with zone ids in toTokyoWallTime and set on converted values as their zone.
constexpr const char* kTokyoZone = "Asia/Tokyo";

// The date's fields alone: its time of day, whatever it holds, never moves the day.
iCal::CICalendarDateTime normalisedDate(const iCal::CICalendarDateTime& value) {
    iCal::CICalendarDateTime date(value.getYear(), value.getMonth(), value.getDay());
    date.normalise();
    return date;
}

iCal::CICalendarDateTime normalisedDateTime(const iCal::CICalendarDateTime& value) {
    iCal::CICalendarDateTime fields(value.getYear(), value.getMonth(), value.getDay(), value.getHours(),
                                    value.getMinutes(), value.getSeconds());
    fields.normalise();
    return fields;
}

}  // namespace

std::string toCybozuDateTimeText(const std::string& text) {
    return convert(text, "%4Y%2m%2dT%2H%2M%2S", "%Y-%m-%dT%H:%M:%S");
}

std::string toCybozuDateText(const std::string& text) { return convert(text, "%4Y%2m%2d", "%Y-%m-%d"); }

std::string toCybozuTimeText(const std::string& text) { return convert(text, "%2H%2M%2S", "%H:%M:%S"); }

std::string toLocalDateTimeText(const std::string& text) {
    // A UTC text is shifted by 9 * 60 * 60 = 32400 seconds, so "2014-03-01T00:30:00Z" becomes
    // "20140301T093000".
    if (endsWith(text, "Z"))
        return convert(text, "%Y-%m-%dT%H:%M:%SZ", "%Y%m%dT%H%M%S", kTokyoUtcOffsetHours * 60 * 60);
    // A text with neither suffix is taken as Tokyo wall time already and parsed as it is.
    if (!endsWith(text, "+09:00")) return convert(text, "%Y-%m-%dT%H:%M:%S", "%Y%m%dT%H%M%S");
    // The "+09:00" suffix is part of the parse format and only confirms the wall time; nothing is
    // shifted.
    return convert(text, "%Y-%m-%dT%H:%M:%S+09:00", "%Y%m%dT%H%M%S");
}

std::string toLocalDateText(const std::string& text) { return convert(text, "%Y-%m-%d", "%Y%m%d"); }

std::string toLocalTimeText(const std::string& text) { return convert(text, "%H:%M:%S", "%H%M%S"); }

// Only the hour field moves; normalise then carries it, so 20:00 on 1 March becomes 05:00 on 2
// March.
void shiftUtcToTokyo(iCal::CICalendarDateTime& value) {
    value.setHours(value.getHours() + kTokyoUtcOffsetHours);
    value.normalise();
}

void shiftTokyoToUtc(iCal::CICalendarDateTime& value) {
    value.setHours(value.getHours() - kTokyoUtcOffsetHours);
    value.normalise();
}

iCal::CICalendarDateTime toTokyoWallTime(const iCal::CICalendarDateTime& value) {
    const iCal::CICalendarTimezone& zone = value.getTimezone();
    // Date-only and floating values have no instant to convert, and a value in the Tokyo zone
    // already holds its wall time; a UTC value is converted whatever its zone id.
    if (value.isDateOnly() || zone.isFloating() || (!zone.isUTC() && zone.getTimezoneID() == kTokyoZone)) return value;
    // The instant by the model's own offsets for the value's zone, then Tokyo's offset at it.
    iCal::CICalendarDateTime wall = value;
    wall.adjustToUTC();
    // Clearing the UTC flag and naming the zone makes the fields read as Tokyo wall time, which
    // the offsets below then correct.
    wall.setUTC(false);
    wall.setTimezoneID(kTokyoZone);
    // The offset is looked up twice, first at the UTC reading and then at this first estimate, so
    // the offset applied is the one in force near the result; for Tokyo both are 32400 seconds,
    // turning 00:30 UTC into 09:30.
    iCal::CICalendarDateTime guess = wall;
    guess.offsetByUnit(iCal::CICalendarDateTime::kSeconds, iCal::getTimezoneOffset(kTokyoZone, wall));
    guess.normalise();
    wall.offsetByUnit(iCal::CICalendarDateTime::kSeconds, iCal::getTimezoneOffset(kTokyoZone, guess));
    wall.normalise();
    return wall;
}

std::string cybozuDateText(const iCal::CICalendarDateTime& value) {
    // Only year, month and day are used, so 2014-03-01T23:00 gives "2014-03-01" whatever its zone.
    const iCal::CICalendarDateTime d = normalisedDate(value);
    return format("%d-%02d-%02d", d.getYear(), d.getMonth(), d.getDay());
}

std::string cybozuDateTimeText(const iCal::CICalendarDateTime& value) {
    const iCal::CICalendarDateTime t = normalisedDateTime(value);
    return format("%d-%02d-%02dT%02d:%02d:%02d", t.getYear(), t.getMonth(), t.getDay(), t.getHours(), t.getMinutes(),
                  t.getSeconds());
}

std::string cybozuTimeText(const iCal::CICalendarDateTime& value) {
    const iCal::CICalendarDateTime t = normalisedDateTime(value);
    return format("%02d:%02d:%02d", t.getHours(), t.getMinutes(), t.getSeconds());
}

int32_t dateNumber(const iCal::CICalendarDateTime& value) {
    // The year is widened to 64 bits before multiplying: 2014-03-01 gives 20140301, while year
    // 300000 gives 3000000301, above INT32_MAX, and returns INT32_MAX.
    const int64_t number = int64_t{value.getYear()} * 10000 + value.getMonth() * 100 + value.getDay();
    if (number > INT32_MAX) return INT32_MAX;
    if (number < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(number);
}

bool daysMeetPeriod(int32_t first, int32_t last, int32_t periodFirst, int32_t periodLast) {
    // Two closed ranges meet when each starts no later than the other ends: days 20140301 to
    // 20140303 and a period of 20140303 to 20140310 meet, since 20140301 <= 20140310 and 20140303
    // >= 20140303.
    return first <= periodLast && last >= periodFirst;
}

}  // namespace Entity
}  // namespace Orvy
