#pragma once
// A PERIOD: a start with an explicit end, or with a duration.
#include <iosfwd>
#include <string>

#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarDuration.hpp"

namespace iCal {

class CICalendarPeriod {
public:
    CICalendarPeriod() = default;
    // duration = end minus start; written with the end.
    CICalendarPeriod(const CICalendarDateTime& start, const CICalendarDateTime& end);
    CICalendarPeriod(const CICalendarPeriod&) = default;
    CICalendarPeriod& operator=(const CICalendarPeriod&) = default;
    virtual ~CICalendarPeriod() = default;

    const CICalendarDateTime& getStart() const { return start_; }
    const CICalendarDateTime& getEnd() const { return end_; }
    const CICalendarDuration& getDuration() const { return duration_; }
    bool isUseDuration() const { return useDuration_; }
    // The zone of a period read from a property with a TZID: both ends get it.
    void setTimezoneID(const std::string& tzid);

    // "start/end" or "start/duration"; a text without "/" changes nothing.
    void parse(const std::string& text);
    void writeTo(std::ostream& out) const;
    // writeTo's text, appended.
    void appendText(std::string& out) const;
    std::string getText() const;

private:
    CICalendarDateTime start_;
    CICalendarDateTime end_;
    CICalendarDuration duration_;
    bool useDuration_ = false;
};

}  // namespace iCal
