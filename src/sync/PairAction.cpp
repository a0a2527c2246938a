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
        if (invalidShapeText(action.shape) == nullptr)
            action.verb = facts.outdated ? PairVerb::kResend : PairVerb::kCheck;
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
    if (step == PairStep::kCybozuChanged && facts.outdated) {
        // The earlier mapping's days and times would go into the event with the user's edit.
        action.verb = PairVerb::kResend;
        return action;
    }
    action.verb =
        step == PairStep::kScheduleGone || step == PairStep::kEventGone ? PairVerb::kRemove : PairVerb::kChange;
    return action;
}

StoredShape storedShape(const StoredShapeFacts& facts) {
    StoredShape shape;
    if (!facts.eventRecurs) return shape;
    if (facts.kind == DB::PearKind::kSingleToMulti) {
        shape.division = PairDivision::kDividedSeries;
        // A changed occurrence is taken as a divided series takes it; the series follows later.
        // Today's mapping never puts a repeat among a divided series' schedules: an earlier one did.
        shape.outdated = (!facts.eventDivided || facts.scheduleRepeats) && !facts.scheduleChanged;
        return shape;
    }
    // A repeat the event was made from is its source, whatever today's mapping would send for it.
    if (!facts.scheduleRepeats || facts.madeFromSchedule) return shape;
    const bool behind = facts.eventDivided || !facts.sameRepeat;
    // A user's edit is told from an earlier mapping's repeat by what that mapping wrote: the start
    // and end stored with the pair, and the days of the event's own zone. An edit that moved
    // either is taken as it stands.
    shape.outdated = behind && (!facts.scheduleChanged || (!facts.retimed && facts.ownZoneDays));
    return shape;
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

ReAdd addAfterRemoval(CybozuRemoval removal) {
    return removal == CybozuRemoval::kDeleted ? ReAdd::kWithPrevious : ReAdd::kAnew;
}

OccurrenceCheck occurrenceCheck(const OccurrenceFacts& facts) {
    if (!facts.series) return OccurrenceCheck::kLeave;
    return facts.excludedScheduled ? OccurrenceCheck::kAddAndRewrite : OccurrenceCheck::kAdd;
}

NoteSettling settleNote(const NoteFacts& facts) {
    switch (facts.kind) {
        case NoteKind::kDeletion:
            // A schedule still there was not deleted; one no pair holds has nothing to settle.
            return facts.keys == 0 || facts.found ? NoteSettling::kLeave : NoteSettling::kUnlinkDeleted;
        case NoteKind::kAdditionByChange:
            if (facts.keys != 0 || !facts.found) return NoteSettling::kLeave;
            return facts.holdsSent ? NoteSettling::kLinkOwn : NoteSettling::kLinkChanged;
        case NoteKind::kAddition:
            if (!facts.marked) return facts.found ? NoteSettling::kAdopt : NoteSettling::kLeave;
            return !facts.divided && facts.eventLinked ? NoteSettling::kLeave : NoteSettling::kLinkByMark;
        case NoteKind::kChange:
            if (facts.keys != 1 || !facts.found) return NoteSettling::kLeave;
            if (!facts.holdsSent || !facts.rowTakes) return NoteSettling::kResend;
            return facts.lastNoted ? NoteSettling::kSettleLast : NoteSettling::kSettleEarlier;
    }
    return NoteSettling::kLeave;
}

}  // namespace Orvy
