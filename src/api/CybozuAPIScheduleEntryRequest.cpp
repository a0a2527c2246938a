/*
 * Chooses the schedule operation from the schedule itself and writes its parameters: an addition
 * or plain modification puts the bare event under the parameters, while a repeat modification
 * wraps it in an operation element carrying the type and date.
 */
#include "api/CybozuAPIScheduleEntryRequest.hpp"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>

namespace Orvy {
namespace API {

std::string CybozuAPIScheduleEntryRequest::getAction() const {
    // An id of "-1" always adds, even when the schedule is a repeat.
    if (schedule->id == "-1") return "ScheduleAddEvents";
    return schedule->isRepeat() ? "ScheduleModifyRepeatEvents" : "ScheduleModifyEvents";
}

void CybozuAPIScheduleEntryRequest::writeParameters(Poco::XML::Document* document,
                                                    Poco::XML::Element* parameters) const {
    Poco::AutoPtr<Poco::XML::Element> event = Entity::CybozuSchedule::toXml(document, *schedule);
    if (getAction() != "ScheduleModifyRepeatEvents") {
        parameters->appendChild(event);
        return;
    }
    Poco::AutoPtr<Poco::XML::Element> operation = document->createElement("operation");
    operation->setAttribute("type", operationType);
    operation->setAttribute("date", date);
    operation->appendChild(event);
    parameters->appendChild(operation);
}

}  // namespace API
}  // namespace Orvy
