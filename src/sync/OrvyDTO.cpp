/*
 * Static helpers that read groupware compact date texts as Asia/Tokyo date-times, take stamps and
 * spans from events and schedules, fill a pair's two link rows, and summarise an event's
 * recurrence for logs. readCompact checks a text's shape before the parser sees it. toDateTime,
 * readDay and the schedule start and end readers all go through readCompact. The schedule readers
 * take the repeat condition first, day entries only when there is no timed entry, and otherwise
 * the first timed entry.
 */
#include "sync/OrvyDTO.hpp"

#include <time.h>

#include <algorithm>
#include <boost/lexical_cast.hpp>

#include "app/StringUtil.hpp"
#include "db/Entities.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarRecurrence.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "ical/CalendarTables.hpp"
#include "sync/UserLinks.hpp"

namespace Orvy {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digits from `at`, at most `most` of them; `at` moves past them.
std::size_t skipDigits(const std::string& text, std::size_t& at, std::size_t most) {
    // Stops at the first non-digit, at the text end or after `most` digits. For example, "1234AB"
    // from 0 with most 8 counts 4 and leaves `at` on "A".
    std::size_t count = 0;
    while (count < most && at < text.size() && isDigit(text[at])) ++at, ++count;
    return count;
}

// A text of eight digits, then an optional "T", up to six digits and an optional "Z", read into
// `result`; fourteen digits in a row take the "T" after the eighth.
bool readCompact(const std::string& text, iCal::CICalendarDateTime& result) {
    std::string value = text;
    std::size_t at = 0;
    // Exactly fourteen digits get a "T" after the eighth, so "12345678123456" becomes
    // "12345678T123456". Fifteen digits get no "T" and fail below, because only eight digits are
    // read before an optional "T" and six after.
    if (skipDigits(value, at, 14) == 14 && at == value.size()) value.insert(8, "T");
    at = 0;
    // Fewer than eight leading digits fail at once, and result is left as it was.
    if (skipDigits(value, at, 8) != 8) return false;
    if (at < value.size() && value[at] == 'T') ++at;
    skipDigits(value, at, 6);
    if (at < value.size() && value[at] == 'Z') ++at;
    // Any leftover character fails, so the parser only sees texts of the shapes above.
    return at == value.size() && result.parse(value);
}

// The UTC flag is cleared after parsing, so a text ending in "Z" keeps its fields and is read as
// local time.
void toLocalZone(iCal::CICalendarDateTime& value) {
    value.setUTC(false);
    value.setTimezoneID(OrvyDTO::kLocalZone);
}

}  // namespace

iCal::CICalendarDateTime OrvyDTO::daysAfter(iCal::CICalendarDateTime value, int days) {
    // The days are added and then normalised into a valid calendar date, with the time fields
    // untouched.
    value.offsetByUnit(iCal::CICalendarDateTime::kDays, days);
    value.normalise();
    return value;
}

bool OrvyDTO::lastStartUpTo(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& start,
                            iCal::CICalendarDateTime& last) {
    const iCal::CICalendarDateTime& until = rule.getUntil();
    iCal::CICalendarDateTime from = until;
    from.offsetByUnit(iCal::CICalendarDateTime::kDays, -366);
    from.normalise();
    iCal::CICalendarDateTime to = until;
    // Dates count by day: a date UNTIL, or any UNTIL of a series of dates, takes in its whole day.
    const bool byDay = until.isDateOnly() || start.isDateOnly();
    // The window ends one day past a date UNTIL and one second past a timed one, so a start at
    // UNTIL itself lies inside. For example, UNTIL at 10:00:00 gives a window ending at 10:00:01.
    to.setDateOnly(byDay);
    to.offsetByUnit(byDay ? iCal::CICalendarDateTime::kDays : iCal::CICalendarDateTime::kSeconds, 1);
    to.normalise();
    iCal::CICalendarRecurrence expanded = rule;
    std::vector<iCal::CICalendarDateTime> starts;
    expanded.expand(start, iCal::CICalendarPeriod(from, to), starts);
    if (starts.empty()) return false;
    // The last element is taken as the latest start, so this expects expand to give starts in
    // ascending order.
    last = starts.back();
    return true;
}

