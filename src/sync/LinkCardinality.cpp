/*
 * Turns link counts into a shape in a fixed order: zero SIDs first, then zero keys, then counts
 * above one. Only a 1:1 pair lets the division decide. For example, pairShape(1, 1,
 * kMonthEndRepeat) gives kManyToOne and pairShape(1, 1, kNone) gives kOneToOne.
 */
#include "sync/LinkCardinality.hpp"

namespace Orvy {

bool isSinglePair(std::size_t keys, std::size_t sids) { return keys == 1 && sids == 1; }

LinkCardinality pairShape(std::size_t keys, std::size_t sids, PairDivision division) {
    if (sids == 0) return LinkCardinality::kAnyToNone;
    if (keys == 0) return sids == 1 ? LinkCardinality::kNoneToOne : LinkCardinality::kNoneToMany;
    if (keys > 1 && sids > 1) return LinkCardinality::kManyToMany;
    if (keys > 1) return LinkCardinality::kManyToOne;
    if (sids > 1) return LinkCardinality::kOneToMany;
    if (division == PairDivision::kDividedSeries) return LinkCardinality::kOneToMany;
    if (division == PairDivision::kMonthEndRepeat) return LinkCardinality::kManyToOne;
    return LinkCardinality::kOneToOne;
}

// Several SIDs give kAnyToMany before their keys are looked at. Otherwise the SID's key count
// stands as the key count, so one SID with no keys gives kNoneToOne.
LinkCardinality goneEventShape(std::size_t sids, std::size_t keysOfSid, PairDivision division) {
    if (sids > 1) return LinkCardinality::kAnyToMany;
    return pairShape(keysOfSid, sids, division);
}

}  // namespace Orvy
