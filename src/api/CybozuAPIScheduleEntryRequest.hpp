#pragma once
#include "api/CybozuAPIScheduleChangeRequest.hpp"

namespace Orvy {
namespace API {

// Adds a schedule ("ScheduleAddEvents") or changes one ("ScheduleModifyEvents", or
// "ScheduleModifyRepeatEvents" for an existing repeat schedule).
class CybozuAPIScheduleEntryRequest : public CybozuAPIScheduleChangeRequest {
public:
    // The type code becomes the operation type, the local date (YYYYMMDD) the groupware date.
    CybozuAPIScheduleEntryRequest(const Entity::DnNUser& u, const Entity::CybozuSchedulePtr& s,
                                  const std::string& typeCode, const std::string& localDate)
        : CybozuAPIScheduleChangeRequest(u, s, typeCode, localDate) {}

    std::string getAction() const override;
    void writeParameters(Poco::XML::Document* document, Poco::XML::Element* parameters) const override;
};

}  // namespace API
}  // namespace Orvy
