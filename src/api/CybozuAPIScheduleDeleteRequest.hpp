#pragma once
#include "api/CybozuAPIBaseRequest.hpp"
#include "api/CybozuSchedule.hpp"

namespace Orvy {
namespace API {

// Removes a schedule ("ScheduleRemoveEvents", or "ScheduleRemoveEventsFromRepeatEvent" for a repeat).
class CybozuAPIScheduleDeleteRequest : public CybozuAPIBaseRequest {
public:
    // The type code becomes the operation type, the local date (YYYYMMDD) the groupware date.
    CybozuAPIScheduleDeleteRequest(const Entity::DnNUser& user, const Entity::CybozuSchedulePtr& schedule,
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
