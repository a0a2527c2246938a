/*
 * Keeps the typed timing of a recurring-kind component in step with its properties and expands it
 * into instances. finishLoading reads start, end, summary, RECURRENCE-ID, the store key and the
 * own recurrence set. Each load method tries the component's own property first and then, for an
 * instance linked to a master its store still holds, the master's. So setMaster and initFromMaster
 * must run once the master is stored, to complete an instance's times. Every step that may move
 * the times goes through timingChanged, which a store's time index watches. expandInstances asks
 * the store for overridden instances and hands each start to the governing component's
 * initInstance.
 */
#include "ical/CICalendarComponentRecur.hpp"

#include <algorithm>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarDuration.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/EndRule.hpp"

namespace iCal {
namespace {

// Property and parameter names read by finishLoading and its helpers.
const char kDTStamp[] = "DTSTAMP";
const char kDTStart[] = "DTSTART";
const char kDTEnd[] = "DTEND";
const char kDuration[] = "DURATION";
const char kSummary[] = "SUMMARY";
const char kRecurrenceId[] = "RECURRENCE-ID";
const char kRange[] = "RANGE";

}  // namespace

// Pointing master_ at itself means "no master": asMaster is false until setMaster links another
// component.
CICalendarComponentRecur::CICalendarComponentRecur(int32_t calendarRef)
    : CICalendarComponent(calendarRef), master_(this) {}

// A source that is its own master yields a copy that is its own master, not one pointing back at
// the source. The recurrence set is copied into a new set of the copy's own. timingVersion_,
// heldInStore_ and expansionCut_ start fresh.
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
      lengthIsDuration_(other.lengthIsDuration_),
      duration_(other.duration_),
      isOverride_(other.isOverride_),
      rangeThisAndFuture_(other.rangeThisAndFuture_),
      rangeThisAndPrior_(other.rangeThisAndPrior_),
      recurrenceId_(other.recurrenceId_),
      recurrenceSet_(other.recurrenceSet_ ? std::make_unique<CICalendarRecurrenceSet>(*other.recurrenceSet_)
                                          : nullptr) {}

// Unlike the constructor, this keeps the target's own timingVersion_ and heldInStore_ and bumps
// them through timingChanged. A held component overwritten this way is therefore seen as moved by
// its store.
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
    lengthIsDuration_ = other.lengthIsDuration_;
    duration_ = other.duration_;
    isOverride_ = other.isOverride_;
    rangeThisAndFuture_ = other.rangeThisAndFuture_;
    rangeThisAndPrior_ = other.rangeThisAndPrior_;
    recurrenceId_ = other.recurrenceId_;
    recurrenceSet_ = other.recurrenceSet_ ? std::make_unique<CICalendarRecurrenceSet>(*other.recurrenceSet_) : nullptr;
    timingChanged();
    return *this;
}

// Own value first; the master's only when masterFallback allows it. That means a linked master and
// no own value that failed to read.
bool CICalendarComponentRecur::loadPeriod(const std::string& name, CICalendarPeriod& period) const {
    return CICalendarComponent::loadPeriod(name, period) ||
           (masterFallback(name) && linkedMaster()->loadPeriod(name, period));
}

bool CICalendarComponentRecur::loadDuration(const std::string& name, CICalendarDuration& duration) const {
    return CICalendarComponent::loadDuration(name, duration) ||
           (masterFallback(name) && linkedMaster()->loadDuration(name, duration));
}

bool CICalendarComponentRecur::loadDateTime(const std::string& name, CICalendarDateTime& dateTime) const {
    return CICalendarComponent::loadDateTime(name, dateTime) ||
           (masterFallback(name) && linkedMaster()->loadDateTime(name, dateTime));
}

bool CICalendarComponentRecur::loadText(const std::string& name, std::string& text) const {
    return CICalendarComponent::loadText(name, text) || (masterFallback(name) && linkedMaster()->loadText(name, text));
}

