#pragma once
#include "api/CybozuAPIBaseRequest.hpp"
#include "api/CybozuSchedule.hpp"

namespace Orvy {
namespace API {

// Takes the user off a schedule ("ScheduleLeaveEvents", or "ScheduleLeaveEventsFromRepeatEvent").
class CybozuAPIScheduleLeaveRequest : public CybozuAPIBaseRequest {
public:
    // The type code becomes the operation type, the local date (YYYYMMDD) the groupware date.
    CybozuAPIScheduleLeaveRequest(const Entity::DnNUser& user, const Entity::CybozuSchedulePtr& schedule,
                              const std::string& typeCode, const std::string& localDate);

    int getApiKind() const override { return 1; }
    std::string getAction() const override;
    void writeParameters(Poco::XML::Document* document, Poco::XML::Element* parameters) const override;

private:
    Entity::CybozuSchedulePtr schedule;
    std::string operationType;
    std::string date;
};

}  // namespace API
}  // namespace Orvy
