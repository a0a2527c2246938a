#pragma once
#include <list>

#include "api/CybozuAPIBaseResponse.hpp"
#include "api/CybozuSchedule.hpp"

namespace Orvy {
namespace API {

// The answer of "ScheduleGetEvents" and "ScheduleGetEventsById": the schedules in answer order.
class CybozuAPIScheduleInfoResponse : public CybozuAPIBaseResponse {
public:
    bool readResult(const XmlElement* soapBody) override;

    const std::list<Entity::CybozuSchedulePtr>& getSchedules() const { return schedules; }

private:
    std::list<Entity::CybozuSchedulePtr> schedules;
};

}  // namespace API
}  // namespace Orvy
