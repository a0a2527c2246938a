#pragma once
// The one date-time type of the model: broken-down fields, a date-only flag and a zone, with the
// seconds since 1970 UTC computed on demand and cached.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "ical/CICalendarTimezone.hpp"

namespace iCal {

class CICalendarDuration;

class CICalendarDateTime {
public:
    // Units of offsetByUnit; the same numbers are the FREQ codes of recurrence rules.
    enum Unit { kSeconds = 0, kMinutes = 1, kHours = 2, kDays = 3, kWeeks = 4, kMonths = 5, kYears = 6 };

    CICalendarDateTime();
    // 1 January of the year, date-only.
    explicit CICalendarDateTime(int32_t year);
    CICalendarDateTime(int32_t year, int32_t month, int32_t day, int32_t hours = 0, int32_t minutes = 0,
                       int32_t seconds = 0, const CICalendarTimezone* zone = nullptr);
    CICalendarDateTime(const CICalendarDateTime&) = default;
    CICalendarDateTime& operator=(const CICalendarDateTime&) = default;
    // Not virtual: a calendar holds several date-times per event, by value.
    ~CICalendarDateTime() = default;

    // Process-wide zone that new date-times start with; null (floating) unless set.
    static void setDefaultTimezone(const CICalendarTimezone* zone);
    static const CICalendarTimezone* getDefaultTimezone();

    static CICalendarDateTime getNowUTC();

    // -1, 0 or 1. Date-only on either side: dates only; zones equal (a floating zone equals any):
    // the six fields; otherwise epoch seconds. Not transitive across zones: sorted containers
    // use CICalendarDateTimeOrder.
    int compare(const CICalendarDateTime& other) const;
    // Equal by compare, or the same instant named by two wall times of one zone: a time in an hour
    // a change of offset skips, and the later wall time clients show it at.
    bool isSameInstance(const CICalendarDateTime& other) const;
    bool isSameDay(const CICalendarDateTime& other) const;
    // this minus other; a floating side is read in the other side's zone, two floating as UTC.
    CICalendarDuration difference(const CICalendarDateTime& other) const;
    // Weeks and days move the date and keep the time of day; hours, minutes and seconds pass as
    // plusExactSeconds has them (RFC 5545 3.3.6).
    CICalendarDateTime plusDuration(const CICalendarDuration& duration) const;
    // The value that many seconds later in time. A value of a zone named by TZID passes them as
    // instants, so that across a daylight-saving change its wall clock moves by more or less,
    // and stays in its zone when a local time names the instant; one that none names (the second
    // pass of a repeated hour) is given in UTC. Other values move their fields.
    CICalendarDateTime plusExactSeconds(int64_t seconds) const;
    void offsetByUnit(int32_t unit, int32_t amount);
    void normalise();

    int64_t getEpochSeconds() const;
    void adjustToUTC();

    // 0 Sunday .. 6 Saturday.
    int32_t getDayOfWeek() const;
    void setDayOfWeekInYear(int32_t nth, int32_t weekday);
    void setDayOfWeekInMonth(int32_t nth, int32_t weekday);
    bool isDayOfWeekInMonth(int32_t weekday, int32_t nth) const;
    // ISO 8601 weeks: Monday first, week 1 holds the year's first Thursday. setWeekNo keeps the
    // weekday and moves into week n of the value's year (n < 0 counts from the year's last week).
    int32_t getWeekNo() const;
    void setWeekNo(int32_t week);

    int32_t getYear() const { return year_; }
    int32_t getMonth() const { return month_; }
    int32_t getDay() const { return day_; }
    int32_t getHours() const { return hours_; }
    int32_t getMinutes() const { return minutes_; }
    int32_t getSeconds() const { return seconds_; }
    bool isDateOnly() const { return dateOnly_; }
    const CICalendarTimezone& getTimezone() const { return timezone_; }
    bool isUTC() const { return timezone_.isUTC(); }
    const std::string& getTimezoneID() const { return timezone_.getTimezoneID(); }
    // A TZID names the zone, an empty one included.
    bool hasTimezoneID() const { return timezone_.hasTimezoneID(); }

    void setYear(int32_t year);
    void setMonth(int32_t month);
    void setDay(int32_t day);
    void setHours(int32_t hours);
    void setMinutes(int32_t minutes);
    void setSeconds(int32_t seconds);
    void setTime(int32_t hours, int32_t minutes, int32_t seconds);
    void setDateOnly(bool dateOnly);
    void setTimezone(const CICalendarTimezone& zone);
    void setUTC(bool utc);
    // An empty text names no zone; setNamedTimezoneID names the zone of an empty TZID too.
    void setTimezoneID(const std::string& tzid);
    void setNamedTimezoneID(const std::string& tzid);

    // "YYYYMMDD", "YYYYMMDDTHHMMSS" or the same with "Z"; the TZID is never part of the text.
    std::string getText() const;
    // getText, appended.
    void appendText(std::string& out) const;
    void writeTo(std::ostream& out) const;
    // Reads one of the text forms; false (value unchanged) for a short text or digits that do
    // not form a valid date and time. The TZID is left as it was.
    bool parse(const std::string& text);

private:
    // Carries out-of-range fields (given in 64 bits) into range and stores them.
    void assignNormalised(int64_t year, int64_t month, int64_t day, int64_t hours, int64_t minutes, int64_t seconds);
    int64_t dayNumber() const;
    int32_t zoneOffset() const;
    void touch() { epochValid_ = false; }

    // Ordered so that no padding lies between the members.
    int32_t year_ = 1970;
    int32_t month_ = 1;
    int32_t day_ = 1;
    int32_t hours_ = 0;
    int32_t minutes_ = 0;
    int32_t seconds_ = 0;
    mutable int64_t epochSeconds_ = 0;
    // The zone generation the cached value was computed in (see zoneGeneration).
    mutable uint32_t epochGeneration_ = 0;
    bool dateOnly_ = false;
    mutable bool epochValid_ = false;
    CICalendarTimezone timezone_;
};

// Equality as compare() decides it.
inline bool operator==(const CICalendarDateTime& a, const CICalendarDateTime& b) { return a.compare(b) == 0; }
inline bool operator!=(const CICalendarDateTime& a, const CICalendarDateTime& b) { return a.compare(b) != 0; }

// Total order for sorted containers and sorts: by date; on one date a date-only value first;
// timed values by their local fields, then floating, UTC, then TZID text. It agrees with
// compare() whenever compare() decides by dates or fields (a date-only or floating side, or the
// same zone); values of two different zones are ordered by local fields, which compare() may
// see otherwise. Values it holds equivalent always compare equal.
struct CICalendarDateTimeOrder {
    bool operator()(const CICalendarDateTime& a, const CICalendarDateTime& b) const;
};

}  // namespace iCal

namespace std {
template <>
struct less<iCal::CICalendarDateTime> : iCal::CICalendarDateTimeOrder {};
}  // namespace std
