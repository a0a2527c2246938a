// The executor's entry for the passes: a pair's action, decided by decidePair, carried out.
#include "app/Exception.hpp"
#include "app/StringUtil.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/CybozuOperation.hpp"
#include "sync/OrvyDTO.hpp"

namespace Orvy {

// For removal and change, the action's side picks the calendar or the groupware method; the other
// verbs take no side here.
void CybozuOperation::carryOut(const PairAction& action, const PairItems& items) {
    const bool onCalendar = action.side == LinkSide::kCalendar;
    switch (action.verb) {
        case PairVerb::kNothing: return;
        case PairVerb::kUnlink: refuse(action, items); return;
        case PairVerb::kRemove:
            onCalendar ? removeOnCalendar(action.shape, items) : removeOnCybozu(action.shape, items);
            return;
        case PairVerb::kChange:
            onCalendar ? changeCalendar(action.shape, items) : changeCybozu(action.shape, items);
            return;
        case PairVerb::kCheck: checkPair(action.shape, items); return;
        case PairVerb::kResend: resend(action, items); return;
    }
}

// Drops the links the action names (the sids', the map key's, or none) and then always throws,
// with the side picking the exception type. The message is empty when the shape has no text.
void CybozuOperation::refuse(const PairAction& action, const PairItems& items) {
    if (action.unlink == PairUnlink::kSidsOfKey)
        links.removeLinksOfSids(items.sids);
    else if (action.unlink == PairUnlink::kMapKey)
        links.removeLinksOfMapKey(items.mapKey);
    const std::string* text = invalidShapeText(action.shape);
    const std::string message = text != nullptr ? *text : std::string();
    if (action.side == LinkSide::kCalendar) throw FromCybozuToCalendarException(message);
    throw FromCalendarToCybozuException(message);
}

// Every branch reads keys.front(), so items.keys must not be empty. One-to-one removes that key,
// many-to-one removes every key, and any other shape removes by the link of the first key and the
// sid.
void CybozuOperation::removeOnCalendar(LinkCardinality shape, const PairItems& items) {
    const std::vector<std::string>& keys = items.keys;
    if (shape == LinkCardinality::kOneToOne) {
        info(format("OPERATE REMOVE CALENDAR (c:d=1:1) MAPKEY[%s] SID[%s]", keys.front(), items.sid));
        removeCalendar(keys.front());
    } else if (shape == LinkCardinality::kManyToOne) {
        info(format("OPERATE REMOVE CALENDAR (c:d=*:1) MAPKEYS[%s] SID[%s]", join(keys, ","), items.sid));
        removeCalendars(keys);
    } else {
        info(format("OPERATE REMOVE CALENDAR (c:d=1:*) MAPKEY[%s] SID[%s]", keys.front(), items.sid));
        removeCalendarByLink(keys.front(), items.sid);
    }
}

// sids must not be empty. Many-to-one removes through the link of the map key and the first sid,
// and the last branch removes every sid.
void CybozuOperation::removeOnCybozu(LinkCardinality shape, const PairItems& items) {
    const std::vector<std::string>& sids = items.sids;
    if (shape == LinkCardinality::kOneToOne) {
        info(format("OPERATE REMOVE CYBOZU (c:d=1:1) SID[%s] MAPKEY[%s]", sids.front(), items.mapKey));
        removeCybozu(sids.front());
    } else if (shape == LinkCardinality::kManyToOne) {
        info(format("OPERATE REMOVE CYBOZU (c:d=*:1) SID[%s] MAPKEY[%s]", sids.front(), items.mapKey));
        removeCybozuByLink(items.mapKey, sids.front());
    } else {
        info(format("OPERATE REMOVE CYBOZU (c:d=_:*) SIDS[%s] MAPKEY[%s]", join(sids, ","), items.mapKey));
        removeCybozus(sids);
    }
}

// The shape changes only the log line; items.schedule must be set, since modifyCalendar
// dereferences it.
void CybozuOperation::changeCalendar(LinkCardinality shape, const PairItems& items) {
    if (shape == LinkCardinality::kOneToOne)
        info(format("OPERATE MODIFY CALENDAR (c:d=1:1) MAPKEY[%s] SID[%s]", items.mapKey, items.sid));
    else if (shape == LinkCardinality::kManyToOne)
        info(format("OPERATE MODIFY CALENDAR (c:d=*:1) MAPKEYS[%s] SID[%s]", join(items.keys, ","), items.sid));
    else
        info(format("OPERATE MODIFY CALENDAR (c:d=1:*) MAPKEY[%s] SIDS[%s]", items.mapKey, join(items.sids, ",")));
    modifyCalendar(items.schedule, shape);
}

void CybozuOperation::changeCybozu(LinkCardinality shape, const PairItems& items) {
    if (shape == LinkCardinality::kOneToOne)
        info(format("OPERATE MODIFY CYBOZU (c:d=1:1) SID[%s] MAPKEY[%s]", items.sid, items.mapKey));
    else if (shape == LinkCardinality::kManyToOne)
        info(format("OPERATE MODIFY CYBOZU (c:d=*:1) SIDS[%s] MAPKEY[%s]", join(items.sids, ","), items.mapKey));
    else
        info(format("OPERATE MODIFY CYBOZU (c:d=1:*) SIDS[%s] MAPKEY[%s]", join(items.sids, ","), items.mapKey));
    // items.event is dereferenced and must be set.
    modifyCybozu(*items.event, shape);
}

// A one-to-one recurring event first has its excluded dates sent to the groupware, then the
// schedule's occurrences are added to the calendar. Many-to-one only adds occurrences, one-to-many
// only checks excluded dates, and any other shape does nothing.
void CybozuOperation::checkPair(LinkCardinality shape, const PairItems& items) {
    iCal::CICalendarVEvent& event = *items.event;
    if (shape == LinkCardinality::kOneToOne) {
        if (Logger::tracing())
            trace(format("CHECK UPDATE(c:d = 1:1) MAPKEY[%s] SID[%s]", items.keys.front(), items.schedule->id));
        if (OrvyDTO::hasRecurrenceSet(event)) changeCybozuDeleteDate(event);
        addCalendarOccurrences(items.schedule);
    } else if (shape == LinkCardinality::kManyToOne) {
        if (Logger::tracing())
            trace(format("CHECK UPDATE(c:d = *:1) MAPKEY[%s] SID[%s]", join(items.keys, ","), items.sids.front()));
        addCalendarOccurrences(items.schedule);
    } else if (shape == LinkCardinality::kOneToMany) {
        if (Logger::tracing())
            trace(format("UPDATE(c:d = 1:*) MAPKEY[%s] SIDS[%s]", items.keys.front(), join(items.sids, ",")));
        changeDesknetsDeleteDate(event);
    }
}

// Any shape but one-to-one is logged as "1:*". When the calendar side is the outdated one, the
// schedule's texts go into the event first, so the resend carries them.
void CybozuOperation::resend(const PairAction& action, const PairItems& items) {
    const char* shape = action.shape == LinkCardinality::kOneToOne ? "1:1" : "1:*";
    info(format("OPERATE RESEND CYBOZU (OUTDATED c:d=%s) SIDS[%s] MAPKEY[%s]", shape, join(items.sids, ","),
                items.mapKey));
    if (action.side == LinkSide::kCalendar) takeScheduleTexts(*items.event, items.schedule);
    // Schedules of several shapes (a repeat among one-off schedules, as two earlier mappings left
    // them) take no change one by one: the groupware refuses a repeat made a one-off schedule.
    if (action.shape == LinkCardinality::kOneToMany) {
        removeCybozus(items.sids);
        addCybozu(*items.event);
        return;
    }
    // Other shapes are resent as a modification of their own shape.
    modifyCybozu(*items.event, action.shape);
}

}  // namespace Orvy