bool CICalendarComponentRecur::loadInteger(const std::string& name, int32_t& number,
                                           CICalendarValue::ValueType type) const {
    return CICalendarComponent::loadInteger(name, number, type) ||
           (masterFallback(name) && linkedMaster()->loadInteger(name, number, type));
}

// Rules and dates fall back to the master whenever one is linked, without the unreadable-value
// check of the other loads.
bool CICalendarComponentRecur::loadRecurrenceRules(const std::string& name, CICalendarRecurrenceSet& set,
                                                   bool rruleSide) const {
    return CICalendarComponent::loadRecurrenceRules(name, set, rruleSide) ||
           (linkedMaster() != nullptr && linkedMaster()->loadRecurrenceRules(name, set, rruleSide));
}

bool CICalendarComponentRecur::loadRecurrenceDates(const std::string& name, CICalendarRecurrenceSet& set,
                                                   bool rdateSide) const {
    return CICalendarComponent::loadRecurrenceDates(name, set, rdateSide) ||
           (linkedMaster() != nullptr && linkedMaster()->loadRecurrenceDates(name, set, rdateSide));
}

// A value of the instance's own that did not read is not replaced by the master's: the
// instance would take on the master's time without anyone noticing.
bool CICalendarComponentRecur::masterFallback(const std::string& name) const {
    return linkedMaster() != nullptr && !hasUnusableValue(name);
}

// The link counts only while the store's component under "u:" + UID is this very pointer. If the
// master was released and another one added under the same UID, the pointers differ and no
// fallback happens.
const CICalendarComponentRecur* CICalendarComponentRecur::linkedMaster() const {
    if (!asMaster()) return nullptr;
    const CICalendar* calendar = CICalendar::getCalendar(getCalendarRef());
    if (calendar == nullptr) return nullptr;
    return calendar->getStore(getComponentType()).findComponent(getMasterKey()) == master_ ? master_ : nullptr;
}

CICalendarRecurrenceSet& CICalendarComponentRecur::recurrenceSetMember() {
    // The caller may change the set through the reference.
    timingChanged();
    // Created lazily, so a component without recurrence keeps a null set.
    if (!recurrenceSet_) recurrenceSet_ = std::make_unique<CICalendarRecurrenceSet>();
    return *recurrenceSet_;
}

void CICalendarComponentRecur::finishLoading() {
    CICalendarComponent::finishLoading();
    // Read through the overriding loads, so an instance without its own value takes the master's.
    hasDTSTAMP_ = loadDateTime(kDTStamp, dtstamp_);
    hasStart_ = loadDateTime(kDTStart, start_);
    lengthIsDuration_ = false;
    // An overridden instance's own DURATION comes before its master's DTEND.
    const bool ownDurationOnly = !hasProperty(kDTEnd) && hasProperty(kDuration);
    // Without the ownDurationOnly check, an instance with its own DURATION would take its master's
    // DTEND through the fallback. For example, an own PT30M would lose to a master's DTEND an hour
    // after start. With neither DTEND nor DURATION, the end equals the start.
    if (!ownDurationOnly && loadDateTime(kDTEnd, end_)) {
        hasEnd_ = true;
        endFromDuration_ = false;
    } else if (loadDuration(kDuration, duration_)) {
        end_ = start_.plusDuration(duration_);
        endFromDuration_ = true;
        lengthIsDuration_ = true;
    } else {
        end_ = start_;
    }
    // When applyEndRule returns true, the length no longer counts as the DURATION, so
    // instanceEndAt measures from start to end instead.
    if (hasStart_ && applyEndRule(start_, end_, endFromDuration_, false)) lengthIsDuration_ = false;
    loadText(kSummary, summary_);
    // A RECURRENCE-ID that failed to read still marks the component as an instance, so it is keyed
    // with "r:" and never replaces the master.
    isOverride_ = loadDateTime(kRecurrenceId, recurrenceId_) || hasUnusableValue(kRecurrenceId);
    if (isOverride_) {
        const CICalendarProperty* rid = findProperty(kRecurrenceId);
        // An instance that has no RECURRENCE-ID of its own reads its master's; it has no range.
        const std::string range = rid != nullptr ? rid->getParameterValue(kRange) : std::string();
        const bool hasRange = rid != nullptr && rid->hasParameter(kRange);
        // Both flags stay false without a RANGE parameter. Values are compared exactly as written.
        rangeThisAndFuture_ = hasRange && range == "THISANDFUTURE";
        rangeThisAndPrior_ = hasRange && range == "THISANDPRIOR";
    }
    // Must come after isOverride_ and recurrenceId_ are set, since the key is built from them.
    rebuildMapKey();
    if (hasProperty("RRULE") || hasProperty("RDATE") || hasProperty("EXRULE") || hasProperty("EXDATE")) {
        // Read afresh: this runs again when an overridden instance is linked to its master, and
        // appending again would repeat every value. Own properties only: the master's rule
        // would make an overridden instance recur.
        CICalendarRecurrenceSet& set = recurrenceSetMember();
        // Assigning a fresh set drops the values from the previous run before reading them again.
        set = CICalendarRecurrenceSet();
        CICalendarComponent::loadRecurrenceRules("RRULE", set, true);
        CICalendarComponent::loadRecurrenceDates("RDATE", set, true);
        CICalendarComponent::loadRecurrenceRules("EXRULE", set, false);
        CICalendarComponent::loadRecurrenceDates("EXDATE", set, false);
        // Rules and dates that did not read add nothing; what is left of them may be nothing.
        if (set.isEmpty()) recurrenceSet_.reset();
    }
    // Bumps the version once more, so the store re-reads every value set above.
    timingChanged();
}

