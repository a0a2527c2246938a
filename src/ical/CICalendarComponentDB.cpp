#include "ical/CICalendarComponentDB.hpp"

#include <algorithm>

#include "ical/CICalendarComponentRecur.hpp"

namespace iCal {

bool CICalendarComponentDB::addComponent(CICalendarComponent* component) {
    const std::string key = component->getMapKey();
    if (key.empty()) return false;
    const auto held = find(key);
    if (held != end() && held->second != nullptr) {
        if (held->second->getSequence() >= component->getSequence()) return false;
        delete held->second;
        held->second = component;
    } else {
        (*this)[key] = component;
    }
    if (auto* recur = dynamic_cast<CICalendarComponentRecur*>(component)) {
        if (recur->hasRecurrenceID()) {
            recurrenceIds_[recur->getUID()].push_back(recur->getRecurrenceID());
            auto* master = dynamic_cast<CICalendarComponentRecur*>(findComponent("u:" + recur->getUID()));
            if (master != nullptr) {
                recur->setMaster(master);
                recur->initFromMaster();
            }
        } else {
            const auto ids = recurrenceIds_.find(recur->getUID());
            if (ids != recurrenceIds_.end()) {
                for (const CICalendarDateTime& id : ids->second) {
                    if (CICalendarComponentRecur* instance = findOverriddenInstance(recur->getUID(), id)) {
                        instance->setMaster(recur);
                        instance->initFromMaster();
                    }
                }
            }
        }
    }
    component->markChangedDeep();
    return true;
}

CICalendarComponent* CICalendarComponentDB::findComponent(const std::string& key) const {
    const auto it = find(key);
    return it == end() ? nullptr : it->second;
}

void CICalendarComponentDB::getRecurrenceIds(const std::string& uid, std::vector<CICalendarDateTime>& ids) const {
    const auto it = recurrenceIds_.find(uid);
    if (it != recurrenceIds_.end()) ids = it->second;
}

void CICalendarComponentDB::getOverriddenInstances(std::vector<CICalendarComponentRecur*>& out,
                                                   const std::string& uid) const {
    const auto it = recurrenceIds_.find(uid);
    if (it == recurrenceIds_.end()) return;
    for (const CICalendarDateTime& id : it->second) {
        CICalendarComponentRecur* instance = findOverriddenInstance(uid, id);
        // An instance listed twice (replaced under the same key) is handed out once.
        if (instance != nullptr && std::find(out.begin(), out.end(), instance) == out.end()) out.push_back(instance);
    }
}

CICalendarComponentRecur* CICalendarComponentDB::findOverriddenInstance(const std::string& uid,
                                                                        const CICalendarDateTime& id) const {
    return dynamic_cast<CICalendarComponentRecur*>(findComponent("r:" + uid + id.getText()));
}

void CICalendarComponentDB::clearComponents() {
    for (auto& entry : *this) {
        entry.second->markChangedDeep();
        delete entry.second;
    }
    clear();
}

}  // namespace iCal
