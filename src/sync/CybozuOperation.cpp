/*
 * Carries the shared steps of a sync run between the calendar and the groupware. It fetches
 * schedules by id and sorts failures into "gone" or thrown faults, and keeps the two link rows of
 * each pair (calendar side and groupware side) pointing at each other as events and schedules go.
 * It also tests events and schedules against the run's period and matches incoming items against
 * unlinked counterparts. Before a send it records a run note carrying a hash of what was sent;
 * later steps compare that hash with what the groupware holds to link or settle the send. All
 * state comes from the SyncContext (client, user, calendar, matching rules, link store), apart
 * from a cached system profile.
 */
#include "sync/CybozuOperation.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>

#include <boost/make_shared.hpp>

#include "api/CybozuAPIClient.hpp"
#include "api/CybozuDateText.hpp"
#include "app/Exception.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "db/ServiceManager.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/CalendarToCybozuDTO.hpp"
#include "sync/CybozuToCalendarDTO.hpp"
#include "sync/OrvyDTO.hpp"
#include "sync/SyncTexts.hpp"

namespace Orvy {

// The user log is keyed by the link store's user id, so every message below lands in that user's
// log.
CybozuOperation::CybozuOperation(const SyncContext& runContext)
    : context(runContext), userLog(runContext.links.usersId()), links(runContext.links) {}

void CybozuOperation::info(const std::string& text) const { userLog.info(text); }
void CybozuOperation::debug(const std::string& text) const { userLog.debug(text); }
void CybozuOperation::trace(const std::string& text) const { userLog.trace(text); }
void CybozuOperation::warn(const std::string& text) const { userLog.warn(text); }
void CybozuOperation::error(const std::string& text) const { userLog.error(text); }

// Null when no component has the key, or when the component found is not a VEVENT, since
// dynamic_cast yields null in both cases.
iCal::CICalendarVEvent* CybozuOperation::findEvent(const std::string& mapKey) const {
    return dynamic_cast<iCal::CICalendarVEvent*>(context.calendar.findComponent(mapKey));
}

bool CybozuOperation::saysScheduleIsGone(const API::CybozuAPIClient& client) {
    // Only an answer that leaves the schedule out says it is gone. A fault (credentials refused, a
    // server error, whatever code the server gives an unknown id) says nothing we may delete on.
    return client.getLastFailureKind() == API::CybozuAPIClient::FailureKind::kAnswer &&
           client.getLastFaultCode().empty();
}

// Builds a suffix for log lines from the client's last failure. An answer without a fault code
// gives " not found", one with code X gives " fault[X]", a transport failure gives " no answer",
// and any other kind gives an empty text.
std::string CybozuOperation::failureOf(const API::CybozuAPIClient& client) {
    switch (client.getLastFailureKind()) {
        case API::CybozuAPIClient::FailureKind::kAnswer:
            return client.getLastFaultCode().empty() ? " not found" : format(" fault[%s]", client.getLastFaultCode());
        case API::CybozuAPIClient::FailureKind::kTransport: return " no answer";
        default: return std::string();
    }
}

// Three outcomes. It returns true with schedule set, returns false with schedule empty only when
// the answer leaves the schedule out, and throws on any other failure, so callers may delete only
// on false.
bool CybozuOperation::fetchSchedule(const std::string& sid, Entity::CybozuSchedulePtr& schedule) {
    API::CybozuAPIClient& client = context.client;
    // A call that reports success but leaves schedule null falls through to the failure checks
    // below.
    if (client.getCybozuScheduleById(context.user, sid, schedule) && schedule) return true;
    // Cleared so a caller never keeps a half-filled schedule after a failed fetch.
    schedule.reset();
    if (saysScheduleIsGone(client)) return false;
    if (client.getLastFailureKind() == API::CybozuAPIClient::FailureKind::kAnswer)
        throw OperationException(
            format("CybozuAPIClient::getCybozuScheduleById() sid[%s] fault[%s]", sid, client.getLastFaultCode()));
    throw OperationException(format("CybozuAPIClient::getCybozuScheduleById() sid[%s] no answer", sid));
}

// ---- link removal ----

void CybozuOperation::removeLinksOfSid(const std::string& sid) { links.removeLinksOfSid(sid); }

// For each calendar key linked to the deleted sid, a calendar row that names this sid is moved to
// another sid of the same key, or removed when none is left. The groupware row of the sid goes
// last. Example: key K has sids A and B and its row names A; deleting A leaves the row naming B.
void CybozuOperation::removeLinksOfDeletedSid(const std::string& sid) {
    for (const auto& key : links.keysOfSid(sid)) {
        DB::CalendarLinkPtr calendarRow = links.row(LinkSide::kCalendar, key);
        // Id 0 is read as no stored row. A row that names a different sid is left as it is.
        if (calendarRow->id == 0 || calendarRow->pear_id != sid) continue;
        std::string other;
        for (const auto& candidate : links.sidsOfKey(key))
            if (candidate != sid && other.empty()) other = candidate;
        if (other.empty()) {
            links.remove(calendarRow->id);
        } else {
            calendarRow->pear_id = other;
            links.save(*calendarRow);
        }
    }
    links.removeRowOf(LinkSide::kCybozu, sid);
    if (Logger::tracing()) trace(format("REMOVE LINK DELETED SID[%s]", sid));
}

void CybozuOperation::removeLinksOfMapKey(const std::string& mapKey) { links.removeLinksOfMapKey(mapKey); }

// ---- calendar-side removal entry points ----

void CybozuOperation::removeCalendar(const std::string& mapKey) {
    executeRemoveCalendar(mapKey);
    removeLinksOfMapKey(mapKey);
    debug("REMOVE CALENDAR CNT[1]");
}

// Each event goes first, then the links of all keys in one batch. The final count is the number of
// keys given.
void CybozuOperation::removeCalendars(const std::vector<std::string>& mapKeys) {
    for (const auto& key : mapKeys) {
        executeRemoveCalendar(key);
        if (Logger::debugging()) debug(format("REMOVE CALENDAR CNT[1] MAPKEY[%s]", key));
    }
    links.removeLinksOfMapKeys(mapKeys);
    if (Logger::debugging()) debug(format("REMOVE CALENDAR CNT[%d]", static_cast<int>(mapKeys.size())));
}

// Does nothing unless the groupware row of sid is stored. Its start_tz picks the part of the event
// that is removed.
void CybozuOperation::removeCalendarByLink(const std::string& mapKey, const std::string& sid) {
    DB::CalendarLinkPtr cybozuRow = links.row(LinkSide::kCybozu, sid);
    if (cybozuRow->id == 0) return;
    executeRemoveCalendarPart(mapKey, cybozuRow->start_tz);
    DB::CalendarLinkPtr calendarRow = links.row(LinkSide::kCalendar, mapKey);
    // When the event's last schedule is gone, a row left naming it would make the next run take the
    // whole series, occurrences after the period included, for removed.
    if (calendarRow->id != 0 && calendarRow->pear_id == sid) repointLinkRow(*calendarRow, sid, links.sidsOfKey(mapKey));
    // The groupware row is removed only after repointing, so sidsOfKey above may still list sid;
    // repointLinkRow skips it by goneId.
    links.remove(cybozuRow->id);
    if (Logger::tracing()) trace(format("REMOVE LINK MAPKEY[%s] SID[%s]", mapKey, sid));
}

// ---- link rows of a pair ----

// The row names the other side's first id besides the gone one; with none left it goes.
void CybozuOperation::repointLinkRow(DB::CalendarLink& row, const std::string& goneId, const DB::IdList& pearIds) {
    for (const auto& other : pearIds) {
        if (other == goneId) continue;
        row.pear_id = other;
        links.save(row);
        return;
    }
    links.remove(row.id);
}

// The row of the side the change came from is saved first: for a new pair that order decides
// which row gets the lower id.
void CybozuOperation::saveLinkRows(const iCal::CICalendarVEvent& event, const Entity::CybozuSchedule& schedule,
                                   PearKind pearKind, bool fromCybozu) {
    // row() gives the stored row or an unsaved one with id 0. Both rows are refilled from the
    // event and the schedule, so ids and times follow the current pair.
    DB::CalendarLinkPtr calendarRow = links.row(LinkSide::kCalendar, event.getMapKey());
    DB::CalendarLinkPtr cybozuRow = links.row(LinkSide::kCybozu, schedule.id);
    OrvyDTO::fillCalendarLink(links.usersId(), event, schedule, *calendarRow);
    OrvyDTO::fillCybozuLink(links.usersId(), event, schedule, *cybozuRow);
    // Both rows carry the same pear type, so either side tells whether the pair is divided.
    calendarRow->pear_type = DB::pearTypeText(pearKind);
    cybozuRow->pear_type = DB::pearTypeText(pearKind);
    links.save(fromCybozu ? *cybozuRow : *calendarRow);
    links.save(fromCybozu ? *calendarRow : *cybozuRow);
    if (Logger::tracing())
        trace(format("SAVE LINK MAPKEY[%s(%s)] SID[%s(%s)]", calendarRow->link_id, calendarRow->update_tz,
                     cybozuRow->link_id, cybozuRow->update_tz));
}

// These two differ only in the order the rows are saved: calendar row first here, groupware row
// first from the groupware side.
void CybozuOperation::saveLink(const CalendarToCybozuDTO& conversion, PearKind pearKind) {
    saveLinkRows(*conversion.getEvent(), *conversion.getTarget(), pearKind, false);
}

void CybozuOperation::saveLinkFromCybozu(const CybozuToCalendarDTO& conversion, PearKind pearKind) {
    saveLinkRows(*conversion.getEvent(), *conversion.getSchedule(), pearKind, true);
}

bool CybozuOperation::hasLinkWithStartTime(const iCal::CICalendarDateTime& start,
                                           const std::vector<std::string>& sids) {
    // A text comparison: start must be written in the same form as the rows' start_tz, which is
    // the form sentStartText returns.
    return links.hasSidStartingAt(sids, start.getText());
}

// Runs copyTiming on a fresh empty schedule and reads the start back, giving the start text a
// schedule would hold for this occurrence: Tokyo wall time with minutes cut to unit. The event
// itself is not sent.
std::string CybozuOperation::sentStartText(iCal::CICalendarVEvent& event, const iCal::CICalendarDateTime& start,
                                           const iCal::CICalendarDateTime& end, int unit) {
    CalendarToCybozuDTO conversion(ConversionMode::kAddOccurrence, &context.calendar, &event,
                                   boost::make_shared<Entity::CybozuSchedule>(), unit);
    conversion.copyTiming(start, end);
    return conversion.targetStart().getText();
}

// ---- period tests and matching ----

bool CybozuOperation::withIn(const std::string& sid) {
    // A missing schedule counts as outside the period. Other fetch failures are thrown by
    // fetchSchedule and pass through here.
    Entity::CybozuSchedulePtr schedule;
    if (!fetchSchedule(sid, schedule)) {
        warn(format(syncTexts().scheduleNotFoundInPeriod, sid));
        return false;
    }
    return withIn(schedule);
}

// Overlap test with both period ends included. An open-ended schedule (start only, or a repeat
// whose condition has no end date) takes the period end as its end, so only its start is checked.
// Example: a repeat starting before the period with no end date is within it. Any exception while
// reading the times is logged and counts as outside.
bool CybozuOperation::withIn(const Entity::CybozuSchedulePtr& schedule) {
    try {
        const bool openEnded = schedule->start_only ||
                               (schedule->isRepeat() && schedule->repeat_info && schedule->repeat_info->condition &&
                                schedule->repeat_info->condition->end_date.empty());
        const iCal::CICalendarDateTime start = OrvyDTO::getScheduleStart(*schedule);
        const iCal::CICalendarDateTime end = openEnded ? context.periodEnd() : OrvyDTO::getScheduleEnd(*schedule);
        if (Logger::tracing()) trace(format("OBJ START[%s] END[%s]", start.getText(), end.getText()));
        return end.compare(context.periodStart()) >= 0 && start.compare(context.periodEnd()) <= 0;
    } catch (const std::exception& e) {
        error(e.what());
        return false;
    }
}

bool CybozuOperation::withIn(const iCal::CICalendarVEvent& event) {
    // By the very occurrences a series sends, each on its Tokyo days: the test and what is sent
    // cannot disagree, and neither can the client's own check.
    return CalendarToCybozuDTO::isWithinPeriod(context.periodStart(), context.periodEnd(), context.calendar, event);
}

std::string CybozuOperation::getResyncObject(iCal::CICalendarVEvent& out, const iCal::CICalendarVEvent& incoming) {
    trace(syncTexts().resyncObjectTrace);
    // The key found comes from the run's matching rules; out receives the matched event.
    const std::string key = context.matching.findEvent(context.calendar, links.usersId(), incoming, out);
    if (Logger::tracing()) trace(format(syncTexts().resultTrace, key));
    return key;
}

std::string CybozuOperation::getInclusionObject(iCal::CICalendarVEvent& out, const iCal::CICalendarVEvent& incoming) {
    trace(syncTexts().inclusionObjectTrace);
    // Each schedule of a divided series is the occurrence its link row keeps the start of: an
    // instance one of them stands for is no place for another schedule, which is an item of its own.
    const std::string start = Entity::toTokyoWallTime(incoming.getStart()).getText();
    // Divided pairs are marked with the single-to-multi pear type. Their rows keep each
    // occurrence's start in the same Tokyo wall-time text as the start computed above.
    const std::string divided = DB::pearTypeText(PearKind::kSingleToMulti);
    // A series counts as taken when one of the groupware rows naming it is divided and starts at
    // the incoming start. Example: an occurrence of series S at start T, already held by a
    // schedule linked with start_tz T, rejects S as a match.
    const auto taken = [&](const iCal::CICalendarVEvent& series) {
        const DB::CalendarLinkListPtr rows = links.rowsNaming(LinkSide::kCybozu, series.getMapKey());
        return std::any_of(rows->begin(), rows->end(),
                           [&](const auto& row) { return row->pear_type == divided && row->start_tz == start; });
    };
    const std::string key = context.matching.findInclusion(context.calendar, incoming, out, taken);
    if (Logger::tracing()) trace(format(syncTexts().resultTrace, key));
    return key;
}

std::string CybozuOperation::getResyncSchedule(const Entity::CybozuSchedulePtr& target,
                                               const std::vector<Entity::CybozuSchedulePtr>& candidates,
                                               Entity::CybozuSchedulePtr& match) {
    // Matching runs only in adopt-only mode or when the matching rules ask for resynchronization;
    // otherwise no sid is returned.
    if (!adoptOnly && !context.matching.resynchronize()) return std::string();
    // The first candidate that is the same schedule and has no groupware link row wins. Linked
    // candidates are skipped so one schedule never joins two pairs.
    for (const auto& candidate : candidates) {
        if (!isSameSchedule(*candidate, *target)) continue;
        const std::string& sid = candidate->id;
        if (!links.isUnlinked(LinkSide::kCybozu, sid)) continue;
        // The run's own copy: the adoption may change it.
        match = candidate->clone();
        return sid;
    }
    return std::string();
}

// The four texts must agree once trimmed. A repeating target then needs both repeat conditions,
// compared field by field. Otherwise the first datetime pair decides, then the first date pair,
// and a target with neither never matches. A repeating candidate can still match a one-time target
// by its first datetime or date.
bool CybozuOperation::isSameSchedule(const Entity::CybozuSchedule& candidate, const Entity::CybozuSchedule& target) {
    if (trimmedView(candidate.event_type) != trimmedView(target.event_type) ||
        trimmedView(candidate.plan) != trimmedView(target.plan) ||
        trimmedView(candidate.detail) != trimmedView(target.detail) ||
        trimmedView(candidate.description) != trimmedView(target.description))
        return false;
    if (target.isRepeat()) {
        if (!candidate.repeat_info || !target.repeat_info || !candidate.repeat_info->condition ||
            !target.repeat_info->condition)
            return false;
        const auto& a = *candidate.repeat_info->condition;
        const auto& b = *target.repeat_info->condition;
        return a.type == b.type && a.getStartDate() == b.getStartDate() && a.getStartTime() == b.getStartTime() &&
               a.getEndDate() == b.getEndDate() && a.getEndTime() == b.getEndTime() && a.day == b.day &&
               a.week == b.week;
    }
    if (!candidate.datetimes.empty() && !target.datetimes.empty())
        return candidate.datetimes.front()->getStart() == target.datetimes.front()->getStart() &&
               candidate.datetimes.front()->getEnd() == target.datetimes.front()->getEnd();
    if (!candidate.dates.empty() && !target.dates.empty())
        return candidate.dates.front()->getStart() == target.dates.front()->getStart() &&
               candidate.dates.front()->getEnd() == target.dates.front()->getEnd();
    return false;
}

// ---- notes of a run ----

namespace {

// FNV-1a: a stable mark of a text, the same in every build.
void mix(std::uint64_t& hash, std::string_view text) {
    // The 64-bit FNV-1a step: xor the byte, then multiply by the FNV prime, wrapping modulo 2^64.
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    // The length closes each field, so that no two lists of fields run into the same text.
    const std::string length = std::to_string(text.size()) + ";";
    // Example: the fields "ab","c" feed "ab2;c1;" while "a","bc" feed "a1;bc2;", so the two hashes
    // differ.
    for (const char c : length) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
}

}  // namespace

// Starts from the 64-bit FNV offset basis. It mixes the four trimmed texts, then a tag and either
// the repeat condition, the first datetime pair or the first date pair, so equal texts with a
// different kind of timing give different marks. The mark is printed as 16 zero-padded hex digits.
std::string CybozuOperation::sentMark(const Entity::CybozuSchedule& schedule) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::string* field : {&schedule.event_type, &schedule.plan, &schedule.detail, &schedule.description})
        mix(hash, trimmedView(*field));
    if (schedule.repeat_info && schedule.repeat_info->condition) {
        const auto& c = *schedule.repeat_info->condition;
        mix(hash, "repeat");
        for (const std::string& field :
             {c.type, c.getStartDate(), c.getStartTime(), c.getEndDate(), c.getEndTime(), c.day, c.week})
            mix(hash, field);
    } else if (!schedule.datetimes.empty()) {
        mix(hash, "datetime");
        mix(hash, schedule.datetimes.front()->getStart());
        mix(hash, schedule.datetimes.front()->getEnd());
    } else if (!schedule.dates.empty()) {
        mix(hash, "date");
        mix(hash, schedule.dates.front()->getStart());
        mix(hash, schedule.dates.front()->getEnd());
    }
    return format("%016llx", static_cast<unsigned long long>(hash));
}

