#pragma once
// The zone of a date-time: UTC, a TZID naming a VTIMEZONE (its text may be empty), or neither
// (floating).
#include <string>

namespace iCal {

class CICalendarTimezone {
public:
    CICalendarTimezone() = default;
    CICalendarTimezone(bool utc, const std::string& tzid) : utc_(utc), named_(!tzid.empty()), tzid_(tzid) {}
    // No virtual destructor: held by value in every date-time, where a table pointer would
    // cost as much as the rest.
    ~CICalendarTimezone() = default;

    bool isUTC() const { return utc_; }
    void setUTC(bool utc) { utc_ = utc; }
    const std::string& getTimezoneID() const { return tzid_; }
    // An empty text names no zone.
    void setTimezoneID(const std::string& tzid) {
        tzid_ = tzid;
        named_ = !tzid.empty();
    }
    // The zone that a TZID parameter names, even one whose TZID is the empty text.
    void setNamedTimezoneID(const std::string& tzid) {
        tzid_ = tzid;
        named_ = true;
    }
    bool hasTimezoneID() const { return named_; }
    bool isFloating() const { return !utc_ && !named_; }
    bool hasZone() const { return !isFloating(); }

    // A floating zone equals every zone; otherwise both UTC, or the same TZID.
    bool equals(const CICalendarTimezone& other) const;

private:
    bool utc_ = false;
    bool named_ = false;
    std::string tzid_;
};

}  // namespace iCal
