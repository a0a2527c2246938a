/*
 * Builds the parameters that removing and leaving a schedule share. The schedule's repeat flag
 * chooses both the action name, one of the two texts given to the constructor, and the parameter
 * shape: a plain event_id text element for a single schedule, or an operation element carrying the
 * event id, operation type and date for a repeating one.
 */
#include "api/CybozuAPIScheduleRemovalRequest.hpp"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>

namespace Orvy {
namespace API {

// Only the two pointers are stored, not the texts, so they must outlive the request; the leave
// request passes string literals.
CybozuAPIScheduleRemovalRequest::CybozuAPIScheduleRemovalRequest(const Entity::DnNUser& u,
                                                                 const Entity::CybozuSchedulePtr& s,
                                                                 const std::string& typeCode,
                                                                 const std::string& localDate, const char* single,
                                                                 const char* repeat)
    : CybozuAPIScheduleChangeRequest(u, s, typeCode, localDate), singleAction(single), repeatAction(repeat) {}

std::string CybozuAPIScheduleRemovalRequest::getAction() const {
    // The same test as in writeParameters, so the action and the parameters always agree.
    return schedule->isRepeat() ? repeatAction : singleAction;
}

void CybozuAPIScheduleRemovalRequest::writeParameters(Poco::XML::Document* document,
                                                      Poco::XML::Element* parameters) const {
    if (!schedule->isRepeat()) {
        appendTextElement(document, parameters, "event_id", schedule->id);
        return;
    }
    // For a repeating schedule, type and date choose which occurrences the operation touches.
    Poco::AutoPtr<Poco::XML::Element> operation = document->createElement("operation");
    operation->setAttribute("event_id", schedule->id);
    operation->setAttribute("type", operationType);
    operation->setAttribute("date", date);
    parameters->appendChild(operation);
}

}  // namespace API
}  // namespace Orvy