// The note keeps the event's id, its last-modified text, the mark of the schedule as built for
// sending, the pear type and the map key. It is stored under kind for the run's user.
void CybozuOperation::noteSent(const char* kind, const std::string& id, const iCal::CICalendarVEvent& event,
                               const Entity::CybozuSchedule& target, PearKind pearKind) {
    Service::UserService::RunNote note;
    note.id = id;
    note.stamp = OrvyDTO::getLastModified(event).getText();
    note.sent = sentMark(target);
    note.pearType = DB::pearTypeText(pearKind);
    note.mapKey = event.getMapKey();
    Service::serviceManager.getUserService().noteRunIntent(links.usersId(), kind, note);
}

// Builds both link rows for an addition a note recorded. When the event still exists, both rows
// are filled from it. When it does not, the rows are filled by hand from the note and the
// schedule, with the groupware row taking the schedule's version, start and end.
void CybozuOperation::linkNotedAddition(const Service::UserService::RunNote& note,
                                        const Entity::CybozuSchedule& schedule, bool ownVersion) {
    const int usersId = links.usersId();
    iCal::CICalendarVEvent* event = findEvent(note.id);
    DB::CalendarLinkPtr calendarRow = links.row(LinkSide::kCalendar, note.id);
    DB::CalendarLinkPtr cybozuRow = links.row(LinkSide::kCybozu, schedule.id);
    if (event != nullptr) {
        OrvyDTO::fillCalendarLink(usersId, *event, schedule, *calendarRow);
        OrvyDTO::fillCybozuLink(usersId, *event, schedule, *cybozuRow);
    } else {
        // The user deleted the event since: the pair stands, and the removal pass takes the
        // schedule away as it would for any pair whose event went.
        calendarRow->status = cybozuRow->status = DB::kStatusInUse;
        calendarRow->users_id = cybozuRow->users_id = usersId;
        calendarRow->link_id = cybozuRow->pear_id = note.id;
        calendarRow->pear_id = cybozuRow->link_id = schedule.id;
        calendarRow->link_type = DB::linkTypeText(LinkSide::kCalendar);
        cybozuRow->link_type = DB::linkTypeText(LinkSide::kCybozu);
        cybozuRow->update_tz = OrvyDTO::getVersionTime(schedule).getText();
        cybozuRow->start_tz = OrvyDTO::getScheduleStart(schedule).getText();
        cybozuRow->end_tz = OrvyDTO::getScheduleEnd(schedule).getText();
    }
    // The groupware holds the event as it was when sent: a later edit of it is a change to send.
    calendarRow->update_tz = note.stamp;
    // Cleared when the event would now send something else than the noted mark, so the stored
    // stamp does not pass that edit off as already sent.
    if (event != nullptr &&
        !stillSends(*event, note, boost::make_shared<Entity::CybozuSchedule>(), ConversionMode::kAddSingle))
        calendarRow->update_tz.clear();
    // Cleared when the schedule is not this run's own version, or when it excludes days the event
    // would not send, so the stored version no longer equals the schedule's.
    if (!ownVersion || (event != nullptr && excludesMoreThan(*event, schedule))) cybozuRow->update_tz.clear();
    calendarRow->pear_type = cybozuRow->pear_type =
        note.pearType.empty() ? DB::pearTypeText(PearKind::kSingleToSingle) : note.pearType;
    links.save(*calendarRow);
    links.save(*cybozuRow);
    if (Logger::tracing())
        trace(format("SAVE LINK MAPKEY[%s(%s)] SID[%s(%s)]", calendarRow->link_id, calendarRow->update_tz,
                     cybozuRow->link_id, cybozuRow->update_tz));
}

