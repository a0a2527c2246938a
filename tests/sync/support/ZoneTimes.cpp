/*
 * Converts local times in a zone to Tokyo wall-time text for tests of zoned series. Daylight
 * saving is decided by each zone's Sunday rule, using the calendar day only. offsetHours uses
 * sunday to find the switch days; tokyoText adds the resulting hour shift and carries whole days
 * over.
 */
#include "sync/support/ZoneTimes.hpp"

#include <time.h>

#include "sync/support/SyncHome.hpp"

namespace synctest {

namespace {

// Day of month of the nth (n < 0: last) Sunday of a month.
int sunday(int year, int month, int n) {
    struct tm first {};
    first.tm_year = year - 1900;
    first.tm_mon = month - 1;
    first.tm_mday = 1;
    const time_t at = timegm(&first);
    struct tm fields {};
    gmtime_r(&at, &fields);
    // The weekday of the 1st gives the first Sunday's date, e.g. a Wednesday (3) gives 1 + 4 = 5.
    const int firstSunday = 1 + (7 - fields.tm_wday) % 7;
    if (n > 0) return firstSunday + 7 * (n - 1);
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int day = firstSunday;
    while (day + 7 <= lengths[month - 1]) day += 7;
    return day;
}

}  // namespace

int offsetHours(const std::string& zone, const std::string& yyyymmdd) {
    const int year = std::stoi(yyyymmdd.substr(0, 4));
    // Month and day as one number, e.g. "0315" gives 315, so 300 + day compares within March.
    const int monthDay = std::stoi(yyyymmdd.substr(4, 4));
    if (zone == "Europe/Berlin") {
        const bool summer = monthDay >= 300 + sunday(year, 3, -1) && monthDay < 1000 + sunday(year, 10, -1);
        return summer ? 2 : 1;
    }
    // Any zone but Berlin takes the New York rule: from the second Sunday of March until the first
    // Sunday of November.
    const bool summer = monthDay >= 300 + sunday(year, 3, 2) && monthDay < 1100 + sunday(year, 11, 1);
    return summer ? -4 : -5;
}

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string tokyoText(const std::string& zone, int day, int hour, int minute) {
    const std::string date = compactDay(day);
    // 9 minus the offset is 7 to 14, so for a non-negative hour the shift stays positive; e.g. New
    // York summer 20:00 gives 33, which is 09 on the next day.
    const int shift = 9 - offsetHours(zone, date) + hour;
    const int extraDays = shift / 24;
    return isoDay(day + extraDays) + "T" + twoDigits(shift % 24) + ":" + twoDigits(minute) + ":00";
}

int weekdayOf(int day) {
    const std::string date = compactDay(day);
    struct tm fields {};
    fields.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    fields.tm_mon = std::stoi(date.substr(4, 2)) - 1;
    fields.tm_mday = std::stoi(date.substr(6, 2));
    // The timegm and gmtime_r round trip fills tm_wday.
    const time_t at = timegm(&fields);
    gmtime_r(&at, &fields);
    return fields.tm_wday;
}

}  // namespace synctest
