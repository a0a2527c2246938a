#pragma once
// What a pass does for a linked pair, decided from the pair's shape alone: the passes gather the
// counts and the division, the executor (CybozuOperation) carries the action out.
#include <cstddef>
#include <string>

#include "db/LinkKinds.hpp"
#include "sync/LinkCardinality.hpp"

namespace Orvy {

// Why a pass looks at a pair.
enum class PairStep {
    kScheduleGone,     // removal pass: the schedule left the groupware
    kEventGone,        // removal pass: the event left the calendar
    kCybozuChanged,    // update pass: the schedule's change goes to the calendar
    kCalendarChanged,  // update pass: the event's change goes to the groupware
    kUnchanged,        // update pass: neither changed, the update check runs
};

// What the passes know of a pair. For kEventGone, keys counts the map keys linked to the SID only
// when the event had one SID.
struct PairFacts {
    std::size_t keys = 0;
    std::size_t sids = 0;
    PairDivision division = PairDivision::kNone;
    bool outdated = false;  // stored otherwise than today's mapping sends the event (storedShape)
};

enum class PairVerb {
    kNothing,  // nothing to do
    kRemove,   // remove the items of the side
    kChange,   // write the other side's change into the side
    kCheck,    // the update check: excluded dates and month ends come into the period
    kUnlink,   // an invalid shape: drop the dangling links, then fail the item
    kResend,   // an outdated pair: the event replaces its schedules in today's shape; on the calendar
               // side the changed schedule's texts and excluded days go into the event first
};

// The links an invalid shape drops.
enum class PairUnlink {
    kNone,
    kSidsOfKey,  // the pairs of the SIDs linked to the map key
    kMapKey,     // the pairs of the map key
};

struct PairAction {
    LinkCardinality shape = LinkCardinality::kOneToOne;
    PairVerb verb = PairVerb::kNothing;
    DB::LinkSide side = DB::LinkSide::kCalendar;  // the side the verb acts on
    PairUnlink unlink = PairUnlink::kNone;
};

PairAction decidePair(PairStep step, const PairFacts& facts);

// What a linked pair stores, and how today's mapping sends its event.
struct StoredShapeFacts {
    DB::PearKind kind = DB::PearKind::kSingleToSingle;  // the pair's link kind
    // The event is a series; today's mapping sends it as one schedule per occurrence.
    bool eventRecurs = false;
    bool eventDivided = false;
    // The schedule is one groupware repeat: on the days and at the times today's mapping gives the
    // event; on the days the event's own zone names (an earlier mapping's, ownZoneDays); the one the
    // event was made from, as the event holds the times and the rule the repeat makes.
    bool scheduleRepeats = false;
    bool sameRepeat = false;
    bool ownZoneDays = false;
    bool madeFromSchedule = false;
    // The groupware changed the schedule since the pair was stored; and moved its start or end.
    bool scheduleChanged = false;
    bool retimed = false;
};

struct StoredShape {
    PairDivision division = PairDivision::kNone;  // kDividedSeries: the schedule is one occurrence
    bool outdated = false;                        // stored as an earlier mapping sent the event, not as today's does
};

// How the pair was stored, and whether that is behind today's mapping of its event. A series sent
// as one repeat that today's mapping divides or puts on other days is outdated, and so is a series
// sent divided that it sends as one repeat; their schedules are replaced whole, never added to.
StoredShape storedShape(const StoredShapeFacts& facts);

// What the executor finds when it looks at the item a change goes into.
struct ChangeFacts {
    bool present = true;     // the item is there (the event in the calendar, the schedule in the groupware)
    bool divided = false;    // the change makes the item one of several on the other side, or keeps it so
    bool temporary = false;  // the schedule is tentative
};

// How a change goes into a valid pair of that shape on that side.
enum class ChangePlan {
    kWrite,               // written into the one item
    kAddAgain,            // the item is gone: its links go and the change is added anew
    kReplace,             // the item is removed whole and the change added anew
    kReplaceByLink,       // the linked part is removed and the change added anew
    kReplaceAll,          // every item of the other side is removed and the change added anew
    kRewriteOccurrences,  // each schedule of a divided event rewritten, replaced when they no longer match
    kRelinkAndAdd,        // the key's links go and the event is added as it is now
    kRelinkAndRemake,     // as kRelinkAndAdd, and the tentative schedule's events are made again
};

ChangePlan changePlan(LinkCardinality shape, DB::LinkSide side, const ChangeFacts& facts);

// How the removal of a groupware schedule ended.
enum class CybozuRemoval {
    kNothing,  // nothing removed: the schedule is not there, or lies outside the period
    kDeleted,  // deleted for every member
    kLeft,     // the user left it; the other members keep it
};

// How a change that replaces its schedule adds the event again after the removal.
enum class ReAdd {
    kWithPrevious,  // the new schedules take the deleted one's members and follow-up comments
    kAnew,          // a schedule of the user's own: another member's copy is not made twice
};

ReAdd addAfterRemoval(CybozuRemoval removal);

// What the update check does for a divided series (1:*).
struct OccurrenceFacts {
    bool series = false;  // the event repeats
    // An excluded or overridden day of the period still has a schedule linked at its start,
    // counting the schedules the occurrences that came into the period were just given.
    bool excludedScheduled = false;
};

enum class OccurrenceCheck {
    kLeave,          // no series: nothing comes into the period
    kAdd,            // the occurrences without a schedule get one
    kAddAndRewrite,  // and the schedules are rewritten occurrence by occurrence, as an excluded day has one
};

// Adding needs the series alone; whether to rewrite is known once the additions are linked, so
// the executor asks again with excludedScheduled filled in.
OccurrenceCheck occurrenceCheck(const OccurrenceFacts& facts);

// A note of a run that ended early, as the run after it settles it before its passes.
enum class NoteKind {
    kDeletion,          // a schedule the run deleted
    kAddition,          // a schedule the run added for an event (one occurrence of a divided one)
    kAdditionByChange,  // an addition whose schedule a later run linked and changed, that link gone with it
    kChange,            // the schedule's notes of changes the run sent, the last one last
};

// What the run after finds of a note. Each is read only where the ones before leave it counting.
struct NoteFacts {
    NoteKind kind = NoteKind::kChange;
    std::size_t keys = 0;      // the map keys linked to the noted schedule (all but kAddition)
    bool eventLinked = false;  // kAddition: the event of one schedule has one linked already
    bool divided = false;      // kAddition: the note is for one occurrence of a divided event
    bool marked = true;        // kAddition: the note holds the mark of what was sent
    // The schedule is in the groupware, with the user as a member (kChange: fetched at all); for an
    // unmarked addition, the event is in the calendar.
    bool found = false;
    bool holdsSent = false;  // the schedule holds what the note (kAdditionByChange: an addition) sent
    bool lastNoted = true;   // kChange: that is the last change noted for the schedule
    // kChange: the pair's row takes the version: it does not know it, and the schedule excludes no
    // day the event does not (the user's edit).
    bool rowTakes = false;
};

enum class NoteSettling {
    kLeave,          // nothing to settle: the note goes unused
    kUnlinkDeleted,  // the deleted schedule's pair goes; the event stays, to be sent again
    kLinkOwn,        // the added schedule is linked to its event; its version is the program's own
    kLinkChanged,    // linked so, its version counting as a change of the groupware's
    kLinkByMark,     // linked to the first schedule no pair holds whose mark is the note's
    kAdopt,          // the event as it stands adopts equal schedules; nothing is sent
    kSettleLast,     // the schedule's row takes its version; the event's stamp may follow
    kSettleEarlier,  // the row takes it, yet a later change never arrived: the event is sent again
    kResend,         // the schedule holds no change sent, or the user's: the event is sent again
};

NoteSettling settleNote(const NoteFacts& facts);

// The failure text of an invalid shape; null for a valid one.
const std::string* invalidShapeText(LinkCardinality shape);

}  // namespace Orvy
