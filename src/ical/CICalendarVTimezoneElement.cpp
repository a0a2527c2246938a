#include "ical/CICalendarVTimezoneElement.hpp"

#include <algorithm>

namespace iCal {

CICalendarVTimezoneElement::CICalendarVTimezoneElement(const CICalendarVTimezoneElement& other)
    : CICalendarVTimezone(other),
      start_(other.start_),
      offset_(other.offset_),
      offsetFrom_(other.offsetFrom_),
      tzname_(other.tzname_),
      recurrence_(other.recurrence_),
      onsetsFrom_(other.start_),
      onsetsUntil_(other.start_) {}

namespace {

// Onsets are local times of the zone itself: a TZID or UTC mark on them would make comparing
// them ask this zone for its own offset again.
void makeLocal(CICalendarDateTime& t) {
    t.setTimezoneID(std::string());
    t.setUTC(false);
}

}  // namespace

void CICalendarVTimezoneElement::finishLoading() {
    loadDateTime("DTSTART", start_);
    makeLocal(start_);
    onsetsFrom_ = start_;
    onsetsUntil_ = start_;
    onsets_.clear();
    loadInteger("TZOFFSETTO", offset_, CICalendarValue::kUtcOffset);
    loadText("TZNAME", tzname_);
    recurrence_ = CICalendarRecurrenceSet();
    loadRecurrenceRules("RRULE", recurrence_, true);
    loadRecurrenceDates("RDATE", recurrence_, true);
    for (CICalendarDateTime& t : recurrence_.getDates()) makeLocal(t);
    // RFC 5545 gives an observance's UNTIL in UTC. Compared with the local onsets field by field,
    // it dropped the last onset of a zone east of UTC; in local time (the offset before the
    // onset) it ends the rule at that onset.
    int32_t offsetFrom = 0;
    const bool hasOffsetFrom = loadInteger("TZOFFSETFROM", offsetFrom, CICalendarValue::kUtcOffset);
    offsetFrom_ = hasOffsetFrom ? offsetFrom : offset_;
    if (hasOffsetFrom) {
        for (CICalendarRecurrence& rule : recurrence_.getRules()) {
            if (!rule.getUseUntil() || !rule.getUntil().isUTC() || rule.getUntil().isDateOnly()) continue;
            CICalendarDateTime until = rule.getUntil();
            until.offsetByUnit(CICalendarDateTime::kSeconds, offsetFrom);
            makeLocal(until);
            rule.setUntil(until);
        }
    }
    CICalendarComponent::finishLoading();
}

// The onsets are computed up to the end of t's year, from a day before t on, and the window is
// widened back toward DTSTART only while it holds no onset before t: a rule that starts long ago
// (or that steps by seconds) costs no walk over all its earlier onsets.
CICalendarDateTime CICalendarVTimezoneElement::getOnsetBefore(const CICalendarDateTime& t) {
    if (recurrence_.isEmpty() || t.compare(start_) <= 0 || computing_) return start_;
    auto firstNotBefore = [&] {
        return std::lower_bound(
            onsets_.begin(), onsets_.end(), t,
            [](const CICalendarDateTime& a, const CICalendarDateTime& b) { return a.compare(b) < 0; });
    };
    const bool cacheCovers = t.compare(onsetsUntil_) < 0 && t.compare(onsetsFrom_) > 0 &&
                             (onsetsFrom_.compare(start_) <= 0 || firstNotBefore() != onsets_.begin());
    if (!cacheCovers) {
        computing_ = true;
        const CICalendarDateTime until(t.getYear() + 1, 1, 1);
        const int32_t kWidest = 400000 * 366;
        for (int32_t days = 1;; days = days > kWidest / 4 ? kWidest : days * 4) {
            CICalendarDateTime from(t);
            from.offsetByUnit(CICalendarDateTime::kDays, -days);
            if (from.compare(start_) < 0 || days == kWidest) from = start_;
            onsets_.clear();
            recurrence_.expand(start_, CICalendarPeriod(from, until), onsets_);
            onsetsFrom_ = from;
            onsetsUntil_ = until;
            if (from.compare(start_) <= 0 || firstNotBefore() != onsets_.begin()) break;
        }
        computing_ = false;
    }
    const auto it = firstNotBefore();
    return it == onsets_.begin() ? start_ : *(it - 1);
}

}  // namespace iCal
