/*
 * Reads and writes a PERIOD as start/end or start/duration and keeps all three parts filled:
 * whichever of end and duration was not read is derived from the other, and useDuration_ records
 * which form to write.
 */
#include "ical/CICalendarPeriod.hpp"

#include <ostream>
#include <sstream>

namespace iCal {

// A period built from two ends is written with its end, because useDuration_ keeps its default.
CICalendarPeriod::CICalendarPeriod(const CICalendarDateTime& start, const CICalendarDateTime& end)
    : start_(start), end_(end), duration_(end.difference(start)) {}

void CICalendarPeriod::setTimezoneID(const std::string& tzid) {
    // from a TZID parameter, which names a zone even when empty
    start_.setNamedTimezoneID(tzid);
    end_.setNamedTimezoneID(tzid);
}

void CICalendarPeriod::parse(const std::string& text) {
    const std::string::size_type slash = text.find('/');
    if (slash == std::string::npos) return;
    start_.parse(text.substr(0, slash));
    const std::string rest = text.substr(slash + 1);
    // A rest that starts with P is taken as a duration; any other rest is taken as the end.
    if (!rest.empty() && rest[0] == 'P') {
        duration_.parse(rest);
        useDuration_ = true;
        end_ = start_.plusDuration(duration_);
    } else {
        end_.parse(rest);
        useDuration_ = false;
        duration_ = end_.difference(start_);
    }
}

void CICalendarPeriod::writeTo(std::ostream& out) const {
    start_.writeTo(out);
    out << '/';
    if (useDuration_) {
        duration_.writeTo(out);
    } else {
        end_.writeTo(out);
    }
}

void CICalendarPeriod::appendText(std::string& out) const {
    start_.appendText(out);
    out += '/';
    if (useDuration_) {
        duration_.appendText(out);
    } else {
        end_.appendText(out);
    }
}

std::string CICalendarPeriod::getText() const {
    std::ostringstream out;
    writeTo(out);
    return out.str();
}

}  // namespace iCal
