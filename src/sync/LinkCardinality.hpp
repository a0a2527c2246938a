#pragma once
// The c:d shape of a linked pair, which picks the step a pass takes for it: c is the count of map
// keys linked to the SID, d the count of SIDs linked to the map key. The valid shapes a change is
// carried out for keep the numbers 1, 2 and 3.
#include <cstddef>
#include <cstdint>

namespace Orvy {

enum class LinkCardinality : std::int32_t {
    kOneToOne = 1,   // 1:1 one event, one schedule
    kOneToMany = 2,  // 1:* one event divided into several schedules
    kManyToOne = 3,  // *:1 one schedule made into several events
    kAnyToMany,      // _:* a gone event's several schedules
    kAnyToNone,      // _:0 invalid
    kNoneToOne,      // 0:1 invalid
    kNoneToMany,     // 0:* invalid
    kManyToMany,     // *:* invalid
};

// What makes a pair of one key and one SID stand for more items than those in the period.
enum class PairDivision {
    kNone,
    kDividedSeries,   // the event goes to the groupware as one schedule per occurrence
    kMonthEndRepeat,  // the schedule comes to the calendar as one event per month end
};

// Whether the counts are 1:1, the only shape a division can change. Finding the division costs a
// conversion or a request, so the passes look for it only then.
bool isSinglePair(std::size_t keys, std::size_t sids);

// The shape of a pair; the division counts only when both counts are 1.
LinkCardinality pairShape(std::size_t keys, std::size_t sids, PairDivision division);

// The shape of a link key whose event is gone: the SIDs linked to the key and, when there is one,
// the keys linked to that SID. Several SIDs go whatever their keys.
LinkCardinality goneEventShape(std::size_t sids, std::size_t keysOfSid, PairDivision division);

}  // namespace Orvy
