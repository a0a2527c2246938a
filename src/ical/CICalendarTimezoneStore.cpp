/*
 * Keeps two calendars that are built lazily and kept for the whole process: the shared store, and
 * a built-in calendar holding only the fixed Tokyo zone. Lookups try the store first, then the
 * built-in calendar, and offsets fall back to the system's zone data. shareTimezones copies zones
 * into the store, and includeNeededTimezones copies them out into a calendar. A generation counter
 * moves whenever the store's contents change, so callers can tell when cached offsets are stale.
 * takeTimezones and putBackTimezones swap the store's contents out and back for tests.
 */
#include "ical/CICalendarTimezoneStore.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarVTimezone.hpp"
#include "ical/CICalendarVTimezoneElement.hpp"
#include "ical/SystemTimezone.hpp"

namespace iCal {
namespace {

const char kBuiltInTZID[] = "Asia/Tokyo";
const char kBuiltInTokyo[] =
    "BEGIN:VCALENDAR\r\n"
    "BEGIN:VTIMEZONE\r\n"
    "TZID:Asia/Tokyo\r\n"
    "BEGIN:STANDARD\r\n"
    "DTSTART:19000101T000000\r\n"
    "TZOFFSETFROM:+0900\r\n"
    "TZOFFSETTO:+0900\r\n"
    "TZNAME:JST\r\n"
    "END:STANDARD\r\n"
    "END:VTIMEZONE\r\n"
    "END:VCALENDAR\r\n";

// Starts at 1 and only ever increments (unsigned, so it wraps). shareTimezones bumps it only when
// it copied something; take and put-back bump it every time.
uint32_t generation = 1;

// The component is cloned, so the source calendar keeps its own VTIMEZONE and the target owns an
// independent copy.
void addCopy(CICalendar& calendar, const CICalendarVTimezone& timezone) {
    std::unique_ptr<CICalendarComponent> copy = timezone.clone();
    calendar.getVTimezoneDB().addComponent(copy);
}

}  // namespace

CICalendar& CICalendarTimezoneStore::getStore() {
    // A function-local static, so the calendar is created once, on first call, and its
    // initialisation is thread-safe under C++11.
    static CICalendar* store = [] {
        auto* c = new CICalendar();  // never destroyed: offsets may be asked for at exit
        c->sharesTimezones_ = false;
        return c;
    }();
    return *store;
}

CICalendar& CICalendarTimezoneStore::getBuiltIn() {
    static CICalendar* calendar = [] {
        auto* c = new CICalendar();  // lives as long as the store
        c->sharesTimezones_ = false;
        // Parsed once, on first use. findTimezone reaches this calendar only for the built-in
        // TZID.
        std::istringstream in(kBuiltInTokyo);
        c->parse(in);
        return c;
    }();
    return *calendar;
}

CICalendarVTimezone* CICalendarTimezoneStore::findTimezone(const std::string& tzid) {
    // The store wins, so a parsed VTIMEZONE for "Asia/Tokyo" overrides the built-in one as soon as
    // it is shared.
    if (auto* stored = dynamic_cast<CICalendarVTimezone*>(getStore().getVTimezoneDB().findComponent(tzid)))
        return stored;
    if (tzid == kBuiltInTZID)
        return dynamic_cast<CICalendarVTimezone*>(getBuiltIn().getVTimezoneDB().findComponent(tzid));
    return nullptr;
}

int32_t CICalendarTimezoneStore::getTimezoneOffset(const std::string& tzid, const CICalendarDateTime& t) {
    const CICalendarVTimezone* timezone = findTimezone(tzid);
    if (timezone == nullptr) {
        int32_t offset = 0;
        // offset is preset to 0 and is used only when the system lookup succeeds, so an unknown
        // TZID gives 0, the same as UTC.
        return SystemTimezone::getOffset(tzid, t, offset) ? offset : 0;
    }
    const CICalendarVTimezoneElement* observance = timezone->findObservance(t);
    // A zone with no observance covering t also gives 0.
    return observance == nullptr ? 0 : observance->getOffset();
}

bool CICalendarTimezoneStore::shareTimezones(CICalendar& calendar) {
    CICalendar& store = getStore();
    // Sharing the store into itself would add to the same VTIMEZONE database that is being
    // iterated.
    if (&calendar == &store) return false;
    bool added = false;
    for (const auto& entry : calendar.getVTimezoneDB()) {
        const auto* timezone = dynamic_cast<const CICalendarVTimezone*>(entry.second);
        // The first VTIMEZONE stored for a TZID stays: a later calendar's differing definition is
        // skipped. Entries that are not VTIMEZONEs are skipped too.
        if (timezone != nullptr && store.getVTimezoneDB().findComponent(entry.first) == nullptr) {
            addCopy(store, *timezone);
            added = true;
        }
    }
    // Bumped once per call, however many zones were copied.
    if (added) ++generation;
    return added;
}

uint32_t CICalendarTimezoneStore::getGeneration() { return generation; }

void CICalendarTimezoneStore::includeNeededTimezones(CICalendar& calendar) {
    std::set<std::string> tzids;
    // Any order gives the same set: the order the components lie in memory (about the order they
    // were read) spares a large calendar a wait on memory for each of them.
    std::vector<const CICalendarComponent*> components;
    // Only these four databases are scanned for TZIDs. Null entries are dropped before sorting.
    for (CICalendarComponentDB* db :
         {&calendar.veventDB_, &calendar.vtodoDB_, &calendar.vjournalDB_, &calendar.vfreebusyDB_}) {
        for (const auto& entry : *db) {
            if (entry.second != nullptr) components.push_back(entry.second);
        }
    }
    std::sort(components.begin(), components.end(), std::less<const CICalendarComponent*>());
    for (const CICalendarComponent* component : components) component->collectTimezoneIds(tzids);
    for (const std::string& tzid : tzids) {
        // The calendar's own VTIMEZONE is kept. For example, with tzids {"Asia/Tokyo", "X"} and an
        // empty store, Tokyo is copied from the built-in calendar and "X" gets nothing.
        if (calendar.getVTimezoneDB().findComponent(tzid) != nullptr) continue;
        if (const CICalendarVTimezone* timezone = findTimezone(tzid)) addCopy(calendar, *timezone);
    }
}

std::vector<std::unique_ptr<CICalendarComponent>> CICalendarTimezoneStore::takeTimezones() {
    CICalendarComponentDB& zones = getStore().getVTimezoneDB();
    std::vector<std::unique_ptr<CICalendarComponent>> taken;
    while (!zones.empty()) {
        // The key is copied before release, because releasing the entry may free the string that
        // begin() refers to.
        const std::string tzid = zones.begin()->first;
        taken.push_back(zones.release(tzid));
    }
    ++generation;
    return taken;
}

void CICalendarTimezoneStore::putBackTimezones(std::vector<std::unique_ptr<CICalendarComponent>> timezones) {
    CICalendarComponentDB& zones = getStore().getVTimezoneDB();
    // Whatever the test left in the store is destroyed before the taken zones are restored.
    zones.destroyComponents();
    for (std::unique_ptr<CICalendarComponent>& timezone : timezones) zones.addComponent(timezone);
    ++generation;
}

}  // namespace iCal
