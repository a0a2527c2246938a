/*
 * Calendar arithmetic on one continuous count of days. Leap years follow the Julian rule through
 * 1752 and the Gregorian rule after it, and no days are dropped at the switch. A date's day number
 * is built as days since year 0 from leap counts, then shifted so 1970-01-01 is day 0.
 * civilFromDays inverts this by estimating the year and stepping to the exact one. floorDiv and
 * floorMod keep negative years and days consistent.
 */
#include "ical/CalendarTables.hpp"

namespace iCal {
namespace {

// Row 1 is used for leap years.
const int32_t kDaysInMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
const int32_t kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

const int64_t kLastJulianYear = 1752;

// Leap years in [0, year) (negative for a negative year), counted with isLeapYear's rule.
int64_t julianLeapsBefore(int64_t year) { return floorDiv(year + 3, 4); }
// For 2000: 500 - 20 + 5 = 485 leap years among 0..1999.
int64_t gregorianLeapsBefore(int64_t year) {
    return floorDiv(year + 3, 4) - floorDiv(year + 99, 100) + floorDiv(year + 399, 400);
}
int64_t leapsBefore(int64_t year) {
    const int64_t firstGregorian = kLastJulianYear + 1;
    if (year <= firstGregorian) return julianLeapsBefore(year);
    // Julian leaps in years 0..1752 plus Gregorian leaps from 1753 to year-1. For 1800 that is 439
    // + (437 - 426) = 450.
    return julianLeapsBefore(firstGregorian) + gregorianLeapsBefore(year) - gregorianLeapsBefore(firstGregorian);
}

// Days from 1 January of year 0 to 1 January of year.
int64_t daysBeforeYear(int64_t year) { return 365 * year + leapsBefore(year); }

// Subtracted in daysFromCivil so that 1970-01-01 is day 0.
const int64_t kEpochYearDays = daysBeforeYear(1970);

}  // namespace

bool isLeapYear(int64_t year) {
    // floorMod keeps negative Julian years right: -4 is leap, and -1 gives 3, not 0. Gregorian
    // years are all above 1752, so % suffices there.
    if (year <= kLastJulianYear) return floorMod(year, 4) == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t daysInMonth(int32_t month, int64_t year) {
    if (month < 1 || month > 12) return 0;
    return kDaysInMonth[isLeapYear(year) ? 1 : 0][month - 1];
}

int32_t daysBeforeMonth(int32_t month, int64_t year) {
    if (month < 1 || month > 12) return 0;
    return kDaysBeforeMonth[isLeapYear(year) ? 1 : 0][month - 1];
}

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Integer division truncates toward zero, so the quotient steps down when there is a remainder
    // and the signs differ. For example, -7/2 gives -3, corrected to -4.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Out-of-range months carry into the year: month 14 of 2023 becomes February 2024, and month 0
    // becomes December of the year before.
    year += floorDiv(month - 1, 12);
    const int32_t m = static_cast<int32_t>(floorMod(month - 1, 12) + 1);
    return daysBeforeYear(year) - kEpochYearDays + daysBeforeMonth(m, year) + day - 1;
}

void civilFromDays(int64_t days, int64_t& year, int32_t& month, int32_t& day) {
    const int64_t fromYear0 = days + kEpochYearDays;
    // Estimate with the mean year length of the rule in force, then step to the exact year.
    if (fromYear0 < daysBeforeYear(kLastJulianYear + 1)) {
        // A rough year from 1461 days per four Julian years; the loops below correct it.
        year = floorDiv(fromYear0, 1461) * 4 + floorDiv(floorMod(fromYear0, 1461) * 4, 1461);
    } else {
        year = floorDiv(fromYear0, 146097) * 400 + floorDiv(floorMod(fromYear0, 146097) * 400, 146097);
    }
    while (daysBeforeYear(year) > fromYear0) --year;
    while (daysBeforeYear(year + 1) <= fromYear0) ++year;
    const int64_t dayOfYear = fromYear0 - daysBeforeYear(year);
    month = 12;
    while (month > 1 && daysBeforeMonth(month, year) > dayOfYear) --month;
    day = static_cast<int32_t>(dayOfYear - daysBeforeMonth(month, year) + 1);
}

// Day 0 is a Thursday: (0 + 4) mod 7 = 4.
int32_t weekdayOfDays(int64_t days) { return static_cast<int32_t>(floorMod(days + 4, 7)); }

}  // namespace iCal
