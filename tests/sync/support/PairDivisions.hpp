#pragma once
// Short names of the divisions, for the tables of pair-shape cases.
#include "sync/LinkCardinality.hpp"

namespace pairtest {

constexpr Orvy::PairDivision kNone = Orvy::PairDivision::kNone;
constexpr Orvy::PairDivision kSeries = Orvy::PairDivision::kDividedSeries;
constexpr Orvy::PairDivision kMonthEnd = Orvy::PairDivision::kMonthEndRepeat;

}  // namespace pairtest
