// What an event must be before anything is done for it on the groupware side: times that read,
// and, for a divided series, no more schedules than the settings allow.
#include <cerrno>
#include <cstdlib>

#include <boost/make_shared.hpp>

#include "app/Exception.hpp"
#include "app/Settings.hpp"
#include "app/StringUtil.hpp"
#include "db/Path.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/CalendarToCybozuDTO.hpp"
#include "sync/CybozuOperation.hpp"

namespace Orvy {
namespace {

constexpr int kDefaultDividedScheduleLimit = 500;

int dividedScheduleLimit() {
    const std::string text = getIniValue(DB::Path::getPath(DB::kPathSettingsFile), SettingsKey::SECTION,
                                         SettingsKey::DIVIDED_SCHEDULE_LIMIT);
    if (text.empty()) return kDefaultDividedScheduleLimit;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || end != text.c_str() + text.size() || errno == ERANGE || value < 0 || value > INT32_MAX)
        return kDefaultDividedScheduleLimit;
    return static_cast<int>(value);
}

}  // namespace

void CybozuOperation::requireUsableTiming(const iCal::CICalendarVEvent& event) {
    if (!event.hasUnusableTiming()) return;
    // Its times are not known: any request for it would carry invented times.
    throw CalendarObjectException(
        format("DTSTART, DTEND, DURATION OR RECURRENCE-ID DOES NOT READ MAPKEY[%s]", event.getMapKey()));
}

void CybozuOperation::requireSendable(iCal::CICalendarVEvent& event) {
    requireUsableTiming(event);
    iCal::CICalendar& calendar = context.calendar;
    if (!CalendarToCybozuDTO(ConversionMode::kAddSingle, &calendar, &event,
                             boost::make_shared<Entity::CybozuSchedule>(), 0)
             .isDivisionType())
        return;
    // Counted as they are sent.
    Occurrences occurrences;
    CalendarToCybozuDTO::expandOccurrences(context.periodStart(), context.periodEnd(), calendar, event, occurrences);
    const std::size_t count = occurrences.size();
    const int limit = dividedScheduleLimit();
    // One rule can stand for thousands of schedules; the groupware is not flooded with them.
    if (count > static_cast<std::size_t>(limit)) {
        throw FromCalendarToCybozuException(format("DIVIDED SCHEDULES OVER LIMIT MAPKEY[%s] COUNT[%d] LIMIT[%d]",
                                                   event.getMapKey(), static_cast<int>(count), limit));
    }
}

}  // namespace Orvy
