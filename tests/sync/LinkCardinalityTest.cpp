/*
 * Checks the link-shape helpers. Two of them classify a pair from its key and SID counts and its
 * division, and the third classifies the pair of an event that is gone from its SID count and the
 * keys held by its one SID.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "sync/LinkCardinality.hpp"
#include "sync/support/DecisionPrinters.hpp"
#include "sync/support/PairDivisions.hpp"

using Orvy::LinkCardinality;
using Orvy::PairDivision;

using pairtest::kMonthEnd;
using pairtest::kNone;
using pairtest::kSeries;

TEST(LinkCardinality, CountsAndDivisionGiveTheShape) {
    struct Case {
        std::size_t keys;
        std::size_t sids;
        PairDivision division;
        bool single;
        LinkCardinality shape;
    };
    // No SIDs read as any-to-none whatever the keys, and no keys read as none-to-one or
    // none-to-many; otherwise the counts decide, and only 1:1 counts are single.
    const Case cases[] = {
        {0, 0, kNone, false, LinkCardinality::kAnyToNone},
        {3, 0, kSeries, false, LinkCardinality::kAnyToNone},
        {0, 1, kNone, false, LinkCardinality::kNoneToOne},
        {0, 1, kMonthEnd, false, LinkCardinality::kNoneToOne},
        {0, 3, kNone, false, LinkCardinality::kNoneToMany},
        {2, 2, kNone, false, LinkCardinality::kManyToMany},
        {2, 3, kSeries, false, LinkCardinality::kManyToMany},
        {2, 1, kNone, false, LinkCardinality::kManyToOne},
        // A division counts only for a 1:1 pair.
        {2, 1, kSeries, false, LinkCardinality::kManyToOne},
        {1, 2, kNone, false, LinkCardinality::kOneToMany},
        {1, 2, kMonthEnd, false, LinkCardinality::kOneToMany},
        {1, 1, kNone, true, LinkCardinality::kOneToOne},
        // One schedule of a divided series in the period is still part of a 1:* pair.
        {1, 1, kSeries, true, LinkCardinality::kOneToMany},
        // One event of a month-end repeat in the period is still part of a *:1 pair.
        {1, 1, kMonthEnd, true, LinkCardinality::kManyToOne},
    };
    // For {1, 1, kSeries}, isSinglePair still says true but the division makes the shape
    // one-to-many, so the two answers can differ for the same counts.
    for (const Case& c : cases) {
        const std::string label =
            std::to_string(c.keys) + ":" + std::to_string(c.sids) + " " + ::testing::PrintToString(c.division);
        EXPECT_EQ(Orvy::isSinglePair(c.keys, c.sids), c.single) << label;
        EXPECT_EQ(Orvy::pairShape(c.keys, c.sids, c.division), c.shape) << label;
    }
}

TEST(LinkCardinality, AGoneEventsSidsAndTheKeysOfItsOneSidGiveTheShape) {
    struct Case {
        std::size_t sids;
        std::size_t keysOfSid;
        PairDivision division;
        LinkCardinality shape;
    };
    // The SID count is read first: none gives any-to-none and several give any-to-many. Only one
    // SID looks at its keys, where 0 keys give none-to-one and 3 keys give many-to-one.
    const Case cases[] = {
        {0, 0, kNone, LinkCardinality::kAnyToNone},
        {1, 0, kNone, LinkCardinality::kNoneToOne},
        {1, 1, kNone, LinkCardinality::kOneToOne},
        {1, 1, kMonthEnd, LinkCardinality::kManyToOne},
        {1, 3, kNone, LinkCardinality::kManyToOne},
        // Several SIDs go whatever the keys read for them.
        {2, 0, kNone, LinkCardinality::kAnyToMany},
        {2, 1, kMonthEnd, LinkCardinality::kAnyToMany},
        {5, 2, kNone, LinkCardinality::kAnyToMany},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.sids) + " sids, " + std::to_string(c.keysOfSid) + " keys, " +
                                  ::testing::PrintToString(c.division);
        EXPECT_EQ(Orvy::goneEventShape(c.sids, c.keysOfSid, c.division), c.shape) << label;
    }
}
