/*
 * Builds the schedule query: a period request puts its start and end as attributes of the
 * parameters, an id request lists one event_id element per id, and the action follows from whether
 * the id set is empty.
 */
#include "api/CybozuAPIScheduleInfoRequest.hpp"

#include <Poco/DOM/Element.h>

#include "app/StringUtil.hpp"

namespace Orvy {
namespace API {
namespace {

// The fields as they are, no zone conversion: the client hands in date-only values at midnight.
std::string periodText(const iCal::CICalendarDateTime& t) {
    return format("%4d-%02d-%02dT%02d:%02d:%02dZ", t.getYear(), t.getMonth(), t.getDay(), t.getHours(), t.getMinutes(),
                  t.getSeconds());
}

}  // namespace

CybozuAPIScheduleInfoRequest::CybozuAPIScheduleInfoRequest(const Entity::DnNUser& u, const iCal::CICalendarDateTime& s,
                                                           const iCal::CICalendarDateTime& e)
    : CybozuAPIBaseRequest(u), start(s), end(e) {}

// A single id becomes a one-element set, so it takes the by-id path.
CybozuAPIScheduleInfoRequest::CybozuAPIScheduleInfoRequest(const Entity::DnNUser& u, const std::string& scheduleId)
    : CybozuAPIBaseRequest(u), ids{scheduleId} {}

// The set has already dropped duplicate ids, so each is sent once, in the set's ascending string
// order.
CybozuAPIScheduleInfoRequest::CybozuAPIScheduleInfoRequest(const Entity::DnNUser& u,
                                                           const std::set<std::string>& scheduleIds)
    : CybozuAPIBaseRequest(u), ids(scheduleIds) {}

std::string CybozuAPIScheduleInfoRequest::getAction() const {
    // Any non-empty id set selects the by-id operation, leaving start and end unused.
    return ids.empty() ? "ScheduleGetEvents" : "ScheduleGetEventsById";
}

void CybozuAPIScheduleInfoRequest::writeParameters(Poco::XML::Document* document,
                                                   Poco::XML::Element* parameters) const {
    if (ids.empty()) {
        parameters->setAttribute("start", periodText(start));
        parameters->setAttribute("end", periodText(end));
        return;
    }
    for (const auto& id : ids) appendTextElement(document, parameters, "event_id", id);
}

}  // namespace API
}  // namespace Orvy
