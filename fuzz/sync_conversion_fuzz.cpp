// Feeds arbitrary bytes through both conversions: every element read as a groupware schedule is
// turned into a calendar event (with its occurrences when divided), and that event back into a
// schedule. The raw bytes also go through the date-time text reader. Library and system
// exceptions are intended outcomes; crashes, hangs, leaks and undefined behaviour are not.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "api/CybozuSchedule.hpp"
#include "api/XmlShapeGuard.hpp"
#include "api/XmlTree.hpp"
#include "db/ServiceManager.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/CalendarToCybozuDTO.hpp"
#include "sync/CybozuToCalendarDTO.hpp"

namespace {

void convert(const Orvy::Entity::CybozuSchedulePtr& schedule) {
    iCal::CICalendar calendar;
    const iCal::CICalendarDateTime periodStart(2014, 1, 1);
    const iCal::CICalendarDateTime periodEnd(2014, 12, 31);
    std::unique_ptr<iCal::CICalendarComponent> owned = iCal::CICalendarVEvent::create(calendar.getRef());
    auto* event = static_cast<iCal::CICalendarVEvent*>(owned.get());
    try {
        Orvy::CybozuToCalendarDTO conversion(Orvy::ConversionMode::kAddSingle, &calendar, schedule, event);
        if (conversion.isDivisionType()) {
            Orvy::Occurrences occurrences;
            conversion.expandOccurrences(periodStart, periodEnd, occurrences);
        }
        conversion.copy();
        calendar.addNewComponent(std::move(owned));
        Orvy::CalendarToCybozuDTO back(Orvy::ConversionMode::kAddSingle, &calendar, event,
                                       boost::make_shared<Orvy::Entity::CybozuSchedule>(), 15);
        back.copy();
        if (back.isDivisionType()) {
            Orvy::Occurrences occurrences;
            Orvy::CalendarToCybozuDTO::expandOccurrences(periodEnd, periodStart, calendar, *event, occurrences);
        }
        (void)back.getTarget()->toLogLine(true);
        (void)Orvy::OrvyDTO::dumpSchedule(*event);
    } catch (const std::exception&) {
    }
}

}  // namespace

// The resynchronisation switch reads vesk.ini: give it a home folder of its own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char home[] = "/tmp/vesk-sync-fuzz-XXXXXX";
    if (mkdtemp(home)) Orvy::Service::serviceManager.setHomePath(home);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)Orvy::OrvyDTO::toDateTime(text);
    try {
        Orvy::API::checkXmlShape(text);
        const Orvy::API::XmlTree document(text);
        for (const Orvy::API::XmlElement& element : document) {
            try {
                convert(Orvy::Entity::CybozuSchedule::fromXml(&element));
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
