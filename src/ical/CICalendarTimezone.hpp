#pragma once
// The zone of a date-time: UTC, a TZID naming a VTIMEZONE, or neither (floating).
#include <string>

namespace iCal {

class CICalendarTimezone {
public:
    CICalendarTimezone() = default;
    CICalendarTimezone(bool utc, const std::string& tzid) : utc_(utc), tzid_(tzid) {}
    // No virtual destructor: held by value in every date-time, where a table pointer would
    // cost as much as the rest.
    ~CICalendarTimezone() = default;

    bool isUTC() const { return utc_; }
    void setUTC(bool utc) { utc_ = utc; }
    const std::string& getTimezoneID() const { return tzid_; }
    void setTimezoneID(const std::string& tzid) { tzid_ = tzid; }
    bool isFloating() const { return !utc_ && tzid_.empty(); }
    bool hasZone() const { return !isFloating(); }

    // A floating zone equals every zone; otherwise both UTC, or the same TZID.
    bool equals(const CICalendarTimezone& other) const;

private:
    bool utc_ = false;
    std::string tzid_;
};

}  // namespace iCal
