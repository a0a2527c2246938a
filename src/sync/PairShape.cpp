/*
 * Classifies a linked pair by its counts of map keys and SIDs; a one-to-one pair's division stands
 * in for the counts it hides.
 */
#include "sync/PairShape.hpp"

namespace Orvy {

bool isSinglePair(std::size_t keys, std::size_t sids) { return keys == 1 && sids == 1; }

PairShape pairShape(std::size_t keys, std::size_t sids, PairDivision division) {
    if (sids == 0) return PairShape::kAnyToNone;
    if (keys == 0) return sids == 1 ? PairShape::kNoneToOne : PairShape::kNoneToMany;
    if (keys > 1 && sids > 1) return PairShape::kManyToMany;
    if (keys > 1) return PairShape::kManyToOne;
    if (sids > 1) return PairShape::kOneToMany;
    // With one key and one SID, a divided series counts as one to many and a month-end repeat as
    // many to one.
    if (division == PairDivision::kDividedSeries) return PairShape::kOneToMany;
    if (division == PairDivision::kMonthEndRepeat) return PairShape::kManyToOne;
    return PairShape::kOneToOne;
}

PairShape goneEventShape(std::size_t sids, std::size_t keysOfSid, PairDivision division) {
    // With several SIDs, keysOfSid is not consulted.
    if (sids > 1) return PairShape::kAnyToMany;
    return pairShape(keysOfSid, sids, division);
}

}  // namespace Orvy
