#pragma once
// Conversions between the groupware's date, time and date-time texts ("2014-03-01T09:00:00",
// "2014-03-01", "09:00:00") and the compact local forms ("20140301T090000", "20140301", "090000").
// An empty input gives an empty text. Fields the input stops short of are zero (a day: the first);
// a field that is not a number raises clx::bad_lexical_cast.
#include <cstdint>
#include <string>

namespace iCal {
class CICalendarDateTime;
}

namespace Orvy {
namespace Entity {

std::string toCybozuDateTimeText(const std::string& localDateTime);
std::string toCybozuDateText(const std::string& localDate);
std::string toCybozuTimeText(const std::string& localTime);
// A text ending in "Z" becomes the wall time of UTC+9; "+09:00" and no suffix are read as they are.
std::string toLocalDateTimeText(const std::string& cybozuDateTime);
std::string toLocalDateText(const std::string& cybozuDate);
std::string toLocalTimeText(const std::string& cybozuTime);

// The groupware's wall clock is Tokyo's: UTC+9 all year round.
constexpr int kTokyoUtcOffsetHours = 9;

// Move a date-time's fields from UTC to Tokyo wall time, or back; its zone and flags stay as they are.
void shiftUtcToTokyo(iCal::CICalendarDateTime& value);
void shiftTokyoToUtc(iCal::CICalendarDateTime& value);

// A UTC or zoned date-time as the Tokyo wall time the groupware holds for it; floating and
// date-only values unchanged.
iCal::CICalendarDateTime toTokyoWallTime(const iCal::CICalendarDateTime& value);

// The groupware's texts written from a date-time's own fields ("2014-03-01", "2014-03-01T09:00:00",
// "09:00:00"), with no zone conversion. The fields are normalised first (a leap second carries into
// the next minute); the year is written in plain decimal digits.
std::string cybozuDateText(const iCal::CICalendarDateTime& value);
std::string cybozuDateTimeText(const iCal::CICalendarDateTime& value);
std::string cybozuTimeText(const iCal::CICalendarDateTime& value);

// A date-time's day as the number YYYYMMDD, from its own (normalised) fields; a year beyond four
// digits far enough saturates instead of overflowing.
int32_t dateNumber(const iCal::CICalendarDateTime& value);
// Whether a schedule held on the Tokyo days `first` to `last` (YYYYMMDD, both included) lies in a
// period of the days `periodFirst` to `periodLast`, both included. The client's period checks and
// the synchronisation's choice of what to send both ask this, so they cannot disagree.
bool daysMeetPeriod(int32_t first, int32_t last, int32_t periodFirst, int32_t periodLast);

}  // namespace Entity
}  // namespace Orvy
