#pragma once
// The schedules a read operation fills, by id text in byte order.
#include <map>
#include <string>

#include "api/CybozuSchedule.hpp"

namespace Orvy {
namespace Entity {

class CybozuSchedules {
public:
    virtual ~CybozuSchedules() = default;

    // The first schedule of an id stays; a later one with the same id is dropped.
    void add(const CybozuSchedulePtr& schedule) { scheduleMap.insert(std::make_pair(schedule->id, schedule)); }
    void clear() { scheduleMap.clear(); }

    std::map<std::string, CybozuSchedulePtr> scheduleMap;
};

}  // namespace Entity
}  // namespace Orvy
