#pragma once
#include "api/CybozuAPIBaseResponse.hpp"
#include "api/CybozuSchedule.hpp"

namespace Orvy {
namespace API {

// The answer of an addition or modification: the stored schedule and, for a modified repeat,
// the repeat as it was before.
class CybozuAPIScheduleEntryResponse : public CybozuAPIBaseResponse {
public:
    bool readResult(const XmlElement* soapBody) override;

    Entity::CybozuSchedulePtr getSchedule() const { return schedule; }
    Entity::CybozuSchedulePtr getOriginalSchedule() const { return originalSchedule; }

private:
    Entity::CybozuSchedulePtr schedule;
    Entity::CybozuSchedulePtr originalSchedule;
};

}  // namespace API
}  // namespace Orvy
