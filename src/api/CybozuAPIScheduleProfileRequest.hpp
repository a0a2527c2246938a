/*
 * Declares the schedule-service request for the user's profiles; it names its action and writes
 * one attribute from a flag.
 */
#pragma once
#include "api/CybozuAPIBaseRequest.hpp"

namespace Orvy {
namespace API {

// "ScheduleGetProfiles", always with the system profile.
class CybozuAPIScheduleProfileRequest : public CybozuAPIBaseRequest {
public:
    explicit CybozuAPIScheduleProfileRequest(const Entity::DnNUser& u) : CybozuAPIBaseRequest(u) {}

    int getApiKind() const override { return kScheduleApi; }
    std::string getAction() const override { return "ScheduleGetProfiles"; }
    void writeParameters(Poco::XML::Document* document, Poco::XML::Element* parameters) const override;

private:
    // Starts true and nothing shown changes it, so the attribute is sent as true.
    bool includeSystemProfile = true;
};

}  // namespace API
}  // namespace Orvy
