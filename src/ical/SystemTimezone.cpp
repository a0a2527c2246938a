/*
 * Looks up UTC offsets for TZIDs in ICU's zone data. openZone resolves a name first as an ICU
 * system zone ID, then as a Windows zone name. zoneFor keeps each result, a null miss included, in
 * a map that lasts for the process. getOffset turns a date-time's fields into wall-clock
 * milliseconds and asks the zone which offset applies at that local time.
 */
#include "ical/SystemTimezone.hpp"

#include <map>
#include <memory>

#include <unicode/basictz.h>
#include <unicode/timezone.h>
#include <unicode/ucal.h>

#include "ical/CICalendarDateTime.hpp"
#include "ical/CalendarTables.hpp"

namespace iCal {
namespace {

std::unique_ptr<icu::BasicTimeZone> openZone(const std::string& tzid) {
    const icu::UnicodeString name = icu::UnicodeString::fromUTF8(tzid);
    icu::UnicodeString id;
    UErrorCode status = U_ZERO_ERROR;
    UBool isSystem = false;
    icu::TimeZone::getCanonicalID(name, id, isSystem, status);
    // A failed lookup, or a name ICU canonicalizes without it being a system zone, gets a second
    // try as a Windows zone name. Status is reset first because ICU calls do nothing when given a
    // status that has already failed.
    if (U_FAILURE(status) || !isSystem) {
        status = U_ZERO_ERROR;
        id.remove();
        icu::TimeZone::getIDForWindowsID(name, nullptr, id, status);
        if (U_FAILURE(status) || id.isEmpty()) return nullptr;
    }
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    auto* basic = dynamic_cast<icu::BasicTimeZone*>(zone.get());
    // For an ID it cannot load, createTimeZone returns the Unknown zone instead of null, so that
    // zone counts as absent.
    if (basic == nullptr || *zone == icu::TimeZone::getUnknown()) return nullptr;
    // Ownership passes to the returned pointer only after the checks, so a rejected zone is still
    // deleted by zone.
    zone.release();
    return std::unique_ptr<icu::BasicTimeZone>(basic);
}

// Opened once per name; a name the data lacks is remembered as null.
const icu::BasicTimeZone* zoneFor(const std::string& tzid) {
    static std::map<std::string, std::unique_ptr<icu::BasicTimeZone>> zones;
    auto found = zones.find(tzid);
    if (found == zones.end()) found = zones.emplace(tzid, openZone(tzid)).first;
    return found->second.get();
}

}  // namespace

bool SystemTimezone::knows(const std::string& tzid) { return !tzid.empty() && zoneFor(tzid) != nullptr; }

bool SystemTimezone::getOffset(const std::string& tzid, const CICalendarDateTime& t, int32_t& offset) {
    if (tzid.empty()) return false;
    const icu::BasicTimeZone* zone = zoneFor(tzid);
    if (zone == nullptr) return false;
    // Seconds of the wall clock, counted as if the fields were UTC, which is the local form ICU's
    // lookup expects once scaled to milliseconds.
    const int64_t local = daysFromCivil(t.getYear(), t.getMonth(), t.getDay()) * 86400 + int64_t{t.getHours()} * 3600 +
                          int64_t{t.getMinutes()} * 60 + t.getSeconds();
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffsetFromLocal(static_cast<UDate>(local) * 1000.0, UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_FORMER, raw, dst,
                             status);
    if (U_FAILURE(status)) return false;
    // ICU answers in milliseconds, so raw 3600000 plus dst 3600000 gives 7200 seconds.
    offset = (raw + dst) / 1000;
    return true;
}

}  // namespace iCal
