#pragma once
#include <set>

#include "api/CybozuAPIBaseRequest.hpp"
#include "ical/CICalendarDateTime.hpp"

namespace Orvy {
namespace API {

// The schedules of a period ("ScheduleGetEvents") or of a set of ids ("ScheduleGetEventsById").
class CybozuAPIScheduleInfoRequest : public CybozuAPIBaseRequest {
public:
    CybozuAPIScheduleInfoRequest(const Entity::DnNUser& u, const iCal::CICalendarDateTime& start,
                                 const iCal::CICalendarDateTime& end);
    CybozuAPIScheduleInfoRequest(const Entity::DnNUser& u, const std::string& scheduleId);
    // An empty set asks for the period of the default date-times.
    CybozuAPIScheduleInfoRequest(const Entity::DnNUser& u, const std::set<std::string>& scheduleIds);

    int getApiKind() const override { return kScheduleApi; }
    std::string getAction() const override;
    void writeParameters(Poco::XML::Document* document, Poco::XML::Element* parameters) const override;

private:
    iCal::CICalendarDateTime start;
    iCal::CICalendarDateTime end;
    std::set<std::string> ids;
};

}  // namespace API
}  // namespace Orvy