iCal::CICalendarDateTime OrvyDTO::toDateTime(const std::string& text) {
    iCal::CICalendarDateTime result;
    // A text readCompact rejects leaves the default-constructed value, with no zone set.
    if (readCompact(text, result)) toLocalZone(result);
    return result;
}

std::optional<iCal::CICalendarDateTime> OrvyDTO::readBack(const iCal::CICalendarDateTime& value, bool dateOnly) {
    // The groupware's texts are written from the normalised fields (Entity::cybozuDateText and
    // cybozuDateTimeText).
    iCal::CICalendarDateTime result =
        dateOnly ? iCal::CICalendarDateTime(value.getYear(), value.getMonth(), value.getDay())
                 : iCal::CICalendarDateTime(value.getYear(), value.getMonth(), value.getDay(), value.getHours(),
                                            value.getMinutes(), value.getSeconds());
    // The year is checked after normalising, so fields that roll over past year 9999 give none.
    result.normalise();
    if (result.getYear() < 1000 || result.getYear() > 9999) return std::nullopt;
    result.setDateOnly(dateOnly);
    toLocalZone(result);
    return result;
}

// Fails exactly where toDateTime would fall back. The day comes from the parsed fields, before any
// zone is applied.
std::optional<int64_t> OrvyDTO::readDay(const std::string& text) {
    iCal::CICalendarDateTime result;
    if (!readCompact(text, result)) return std::nullopt;
    return dayNumber(result);
}

int64_t OrvyDTO::dayNumber(const iCal::CICalendarDateTime& value) {
    return iCal::daysFromCivil(value.getYear(), value.getMonth(), value.getDay());
}

iCal::CICalendarDateTime OrvyDTO::getLastModified(const iCal::CICalendarVEvent& event) {
    iCal::CICalendarDateTime result;
    // The default-constructed value comes back unless loadDateTime fills it from the event.
    event.loadDateTime("LAST-MODIFIED", result);
    return result;
}

iCal::CICalendarDateTime OrvyDTO::getDtStart(const iCal::CICalendarVEvent& event) { return event.getStart(); }
iCal::CICalendarDateTime OrvyDTO::getDtEnd(const iCal::CICalendarVEvent& event) { return event.getEnd(); }

iCal::CICalendarDateTime OrvyDTO::getVersionTime(const Entity::CybozuSchedule& schedule) {
    // The version text is parsed as whole seconds and broken into UTC fields by gmtime_r. tm_year
    // counts from 1900 and tm_mon from 0, hence the offsets. For example, version "86400" gives
    // 1970-01-02 00:00:00 UTC.
    const auto seconds = static_cast<time_t>(boost::lexical_cast<long long>(schedule.version));
    struct tm fields {};
    gmtime_r(&seconds, &fields);
    iCal::CICalendarDateTime result(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                                    fields.tm_min, fields.tm_sec);
    result.setUTC(true);
    return result;
}

iCal::CICalendarDateTime OrvyDTO::getScheduleStart(const Entity::CybozuSchedule& schedule) {
    iCal::CICalendarDateTime result;
    if (schedule.repeat_info && schedule.repeat_info->condition) {
        const auto& condition = *schedule.repeat_info->condition;
        // The condition's date and time texts are joined into one text, so together they must form
        // a shape toDateTime reads. A schedule with no repeat, timed entry or day entry gives the
        // default value.
        result = toDateTime(condition.getStartDate() + condition.getStartTime());
    } else if (schedule.datetimes.empty() && !schedule.dates.empty()) {
        result = toDateTime(schedule.dates.front()->getStart());
    } else if (!schedule.datetimes.empty()) {
        result = toDateTime(schedule.datetimes.front()->getStart());
    }
    // An all-day schedule becomes date-only whatever its source was.
    if (schedule.allday) result.setDateOnly(true);
    return result;
}

iCal::CICalendarDateTime OrvyDTO::getScheduleEnd(const Entity::CybozuSchedule& schedule) {
    iCal::CICalendarDateTime result;
    if (schedule.repeat_info && schedule.repeat_info->condition) {
        const auto& condition = *schedule.repeat_info->condition;
        result = toDateTime(condition.getEndDate() + condition.getEndTime());
    } else if (schedule.datetimes.empty() && !schedule.dates.empty()) {
        result = toDateTime(schedule.dates.front()->getEnd());
    } else if (!schedule.datetimes.empty()) {
        const auto& entry = *schedule.datetimes.front();
        // A timed entry with an empty raw end gives its start's day, date-only, as the end.
        if (entry.end.empty()) {
            result = toDateTime(entry.getStart());
            result.setDateOnly(true);
        } else {
            result = toDateTime(entry.getEnd());
        }
    }
    if (schedule.allday) result.setDateOnly(true);
    return result;
}