// True only when the schedule holds exactly what was sent (same mark) and its pair row is stored
// with another version. The event must also be gone, or send at least the schedule's exclusions.
// An empty noted mark never matches.
bool CybozuOperation::takesNotedChange(const Service::UserService::RunNote& note,
                                       const Entity::CybozuSchedule& schedule) {
    if (note.sent.empty() || sentMark(schedule) != note.sent) return false;
    DB::CalendarLinkPtr cybozuRow = links.row(LinkSide::kCybozu, schedule.id);
    // A version the pair knows already: the change never reached the groupware.
    const std::string version = OrvyDTO::getVersionTime(schedule).getText();
    if (cybozuRow->id == 0 || cybozuRow->update_tz == version) return false;
    iCal::CICalendarVEvent* event = findEvent(cybozuRow->pear_id);
    return event == nullptr || !excludesMoreThan(*event, schedule);
}

void CybozuOperation::settleNotedChange(const Entity::CybozuSchedule& schedule) {
    // Takes the schedule's current version, start and end into its groupware row and saves it.
    DB::CalendarLinkPtr cybozuRow = links.row(LinkSide::kCybozu, schedule.id);
    cybozuRow->update_tz = OrvyDTO::getVersionTime(schedule).getText();
    cybozuRow->start_tz = OrvyDTO::getScheduleStart(schedule).getText();
    cybozuRow->end_tz = OrvyDTO::getScheduleEnd(schedule).getText();
    links.save(*cybozuRow);
    if (Logger::tracing())
        trace(format("SETTLE LINK SID[%s(%s)] MAPKEY[%s]", schedule.id, cybozuRow->update_tz, cybozuRow->pear_id));
}