// Example: UID "abc" gives "u:abc" for the master and "r:abc" followed by the RECURRENCE-ID text
// for an instance.
void CICalendarComponentRecur::rebuildMapKey() {
    if (!isOverride_) {
        mapKey_ = "u:" + getUID();
        return;
    }
    // An instance whose RECURRENCE-ID did not read is keyed by the text read, so that it
    // neither displaces its master nor another such instance.
    const CICalendarValue* rid = hasUnusableValue(kRecurrenceId) ? findProperty(kRecurrenceId)->getValue() : nullptr;
    mapKey_ = "r:" + getUID() + (rid != nullptr ? rid->getTextAsRead() : recurrenceId_.getText());
}

// Any one of the four unreadable makes the whole timing unknown.
bool CICalendarComponentRecur::hasUnusableTiming() const {
    for (const char* name : {kDTStart, kDTEnd, kDuration, kRecurrenceId}) {
        if (hasUnusableValue(name)) return true;
    }
    return false;
}

// The key embeds the UID, so it is rebuilt whenever the UID is set.
void CICalendarComponentRecur::initUID(const std::string& text) {
    CICalendarComponent::initUID(text);
    rebuildMapKey();
}

void CICalendarComponentRecur::initDTSTAMP() {
    CICalendarComponent::initDTSTAMP();
    hasDTSTAMP_ = loadDateTime(kDTStamp, dtstamp_);
}

// Both times count as present and the end as explicit, not derived from DURATION. applyEndRule may
// still adjust the end before the version moves.
void CICalendarComponentRecur::setTimingMembers(const CICalendarDateTime& start, const CICalendarDateTime& end) {
    hasEnd_ = true;
    hasStart_ = true;
    start_ = start;
    end_ = end;
    endFromDuration_ = false;
    lengthIsDuration_ = false;
    applyEndRule(start_, end_, endFromDuration_, false);
    timingChanged();
}

// Linking reloads the values through the master. Unlinking with null reloads nothing: values read
// earlier through the master stay until refreshFromMaster or finishLoading runs.
void CICalendarComponentRecur::setMaster(CICalendarComponentRecur* master) {
    master_ = master != nullptr ? master : this;
    if (asMaster()) initFromMaster();
}