// Writes only the fields shown, and leaves the rest of the row as the caller had it. The event's
// map key is link_id and the SID is pear_id. The stamps come from LAST-MODIFIED, DTSTART and
// DTEND.
void OrvyDTO::fillCalendarLink(int usersId, const iCal::CICalendarVEvent& event, const Entity::CybozuSchedule& schedule,
                               DB::CalendarLink& row) {
    row.status = DB::kStatusInUse;
    row.users_id = usersId;
    row.link_id = event.getMapKey();
    row.link_type = DB::linkTypeText(LinkSide::kCalendar);
    row.pear_id = schedule.id;
    row.update_tz = getLastModified(event).getText();
    row.start_tz = getDtStart(event).getText();
    row.end_tz = getDtEnd(event).getText();
}

// The mirror row, with the SID as link_id. A version that is not an integer throws while update_tz
// is being computed, after the id fields are already written.
void OrvyDTO::fillCybozuLink(int usersId, const iCal::CICalendarVEvent& event, const Entity::CybozuSchedule& schedule,
                             DB::CalendarLink& row) {
    row.status = DB::kStatusInUse;
    row.users_id = usersId;
    row.link_id = schedule.id;
    row.link_type = DB::linkTypeText(LinkSide::kCybozu);
    row.pear_id = event.getMapKey();
    row.update_tz = getVersionTime(schedule).getText();
    row.start_tz = getScheduleStart(schedule).getText();
    row.end_tz = getScheduleEnd(schedule).getText();
}

bool OrvyDTO::hasRecurrenceSet(const iCal::CICalendarVEvent& event) {
    // A null set and an empty set both count as none.
    const iCal::CICalendarRecurrenceSet* set = event.getRecurrenceSet();
    return set != nullptr && !set->isEmpty();
}

void OrvyDTO::collectDateTimes(iCal::CICalendar& calendar, const iCal::CICalendarVEvent& event,
                               std::vector<iCal::CICalendarDateTime>& out) {
    // Only a master event, one without a RECURRENCE-ID, looks up its overridden instances by UID.
    // An override contributes only its own EXDATEs. Nothing in out is cleared or de-duplicated, so
    // a date that is both overridden and excluded appears twice.
    if (!event.hasRecurrenceID()) {
        std::vector<iCal::CICalendarDateTime> ids;
        calendar.getVEventDB().getRecurrenceIds(event.getUID(), ids);
        out.insert(out.end(), ids.begin(), ids.end());
    }
    if (hasRecurrenceSet(event)) {
        const auto& exdates = event.getRecurrenceSet()->getExdates();
        out.insert(out.end(), exdates.begin(), exdates.end());
    }
}

std::string OrvyDTO::dumpSchedule(const iCal::CICalendarVEvent& event) {
    // TYPE is REPEAT for any non-empty recurrence set, even one holding only EXDATEs.
    const bool recurring = hasRecurrenceSet(event);
    std::string text = format("TYPE[%s] START[%s] END[%s]", recurring ? "REPEAT" : "NORMAL", event.getStart().getText(),
                              event.getEnd().getText());
    if (!recurring) return text;
    const iCal::CICalendarRecurrenceSet& set = *event.getRecurrenceSet();
    const int deleted = static_cast<int>(set.getExdates().size());
    // Without rules, the summary gives the RDATE and EXDATE counts. Otherwise it shows only the
    // first rule: FREQ as its number, and UNTIL empty unless the rule uses it.
    if (set.getRules().empty())
        return format("%s RDATE[%d] DELDATE[%d]", text, static_cast<int>(set.getDates().size()), deleted);
    const iCal::CICalendarRecurrence& rule = set.getRules().front();
    return format("%s FREQ[%d] INTERVAL[%d] UNTIL[%s] COUNT[%d] DELDATE[%d]", text, rule.getFreq(), rule.getInterval(),
                  rule.getUseUntil() ? rule.getUntil().getText() : std::string(), rule.getCount(), deleted);
}

}  // namespace Orvy