void CybozuOperation::settleNotedStamp(const std::string& mapKey, const Service::UserService::RunNote& note,
                                       const Entity::CybozuSchedule& schedule) {
    DB::CalendarLinkPtr calendarRow = links.row(LinkSide::kCalendar, mapKey);
    iCal::CICalendarVEvent* event = findEvent(mapKey);
    // Nothing changes without a stored calendar row, a noted stamp and the event.
    if (calendarRow->id == 0 || note.stamp.empty() || event == nullptr) return;
    // The stamp moves forward only when converting the event onto a copy of the schedule still
    // yields the noted mark; otherwise the edit stays a change to send.
    if (!stillSends(*event, note, schedule.clone(), ConversionMode::kModifySingle)) return;
    calendarRow->update_tz = note.stamp;
    links.save(*calendarRow);
    if (Logger::tracing()) trace(format("SETTLE LINK MAPKEY[%s(%s)]", mapKey, note.stamp));
}

// An edit stamped in the second the event was sent in shows no change by its stamp: what the
// event sends now tells. A divided event is left to its stamp.
bool CybozuOperation::stillSends(iCal::CICalendarVEvent& event, const Service::UserService::RunNote& note,
                                 const Entity::CybozuSchedulePtr& base, ConversionMode mode) {
    if (note.pearType == DB::pearTypeText(PearKind::kSingleToMulti)) return true;
    // The event is converted in mode onto base, and the mark of the result is compared with the
    // noted one.
    CalendarToCybozuDTO conversion(mode, &context.calendar, &event, base, minuteUnit());
    conversion.copy();
    return sentMark(*conversion.getTarget()) == note.sent;
}

