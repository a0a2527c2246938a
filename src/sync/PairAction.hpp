#pragma once
// What a pass does for a linked pair, decided from the pair's shape alone: the passes gather the
// counts and the division, the executor (CybozuOperation) carries the action out.
#include <cstddef>
#include <string>

#include "db/LinkKinds.hpp"
#include "sync/PairShape.hpp"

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
};

enum class PairVerb {
    kNothing,  // nothing to do
    kRemove,   // remove the items of the side
    kChange,   // write the other side's change into the side
    kCheck,    // the update check: excluded dates and month ends come into the period
    kUnlink,   // an invalid shape: drop the dangling links, then fail the item
};

// The links an invalid shape drops.
enum class PairUnlink {
    kNone,
    kSidsOfKey,  // the pairs of the SIDs linked to the map key
    kMapKey,     // the pairs of the map key
};

struct PairAction {
    PairShape shape = PairShape::kOneToOne;
    PairVerb verb = PairVerb::kNothing;
    DB::LinkSide side = DB::LinkSide::kCalendar;  // the side the verb acts on
    PairUnlink unlink = PairUnlink::kNone;
};

PairAction decidePair(PairStep step, const PairFacts& facts);

// The failure text of an invalid shape; null for a valid one.
const std::string* invalidShapeText(PairShape shape);

}  // namespace Orvy
