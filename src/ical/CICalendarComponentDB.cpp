#include "ical/CICalendarComponentDB.hpp"

#include <algorithm>
#include <functional>

#include "ical/CICalendarComponent.hpp"
#include "ical/CICalendarComponentRecur.hpp"

namespace iCal {

bool CICalendarComponentDB::addComponent(std::unique_ptr<CICalendarComponent>& component) {
    if (!component) return false;
    const std::string key = component->getMapKey();
    if (key.empty()) return false;
    const auto place = lower_bound(key);
    CICalendarComponent* stored = nullptr;
    if (place != end() && place->first == key) {
        if (place->second->getSequence() >= component->getSequence()) return false;
        std::unique_ptr<CICalendarComponent> displaced = release(key);
        stored = component.release();
        emplace(key, stored);
    } else {
        stored = component.release();
        emplace_hint(place, key, stored);
    }
    if (auto* recur = dynamic_cast<CICalendarComponentRecur*>(stored)) {
        if (recur->hasRecurrenceID()) {
            recurrenceIds_[recur->getUID()].push_back(recur->getRecurrenceID());
            if (auto* master = dynamic_cast<CICalendarComponentRecur*>(findComponent("u:" + recur->getUID()))) {
                recur->setMaster(master);
            }
        } else {
            const auto ids = recurrenceIds_.find(recur->getUID());
            if (ids != recurrenceIds_.end()) {
                for (const CICalendarDateTime& rid : ids->second) {
                    auto* instance =
                        dynamic_cast<CICalendarComponentRecur*>(findOverriddenInstance(recur->getUID(), rid));
                    if (instance != nullptr) instance->setMaster(recur);
                }
            }
        }
    }
    stored->markChangedDeep();
    return true;
}

CICalendarComponent* CICalendarComponentDB::findComponent(const std::string& key) const {
    const auto found = find(key);
    return found == end() ? nullptr : found->second;
}

void CICalendarComponentDB::getRecurrenceIds(const std::string& uid, std::vector<CICalendarDateTime>& ids) const {
    const auto found = recurrenceIds_.find(uid);
    if (found != recurrenceIds_.end()) ids = found->second;
}

void CICalendarComponentDB::getOverriddenInstances(std::vector<CICalendarComponent*>& instances,
                                                   const std::string& uid) const {
    const auto found = recurrenceIds_.find(uid);
    if (found == recurrenceIds_.end()) return;
    const auto first = static_cast<std::ptrdiff_t>(instances.size());
    for (const CICalendarDateTime& rid : found->second) {
        CICalendarComponent* instance = findOverriddenInstance(uid, rid);
        // The index lists a RECURRENCE-ID once per addition; each held instance goes out once.
        if (instance != nullptr && std::find(instances.begin() + first, instances.end(), instance) == instances.end())
            instances.push_back(instance);
    }
}

CICalendarComponent* CICalendarComponentDB::findOverriddenInstance(const std::string& uid,
                                                                   const CICalendarDateTime& rid) const {
    return findComponent("r:" + uid + rid.getText());
}

std::unique_ptr<CICalendarComponent> CICalendarComponentDB::release(const std::string& key) {
    const auto found = find(key);
    if (found == end()) return nullptr;
    std::unique_ptr<CICalendarComponent> component(found->second);
    erase(found);
    detachInstances(*component);
    return component;
}

void CICalendarComponentDB::detachInstances(const CICalendarComponent& master) {
    const auto ids = recurrenceIds_.find(master.getUID());
    if (ids == recurrenceIds_.end()) return;
    for (const CICalendarDateTime& rid : ids->second) {
        auto* instance = dynamic_cast<CICalendarComponentRecur*>(findOverriddenInstance(master.getUID(), rid));
        if (instance != nullptr && instance->getMaster() == &master) instance->setMaster(nullptr);
    }
}

void CICalendarComponentDB::clearComponents() {
    for (auto& entry : *this) entry.second->markChanged();
    destroyComponents();
}

void CICalendarComponentDB::destroyComponents() {
    // In the order they lie in memory, about the order they were read: in key order the frees
    // of a large calendar jumped across the whole heap and cost more than reading it. No
    // component looks at another (an instance at its master) while it is destroyed.
    std::vector<CICalendarComponent*> held;
    held.reserve(size());
    for (auto& entry : *this) held.push_back(entry.second);
    clear();
    std::sort(held.begin(), held.end(), std::less<CICalendarComponent*>());
    for (CICalendarComponent* component : held) delete component;
}

}  // namespace iCal
