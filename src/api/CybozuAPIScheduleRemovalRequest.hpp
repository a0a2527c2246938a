#pragma once
#include "api/CybozuAPIScheduleChangeRequest.hpp"

namespace Orvy {
namespace API {

// Takes a schedule off the user's calendar: removing it and leaving it send the same parameters
// under their own action names.
class CybozuAPIScheduleRemovalRequest : public CybozuAPIScheduleChangeRequest {
public:
    std::string getAction() const override;
    void writeParameters(Poco::XML::Document* document, Poco::XML::Element* parameters) const override;

protected:
    CybozuAPIScheduleRemovalRequest(const Entity::DnNUser& u, const Entity::CybozuSchedulePtr& s,
                                    const std::string& typeCode, const std::string& localDate, const char* singleAction,
                                    const char* repeatAction);

private:
    const char* singleAction;
    const char* repeatAction;
};

}  // namespace API
}  // namespace Orvy
