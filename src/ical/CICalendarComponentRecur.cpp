#include "ical/CICalendarComponentRecur.hpp"

#include "ical/CICalendarDuration.hpp"
#include "ical/EndRule.hpp"

namespace iCal {
namespace {

const char kDTStamp[] = "DTSTAMP";
const char kDTStart[] = "DTSTART";
const char kDTEnd[] = "DTEND";
const char kDuration[] = "DURATION";
const char kSummary[] = "SUMMARY";
const char kRecurrenceId[] = "RECURRENCE-ID";
const char kRange[] = "RANGE";

}  // namespace

CICalendarComponentRecur::CICalendarComponentRecur(int32_t calendarRef)
    : CICalendarComponent(calendarRef), master_(this) {}

CICalendarComponentRecur::CICalendarComponentRecur(const CICalendarComponentRecur& other)
    : CICalendarComponent(other),
      master_(other.asMaster() ? other.master_ : this),
      mapKey_(other.mapKey_),
      summary_(other.summary_),
      dtstamp_(other.dtstamp_),
      hasDTSTAMP_(other.hasDTSTAMP_),
      start_(other.start_),
      hasStart_(other.hasStart_),
      end_(other.end_),
      hasEnd_(other.hasEnd_),
      endFromDuration_(other.endFromDuration_),
      isOverride_(other.isOverride_),
      rangeThisAndFuture_(other.rangeThisAndFuture_),
      rangeThisAndPrior_(other.rangeThisAndPrior_),
      recurrenceId_(other.recurrenceId_) {}

CICalendarComponentRecur& CICalendarComponentRecur::operator=(const CICalendarComponentRecur& other) {
    if (this == &other) return *this;
    CICalendarComponent::operator=(other);
    master_ = other.asMaster() ? other.master_ : this;
    mapKey_ = other.mapKey_;
    summary_ = other.summary_;
    dtstamp_ = other.dtstamp_;
    hasDTSTAMP_ = other.hasDTSTAMP_;
    start_ = other.start_;
    hasStart_ = other.hasStart_;
    end_ = other.end_;
    hasEnd_ = other.hasEnd_;
    endFromDuration_ = other.endFromDuration_;
    isOverride_ = other.isOverride_;
    rangeThisAndFuture_ = other.rangeThisAndFuture_;
    rangeThisAndPrior_ = other.rangeThisAndPrior_;
    recurrenceId_ = other.recurrenceId_;
    return *this;
}

bool CICalendarComponentRecur::loadPeriod(const std::string& name, CICalendarPeriod& period) const {
    return CICalendarComponent::loadPeriod(name, period) || (asMaster() && master_->loadPeriod(name, period));
}

bool CICalendarComponentRecur::loadDuration(const std::string& name, CICalendarDuration& duration) const {
    return CICalendarComponent::loadDuration(name, duration) || (asMaster() && master_->loadDuration(name, duration));
}

bool CICalendarComponentRecur::loadDateTime(const std::string& name, CICalendarDateTime& dateTime) const {
    return CICalendarComponent::loadDateTime(name, dateTime) || (asMaster() && master_->loadDateTime(name, dateTime));
}

bool CICalendarComponentRecur::loadText(const std::string& name, std::string& text) const {
    return CICalendarComponent::loadText(name, text) || (asMaster() && master_->loadText(name, text));
}

bool CICalendarComponentRecur::loadInteger(const std::string& name, int32_t& number,
                                           CICalendarValue::ValueType type) const {
    return CICalendarComponent::loadInteger(name, number, type) ||
           (asMaster() && master_->loadInteger(name, number, type));
}

void CICalendarComponentRecur::finishLoading() {
    CICalendarComponent::finishLoading();
    hasDTSTAMP_ = loadDateTime(kDTStamp, dtstamp_);
    hasStart_ = loadDateTime(kDTStart, start_);
    CICalendarDuration duration;
    if (loadDateTime(kDTEnd, end_)) {
        hasEnd_ = true;
        endFromDuration_ = false;
    } else if (loadDuration(kDuration, duration)) {
        end_ = start_.plusDuration(duration);
        endFromDuration_ = true;
    } else {
        end_ = start_;
    }
    if (hasStart_) applyEndRule(start_, end_, endFromDuration_, false);
    loadText(kSummary, summary_);
    isOverride_ = loadDateTime(kRecurrenceId, recurrenceId_);
    if (isOverride_) {
        const CICalendarProperty* rid = findProperty(kRecurrenceId);
        // An instance that has no RECURRENCE-ID of its own reads its master's; it has no range.
        const std::string range = rid != nullptr ? rid->getParameterValue(kRange) : std::string();
        const bool hasRange = rid != nullptr && rid->hasParameter(kRange);
        rangeThisAndFuture_ = hasRange && range == "THISANDFUTURE";
        rangeThisAndPrior_ = hasRange && range == "THISANDPRIOR";
    }
    rebuildMapKey();
}

void CICalendarComponentRecur::rebuildMapKey() {
    mapKey_ = isOverride_ ? "r:" + getUID() + recurrenceId_.getText() : "u:" + getUID();
}

void CICalendarComponentRecur::initUID(const std::string& text) {
    CICalendarComponent::initUID(text);
    rebuildMapKey();
}

void CICalendarComponentRecur::initDTSTAMP() {
    CICalendarComponent::initDTSTAMP();
    hasDTSTAMP_ = loadDateTime(kDTStamp, dtstamp_);
}

void CICalendarComponentRecur::setTimingMembers(const CICalendarDateTime& start, const CICalendarDateTime& end) {
    hasEnd_ = true;
    hasStart_ = true;
    start_ = start;
    end_ = end;
    endFromDuration_ = false;
    applyEndRule(start_, end_, endFromDuration_, false);
}

void CICalendarComponentRecur::setMaster(CICalendarComponentRecur* master) {
    master_ = master != nullptr ? master : this;
    if (asMaster()) initFromMaster();
}

void CICalendarComponentRecur::initFromMaster() {
    finishLoading();
    const bool ownStart = hasProperty(kDTStart);
    const bool ownDuration = hasProperty(kDuration);
    if (!ownStart) start_ = recurrenceId_;
    if (!hasProperty(kDTEnd) && !ownDuration) {
        end_ = start_.plusDuration(master_->end_.difference(master_->start_));
    } else if (ownDuration && !ownStart) {
        CICalendarDuration duration;
        if (loadDuration(kDuration, duration)) end_ = start_.plusDuration(duration);
    }
}

}  // namespace iCal

