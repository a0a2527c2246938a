#pragma once
#include "api/CybozuAPIBaseRequest.hpp"
#include "api/CybozuSchedule.hpp"

namespace Orvy {
namespace API {

// A schedule-service request that changes one schedule: it carries the schedule, the groupware
// operation type and the groupware date.
class CybozuAPIScheduleChangeRequest : public CybozuAPIBaseRequest {
public:
    int getApiKind() const override { return kScheduleApi; }

protected:
    // The type code becomes the operation type, the local date (YYYYMMDD) the groupware date.
    CybozuAPIScheduleChangeRequest(const Entity::DnNUser& u, const Entity::CybozuSchedulePtr& s,
                                   const std::string& typeCode, const std::string& localDate);

    Entity::CybozuSchedulePtr schedule;
    std::string operationType;
    std::string date;
};

}  // namespace API
}  // namespace Orvy
