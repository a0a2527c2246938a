/*
 * Builds the state that schedule changes share: the schedule is kept as given, and the type code
 * and local date are each converted once, at construction, into the operation type and groupware
 * date.
 */
#include "api/CybozuAPIScheduleChangeRequest.hpp"

namespace Orvy {
namespace API {

CybozuAPIScheduleChangeRequest::CybozuAPIScheduleChangeRequest(const Entity::DnNUser& u,
                                                               const Entity::CybozuSchedulePtr& s,
                                                               const std::string& typeCode,
                                                               const std::string& localDate)
    : CybozuAPIBaseRequest(u), schedule(s), operationType(toOperationType(typeCode)), date(toRequestDate(localDate)) {}

}  // namespace API
}  // namespace Orvy
