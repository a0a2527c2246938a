#pragma once
#include "api/CybozuAPIScheduleRemovalRequest.hpp"

namespace Orvy {
namespace API {

// Takes the user off a schedule ("ScheduleLeaveEvents", or "ScheduleLeaveEventsFromRepeatEvent").
class CybozuAPIScheduleLeaveRequest : public CybozuAPIScheduleRemovalRequest {
public:
    // The type code becomes the operation type, the local date (YYYYMMDD) the groupware date.
    CybozuAPIScheduleLeaveRequest(const Entity::DnNUser& u, const Entity::CybozuSchedulePtr& s,
                                  const std::string& typeCode, const std::string& localDate)
        : CybozuAPIScheduleRemovalRequest(u, s, typeCode, localDate, "ScheduleLeaveEvents",
                                          "ScheduleLeaveEventsFromRepeatEvent") {}
};

}  // namespace API
}  // namespace Orvy
