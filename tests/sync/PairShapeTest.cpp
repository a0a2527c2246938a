/*
 * Table-driven cases check how a pair's shape follows from its counts of keys and SIDs and, for
 * one key with one SID, from the pair's division. Each row of the first table is checked against
 * both isSinglePair and pairShape. The second table checks goneEventShape, which takes an event's
 * SID count and the key count of its one SID. Shapes are compared as ints, so a failure prints a
 * number beside the row's label.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "sync/PairShape.hpp"

using Orvy::PairDivision;
using Orvy::PairShape;

namespace {

// Short aliases keep each table row on one line.
constexpr PairDivision kNone = PairDivision::kNone;
constexpr PairDivision kSeries = PairDivision::kDividedSeries;
constexpr PairDivision kMonthEnd = PairDivision::kMonthEndRepeat;

}  // namespace

TEST(PairShape, CountsAndDivisionGiveTheShape) {
    struct Case {
        std::size_t keys;
        std::size_t sids;
        PairDivision division;
        bool single;
        PairShape shape;
    };
    // Rows read keys, SIDs, division, expected isSinglePair, expected shape. Zero SIDs give
    // kAnyToNone whatever the keys; zero keys give kNoneToOne or kNoneToMany by the SID count.
    // isSinglePair is true only for 1:1, whatever the division, while pairShape turns a 1:1
    // divided series into 1:* and a 1:1 month-end repeat into *:1.
    const Case cases[] = {
        {0, 0, kNone, false, PairShape::kAnyToNone},
        {3, 0, kSeries, false, PairShape::kAnyToNone},
        {0, 1, kNone, false, PairShape::kNoneToOne},
        {0, 1, kMonthEnd, false, PairShape::kNoneToOne},
        {0, 3, kNone, false, PairShape::kNoneToMany},
        {2, 2, kNone, false, PairShape::kManyToMany},
        {2, 3, kSeries, false, PairShape::kManyToMany},
        {2, 1, kNone, false, PairShape::kManyToOne},
        // A division counts only for a 1:1 pair.
        {2, 1, kSeries, false, PairShape::kManyToOne},
        {1, 2, kNone, false, PairShape::kOneToMany},
        {1, 2, kMonthEnd, false, PairShape::kOneToMany},
        {1, 1, kNone, true, PairShape::kOneToOne},
        // One schedule of a divided series in the period is still part of a 1:* pair.
        {1, 1, kSeries, true, PairShape::kOneToMany},
        // One event of a month-end repeat in the period is still part of a *:1 pair.
        {1, 1, kMonthEnd, true, PairShape::kManyToOne},
    };
    for (const Case& c : cases) {
        // The label names both counts and the division's enum value, so a failed expectation shows
        // its row.
        const std::string label = std::to_string(c.keys) + ":" + std::to_string(c.sids) + " division " +
                                  std::to_string(static_cast<int>(c.division));
        EXPECT_EQ(Orvy::isSinglePair(c.keys, c.sids), c.single) << label;
        EXPECT_EQ(static_cast<int>(Orvy::pairShape(c.keys, c.sids, c.division)), static_cast<int>(c.shape)) << label;
    }
}

TEST(PairShape, AGoneEventsSidsAndTheKeysOfItsOneSidGiveTheShape) {
    struct Case {
        std::size_t sids;
        std::size_t keysOfSid;
        PairDivision division;
        PairShape shape;
    };
    // One SID with no keys is kNoneToOne. With one key it is kOneToOne, or kManyToOne under a
    // month-end repeat. With several keys it is kManyToOne.
    const Case cases[] = {
        {0, 0, kNone, PairShape::kAnyToNone},
        {1, 0, kNone, PairShape::kNoneToOne},
        {1, 1, kNone, PairShape::kOneToOne},
        {1, 1, kMonthEnd, PairShape::kManyToOne},
        {1, 3, kNone, PairShape::kManyToOne},
        // Several SIDs go whatever the keys read for them.
        {2, 0, kNone, PairShape::kAnyToMany},
        {2, 1, kMonthEnd, PairShape::kAnyToMany},
        {5, 2, kNone, PairShape::kAnyToMany},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.sids) + " sids, " + std::to_string(c.keysOfSid) +
                                  " keys, division " + std::to_string(static_cast<int>(c.division));
        EXPECT_EQ(static_cast<int>(Orvy::goneEventShape(c.sids, c.keysOfSid, c.division)), static_cast<int>(c.shape))
            << label;
    }
}
