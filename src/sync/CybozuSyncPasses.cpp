// The four passes of a synchronisation run: removals, updates, additions to the calendar and
// additions to the groupware. They decide; CybozuOperation carries the decisions out.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <boost/make_shared.hpp>

#include "api/CybozuAPIClient.hpp"
#include "api/CybozuDateText.hpp"
#include "app/Exception.hpp"
#include "app/StringUtil.hpp"
#include "db/ServiceManager.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/CalendarToCybozuDTO.hpp"
#include "sync/CybozuOperation.hpp"
#include "sync/CybozuSyncProcApplication.hpp"
#include "sync/CybozuToCalendarDTO.hpp"
#include "sync/OrvyDTO.hpp"
#include "sync/PairAction.hpp"
#include "sync/RepeatMapping.hpp"
#include "sync/SyncTexts.hpp"
#include "sync/UpdateDirection.hpp"

namespace Orvy {
namespace {

bool hasUserMember(const Entity::CybozuSchedule& schedule, const std::string& groupwareId) {
    for (const auto& member : schedule.members)
        if (member->type == Entity::CybozuSchedule::Member::kUser && member->id == groupwareId) return true;
    return false;
}

// A month-end repeat stands for several events even when only one of them lies in the period:
// the pair is *:1 whatever the count of keys, and the schedule as a whole must not be replaced.
bool isMonthEndRepeat(iCal::CICalendar& calendar, const Entity::CybozuSchedulePtr& schedule) {
    return !schedule->isTemporary() &&
           CybozuToCalendarDTO(ConversionMode::kAddSingle, &calendar, schedule, nullptr).isDivisionType();
}

// The mirror: a divided series stands for several schedules even when only one lies in the period.
bool isDividedSeries(iCal::CICalendar& calendar, iCal::CICalendarVEvent& event) {
    return CalendarToCybozuDTO(ConversionMode::kAddSingle, &calendar, &event,
                               boost::make_shared<Entity::CybozuSchedule>(), 0)
        .isDivisionType();
}

// Whether the groupware's repeat is the one today's mapping sends for the event. A mapping that
// cannot be made (an excluded date without a zone) tells nothing: the pair stays as it is. The
// groupware's minute unit is asked for only when the repeat's times are not the event's own: a
// repeat that holds those is what any unit sends, and a run with nothing to do asks nothing more.
bool sendsAsHeld(iCal::CICalendar& calendar, iCal::CICalendarVEvent& event,
                 const Entity::CybozuSchedule::RepeatInfo::Condition& held, CybozuOperation& operation) {
    const auto sends = [&](int minuteUnit) {
        CalendarToCybozuDTO conversion(ConversionMode::kModifySingle, &calendar, &event,
                                       boost::make_shared<Entity::CybozuSchedule>(), minuteUnit);
        try {
            conversion.copyRepeat();
        } catch (const OrvyException&) {
            return true;
        }
        const auto& sent = conversion.getTarget()->repeat_info;
        return sent && sent->condition && sameRepeat(held, *sent->condition, minuteUnit);
    };
    return sends(0) || sends(operation.minuteUnit());
}

// Whether the event holds the times and the rule the groupware's repeat makes of it: it was made
// from the repeat or written from it. A repeat that makes no rule tells nothing.
bool isMadeFrom(iCal::CICalendar& calendar, const iCal::CICalendarVEvent& event,
                const Entity::CybozuSchedulePtr& schedule) {
    const std::unique_ptr<iCal::CICalendarComponent> owned = iCal::CICalendarVEvent::create(calendar.getRef());
    auto* image = static_cast<iCal::CICalendarVEvent*>(owned.get());
    try {
        CybozuToCalendarDTO(ConversionMode::kModifySingle, &calendar, schedule, image).copyRepeat();
    } catch (const std::exception&) {
        return true;
    }
    auto same = [](const iCal::CICalendarDateTime& a, const iCal::CICalendarDateTime& b) {
        return a.getText() == b.getText() && a.getTimezoneID() == b.getTimezoneID();
    };
    auto rules = [](const iCal::CICalendarVEvent& e) {
        std::vector<std::string> texts;
        if (const auto* set = e.getRecurrenceSet())
            for (const auto& rule : set->getRules()) texts.push_back(rule.getText());
        return texts;
    };
    return same(image->getStart(), event.getStart()) && same(image->getEnd(), event.getEnd()) &&
           rules(*image) == rules(event);
}

// How a pair of the event stands against today's mapping of it: the division its link kind
// says it was stored in, and whether that is outdated. `schedule` is null when it left the
// groupware; `changed` tells whether the groupware changed it since the pair was stored.
StoredShape storedShapeOf(iCal::CICalendar& calendar, const UserLinks& links, CybozuOperation& operation,
                          iCal::CICalendarVEvent& event, const std::string& sid,
                          const Entity::CybozuSchedulePtr& schedule, bool changed) {
    StoredShapeFacts facts;
    facts.eventRecurs = OrvyDTO::hasRecurrenceSet(event);
    if (!facts.eventRecurs) return storedShape(facts);
    const DB::CalendarLinkPtr row = links.row(LinkSide::kCybozu, sid);
    if (row->pear_type == DB::pearTypeText(PearKind::kSingleToMulti)) facts.kind = PearKind::kSingleToMulti;
    if (!schedule) return storedShape(facts);
    facts.eventDivided = isDividedSeries(calendar, event);
    facts.scheduleChanged = changed;
    facts.retimed = row->start_tz != OrvyDTO::getScheduleStart(*schedule).getText() ||
                    row->end_tz != OrvyDTO::getScheduleEnd(*schedule).getText();
    const auto& info = schedule->repeat_info;
    facts.scheduleRepeats = schedule->isRepeat() && info && info->condition;
    if (!facts.scheduleRepeats) return storedShape(facts);
    const auto& held = *info->condition;
    if (!facts.eventDivided) facts.sameRepeat = sendsAsHeld(calendar, event, held, operation);
    // Asked only where the answer counts: a conversion for every repeat of every run costs.
    if (facts.eventDivided || !facts.sameRepeat) facts.madeFromSchedule = isMadeFrom(calendar, event, schedule);
    const auto& rules = event.getRecurrenceSet()->getRules();
    facts.ownZoneDays =
        rules.size() == 1 && namesDays(held, ownZoneDays(rules.front(), Entity::toTokyoWallTime(event.getStart())));
    return storedShape(facts);
}

// The division of a pair whose schedule may be a month-end repeat.
PairDivision scheduleDivision(std::size_t keys, std::size_t sids, iCal::CICalendar& calendar,
                              const Entity::CybozuSchedulePtr& schedule) {
    const bool monthEnd = isSinglePair(keys, sids) && isMonthEndRepeat(calendar, schedule);
    return monthEnd ? PairDivision::kMonthEndRepeat : PairDivision::kNone;
}

// A RECURRENCE-ID as a map key ends with it: a date, or a date and time, either perhaps in UTC.
bool isRecurrenceIdText(const std::string& text) {
    const auto digits = [&](std::size_t from, std::size_t count) {
        return std::all_of(text.begin() + from, text.begin() + from + count,
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::size_t length = !text.empty() && text.back() == 'Z' ? text.size() - 1 : text.size();
    if (length == 8) return digits(0, 8);
    return length == 15 && digits(0, 8) && text[8] == 'T' && digits(9, 6);
}

// The events the keys stand for: a moved occurrence ("r:" + UID + RECURRENCE-ID) is one event
// with its series ("u:" + UID) when that is among the keys too.
std::size_t countEvents(const std::vector<std::string>& keys) {
    const std::set<std::string> all(keys.begin(), keys.end());
    std::size_t events = 0;
    for (const std::string& key : all) {
        bool ofSeries = false;
        if (key.compare(0, 2, "r:") == 0)
            for (auto series = all.lower_bound("u:"); series != all.end() && series->compare(0, 2, "u:") == 0;
                 ++series) {
                const std::size_t uid = series->size() - 2;
                ofSeries = ofSeries || (key.compare(2, uid, *series, 2, uid) == 0 &&
                                        isRecurrenceIdText(key.substr(std::min(key.size(), 2 + uid))));
            }
        if (!ofSeries) ++events;
    }
    return events;
}

}  // namespace

bool CybozuSyncProcApplication::lookUpLinkedSchedule(const std::string& sid, Entity::CybozuSchedulePtr& schedule) {
    CybozuOperation operation(getContext());
    return operation.fetchSchedule(sid, schedule);
}

// ---- changes noted by a run that ended early ----

// A schedule such a run deleted is no deletion by the user: its pair goes and the calendar keeps
// the event, which the passes send again as it stands. A schedule it changed to what it sent is the
// program's own version; a schedule it added is linked to its event before the addition pass could
// take it for a new one. Fetch failures end the run, and the notes stay for the next one.
void CybozuSyncProcApplication::settleNotedChanges() {
    using Service::UserService;
    UserService& service = Service::serviceManager.getUserService();
    const std::vector<std::string> deleted = service.getRunIntents(usersRow->id, UserService::kIntentDelete);
    const std::vector<UserService::RunNote> changed = service.getRunNotes(usersRow->id, UserService::kIntentChange);
    const std::vector<UserService::RunNote> added = service.getRunNotes(usersRow->id, UserService::kIntentAdd);
    if (deleted.empty() && changed.empty() && added.empty()) return;
    CybozuOperation operation(getContext());
    std::set<std::string> done;
    for (const std::string& sid : deleted) {
        if (!done.insert(sid).second) continue;
        NoteFacts facts;
        facts.kind = NoteKind::kDeletion;
        facts.keys = getKeysOfSid(sid).size();
        Entity::CybozuSchedulePtr schedule;
        // Asked only of a schedule a pair holds.
        facts.found =
            facts.keys != 0 && operation.fetchSchedule(sid, schedule) && hasUserMember(*schedule, user.groupwareId);
        if (settleNote(facts) != NoteSettling::kUnlinkDeleted) continue;
        logInfo(format("SETTLE REMOVED CYBOZU SID[%s] MAPKEYS[%s]", sid, join(getKeysOfSid(sid), ",")));
        operation.removeLinksOfDeletedSid(sid);
        removeCybozuSchedule(sid);
        noteScheduleGone(sid);
    }
    // Every pair the notes tell of stands before any change is settled: an event's stamp is settled
    // only when every schedule of it holds what was sent.
    settleAdditionsByChanges(operation, added, changed);
    settleNotedAdditions(operation, added);
    settleNotedModifications(operation, changed);
}

// Runs that ended early one after another: the first added a schedule, the next linked it to its
// event and changed it, and that pair went with the run. The schedule no longer holds what the
// addition sent, but the change names the event: it settles the addition.
void CybozuSyncProcApplication::settleAdditionsByChanges(CybozuOperation& operation,
                                                         const std::vector<Service::UserService::RunNote>& added,
                                                         const std::vector<Service::UserService::RunNote>& changed) {
    std::map<std::string, std::vector<const Service::UserService::RunNote*>> additionsOf;  // by map key
    for (const auto& note : added)
        if (!note.sent.empty()) additionsOf[note.id].push_back(&note);
    std::set<std::string> done;
    for (const auto& note : changed) {
        const auto additions = additionsOf.find(note.mapKey);
        if (additions == additionsOf.end() || !done.insert(note.id).second) continue;
        NoteFacts facts;
        facts.kind = NoteKind::kAdditionByChange;
        facts.keys = getKeysOfSid(note.id).size();
        const auto fetched = schedules.scheduleMap.find(note.id);
        facts.found = fetched != schedules.scheduleMap.end() && hasUserMember(*fetched->second, user.groupwareId);
        // Still what the addition sent: the change never reached it, and its version is the program's
        // own. Anything else is settled with the changes, or is the user's.
        for (const auto* addition : additions->second)
            facts.holdsSent =
                facts.holdsSent || (facts.found && CybozuOperation::sentMark(*fetched->second) == addition->sent);
        const NoteSettling settling = settleNote(facts);
        if (settling != NoteSettling::kLinkOwn && settling != NoteSettling::kLinkChanged) continue;
        try {
            logInfo(format("SETTLE ADDED CYBOZU MAPKEY[%s] SID[%s]", note.mapKey, note.id));
            operation.linkNotedAddition(*additions->second.front(), *fetched->second,
                                        settling == NoteSettling::kLinkOwn);
        } catch (const OrvyException& e) {
            recordFailure(e, format("ADD CYBOZU EXCEPTION MESSAGE[%s] MAPKEY[%s]", e.getMessage(), note.mapKey),
                          Service::LogService::kPlaceAddCybozu, "cybozu schedule add exception.");
        }
    }
}

// Each schedule counts with the last change it holds: a later one never reached it, and the event
// is sent again. The event's row takes the stamp it was sent with only when every schedule of the
// event holds the last change sent to it: else the change is sent again whole.
void CybozuSyncProcApplication::settleNotedModifications(CybozuOperation& operation,
                                                         const std::vector<Service::UserService::RunNote>& changed) {
    std::map<std::string, std::vector<const Service::UserService::RunNote*>> notesOf;  // by SID, in order
    for (const auto& note : changed) notesOf[note.id].push_back(&note);
    // map key -> its last settled change
    std::map<std::string, std::pair<const Service::UserService::RunNote*, Entity::CybozuSchedulePtr>> settled;
    std::set<std::string> unsettled;
    for (const auto& entry : notesOf) {
        const std::string& sid = entry.first;
        const std::vector<std::string> keys = getKeysOfSid(sid);
        NoteFacts facts;
        facts.kind = NoteKind::kChange;
        facts.keys = keys.size();
        Entity::CybozuSchedulePtr schedule;
        if (facts.keys == 1) {
            const auto fetched = schedules.scheduleMap.find(sid);
            if (fetched != schedules.scheduleMap.end()) schedule = fetched->second;
            facts.found = schedule || operation.fetchSchedule(sid, schedule);
        }
        const Service::UserService::RunNote* held = nullptr;
        if (facts.found) {
            const std::string holds = CybozuOperation::sentMark(*schedule);
            for (auto note = entry.second.rbegin(); note != entry.second.rend() && held == nullptr; ++note)
                if ((*note)->sent == holds) held = *note;
            facts.holdsSent = held != nullptr;
            facts.lastNoted = held == entry.second.back();
            facts.rowTakes = facts.holdsSent && operation.takesNotedChange(*held, *schedule);
        }
        const NoteSettling settling = settleNote(facts);
        if (settling == NoteSettling::kLeave) continue;
        if (settling == NoteSettling::kResend) {
            unsettled.insert(keys.front());
            continue;
        }
        operation.settleNotedChange(*schedule);
        logInfo(format("SETTLE MODIFIED CYBOZU SID[%s] MAPKEY[%s]", sid, keys.front()));
        if (settling == NoteSettling::kSettleEarlier) {
            unsettled.insert(keys.front());
            continue;
        }
        settled[keys.front()] = std::make_pair(held, schedule);
    }
    for (const auto& entry : settled) {
        if (unsettled.count(entry.first) != 0) continue;
        bool whole = true;
        for (const std::string& sid : getSidsOfKey(entry.first)) whole = whole && notesOf.count(sid) != 0;
        if (whole) operation.settleNotedStamp(entry.first, *entry.second.first, *entry.second.second);
    }
}

// A noted addition is known by what it sent: among the fetched schedules no pair holds yet, the one
// whose mark is the note's. Notes without a mark (written before marks were kept) are matched with
// the event as it stands.
void CybozuSyncProcApplication::settleNotedAdditions(CybozuOperation& operation,
                                                     const std::vector<Service::UserService::RunNote>& added) {
    std::set<std::string> done;
    std::set<std::string> claimed;
    // Marked once: a first run that ended early may have noted as many additions as it fetched.
    std::unordered_multimap<std::string, Entity::CybozuSchedulePtr> byMark;
    bool marked = false;
    for (const auto& note : added) {
        NoteFacts facts;
        facts.kind = NoteKind::kAddition;
        facts.marked = !note.sent.empty();
        if (!facts.marked) {
            if (!done.insert(note.id).second) continue;
            auto* event = dynamic_cast<iCal::CICalendarVEvent*>(calendar.findComponent(note.id));
            facts.found = event != nullptr;
            if (settleNote(facts) == NoteSettling::kAdopt)
                addToCybozu(operation, *event, AddingToCybozu::kSettlingNote);
            continue;
        }
        // An event of one schedule that has it already (settled by a change) takes no other.
        facts.divided = note.pearType == DB::pearTypeText(PearKind::kSingleToMulti);
        facts.eventLinked = !facts.divided && !getSidsOfKey(note.id).empty();
        if (settleNote(facts) != NoteSettling::kLinkByMark) continue;
        if (!marked) {
            for (const auto& entry : schedules.scheduleMap)
                if (hasUserMember(*entry.second, user.groupwareId))
                    byMark.emplace(CybozuOperation::sentMark(*entry.second), entry.second);
            marked = true;
        }
        // In id order, so that the same notes settle the same way whatever the hash table does.
        std::set<std::string> candidates;
        const auto range = byMark.equal_range(note.sent);
        for (auto it = range.first; it != range.second; ++it) candidates.insert(it->second->id);
        for (const std::string& sid : candidates) {
            if (claimed.count(sid) != 0 || !getKeysOfSid(sid).empty()) continue;
            claimed.insert(sid);
            try {
                logInfo(format("SETTLE ADDED CYBOZU MAPKEY[%s] SID[%s]", note.id, sid));
                operation.linkNotedAddition(note, *schedules.scheduleMap.at(sid), true);
            } catch (const OrvyException& e) {
                recordFailure(e, format("ADD CYBOZU EXCEPTION MESSAGE[%s] MAPKEY[%s]", e.getMessage(), note.id),
                              Service::LogService::kPlaceAddCybozu, "cybozu schedule add exception.");
            }
            break;
        }
    }
}

// ---- removals ----

void CybozuSyncProcApplication::syncRemoved() {
    const std::vector<std::string> linkKeys = getCalendarLinkKeys();
    refuseRemovingEverything(linkKeys);
    for (const std::string& key : linkKeys) {
        const std::vector<std::string> sids = getSidsOfKey(key);
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(calendar.findComponent(key));
        if (calendar.findComponent(key) != nullptr) {
            if (event != nullptr) operateRemoveCalendar(*event);
        } else {
            if (Logger::tracing()) logTrace(format(syncTexts().eventGoneFormat, key));
            operateRemoveCybozu(sids, key);
        }
    }
}

void CybozuSyncProcApplication::refuseRemovingEverything(const std::vector<std::string>& linkKeys) {
    std::set<std::string> present;  // the groupware schedules the removals would reach
    for (const std::string& key : linkKeys) {
        if (calendar.findComponent(key) != nullptr) return;
        for (const std::string& sid : getSidsOfKey(key))
            if (schedules.scheduleMap.count(sid) != 0) present.insert(sid);
    }
    // One event deleted (a series of several schedules, or with its moved occurrences, too), or one
    // schedule to remove, is an ordinary deletion, whatever else the calendar holds.
    if (countEvents(linkKeys) < 2 || present.size() < 2) return;
    const std::string allowed =
        Service::serviceManager.getSystemService().getValue(std::string("SETTINGS.") + kRemoveAllSetting);
    if (allowed == "TRUE" || allowed == "true") return;
    // A calendar that lost every linked event at once is far more often a damaged or replaced
    // calendar than a user's wish: the groupware keeps its schedules until the operator says so.
    const std::string message = format(
        "EVERY LINKED EVENT IS GONE FROM THE CALENDAR: THEIR %d GROUPWARE SCHEDULES ARE NOT REMOVED UNLESS "
        "SETTINGS %s=true",
        static_cast<int>(present.size()), kRemoveAllSetting);
    logError(message);
    throw FromCalendarToCybozuException(message);
}

void CybozuSyncProcApplication::operateRemoveCalendar(iCal::CICalendarVEvent& event) {
    const std::string key = event.getMapKey();
    const std::vector<std::string> sidsOfEvent = getSidsOfKey(key);
    const std::size_t d = sidsOfEvent.size();
    for (const std::string& sid : sidsOfEvent) {
        const std::vector<std::string> keys = getKeysOfSid(sid);
        const std::size_t c = keys.size();
        Entity::CybozuSchedulePtr schedule;
        bool present = false;
        try {
            present = lookUpLinkedSchedule(sid, schedule) && hasUserMember(*schedule, user.groupwareId);
        } catch (const Exception& e) {
            logWarn(format("%s : %s", e.what(), e.message()));
            continue;
        }
        if (present) continue;
        try {
            CybozuOperation::requireUsableTiming(event);
            CybozuOperation operation(getContext());
            const PairDivision division =
                storedShapeOf(calendar, getLinks(), operation, event, sid, nullptr, false).division;
            const PairAction action = decidePair(PairStep::kScheduleGone, {c, d, division});
            operation.carryOut(action, {key, sid, keys, sidsOfEvent, &event, schedule});
        } catch (const OrvyException& e) {
            recordFailure(e,
                          format("REMOVE CALENDAR EXCEPTION MESSAGE[%s] SID[%s] MAPKEYS[%s]", e.getMessage(), sid,
                                 join(keys, ",")),
                          Service::LogService::kPlaceRemoveCalendar, "calendar event remove exception.");
        }
    }
}

void CybozuSyncProcApplication::operateRemoveCybozu(const std::vector<std::string>& sids, const std::string& key) {
    std::vector<std::string> keys;
    if (sids.size() == 1) keys = getKeysOfSid(sids.front());
    try {
        CybozuOperation operation(getContext());
        Entity::CybozuSchedulePtr schedule;
        const bool monthEnd = isSinglePair(keys.size(), sids.size()) &&
                              operation.fetchSchedule(sids.front(), schedule) && isMonthEndRepeat(calendar, schedule);
        const PairAction action =
            decidePair(PairStep::kEventGone,
                       {keys.size(), sids.size(), monthEnd ? PairDivision::kMonthEndRepeat : PairDivision::kNone});
        operation.carryOut(action, {key, sids.empty() ? std::string() : sids.front(), keys, sids, nullptr, schedule});
    } catch (const OrvyException& e) {
        recordFailure(
            e, format("REMOVE CYBOZU EXCEPTION MESSAGE[%s] SIDS[%s] MAPKEY[%s]", e.getMessage(), join(sids, ","), key),
            Service::LogService::kPlaceRemoveCybozu, "cybozu schedule remove exception.");
    }
}

// ---- updates ----

void CybozuSyncProcApplication::syncUpdated() {
    for (const std::string& key : getCalendarLinkKeys()) {
        iCal::CICalendarComponent* component = calendar.findComponent(key);
        if (component == nullptr) {
            if (Logger::debugging()) logDebug(format("REMOVED CALENDAR MAPKEY[%s]", key));
            continue;
        }
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(component);
        if (event == nullptr) continue;
        if (!isSendable(*event)) continue;
        for (const std::string& sid : getSidsOfKey(key)) {
            // An earlier SID's step may have replaced the key's schedules: a SID no longer linked
            // to the key is no pair any more, and its shape check would delete the new links.
            const std::vector<std::string> current = getSidsOfKey(key);
            if (std::find(current.begin(), current.end(), sid) == current.end()) continue;
            Entity::CybozuSchedulePtr schedule;
            try {
                if (!lookUpLinkedSchedule(sid, schedule)) throw Exception(format("REMOVED CYBOZU SID[%s]", sid));
            } catch (const Exception& e) {
                logWarn(format("%s: %s", e.what(), e.message()));
                continue;
            }
            const iCal::CICalendarDateTime calendarTime = OrvyDTO::getLastModified(*event);
            const iCal::CICalendarDateTime calendarLinkTime = getCalendarLinkTime(key);
            const iCal::CICalendarDateTime cybozuTime = OrvyDTO::getVersionTime(*schedule);
            const iCal::CICalendarDateTime cybozuLinkTime = getCybozuLinkTime(sid);
            const SyncTexts& t = syncTexts();
            switch (updateDirection(calendarTime, calendarLinkTime, cybozuTime, cybozuLinkTime)) {
                case UpdateDirection::kCalendarChanged:
                    if (Logger::tracing())
                        logTrace(format(t.calendarUpdated, calendarLinkTime.getText(), calendarTime.getText()));
                    operateModifyCybozu(*event, schedule);
                    break;
                case UpdateDirection::kBothCybozuNewer:
                    if (Logger::tracing())
                        logTrace(format(t.bothCybozuNewer, cybozuLinkTime.getText(), cybozuTime.getText()));
                    operateModifyCalendar(*event, schedule);
                    break;
                case UpdateDirection::kBothCalendarNewer:
                    if (Logger::tracing())
                        logTrace(format(t.bothCalendarNewer, calendarLinkTime.getText(), calendarTime.getText()));
                    operateModifyCybozu(*event, schedule);
                    break;
                case UpdateDirection::kCybozuChanged:
                    if (Logger::tracing())
                        logTrace(format(t.cybozuUpdated, cybozuLinkTime.getText(), cybozuTime.getText()));
                    operateModifyCalendar(*event, schedule);
                    break;
                case UpdateDirection::kUnchanged: checkUpdate(*event, schedule); break;
            }
            // A modification may have replaced or removed the event of this key.
            event = dynamic_cast<iCal::CICalendarVEvent*>(calendar.findComponent(key));
            if (event == nullptr) break;
        }
    }
}

// An event whose times do not read, or a divided series over the limit, is left out of the pass
// once, before any of its pairs is looked at: a modification could delete the schedules it
// would replace, and the groupware's times would overwrite the event's text.
bool CybozuSyncProcApplication::isSendable(iCal::CICalendarVEvent& event) {
    try {
        CybozuOperation(getContext()).requireSendable(event);
        return true;
    } catch (const OrvyException& e) {
        recordFailure(e,
                      format("UPDATE EXCEPTION MESSAGE[%s] MAPKEYS[%s] SIDS[%s]", e.getMessage(), event.getMapKey(),
                             join(getSidsOfKey(event.getMapKey()), ",")),
                      Service::LogService::kPlaceUpdateCheck, "calendar event update exception.");
        return false;
    }
}

// A change of one side written into the other; the side the pair's step names takes it.
void CybozuSyncProcApplication::operateModifyCalendar(iCal::CICalendarVEvent& event,
                                                      const Entity::CybozuSchedulePtr& schedule) {
    operateModify(PairStep::kCybozuChanged, event, schedule);
}

void CybozuSyncProcApplication::operateModifyCybozu(iCal::CICalendarVEvent& event,
                                                    const Entity::CybozuSchedulePtr& schedule) {
    operateModify(PairStep::kCalendarChanged, event, schedule);
}

void CybozuSyncProcApplication::operateModify(PairStep step, iCal::CICalendarVEvent& event,
                                              const Entity::CybozuSchedulePtr& schedule) {
    const std::string key = event.getMapKey();
    const std::vector<std::string> sids = getSidsOfKey(key);
    const std::vector<std::string> keys = getKeysOfSid(schedule->id);
    const bool toCalendar = step == PairStep::kCybozuChanged;
    try {
        CybozuOperation operation(getContext());
        // A schedule change into a divided series replaces the occurrence; an event change into a
        // month-end repeat replaces that.
        PairFacts facts{keys.size(), sids.size()};
        if (toCalendar) {
            const StoredShape stored =
                storedShapeOf(calendar, getLinks(), operation, event, schedule->id, schedule, true);
            facts.division = stored.division;
            facts.outdated = stored.outdated;
        } else {
            facts.division = scheduleDivision(keys.size(), sids.size(), calendar, schedule);
        }
        operation.carryOut(decidePair(step, facts), {key, schedule->id, keys, sids, &event, schedule});
    } catch (const OrvyException& e) {
        recordFailure(e,
                      format(toCalendar ? "MOD CALENDAR EXCEPTION MESSAGE[%s] SIDS[%s] MAPKEYS[%s]"
                                        : "MOD CYBOZU EXCEPTION MESSAGE[%s] SIDS[%s] MAPKEYS[%s]",
                             e.getMessage(), join(sids, ","), join(keys, ",")),
                      toCalendar ? Service::LogService::kPlaceModifyCalendar : Service::LogService::kPlaceModifyCybozu,
                      toCalendar ? "calendar event mod exception." : "cybozu schedule mod exception.");
    }
}

void CybozuSyncProcApplication::checkUpdate(iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& schedule) {
    const std::string key = event.getMapKey();
    const std::vector<std::string> sids = getSidsOfKey(key);
    const std::vector<std::string> keys = getKeysOfSid(schedule->id);
    try {
        CybozuOperation operation(getContext());
        // A divided series with one schedule so far still gets its later occurrences sent; a pair
        // stored as an earlier mapping sent its event is sent again as today's does.
        const StoredShape stored = storedShapeOf(calendar, getLinks(), operation, event, schedule->id, schedule, false);
        operation.carryOut(
            decidePair(PairStep::kUnchanged, {keys.size(), sids.size(), stored.division, stored.outdated}),
            {key, schedule->id, keys, sids, &event, schedule});
    } catch (const OrvyException& e) {
        recordFailure(e,
                      format("UPDATE EXCEPTION MESSAGE[%s] MAPKEYS[%s] SIDS[%s]", e.getMessage(), join(keys, ","),
                             join(sids, ",")),
                      Service::LogService::kPlaceUpdateCheck, "calendar event update exception.");
    }
}

// ---- additions ----

void CybozuSyncProcApplication::operateAddCalendar() {
    CybozuOperation operation(getContext());
    const std::vector<std::string> linkedKeys = getCybozuLinkKeys();
    const std::unordered_set<std::string> linked(linkedKeys.begin(), linkedKeys.end());
    // Copied: the executor erases schedules it deletes from the container while the pass runs.
    const std::map<std::string, Entity::CybozuSchedulePtr> fetched = schedules.scheduleMap;
    for (const auto& entry : fetched) {
        if (linked.count(entry.first) != 0) continue;
        try {
            logInfo(format("OPERATE ADD CALENDAR SID[%s]", entry.first));
            operation.addCalendar(entry.second, std::string());
        } catch (const OrvyException& e) {
            recordFailure(e, format("ADD CALENDAR EXCEPTION MESSAGE[%s] SID[%s]", e.getMessage(), entry.first),
                          Service::LogService::kPlaceAddCalendar, "calendar event add exception.");
        }
    }
}

void CybozuSyncProcApplication::operateAddCybozu() {
    CybozuOperation operation(getContext());
    const std::vector<std::string> linkedKeys = getCalendarLinkKeys();
    const std::unordered_set<std::string> linked(linkedKeys.begin(), linkedKeys.end());
    std::vector<std::string> keys;
    for (const auto& entry : calendar.getVEventDB()) keys.push_back(entry.first);
    for (const std::string& key : keys) {
        if (linked.count(key) != 0) continue;
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(calendar.getVEventDB().findComponent(key));
        if (event == nullptr) continue;
        addToCybozu(operation, *event, AddingToCybozu::kNewEvent);
    }
}

// A settled note only adopts what the groupware holds already; a new event is sent. Either way a
// failure is recorded and the pass goes on.
void CybozuSyncProcApplication::addToCybozu(CybozuOperation& operation, iCal::CICalendarVEvent& event,
                                            AddingToCybozu kind) {
    const std::string key = event.getMapKey();
    try {
        if (kind == AddingToCybozu::kSettlingNote) {
            logInfo(format("SETTLE ADDED CYBOZU MAPKEY[%s]", key));
            operation.adoptCybozu(event);
        } else {
            logInfo(format("OPERATE ADD CYBOZU MAPKEY[%s]", key));
            operation.addCybozu(event);
        }
    } catch (const OrvyException& e) {
        recordFailure(e, format("ADD CYBOZU EXCEPTION MESSAGE[%s] MAPKEY[%s]", e.getMessage(), key),
                      Service::LogService::kPlaceAddCybozu, "cybozu schedule add exception.");
    }
}

}  // namespace Orvy