// True when the schedule excludes a day that converting the event would not exclude. Days are
// compared by the first ten characters of the start texts, so two exclusions on one day at
// different times count as one. Example: schedule excludes days X and Y, the event sends only X,
// so the result is true.
bool CybozuOperation::excludesMoreThan(iCal::CICalendarVEvent& event, const Entity::CybozuSchedule& schedule) {
    if (!schedule.repeat_info || schedule.repeat_info->exclusiveDatetimes.empty()) return false;
    CalendarToCybozuDTO conversion(ConversionMode::kAddSingle, &context.calendar, &event,
                                   boost::make_shared<Entity::CybozuSchedule>(), minuteUnit());
    conversion.copy();
    std::set<std::string> sent;
    if (const auto& info = conversion.getTarget()->repeat_info)
        for (const auto& day : info->exclusiveDatetimes) sent.insert(day->getStart().substr(0, 10));
    for (const auto& day : schedule.repeat_info->exclusiveDatetimes)
        if (sent.count(day->getStart().substr(0, 10)) == 0) return true;
    return false;
}

// ---- system profile ----

boost::shared_ptr<Entity::CybozuSystemProfile>& CybozuOperation::getSystemProfile() {
    // Fetched on first use and kept. A null answer is not kept, so the next call asks again.
    if (!systemProfile) systemProfile = context.client.getCybozuSystemProfile(context.user);
    return systemProfile;
}

int CybozuOperation::minuteUnit() {
    const auto& profile = getSystemProfile();
    // Without a profile the unit is 0.
    return profile ? profile->event_reserve_unit : 0;
}

}  // namespace Orvy