// finishLoading runs first, now with the master's values available. Without its own DTSTART, the
// instance starts at its RECURRENCE-ID rather than at the master's DTSTART that the fallback read.
// Without its own DTEND or DURATION, it takes the master's length. For example, a master running
// one hour yields an end one hour after that RECURRENCE-ID.
void CICalendarComponentRecur::initFromMaster() {
    finishLoading();
    const bool ownStart = hasProperty(kDTStart);
    const bool ownDuration = hasProperty(kDuration);
    if (!ownStart) start_ = recurrenceId_;
    if (!hasProperty(kDTEnd) && !ownDuration) {
        end_ = master_->instanceEndAt(start_);
    } else if (ownDuration && !ownStart && loadDuration(kDuration, duration_)) {
        end_ = start_.plusDuration(duration_);
        lengthIsDuration_ = true;
    }
    timingChanged();
}

void CICalendarComponentRecur::refreshFromMaster() {
    if (asMaster())
        initFromMaster();
    else
        finishLoading();
}

// Unknown timing never matches. Without a recurrence set, the test is strict overlap: an event
// ending exactly at the period's start, or starting at its end, is outside. With a set, the test
// is whether expanding it from DTSTART over the period yields any start.
bool CICalendarComponentRecur::isWithinPeriod(const CICalendarPeriod& period) {
    if (hasUnusableTiming()) return false;
    if (recurrenceSet_ == nullptr || recurrenceSet_->isEmpty())
        return end_.compare(period.getStart()) > 0 && start_.compare(period.getEnd()) < 0;
    std::vector<CICalendarDateTime> starts;
    recurrenceSet_->expand(start_, period, starts);
    return !starts.empty();
}

bool CICalendarComponentRecur::expandInstances(const CICalendarPeriod& period,
                                               std::vector<CICalendarComponentExpandedShared>& out) {
    // Reset first, so that wasExpansionCut describes this call only.
    expansionCut_ = false;
    // Its times are not known: an instance would stand at a time nobody wrote.
    if (hasUnusableTiming()) return true;
    // An overridden instance passes its RECURRENCE-ID, so initInstance marks it recurring and uses
    // its own start and end.
    if (recurrenceSet_ == nullptr || recurrenceSet_->isEmpty() || isOverride_) {
        if (isWithinPeriod(period))
            out.push_back(std::make_shared<CICalendarComponentExpanded>(this, isOverride_ ? &recurrenceId_ : nullptr));
        return true;
    }
    std::vector<CICalendarDateTime> starts;
    // expand returns false when a rule's work bound stopped it early.
    expansionCut_ = !recurrenceSet_->expand(start_, period, starts);
    CICalendar* calendar = CICalendar::getCalendar(getCalendarRef());
    if (calendar == nullptr) return !expansionCut_;
    CICalendarComponentDB& store = calendar->getVEventDB();
    std::vector<CICalendarDateTime> ids;
    // The recorded RECURRENCE-IDs include those whose instance has left the store. A start is
    // dropped when any of them is the same instance by isSameInstance.
    store.getRecurrenceIds(getUID(), ids);
    // Those instances are the overridden components themselves, expanded on their own.
    starts.erase(std::remove_if(starts.begin(), starts.end(),
                                [&](const CICalendarDateTime& t) {
                                    return std::any_of(ids.begin(), ids.end(), [&](const CICalendarDateTime& id) {
                                        return id.isSameInstance(t);
                                    });
                                }),
                 starts.end());
    std::vector<CICalendarComponent*> overrides;
    // Overrides are only fetched when some RECURRENCE-ID is recorded, since none can exist
    // otherwise.
    if (!ids.empty()) store.getOverriddenInstances(overrides, getUID());
    std::vector<CICalendarComponentRecur*> prior, future;
    // Only overrides with a RANGE can govern other starts; an override of a single instance
    // governs none here.
    for (CICalendarComponent* component : overrides) {
        auto* instance = dynamic_cast<CICalendarComponentRecur*>(component);
        if (instance == nullptr) continue;
        if (instance->rangeThisAndPrior_) prior.push_back(instance);
        if (instance->rangeThisAndFuture_) future.push_back(instance);
    }
    std::stable_sort(prior.begin(), prior.end(), compareByStart);
    std::stable_sort(future.begin(), future.end(), compareByStart);
    // The master governs by default. The latest-starting THISANDPRIOR override governs when its
    // start lies after t. Then the latest-starting THISANDFUTURE override whose start lies before
    // t takes over. For example, with future overrides starting on days 3 and 7, a start on day 8
    // gets day 7's and day 5 gets day 3's. A start on day 2 keeps the master, or the prior
    // override.
    for (const CICalendarDateTime& t : starts) {
        CICalendarComponentRecur* governing = this;
        if (!prior.empty() && prior.back()->start_.compare(t) > 0) governing = prior.back();
        for (auto it = future.rbegin(); it != future.rend(); ++it) {
            if ((*it)->start_.compare(t) < 0) {
                governing = *it;
                break;
            }
        }
        // The governing component's initInstance shifts the start t when an override governs it.
        out.push_back(std::make_shared<CICalendarComponentExpanded>(governing, &t));
    }
    return !expansionCut_;
}

