#include "ical/CICalendarComponent.hpp"

#include <ostream>

#include "ical/CICalendarDateTimeValue.hpp"

namespace iCal {

CICalendarComponent::CICalendarComponent(const CICalendarComponent& other)
    : CICalendarComponentBase(other),
      calendarRef_(other.calendarRef_),
      uid_(other.uid_),
      sequence_(other.sequence_),
      originalSequence_(other.originalSequence_),
      rurl_(other.rurl_),
      etag_(other.etag_),
      dirty_(other.dirty_) {
    for (const auto& child : other.embedded_) embed(child->clone());
}

void CICalendarComponent::finishLoading() {
    loadText("UID", uid_);
    loadInteger("SEQUENCE", sequence_, CICalendarValue::TYPE_INTEGER);
    originalSequence_ = sequence_;
    takeText("X-MULBERRY-PRIVATE-RURL", rurl_);
    takeText("X-MULBERRY-PRIVATE-ETAG", etag_);
}

void CICalendarComponent::writeTo(std::ostream& out, bool withPrivate) {
    out << getBeginText() << "\r\n";
    writeProperties(out);
    if (withPrivate) {
        if (!rurl_.empty()) CICalendarProperty("X-MULBERRY-PRIVATE-RURL", rurl_, CICalendarValue::TYPE_TEXT).writeTo(out);
        if (!etag_.empty()) CICalendarProperty("X-MULBERRY-PRIVATE-ETAG", etag_, CICalendarValue::TYPE_TEXT).writeTo(out);
    }
    for (auto& child : embedded_) child->writeTo(out, withPrivate);
    out << getEndText() << "\r\n";
}

bool CICalendarComponent::addEmbedded(CICalendarComponent*) { return false; }

void CICalendarComponent::embed(CICalendarComponent* component) {
    component->parent_ = this;
    embedded_.emplace_back(component);
}

void CICalendarComponent::collectTimezoneIds(std::set<std::string>& tzids) const {
    for (const auto& entry : properties_) {
        const auto* v = dynamic_cast<const CICalendarDateTimeValue*>(entry.second.getValue());
        if (v == nullptr) continue;
        const CICalendarDateTime& t = v->getValue();
        if (!t.isDateOnly() && !t.isUTC() && !t.getTimezoneID().empty()) tzids.insert(t.getTimezoneID());
    }
}

void CICalendarComponent::markChangedDeep() {
    dirty_ = true;
    for (auto& child : embedded_) child->markChangedDeep();
}

}  // namespace iCal
