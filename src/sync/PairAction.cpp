#include "sync/PairAction.hpp"

#include "sync/SyncTexts.hpp"

namespace Orvy {

const std::string* invalidShapeText(LinkCardinality shape) {
    const SyncTexts& t = syncTexts();
    switch (shape) {
        case LinkCardinality::kAnyToNone: return &t.shapeAnyNone;
        case LinkCardinality::kNoneToOne: return &t.shapeNoneOne;
        case LinkCardinality::kNoneToMany: return &t.shapeNoneMany;
        case LinkCardinality::kManyToMany: return &t.shapeManyMany;
        default: return nullptr;
    }
}

PairAction decidePair(PairStep step, const PairFacts& facts) {
    PairAction action;
    action.shape = step == PairStep::kEventGone ? goneEventShape(facts.sids, facts.keys, facts.division)
                                                : pairShape(facts.keys, facts.sids, facts.division);
    const bool towardsCalendar = step == PairStep::kScheduleGone || step == PairStep::kCybozuChanged;
    action.side = towardsCalendar ? DB::LinkSide::kCalendar : DB::LinkSide::kCybozu;
    if (step == PairStep::kUnchanged) {
        action.verb = invalidShapeText(action.shape) == nullptr ? PairVerb::kCheck : PairVerb::kNothing;
        return action;
    }
    if (invalidShapeText(action.shape) != nullptr) {
        action.verb = PairVerb::kUnlink;
        // Links that lead nowhere go, so that the next run does not meet them again.
        if (facts.sids == 0)
            action.unlink = step == PairStep::kEventGone ? PairUnlink::kMapKey : PairUnlink::kNone;
        else if (facts.keys == 0)
            action.unlink = PairUnlink::kSidsOfKey;
        return action;
    }
    action.verb =
        step == PairStep::kScheduleGone || step == PairStep::kEventGone ? PairVerb::kRemove : PairVerb::kChange;
    return action;
}

ChangePlan changePlan(LinkCardinality shape, DB::LinkSide side, const ChangeFacts& facts) {
    if (side == DB::LinkSide::kCalendar) {
        if (shape == LinkCardinality::kOneToMany) return ChangePlan::kReplaceByLink;
        if (shape == LinkCardinality::kManyToOne) return ChangePlan::kReplaceAll;
        if (!facts.present) return ChangePlan::kAddAgain;
        return facts.divided ? ChangePlan::kReplace : ChangePlan::kWrite;
    }
    if (shape == LinkCardinality::kOneToMany) return ChangePlan::kRewriteOccurrences;
    if (!facts.present) return ChangePlan::kAddAgain;
    if (shape == LinkCardinality::kOneToOne) return facts.divided ? ChangePlan::kReplace : ChangePlan::kWrite;
    if (!facts.divided) return ChangePlan::kRelinkAndAdd;
    return facts.temporary ? ChangePlan::kRelinkAndRemake : ChangePlan::kReplaceByLink;
}

}  // namespace Orvy
