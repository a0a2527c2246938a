#pragma once
#include "api/CybozuAPIScheduleRemovalRequest.hpp"

namespace Orvy {
namespace API {

// Removes a schedule ("ScheduleRemoveEvents", or "ScheduleRemoveEventsFromRepeatEvent" for a repeat).
class CybozuAPIScheduleDeleteRequest : public CybozuAPIScheduleRemovalRequest {
public:
    // The type code becomes the operation type, the local date (YYYYMMDD) the groupware date.
    CybozuAPIScheduleDeleteRequest(const Entity::DnNUser& u, const Entity::CybozuSchedulePtr& s,
                                   const std::string& typeCode, const std::string& localDate)
        : CybozuAPIScheduleRemovalRequest(u, s, typeCode, localDate, "ScheduleRemoveEvents",
                                          "ScheduleRemoveEventsFromRepeatEvent") {}
};

}  // namespace API
}  // namespace Orvy
