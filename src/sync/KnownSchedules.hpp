#pragma once
// The user's groupware schedules as the run knows them: the period's, as fetched, followed by the
// run's own additions, changes and removals. An event about to be sent looks here for an equal
// schedule instead of asking the groupware for its span again, so a first run costs no request per
// addition and no walk over every schedule.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/CybozuSchedule.hpp"
#include "api/CybozuSchedules.hpp"

namespace Orvy {

class KnownSchedules {
public:
    // Starts over from a period's fetch.
    void reset(const Entity::CybozuSchedules& fetched);
    // A schedule the groupware stored for the run (added or changed); replaces the one of its id.
    void put(const Entity::CybozuSchedulePtr& schedule);
    // A schedule gone as a whole for the user (deleted, or left).
    void erase(const std::string& sid);
    // The known schedules that share the target's repeat condition, first timed entry or first
    // day entry, in ascending id text: all that can be equal to it, and more.
    std::vector<Entity::CybozuSchedulePtr> candidates(const Entity::CybozuSchedule& target) const;
    std::size_t size() const { return byId_.size(); }

private:
    struct Known {
        Entity::CybozuSchedulePtr schedule;
        mutable std::vector<std::string> keys;  // empty until the keys are made
    };
    // The times an equal schedule must share, one key per kind the schedule holds.
    static std::vector<std::string> keysOf(const Entity::CybozuSchedule& schedule);
    void addKeys(const std::string& sid, const Known& known) const;
    // The keys are made at the first search: a run that sends no event needs none, and a first run
    // into the calendar fetches every schedule of the period.
    void makeKeys() const;

    std::map<std::string, Known> byId_;
    mutable std::unordered_map<std::string, std::vector<std::string>> byKey_;
    mutable bool keyed_ = false;
};

}  // namespace Orvy
