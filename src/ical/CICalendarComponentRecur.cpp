#include "ical/CICalendarComponentRecur.hpp"

#include <algorithm>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarDuration.hpp"

namespace iCal {

CICalendarComponentRecur::CICalendarComponentRecur(int32_t calendarRef)
    : CICalendarComponent(calendarRef), master_(this) {}

CICalendarComponentRecur::CICalendarComponentRecur(const CICalendarComponentRecur& other)
    : CICalendarComponent(other),
      master_(other.master_ == &other ? this : other.master_),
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
      recurrenceId_(other.recurrenceId_),
      recurrenceSet_(other.recurrenceSet_ ? std::make_unique<CICalendarRecurrenceSet>(*other.recurrenceSet_) : nullptr) {}

// An overridden instance reads what it lacks from its master.
#define VESK_LOAD_WITH_FALLBACK(Loader, ...)                                   \
    if (CICalendarComponent::Loader(name, __VA_ARGS__)) return true;           \
    return master_ != this && master_ != nullptr && master_->Loader(name, __VA_ARGS__);

bool CICalendarComponentRecur::loadPeriod(const std::string& name, CICalendarPeriod& value) const {
    VESK_LOAD_WITH_FALLBACK(loadPeriod, value)
}
bool CICalendarComponentRecur::loadDuration(const std::string& name, CICalendarDuration& value) const {
    VESK_LOAD_WITH_FALLBACK(loadDuration, value)
}
bool CICalendarComponentRecur::loadDateTime(const std::string& name, CICalendarDateTime& value) const {
    VESK_LOAD_WITH_FALLBACK(loadDateTime, value)
}
bool CICalendarComponentRecur::loadText(const std::string& name, std::string& value) const {
    VESK_LOAD_WITH_FALLBACK(loadText, value)
}
bool CICalendarComponentRecur::loadInteger(const std::string& name, int32_t& value,
                                           CICalendarValue::ValueType valueType) const {
    VESK_LOAD_WITH_FALLBACK(loadInteger, value, valueType)
}
bool CICalendarComponentRecur::loadRecurrenceRules(const std::string& name, CICalendarRecurrenceSet& set,
                                                   bool rruleSide) const {
    VESK_LOAD_WITH_FALLBACK(loadRecurrenceRules, set, rruleSide)
}
bool CICalendarComponentRecur::loadRecurrenceDates(const std::string& name, CICalendarRecurrenceSet& set,
                                                   bool rdateSide) const {
    VESK_LOAD_WITH_FALLBACK(loadRecurrenceDates, set, rdateSide)
}
#undef VESK_LOAD_WITH_FALLBACK

void CICalendarComponentRecur::finishLoading() {
    CICalendarComponent::finishLoading();
    hasDTSTAMP_ = loadDateTime("DTSTAMP", dtstamp_);
    hasStart_ = loadDateTime("DTSTART", start_);
    if (loadDateTime("DTEND", end_)) {
        hasEnd_ = true;
        endFromDuration_ = false;
    } else {
        CICalendarDuration duration;
        if (loadDuration("DURATION", duration)) {
            end_ = start_.plusDuration(duration);
            endFromDuration_ = true;
        } else {
            end_ = start_;
        }
    }
    adjustEnd();
    loadText("SUMMARY", summary_);
    isOverride_ = loadDateTime("RECURRENCE-ID", recurrenceId_);
    if (isOverride_) {
        mapKey_ = "r:" + uid_ + recurrenceId_.getText();
        const auto it = properties_.find("RECURRENCE-ID");
        const std::string range = it == properties_.end() ? std::string() : it->second.getParameterValue("RANGE");
        const bool hasRange = it != properties_.end() && it->second.hasParameter("RANGE");
        rangeThisAndFuture_ = hasRange && range == "THISANDFUTURE";
        rangeThisAndPrior_ = hasRange && range == "THISANDPRIOR";
    } else {
        mapKey_ = "u:" + uid_;
    }
    if (hasProperty("RRULE") || hasProperty("RDATE") || hasProperty("EXRULE") || hasProperty("EXDATE")) {
        // Built afresh: this runs again when an overridden instance is linked to its master.
        recurrenceSet_ = std::make_unique<CICalendarRecurrenceSet>();
        CICalendarComponent::loadRecurrenceRules("RRULE", *recurrenceSet_, true);
        CICalendarComponent::loadRecurrenceDates("RDATE", *recurrenceSet_, true);
        CICalendarComponent::loadRecurrenceRules("EXRULE", *recurrenceSet_, false);
        CICalendarComponent::loadRecurrenceDates("EXDATE", *recurrenceSet_, false);
    }
}

void CICalendarComponentRecur::adjustEnd() {
    if (!hasStart_ || end_.compare(start_) >= 0) return;
    end_ = start_;
    endFromDuration_ = false;
    end_.setDay(end_.getDay() + 1);
    end_.normalise();
    if (start_.isDateOnly())
        endFromDuration_ = true;
    else
        end_.setTime(0, 0, 0);
}

void CICalendarComponentRecur::initFromMaster() {
    finishLoading();
    if (master_ == this || master_ == nullptr) return;
    const bool ownStart = hasProperty("DTSTART");
    if (!ownStart) start_ = recurrenceId_;
    if (!hasProperty("DTEND") && !hasProperty("DURATION")) {
        end_ = start_.plusDuration(master_->end_.difference(master_->start_));
    } else if (hasProperty("DURATION") && !ownStart) {
        CICalendarDuration duration;
        if (CICalendarComponent::loadDuration("DURATION", duration)) end_ = start_.plusDuration(duration);
    }
}

bool CICalendarComponentRecur::isWithinPeriod(const CICalendarPeriod& period) {
    if (recurrenceSet_ == nullptr || recurrenceSet_->isEmpty())
        return end_.compare(period.getStart()) > 0 && start_.compare(period.getEnd()) < 0;
    std::vector<CICalendarDateTime> starts;
    recurrenceSet_->expand(start_, period, starts);
    return !starts.empty();
}

void CICalendarComponentRecur::expandInstances(const CICalendarPeriod& period,
                                               std::vector<CICalendarComponentExpandedShared>& out) {
    if (recurrenceSet_ == nullptr || recurrenceSet_->isEmpty() || isOverride_) {
        if (isWithinPeriod(period))
            out.push_back(std::make_shared<CICalendarComponentExpanded>(this, isOverride_ ? &recurrenceId_ : nullptr));
        return;
    }
    std::vector<CICalendarDateTime> starts;
    recurrenceSet_->expand(start_, period, starts);
    CICalendar* calendar = CICalendar::getCalendar(calendarRef_);
    if (calendar == nullptr) return;
    std::vector<CICalendarDateTime> ids;
    calendar->getVEventDB().getRecurrenceIds(uid_, ids);
    if (!ids.empty()) {
        // Those instances are the overridden components themselves, expanded on their own.
        starts.erase(std::remove_if(starts.begin(), starts.end(),
                                    [&](const CICalendarDateTime& t) {
                                        return std::any_of(ids.begin(), ids.end(), [&](const CICalendarDateTime& id) {
                                            return id.compare(t) == 0;
                                        });
                                    }),
                     starts.end());
    }
    std::vector<CICalendarComponentRecur*> overrides, prior, future;
    if (!ids.empty()) calendar->getVEventDB().getOverriddenInstances(overrides, uid_);
    for (CICalendarComponentRecur* o : overrides) {
        if (o->rangeThisAndPrior_) prior.push_back(o);
        if (o->rangeThisAndFuture_) future.push_back(o);
    }
    std::stable_sort(prior.begin(), prior.end(), compareByStart);
    std::stable_sort(future.begin(), future.end(), compareByStart);
    for (const CICalendarDateTime& t : starts) {
        CICalendarComponentRecur* governing = this;
        if (!prior.empty() && prior.back()->start_.compare(t) > 0) governing = prior.back();
        for (auto it = future.rbegin(); it != future.rend(); ++it) {
            if ((*it)->start_.compare(t) < 0) {
                governing = *it;
                break;
            }
        }
        out.push_back(std::make_shared<CICalendarComponentExpanded>(governing, &t));
    }
}

bool CICalendarComponentRecur::compareByStart(const CICalendarComponentRecur* a, const CICalendarComponentRecur* b) {
    const int order = a->start_.compare(b->start_);
    if (order != 0) return order < 0;
    return a->start_.isDateOnly() && !b->start_.isDateOnly();
}

}  // namespace iCal