CICalendarDateTime CICalendarComponentRecur::instanceEndAt(const CICalendarDateTime& t) const {
    // Example: DTSTART 09:00 and DTEND 10:30 give t plus 5400 exact seconds. A DURATION of P1D
    // instead adds a calendar day.
    if (lengthIsDuration_) return t.plusDuration(duration_);
    return t.plusExactSeconds(end_.difference(start_).getTotalSeconds());
}

// Four cases. A null t gives the component's own times and a non-recurring instance. A master
// places the instance at t with its length. An override at its own RECURRENCE-ID keeps its own
// times. Any other t is a start governed through RANGE.
void CICalendarComponentRecur::initInstance(CICalendarComponentExpanded& instance, const CICalendarDateTime* t) const {
    if (t == nullptr) {
        instance.instanceStart_ = start_;
        instance.instanceEnd_ = end_;
        instance.recurring_ = false;
        return;
    }
    instance.recurring_ = true;
    if (!isOverride_) {
        instance.instanceStart_ = *t;
        instance.instanceEnd_ = instanceEndAt(*t);
    } else if (t->compare(recurrenceId_) == 0) {
        instance.instanceStart_ = start_;
        instance.instanceEnd_ = end_;
    } else {
        // An instance governed through RANGE moves as the override moved its own instance.
        instance.instanceStart_ = t->plusDuration(start_.difference(recurrenceId_));
        instance.instanceEnd_ = instanceEndAt(instance.instanceStart_);
    }
}

// All-day instances come before timed ones. Among all-day instances only the start decides, so
// equal starts compare equal. Among timed ones, equal starts put the longer instance first: ends
// at 11:00 and 10:00 from the same 09:00 order the 11:00 one first. The earlier DTSTAMP breaks
// remaining ties.
bool CICalendarComponentRecur::compareExpanded(const CICalendarComponentExpandedShared& a,
                                               const CICalendarComponentExpandedShared& b) {
    const bool aDate = a->instanceStart_.isDateOnly();
    const bool bDate = b->instanceStart_.isDateOnly();
    if (aDate != bDate) return aDate;
    const int start = a->instanceStart_.compare(b->instanceStart_);
    if (aDate || start != 0) return start < 0;
    const int end = a->instanceEnd_.compare(b->instanceEnd_);
    if (end != 0) return end > 0;
    return a->component_->dtstamp_.compare(b->component_->dtstamp_) < 0;
}

bool CICalendarComponentRecur::compareByStart(const CICalendarComponentRecur* a, const CICalendarComponentRecur* b) {
    // With stable_sort in expandInstances, overrides equal here keep the order the store returned.
    const int order = a->start_.compare(b->start_);
    if (order != 0) return order < 0;
    return a->start_.isDateOnly() && !b->start_.isDateOnly();
}

}  // namespace iCal
