/*
 * Holds a date-time as broken-down fields with a date-only flag and a zone, and derives seconds
 * since 1970 UTC from them on demand. Arithmetic, week and weekday placement all end in
 * assignNormalised, which carries out-of-range 64-bit fields into range and calls touch. touch
 * clears the cached epoch value that getEpochSeconds fills; every setter calls it too, so a
 * changed field is never read through a stale cache. zoneOffset supplies the offset for a wall
 * time, falling back to the process-wide default zone for floating values. Text is read by parse
 * and written by getText or appendText.
 */
#include "ical/CICalendarDateTime.hpp"

#include <cstdio>
#include <ctime>
#include <limits>
#include <ostream>
#include <tuple>

#include "ical/CICalendarDuration.hpp"
#include "ical/CalendarTables.hpp"
#include "ical/TimezoneOffset.hpp"

namespace iCal {
namespace {

// Only the pointer is stored, so the zone it names must stay alive while it is set: constructors
// copy it, and zoneOffset reads it later for floating values.
const CICalendarTimezone* gDefaultTimezone = nullptr;

// Leap years repeat every 400 years, so a month step that finds its day at all finds it within
// a few hundred steps.
const int kMonthSearchLimit = 1000;

// Only the year can leave 32 bits after carrying, since the other fields are brought into range
// first.
int32_t clampToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Reads count digits at pos; false when one of them is not a digit.
bool readDigits(const std::string& text, std::string::size_type pos, int count, int32_t& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        // Nothing checks the length here; callers make sure the text holds pos + count characters.
        // For example, "2024" read with count 4 gives 2024.
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// At equal local fields CICalendarDateTimeOrder uses this rank to put floating first, then UTC,
// then values with a zone.
int zoneRank(const CICalendarTimezone& zone) { return zone.isFloating() ? 0 : (zone.isUTC() ? 1 : 2); }

template <typename T>
int sign(T a, T b) {
    // Tuples compare lexicographically, so the first differing field decides the result.
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

CICalendarDateTime::CICalendarDateTime() {
    // Without a default zone the value keeps the member defaults: 1 January 1970, 00:00:00,
    // floating.
    if (gDefaultTimezone != nullptr) timezone_ = *gDefaultTimezone;
}

CICalendarDateTime::CICalendarDateTime(int32_t year) : CICalendarDateTime() {
    year_ = year;
    dateOnly_ = true;
}

CICalendarDateTime::CICalendarDateTime(int32_t year, int32_t month, int32_t day, int32_t hours, int32_t minutes,
                                       int32_t seconds, const CICalendarTimezone* zone)
    : CICalendarDateTime() {
    // Fields are stored as given, not normalised; an out-of-range field stays until arithmetic or
    // normalise carries it.
    year_ = year;
    month_ = month;
    day_ = day;
    hours_ = hours;
    minutes_ = minutes;
    seconds_ = seconds;
    if (zone != nullptr) timezone_ = *zone;
}

void CICalendarDateTime::setDefaultTimezone(const CICalendarTimezone* zone) { gDefaultTimezone = zone; }

const CICalendarTimezone* CICalendarDateTime::getDefaultTimezone() { return gDefaultTimezone; }

CICalendarDateTime CICalendarDateTime::getNowUTC() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    const CICalendarTimezone utc(true, std::string());
    // gmtime_r counts years from 1900 and months from 0, hence the +1900 and +1.
    return CICalendarDateTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                              parts.tm_sec, &utc);
}

int CICalendarDateTime::compare(const CICalendarDateTime& other) const {
    // A date-only side compares by date alone, so 20240101 equals 20240101T120000.
    if (dateOnly_ || other.dateOnly_) {
        return sign(std::make_tuple(year_, month_, day_), std::make_tuple(other.year_, other.month_, other.day_));
    }
    if (timezone_.equals(other.timezone_)) {
        return sign(
            std::make_tuple(year_, month_, day_, hours_, minutes_, seconds_),
            std::make_tuple(other.year_, other.month_, other.day_, other.hours_, other.minutes_, other.seconds_));
    }
    // Zones differ, so only the instants are comparable; each side is converted with its own
    // offset.
    return sign(getEpochSeconds(), other.getEpochSeconds());
}

bool CICalendarDateTime::isSameInstance(const CICalendarDateTime& other) const {
    if (compare(other) == 0) return true;
    // Only a timed pair in one named, non-UTC zone can have two wall times for one instant. UTC
    // and floating values map each wall time to a distinct instant.
    if (dateOnly_ || other.dateOnly_ || !timezone_.hasZone() || timezone_.isUTC() || !timezone_.equals(other.timezone_))
        return false;
    // Only wall times a day apart at most can name one instant; the check spares the offsets.
    const int64_t days = daysFromCivil(other.year_, other.month_, other.day_) - daysFromCivil(year_, month_, day_);
    return days >= -1 && days <= 1 && getEpochSeconds() == other.getEpochSeconds();
}

bool CICalendarDateTime::isSameDay(const CICalendarDateTime& other) const {
    return year_ == other.year_ && month_ == other.month_ && day_ == other.day_;
}

CICalendarDuration CICalendarDateTime::difference(const CICalendarDateTime& other) const {
    CICalendarDuration result;
    // Both sides have zones, so the difference is in exact seconds, and a daylight-saving change
    // inside the span counts.
    if (timezone_.hasZone() && other.timezone_.hasZone()) {
        result.setFromSeconds(getEpochSeconds() - other.getEpochSeconds());
        return result;
    }
    CICalendarDateTime self(*this);
    CICalendarDateTime that(other);
    if (timezone_.hasZone()) {
        that.setTimezone(timezone_);
    } else if (other.timezone_.hasZone()) {
        self.setTimezone(other.timezone_);
    } else {
        // With both sides floating, setting both to UTC makes the offsets zero, so the result is
        // the plain field difference.
        self.setUTC(true);
        that.setUTC(true);
    }
    result.setFromSeconds(self.getEpochSeconds() - that.getEpochSeconds());
    return result;
}

CICalendarDateTime CICalendarDateTime::plusDuration(const CICalendarDuration& duration) const {
    // A negative duration is stored as positive parts with a direction. For example, -P1W2DT3H
    // moves the day by -9 and then the time by -10800 seconds.
    const int64_t sign = duration.isForward() ? 1 : -1;
    CICalendarDateTime result(*this);
    result.assignNormalised(year_, month_,
                            day_ + sign * (int64_t{7} * duration.getWeeks() + int64_t{duration.getDays()}), hours_,
                            minutes_, seconds_);
    return result.plusExactSeconds(
        sign * (int64_t{3600} * duration.getHours() + int64_t{60} * duration.getMinutes() + duration.getSeconds()));
}

CICalendarDateTime CICalendarDateTime::plusExactSeconds(int64_t seconds) const {
    CICalendarDateTime result(*this);
    // Without a TZID no offset can change along the way, so carrying the seconds field gives the
    // same result.
    if (seconds == 0 || dateOnly_ || timezone_.isUTC() || !timezone_.hasTimezoneID()) {
        result.assignNormalised(year_, month_, day_, hours_, minutes_, int64_t{seconds_} + seconds);
        return result;
    }
    const int64_t instant = getEpochSeconds() + seconds;
    // The local time of the instant is the instant plus the offset in force there: tried with the
    // start's offset, then with the offset each guess finds at its local time.
    int32_t offset = zoneOffset();
    // For example, a start offset of +3600 lands on a local time whose offset is +7200. The next
    // guess uses +7200 and stops once the local time it gives reports +7200 itself.
    for (int guess = 0; guess < 3; ++guess) {
        // Counting all the seconds from 1 January 1970 lets the carries in assignNormalised turn
        // them into a date and a time.
        result.assignNormalised(1970, 1, 1, 0, 0, instant + offset);
        const int32_t found = result.zoneOffset();
        if (found == offset) return result;
        offset = found;
    }
    // No local time names the instant: given in UTC, it keeps its place in time.
    result.timezone_ = CICalendarTimezone(true, std::string());
    result.assignNormalised(1970, 1, 1, 0, 0, instant);
    return result;
}

void CICalendarDateTime::offsetByUnit(int32_t unit, int32_t amount) {
    // 64-bit copies let amount be added without overflowing before the carry; an unknown unit
    // leaves the fields as they are but still normalises them.
    int64_t year = year_, month = month_, day = day_, hours = hours_, minutes = minutes_, seconds = seconds_;
    switch (unit) {
        case kSeconds: seconds += amount; break;
        case kMinutes: minutes += amount; break;
        case kHours: hours += amount; break;
        case kDays: day += amount; break;
        case kWeeks: day += int64_t{7} * amount; break;
        case kYears: year += amount; break;
        case kMonths: {
            // Skip months that lack the day (31 January + 1 month = 31 March). The search ends
            // within a few years, or finds no month at all: 29 February 1700 stepped by 400 years
            // only meets common years. Then the first step stands and normalise carries the day
            // over, as a year step does. A day beyond 31 fits no month: it is counted into the
            // following months first. Time fields carry only after the step.
            if (day_ > 31) normalise();
            // The month is turned into a linear month count. For example, January 2024 + 1 gives
            // 2024*12 + 0 + 1, which reads back as February 2024; floor division keeps negative
            // counts correct.
            const int64_t first = int64_t{year_} * 12 + (int64_t{month_} - 1) + amount;
            int64_t index = first;
            for (int steps = 1;
                 amount != 0 && daysInMonth(static_cast<int32_t>(floorMod(index, 12) + 1), floorDiv(index, 12)) < day_;
                 ++steps) {
                if (steps == kMonthSearchLimit) {
                    index = first;
                    break;
                }
                // The step repeats by the same amount, so 31 January + 1 month tries February,
                // then March.
                index += amount;
            }
            year = floorDiv(index, 12);
            month = floorMod(index, 12) + 1;
            day = day_;
            hours = hours_;
            minutes = minutes_;
            seconds = seconds_;
            break;
        }
        default: break;
    }
    assignNormalised(year, month, day, hours, minutes, seconds);
}

void CICalendarDateTime::normalise() { assignNormalised(year_, month_, day_, hours_, minutes_, seconds_); }

void CICalendarDateTime::assignNormalised(int64_t year, int64_t month, int64_t day, int64_t hours, int64_t minutes,
                                          int64_t seconds) {
    // Carries run seconds, minutes, hours and then days, so a carry from one field reaches the
    // next. For example, 75 seconds become 1 minute and 15 seconds.
    minutes += floorDiv(seconds, 60);
    seconds = floorMod(seconds, 60);
    hours += floorDiv(minutes, 60);
    minutes = floorMod(minutes, 60);
    day += floorDiv(hours, 24);
    hours = floorMod(hours, 24);
    // Time fields are cleared only after carrying, so an hour carry on a date-only value still
    // moves the day.
    if (dateOnly_) hours = minutes = seconds = 0;
    year += floorDiv(month - 1, 12);
    month = floorMod(month - 1, 12) + 1;
    int32_t m = static_cast<int32_t>(month);
    int32_t d = 0;
    // A day already valid for the month skips the round trip through day numbers; any other day is
    // counted from the month's start and read back as a civil date.
    if (day >= 1 && day <= daysInMonth(m, year)) {
        d = static_cast<int32_t>(day);
    } else {
        civilFromDays(daysFromCivil(year, month, day), year, m, d);
    }
    year_ = clampToInt32(year);
    month_ = m;
    day_ = d;
    hours_ = static_cast<int32_t>(hours);
    minutes_ = static_cast<int32_t>(minutes);
    seconds_ = static_cast<int32_t>(seconds);
    // Every field may have changed, so the cached epoch value is dropped.
    touch();
}

int64_t CICalendarDateTime::dayNumber() const { return daysFromCivil(year_, month_, day_); }

int32_t CICalendarDateTime::zoneOffset() const {
    if (timezone_.isUTC()) return 0;
    if (timezone_.hasTimezoneID()) return getTimezoneOffset(timezone_.getTimezoneID(), *this);
    // Starts from the floating zone's own TZID, which is then replaced by the default zone's when
    // one is set and is not UTC.
    const std::string* tzid = &timezone_.getTimezoneID();
    if (gDefaultTimezone != nullptr && !gDefaultTimezone->isUTC()) tzid = &gDefaultTimezone->getTimezoneID();
    // A floating value without a default zone converts as UTC.
    if (tzid->empty()) return 0;
    return getTimezoneOffset(*tzid, *this);
}

int64_t CICalendarDateTime::getEpochSeconds() const {
    const uint32_t generation = zoneGeneration();
    // A floating value always recomputes, because its offset follows the default zone, which can
    // change between calls.
    if (epochValid_ && timezone_.hasZone() && epochGeneration_ == generation) return epochSeconds_;
    // For example, 1970-01-02 01:00 with an offset of +3600 gives 86400 + 3600 - 3600 = 86400.
    const int64_t local = dayNumber() * 86400 + int64_t{hours_} * 3600 + int64_t{minutes_} * 60 + seconds_;
    epochSeconds_ = local - zoneOffset();
    epochValid_ = true;
    epochGeneration_ = generation;
    return epochSeconds_;
}

void CICalendarDateTime::adjustToUTC() {
    if (timezone_.isUTC()) return;
    // The offset is read before the zone changes, because after the switch zoneOffset would return
    // 0. For example, 10:00 at +3600 becomes 09:00Z.
    const int32_t offset = zoneOffset();
    timezone_.setUTC(true);
    timezone_.setTimezoneID(std::string());
    assignNormalised(year_, month_, day_, hours_, minutes_, int64_t{seconds_} - offset);
}

int32_t CICalendarDateTime::getDayOfWeek() const { return weekdayOfDays(dayNumber()); }

// The weekday is taken from the date alone: time fields out of range carry over only after the
// day is placed.
void CICalendarDateTime::setDayOfWeekInYear(int32_t nth, int32_t weekday) {
    // The weekday is found as an ordinal day of January, and the carry turns it into a date. For
    // example, if 1 January is a Monday (1), the second Wednesday (3) is day 1 + 2 + 7 = 10. In a
    // 365-day year the last Wednesday is 365 - floorMod(1 - 3, 7) = 360.
    const int64_t w = weekdayOfDays(daysFromCivil(year_, 1, 1));
    int64_t day = 1;
    if (nth > 0) {
        day = 1 + (weekday - w) + (weekday < w ? 7 : 0) + int64_t{7} * (nth - int64_t{1});
    } else if (nth < 0) {
        const int64_t length = isLeapYear(year_) ? 366 : 365;
        const int64_t lastWeekday = floorMod(w + length - 1, 7);
        day = length - floorMod(lastWeekday - weekday, 7) - int64_t{7} * (-int64_t{nth} - 1);
    }
    assignNormalised(year_, 1, day, hours_, minutes_, seconds_);
}

void CICalendarDateTime::setDayOfWeekInMonth(int32_t nth, int32_t weekday) {
    // The month is brought into range first, so month 13 reads as January of the next year.
    const int64_t year = int64_t{year_} + floorDiv(month_ - int64_t{1}, 12);
    const int32_t month = static_cast<int32_t>(floorMod(month_ - int64_t{1}, 12) + 1);
    const int64_t w = weekdayOfDays(daysFromCivil(year, month, 1));
    int64_t day = 1;
    if (nth > 0) {
        day = 1 + (weekday - w) + (weekday < w ? 7 : 0) + int64_t{7} * (nth - int64_t{1});
    } else if (nth < 0) {
        const int64_t length = daysInMonth(month, year);
        const int64_t lastWeekday = floorMod(w + length - 1, 7);
        day = length - floorMod(lastWeekday - weekday, 7) - int64_t{7} * (-int64_t{nth} - 1);
    }
    // An nth beyond the month's count of that weekday carries into the next month, and a negative
    // one that goes past the start carries back into the previous month.
    assignNormalised(year, month, day, hours_, minutes_, seconds_);
}

bool CICalendarDateTime::isDayOfWeekInMonth(int32_t weekday, int32_t nth) const {
    if (getDayOfWeek() != weekday) return false;
    // An nth of 0 accepts any occurrence of the weekday in the month.
    if (nth == 0) return true;
    CICalendarDateTime probe(*this);
    probe.setDayOfWeekInMonth(nth, weekday);
    return probe.isSameDay(*this);
}

namespace {

// Day number of the Monday that begins ISO week 1 of the year.
int64_t firstIsoMonday(int64_t year) {
    const int64_t jan4 = daysFromCivil(year, 1, 4);
    // 4 January always lies in ISO week 1. floorMod(weekday + 6, 7) counts days back to Monday;
    // for a Sunday (0) that is 6.
    return jan4 - floorMod(weekdayOfDays(jan4) + 6, 7);
}

}  // namespace

int32_t CICalendarDateTime::getWeekNo() const {
    const int64_t days = dayNumber();
    // The Thursday of the value's ISO week fixes the ISO year, so late December can fall in week 1
    // and early January in week 52 or 53.
    const int64_t thursday = days - floorMod(weekdayOfDays(days) + 6, 7) + 3;
    int64_t year = 0;
    int32_t month = 0, day = 0;
    civilFromDays(thursday, year, month, day);
    return static_cast<int32_t>((thursday - daysFromCivil(year, 1, 1)) / 7 + 1);
}

void CICalendarDateTime::setWeekNo(int32_t week) {
    if (week == 0) return;
    const int64_t first = firstIsoMonday(year_);
    int64_t n = week;
    // The week count of the year is found from the gap between consecutive week-1 Mondays. For
    // example, in a year of 52 weeks -1 becomes -1 + 52 + 1 = 52.
    if (n < 0) n += (firstIsoMonday(int64_t{year_} + 1) - first) / 7 + 1;
    // The target is that week's Monday plus the value's days since Monday, which keeps its
    // weekday.
    const int64_t target = first + 7 * (n - 1) + floorMod(getDayOfWeek() + 6, 7);
    int64_t year = 0;
    int32_t month = 0, day = 0;
    civilFromDays(target, year, month, day);
    assignNormalised(year, month, day, hours_, minutes_, seconds_);
}

void CICalendarDateTime::setYear(int32_t year) {
    year_ = year;
    touch();
}
void CICalendarDateTime::setMonth(int32_t month) {
    month_ = month;
    touch();
}
void CICalendarDateTime::setDay(int32_t day) {
    day_ = day;
    touch();
}
void CICalendarDateTime::setHours(int32_t hours) {
    hours_ = hours;
    touch();
}
void CICalendarDateTime::setMinutes(int32_t minutes) {
    minutes_ = minutes;
    touch();
}
void CICalendarDateTime::setSeconds(int32_t seconds) {
    seconds_ = seconds;
    touch();
}

void CICalendarDateTime::setTime(int32_t hours, int32_t minutes, int32_t seconds) {
    // Unchanged values keep the cached epoch value.
    if (hours == hours_ && minutes == minutes_ && seconds == seconds_) return;
    hours_ = hours;
    minutes_ = minutes;
    seconds_ = seconds;
    touch();
}

void CICalendarDateTime::setDateOnly(bool dateOnly) {
    // Date-only changes both the compare rules and the epoch value, so the cache is dropped.
    dateOnly_ = dateOnly;
    touch();
}
void CICalendarDateTime::setTimezone(const CICalendarTimezone& zone) {
    // A new zone changes the offset, so the cached epoch value is stale.
    timezone_ = zone;
    touch();
}
void CICalendarDateTime::setUTC(bool utc) {
    timezone_.setUTC(utc);
    touch();
}
void CICalendarDateTime::setTimezoneID(const std::string& tzid) {
    timezone_.setTimezoneID(tzid);
    touch();
}
void CICalendarDateTime::setNamedTimezoneID(const std::string& tzid) {
    timezone_.setNamedTimezoneID(tzid);
    touch();
}

namespace {

void appendDigits(std::string& out, int32_t value, int width) {
    // Callers pass a non-negative value and a width of at most 4. The append is given the length,
    // so the buffer needs no terminator.
    char digits[4];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
}

}  // namespace

void CICalendarDateTime::appendText(std::string& out) const {
    const auto inRange = [](int32_t v, int32_t high) { return v >= 0 && v <= high; };
    // Fields outside what the digits hold take the general formatting.
    if (!inRange(year_, 9999) || !inRange(month_, 99) || !inRange(day_, 99) ||
        (!dateOnly_ && (!inRange(hours_, 99) || !inRange(minutes_, 99) || !inRange(seconds_, 99)))) {
        out += getText();
        return;
    }
    appendDigits(out, year_, 4);
    appendDigits(out, month_, 2);
    appendDigits(out, day_, 2);
    if (dateOnly_) return;
    out += 'T';
    appendDigits(out, hours_, 2);
    appendDigits(out, minutes_, 2);
    appendDigits(out, seconds_, 2);
    if (timezone_.isUTC()) out += 'Z';
}

std::string CICalendarDateTime::getText() const {
    char buffer[64];
    if (dateOnly_) {
        // snprintf writes a minus sign and extra digits for out-of-range fields.
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", year_, month_, day_);
    } else {
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d%s", year_, month_, day_, hours_, minutes_,
                      seconds_, timezone_.isUTC() ? "Z" : "");
    }
    return buffer;
}

void CICalendarDateTime::writeTo(std::ostream& out) const { out << getText(); }

bool CICalendarDateTime::parse(const std::string& text) {
    // Fields are checked before any member is assigned, so a rejected text leaves the value as it
    // was.
    if (text.size() < 8) return false;
    int32_t year = 0, month = 0, day = 0;
    if (!readDigits(text, 0, 4, year) || !readDigits(text, 4, 2, month) || !readDigits(text, 6, 2, day)) return false;
    // The day is checked against the month's length in that year, so 20230229 is rejected.
    if (day < 1 || day > daysInMonth(month, year)) return false;
    // A time needs at least 15 characters; "20240101T1200" is read as a date-only value.
    const bool timed = text.size() > 14 && text[8] == 'T';
    int32_t hours = 0, minutes = 0, seconds = 0;
    if (timed) {
        if (!readDigits(text, 9, 2, hours) || !readDigits(text, 11, 2, minutes) || !readDigits(text, 13, 2, seconds))
            return false;
        // 60 is a leap second.
        if (hours > 23 || minutes > 59 || seconds > 60) return false;
    }
    year_ = year;
    month_ = month;
    day_ = day;
    if (timed) {
        hours_ = hours;
        minutes_ = minutes;
        seconds_ = seconds;
        dateOnly_ = false;
        // Only the UTC flag follows the text; the TZID already set is kept.
        timezone_.setUTC(text.size() > 15 && text[15] == 'Z');
    } else {
        // A date-only result keeps its old time fields.
        dateOnly_ = true;
    }
    touch();
    return true;
}

bool CICalendarDateTimeOrder::operator()(const CICalendarDateTime& a, const CICalendarDateTime& b) const {
    // The negated flag sorts a date-only value (false) before a timed one on the same date.
    const auto dateA = std::make_tuple(a.getYear(), a.getMonth(), a.getDay(), !a.isDateOnly());
    const auto dateB = std::make_tuple(b.getYear(), b.getMonth(), b.getDay(), !b.isDateOnly());
    if (dateA != dateB) return dateA < dateB;
    // Two date-only values on the same date are equivalent.
    if (a.isDateOnly()) return false;
    const auto timeA = std::make_tuple(a.getHours(), a.getMinutes(), a.getSeconds(), zoneRank(a.getTimezone()));
    const auto timeB = std::make_tuple(b.getHours(), b.getMinutes(), b.getSeconds(), zoneRank(b.getTimezone()));
    if (timeA != timeB) return timeA < timeB;
    // Same fields and rank: the TZID text breaks the tie, so two different zones never tie.
    return a.getTimezoneID() < b.getTimezoneID();
}

}  // namespace iCal
