#pragma once
// Calendar arithmetic shared by the date-time and the recurrence code: the month tables, the
// leap-year rule and day numbers. Years up to 1752 follow the Julian rule, later ones the
// Gregorian rule; the day numbers use the same rule, so weekdays and epoch seconds agree with
// the month tables for every year.
#include <cstdint>

namespace iCal {

bool isLeapYear(int64_t year);

// Both answer 0 for a month outside 1..12.
int32_t daysInMonth(int32_t month, int64_t year);
int32_t daysBeforeMonth(int32_t month, int64_t year);

int64_t floorDiv(int64_t a, int64_t b);
int64_t floorMod(int64_t a, int64_t b);

// Days since 1970-01-01 of a date; month and day may lie outside their ranges and carry over.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day);

// The date of a day number (days since 1970-01-01).
void civilFromDays(int64_t days, int64_t& year, int32_t& month, int32_t& day);

// 0 Sunday .. 6 Saturday.
int32_t weekdayOfDays(int64_t days);

}  // namespace iCal
