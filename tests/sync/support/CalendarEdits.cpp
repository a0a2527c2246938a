/*
 * Helpers that change the calendar stored in a SyncHome the way a client would between runs, and
 * that read what a calendar shows. editCalendar is one load, edit and save round: it loads the
 * stored row into a CICalendar, runs the edit, and writes data and cache back through
 * saveCalendarCache and putCalendarRow. addToStoredCalendar parses extra VEVENT text into the
 * loaded calendar inside that round. instancesOnDay expands over the Tokyo day bounds that
 * tokyoTime builds.
 */
#include "sync/support/CalendarEdits.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarProperty.hpp"
#include "sync/CalendarRowText.hpp"

namespace synctest {

void editCalendar(SyncHome& home, const std::function<void(iCal::CICalendar&)>& edit) {
    auto calendar = home.calendar();
    edit(*calendar);
    std::string data, cache;
    Orvy::saveCalendarCache(*calendar, data, cache);
    home.putCalendarRow(data, cache);
}

void addToStoredCalendar(SyncHome& home, const std::string& vevents) {
    editCalendar(home, [&](iCal::CICalendar& calendar) {
        std::istringstream in(testsupport::calendarText(vevents));
        // A failed parse throws out of the edit before anything is saved, so the stored row stays
        // as it was.
        if (!calendar.parse(in)) throw std::runtime_error("calendar text not read");
    });
}

iCal::CICalendarVEvent* findBySummary(iCal::CICalendar& calendar, const std::string& summary) {
    for (const auto& entry : calendar.getVEventDB()) {
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(entry.second);
        // Entries that are not VEvents are skipped, and the first match in the DB's order wins.
        if (event != nullptr && event->getSummary() == summary) return event;
    }
    return nullptr;
}

void stampEdited(iCal::CICalendarVEvent& event) {
    event.removeProperties("LAST-MODIFIED");
    iCal::CICalendarDateTime stamp;
    stamp.parse("20300101T000000Z");
    event.addProperty(iCal::CICalendarProperty("LAST-MODIFIED", stamp));
}

iCal::CICalendarDateTime tokyoTime(int dayOffset, const std::string& hhmmss) {
    iCal::CICalendarDateTime value;
    value.parse(compactDay(dayOffset) + "T" + hhmmss);
    value.setTimezoneID("Asia/Tokyo");
    return value;
}

std::vector<std::string> instancesOnDay(iCal::CICalendar& calendar, int dayOffset) {
    std::vector<iCal::CICalendarComponentExpandedShared> expanded;
    calendar.getExpandedVEvents(
        iCal::CICalendarPeriod(tokyoTime(dayOffset, "000000"), tokyoTime(dayOffset + 1, "000000")), expanded);
    std::vector<std::string> seen;
    for (const auto& instance : expanded) {
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(instance->getComponent());
        seen.push_back((event != nullptr ? event->getSummary() : std::string("?")) + "@" +
                       instance->getInstanceStart().getText());
    }
    // Sorting makes the list independent of the order in which expansion returns instances.
    std::sort(seen.begin(), seen.end());
    return seen;
}

}  // namespace synctest
