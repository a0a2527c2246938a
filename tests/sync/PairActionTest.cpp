/*
 * Table tests for the decisions a sync run makes about a pair, the link between calendar events
 * and groupware schedules counted as keys and SIDs. decidePair turns a run step and the pair's
 * counts into a shape, a verb, the side it acts on and what to unlink. The other functions each
 * map a small fact struct to one enum: how a change is written, whether a stored pair is outdated,
 * how a replaced schedule is added again, how a divided series is checked and how a note from an
 * unfinished run settles. Every call takes plain values, so each case runs alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "sync/PairAction.hpp"
#include "sync/support/DecisionPrinters.hpp"
#include "sync/support/PairDivisions.hpp"

using Orvy::LinkCardinality;
using Orvy::PairAction;
using Orvy::PairDivision;
using Orvy::PairStep;
using Orvy::PairUnlink;
using Orvy::PairVerb;
using Side = Orvy::DB::LinkSide;

using pairtest::kMonthEnd;
using pairtest::kNone;
using pairtest::kSeries;

TEST(PairAction, StepAndFactsGiveTheAction) {
    struct Case {
        PairStep step;
        std::size_t keys;
        std::size_t sids;
        PairDivision division;
        LinkCardinality shape;
        PairVerb verb;
        // The side is where the verb acts: a schedule gone or changed acts on the calendar, while
        // an event gone or changed and an unchanged pair act on the groupware side.
        Side side;
        PairUnlink unlink;
        // Defaults to false, so only the trailing cases that set it describe a pair stored
        // otherwise than today's mapping.
        bool outdated = false;
    };
    // Example: {kScheduleGone, 0, 2} with no key and two SIDs reads as none-to-many, which is not
    // removed but unlinked by the SIDs of its key, while 2:2 is many-to-many and is unlinked with
    // PairUnlink::kNone.
    const Case cases[] = {
        // A schedule gone: its events go.
        {PairStep::kScheduleGone, 1, 1, kNone, LinkCardinality::kOneToOne, PairVerb::kRemove, Side::kCalendar,
         PairUnlink::kNone},
        {PairStep::kScheduleGone, 3, 1, kNone, LinkCardinality::kManyToOne, PairVerb::kRemove, Side::kCalendar,
         PairUnlink::kNone},
        {PairStep::kScheduleGone, 1, 1, kSeries, LinkCardinality::kOneToMany, PairVerb::kRemove, Side::kCalendar,
         PairUnlink::kNone},
        {PairStep::kScheduleGone, 0, 2, kNone, LinkCardinality::kNoneToMany, PairVerb::kUnlink, Side::kCalendar,
         PairUnlink::kSidsOfKey},
        {PairStep::kScheduleGone, 2, 2, kNone, LinkCardinality::kManyToMany, PairVerb::kUnlink, Side::kCalendar,
         PairUnlink::kNone},
        // An event gone: its schedules go; the key's SID count decides first.
        {PairStep::kEventGone, 1, 1, kNone, LinkCardinality::kOneToOne, PairVerb::kRemove, Side::kCybozu,
         PairUnlink::kNone},
        {PairStep::kEventGone, 1, 1, kMonthEnd, LinkCardinality::kManyToOne, PairVerb::kRemove, Side::kCybozu,
         PairUnlink::kNone},
        {PairStep::kEventGone, 0, 3, kNone, LinkCardinality::kAnyToMany, PairVerb::kRemove, Side::kCybozu,
         PairUnlink::kNone},
        {PairStep::kEventGone, 0, 1, kNone, LinkCardinality::kNoneToOne, PairVerb::kUnlink, Side::kCybozu,
         PairUnlink::kSidsOfKey},
        {PairStep::kEventGone, 0, 0, kNone, LinkCardinality::kAnyToNone, PairVerb::kUnlink, Side::kCybozu,
         PairUnlink::kMapKey},
        // A change goes to the other side whatever the shape of a valid pair.
        {PairStep::kCybozuChanged, 1, 1, kNone, LinkCardinality::kOneToOne, PairVerb::kChange, Side::kCalendar,
         PairUnlink::kNone},
        {PairStep::kCybozuChanged, 1, 1, kSeries, LinkCardinality::kOneToMany, PairVerb::kChange, Side::kCalendar,
         PairUnlink::kNone},
        {PairStep::kCybozuChanged, 0, 1, kNone, LinkCardinality::kNoneToOne, PairVerb::kUnlink, Side::kCalendar,
         PairUnlink::kSidsOfKey},
        {PairStep::kCalendarChanged, 1, 1, kMonthEnd, LinkCardinality::kManyToOne, PairVerb::kChange, Side::kCybozu,
         PairUnlink::kNone},
        {PairStep::kCalendarChanged, 1, 4, kNone, LinkCardinality::kOneToMany, PairVerb::kChange, Side::kCybozu,
         PairUnlink::kNone},
        {PairStep::kCalendarChanged, 0, 2, kNone, LinkCardinality::kNoneToMany, PairVerb::kUnlink, Side::kCybozu,
         PairUnlink::kSidsOfKey},
        // Only an event gone drops the links of a key without SIDs.
        {PairStep::kCalendarChanged, 1, 0, kNone, LinkCardinality::kAnyToNone, PairVerb::kUnlink, Side::kCybozu,
         PairUnlink::kNone},
        {PairStep::kCalendarChanged, 2, 3, kNone, LinkCardinality::kManyToMany, PairVerb::kUnlink, Side::kCybozu,
         PairUnlink::kNone},
        // The update check leaves an invalid pair alone.
        {PairStep::kUnchanged, 1, 1, kSeries, LinkCardinality::kOneToMany, PairVerb::kCheck, Side::kCybozu,
         PairUnlink::kNone},
        {PairStep::kUnchanged, 2, 1, kNone, LinkCardinality::kManyToOne, PairVerb::kCheck, Side::kCybozu,
         PairUnlink::kNone},
        {PairStep::kUnchanged, 0, 1, kNone, LinkCardinality::kNoneToOne, PairVerb::kNothing, Side::kCybozu,
         PairUnlink::kNone},
        // An outdated pair is sent again as today's mapping sends its event; a schedule changed in
        // the groupware gives its texts to the event first.
        {PairStep::kUnchanged, 1, 1, kNone, LinkCardinality::kOneToOne, PairVerb::kResend, Side::kCybozu,
         PairUnlink::kNone, true},
        {PairStep::kUnchanged, 1, 3, kNone, LinkCardinality::kOneToMany, PairVerb::kResend, Side::kCybozu,
         PairUnlink::kNone, true},
        {PairStep::kCybozuChanged, 1, 1, kNone, LinkCardinality::kOneToOne, PairVerb::kResend, Side::kCalendar,
         PairUnlink::kNone, true},
        {PairStep::kUnchanged, 0, 1, kNone, LinkCardinality::kNoneToOne, PairVerb::kNothing, Side::kCybozu,
         PairUnlink::kNone, true},
        {PairStep::kCybozuChanged, 0, 1, kNone, LinkCardinality::kNoneToOne, PairVerb::kUnlink, Side::kCalendar,
         PairUnlink::kSidsOfKey, true},
        // A calendar change is sent whole anyway; a schedule gone takes what its link kind stood for.
        {PairStep::kCalendarChanged, 1, 1, kNone, LinkCardinality::kOneToOne, PairVerb::kChange, Side::kCybozu,
         PairUnlink::kNone, true},
        {PairStep::kScheduleGone, 1, 1, kNone, LinkCardinality::kOneToOne, PairVerb::kRemove, Side::kCalendar,
         PairUnlink::kNone, true},
    };
    // With outdated set, unchanged 1:1 and one-to-many pairs and a groupware change of a 1:1 pair
    // become kResend; the none-to-one pair, a calendar change and a schedule gone keep the answers
    // they get when fresh.
    for (const Case& c : cases) {
        // The label names the step, the counts, the division and whether the pair is outdated, so
        // a failing case can be found in the table.
        const std::string label = ::testing::PrintToString(c.step) + " " + std::to_string(c.keys) + ":" +
                                  std::to_string(c.sids) + " " + ::testing::PrintToString(c.division) +
                                  (c.outdated ? " outdated" : "");
        // The braces fill the facts as keys, SIDs, division, outdated; keys and SIDs share a type,
        // so reordering that struct would swap them without a compile error.
        const PairAction action = Orvy::decidePair(c.step, {c.keys, c.sids, c.division, c.outdated});
        EXPECT_EQ(c.shape, action.shape) << label;
        EXPECT_EQ(c.verb, action.verb) << label;
        EXPECT_EQ(c.side, action.side) << label;
        EXPECT_EQ(c.unlink, action.unlink) << label;
        // An unchanged pair of an invalid shape gets kNothing rather than kUnlink, so the rule
        // that unlinking goes exactly with a shape that has an invalid-shape text holds only for
        // the other steps, and it is checked only on fresh pairs.
        if (c.step != PairStep::kUnchanged && !c.outdated) {
            EXPECT_EQ(c.verb == PairVerb::kUnlink, Orvy::invalidShapeText(action.shape) != nullptr) << label;
        }
    }
}

// Picks how a change is written into the other side from the pair's shape, the side written and
// what was found there.
TEST(PairAction, AChangeGoesIntoThePairByItsShapeAndWhatTheExecutorFound) {
    using Orvy::ChangeFacts;
    using Orvy::ChangePlan;
    struct Case {
        LinkCardinality shape;
        Side side;
        ChangeFacts facts;
        ChangePlan plan;
    };
    // The facts read as present, divided, temporary, as the label prints them; gone is the only
    // one with the target absent, and a 1:1 change then adds it again.
    const ChangeFacts plain{true, false, false};
    const ChangeFacts gone{false, false, false};
    const ChangeFacts divided{true, true, false};
    const ChangeFacts tentative{true, true, true};
    // For one-to-many, writing to the calendar replaces by link whether or not the event is there,
    // while writing to the groupware rewrites occurrences; for many-to-one written to the
    // groupware, each set of facts picks its own plan, from kAddAgain when gone to
    // kRelinkAndRemake when temporary.
    const Case cases[] = {
        {LinkCardinality::kOneToOne, Side::kCalendar, plain, ChangePlan::kWrite},
        {LinkCardinality::kOneToOne, Side::kCalendar, gone, ChangePlan::kAddAgain},
        // A schedule now made into several events replaces its event.
        {LinkCardinality::kOneToOne, Side::kCalendar, divided, ChangePlan::kReplace},
        {LinkCardinality::kOneToMany, Side::kCalendar, plain, ChangePlan::kReplaceByLink},
        {LinkCardinality::kOneToMany, Side::kCalendar, gone, ChangePlan::kReplaceByLink},
        {LinkCardinality::kManyToOne, Side::kCalendar, plain, ChangePlan::kReplaceAll},
        {LinkCardinality::kOneToOne, Side::kCybozu, plain, ChangePlan::kWrite},
        {LinkCardinality::kOneToOne, Side::kCybozu, gone, ChangePlan::kAddAgain},
        // An event now divided replaces its schedule.
        {LinkCardinality::kOneToOne, Side::kCybozu, divided, ChangePlan::kReplace},
        {LinkCardinality::kOneToMany, Side::kCybozu, plain, ChangePlan::kRewriteOccurrences},
        {LinkCardinality::kManyToOne, Side::kCybozu, gone, ChangePlan::kAddAgain},
        // A schedule no longer at month ends keeps none of its events' links.
        {LinkCardinality::kManyToOne, Side::kCybozu, plain, ChangePlan::kRelinkAndAdd},
        {LinkCardinality::kManyToOne, Side::kCybozu, divided, ChangePlan::kReplaceByLink},
        {LinkCardinality::kManyToOne, Side::kCybozu, tentative, ChangePlan::kRelinkAndRemake},
    };
    for (const Case& c : cases) {
        const std::string label = ::testing::PrintToString(c.shape) + " " + ::testing::PrintToString(c.side) +
                                  " present " + std::to_string(c.facts.present) + " divided " +
                                  std::to_string(c.facts.divided) + " temporary " + std::to_string(c.facts.temporary);
        EXPECT_EQ(c.plan, Orvy::changePlan(c.shape, c.side, c.facts)) << label;
    }
}

// Takes the facts of a stored pair as it stands today and gives the division it stands for and
// whether today's mapping would send its event otherwise.
TEST(PairAction, APairStoredOtherwiseThanTodaysMappingSendsItsEventIsOutdated) {
    using Orvy::StoredShapeFacts;
    using Kind = Orvy::DB::PearKind;
    struct Case {
        const char* name;
        StoredShapeFacts facts;
        PairDivision division;
        bool outdated;
    };
    // In every case the division is kSeries exactly when the kind is kSingleToMulti and the event
    // recurs; the remaining facts only move outdated.
    const Kind single = Kind::kSingleToSingle;
    const Kind multi = Kind::kSingleToMulti;
    // kind, recurs, divided today, schedule repeats, same repeat, own zone's days, made from the
    // schedule, changed, retimed
    const Case cases[] = {
        {"a single event", {single, false, false, false, false, false, false, false, false}, kNone, false},
        {"a single event linked divided",
         {multi, false, false, false, false, false, false, false, false},
         kNone,
         false},
        {"a repeat as today's", {single, true, false, true, true, false, false, false, false}, kNone, false},
        {"a repeat on other days", {single, true, false, true, false, true, false, false, false}, kNone, true},
        {"a repeat of a series divided today",
         {single, true, true, true, false, true, false, false, false},
         kNone,
         true},
        // The repeat is the source of an event made from it, whatever today's mapping would send.
        {"the repeat an event was made from",
         {single, true, true, true, false, false, true, false, false},
         kNone,
         false},
        {"a plain schedule of a series divided today",
         {single, true, true, false, false, false, false, false, false},
         kNone,
         false},
        {"a divided series", {multi, true, true, false, false, false, false, false, false}, kSeries, false},
        {"a divided series one repeat today",
         {multi, true, false, false, false, false, false, false, false},
         kSeries,
         true},
        {"a changed occurrence of it", {multi, true, false, false, false, false, false, true, false}, kSeries, false},
        // Two earlier mappings: a repeat, then one schedule per occurrence beside it.
        {"a repeat among a divided series' schedules",
         {multi, true, true, true, false, true, false, false, false},
         kSeries,
         true},
        // A changed repeat is the earlier mapping's while its times and its own zone's days stand.
        {"retitled", {single, true, true, true, false, true, false, true, false}, kNone, true},
        {"retitled on other days", {single, true, false, true, false, true, false, true, false}, kNone, true},
        {"moved", {single, true, true, true, false, true, false, true, true}, kNone, false},
        {"put on another weekday", {single, true, true, true, false, false, false, true, false}, kNone, false},
        {"retitled as today's", {single, true, false, true, true, true, false, true, false}, kNone, false},
        {"retitled, made in the groupware", {single, true, true, true, false, true, true, true, false}, kNone, false},
    };
    // For the single-kind repeats here, outdated needs the schedule to repeat otherwise than
    // today's rule on its own zone's days, without being made from the schedule or retimed;
    // retitled is outdated and moved is not, and they differ only in retimed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For kSingleToMulti, a series that is not divided today is outdated unless its occurrence
        // was changed: compare a divided series one repeat today with a changed occurrence of it.
        const Orvy::StoredShape shape = Orvy::storedShape(c.facts);
        EXPECT_EQ(shape.division, c.division);
        EXPECT_EQ(shape.outdated, c.outdated);
    }
}

TEST(PairAction, AReplacedScheduleGivesItsMembersToTheNewOnesOnlyWhenItWasDeleted) {
    using Orvy::CybozuRemoval;
    using Orvy::ReAdd;
    // Only kDeleted hands the old members on; kLeft and kNothing both make the new schedule anew.
    const std::pair<CybozuRemoval, ReAdd> cases[] = {
        {CybozuRemoval::kDeleted, ReAdd::kWithPrevious},
        // The other members keep the schedule the user left: the new one is the user's alone.
        {CybozuRemoval::kLeft, ReAdd::kAnew},
        {CybozuRemoval::kNothing, ReAdd::kAnew},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, Orvy::addAfterRemoval(c.first)) << ::testing::PrintToString(c.first);
}

TEST(PairAction, TheCheckOfADividedSeriesAddsItsOccurrencesAndRewritesThemWhileAnExcludedDayHasASchedule) {
    using Orvy::OccurrenceCheck;
    struct Case {
        bool series;
        bool excludedScheduled;
        OccurrenceCheck check;
    };
    // Without a series both facts give kLeave, so the excluded day matters only for a series.
    const Case cases[] = {
        {false, false, OccurrenceCheck::kLeave},
        {false, true, OccurrenceCheck::kLeave},
        {true, false, OccurrenceCheck::kAdd},
        {true, true, OccurrenceCheck::kAddAndRewrite},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.check, Orvy::occurrenceCheck({c.series, c.excludedScheduled}))
            << "series " << c.series << " excluded day scheduled " << c.excludedScheduled;
    }
}

// Decides what the next run does with a note left by a run that ended early, from the note's kind
// and what that run finds now.
TEST(PairAction, ANoteOfARunThatEndedEarlySettlesByWhatTheNextRunFinds) {
    using Orvy::NoteFacts;
    using Orvy::NoteKind;
    using Orvy::NoteSettling;
    struct Case {
        const char* name;
        NoteFacts facts;
        NoteSettling settling;
    };
    // Each builder sets the kind and only the facts that kind uses, leaving the rest at NoteFacts'
    // defaults, so a case varies just the facts its kind reads.
    const auto deletion = [](std::size_t keys, bool found) {
        NoteFacts f;
        f.kind = NoteKind::kDeletion;
        f.keys = keys;
        f.found = found;
        return f;
    };
    // An addition with a later change links either its own schedule or the changed one, chosen by
    // holdsSent, but only while no key holds it and the schedule is found; with a key or without
    // the schedule it is left.
    const auto additionByChange = [](std::size_t keys, bool found, bool holdsSent) {
        NoteFacts f;
        f.kind = NoteKind::kAdditionByChange;
        f.keys = keys;
        f.found = found;
        f.holdsSent = holdsSent;
        return f;
    };
    // A marked addition links by its mark unless its event already has its schedule and is not
    // divided; an unmarked addition is adopted whenever its event is found.
    const auto addition = [](bool marked, bool found, bool divided, bool eventLinked) {
        NoteFacts f;
        f.kind = NoteKind::kAddition;
        f.marked = marked;
        f.found = found;
        f.divided = divided;
        f.eventLinked = eventLinked;
        return f;
    };
    const auto change = [](std::size_t keys, bool found, bool holdsSent, bool rowTakes, bool lastNoted) {
        NoteFacts f;
        f.kind = NoteKind::kChange;
        f.keys = keys;
        f.found = found;
        f.holdsSent = holdsSent;
        f.rowTakes = rowTakes;
        f.lastNoted = lastNoted;
        return f;
    };
    // Traced through the deletions: with no keys the note is left, with keys and the schedule not
    // found the deleted link is unlinked, and a found schedule means the deletion never arrived,
    // so again nothing is done. A change settles only with one key and a found schedule: holdsSent
    // and rowTakes together settle the last or an earlier note according to lastNoted, and
    // otherwise it is sent again.
    const Case cases[] = {
        {"a deleted schedule no pair holds", deletion(0, false), NoteSettling::kLeave},
        {"a deleted schedule gone", deletion(1, false), NoteSettling::kUnlinkDeleted},
        {"a deleted schedule of several events gone", deletion(3, false), NoteSettling::kUnlinkDeleted},
        {"a deletion that never arrived", deletion(1, true), NoteSettling::kLeave},
        // A later run linked and changed the schedule an addition made, and the link went with it.
        {"an addition with a later change, still as added", additionByChange(0, true, true), NoteSettling::kLinkOwn},
        {"an addition with a later change, changed since", additionByChange(0, true, false),
         NoteSettling::kLinkChanged},
        {"an addition with a later change, linked again", additionByChange(1, true, true), NoteSettling::kLeave},
        {"an addition with a later change, schedule gone", additionByChange(0, false, true), NoteSettling::kLeave},
        {"an addition", addition(true, false, false, false), NoteSettling::kLinkByMark},
        {"an addition whose event has its schedule", addition(true, false, false, true), NoteSettling::kLeave},
        {"an occurrence's addition whose event has schedules", addition(true, false, true, true),
         NoteSettling::kLinkByMark},
        {"an unmarked addition", addition(false, true, false, false), NoteSettling::kAdopt},
        {"an unmarked addition, event gone", addition(false, false, false, false), NoteSettling::kLeave},
        {"an unmarked addition whose event has its schedule", addition(false, true, false, true), NoteSettling::kAdopt},
        {"a change that arrived, the last noted", change(1, true, true, true, true), NoteSettling::kSettleLast},
        {"a change that arrived, a later one did not", change(1, true, true, true, false),
         NoteSettling::kSettleEarlier},
        {"a change that never arrived", change(1, true, false, false, false), NoteSettling::kResend},
        {"a change whose version the pair knows, or with the user's exclusions", change(1, true, true, false, true),
         NoteSettling::kResend},
        {"a change of a schedule gone", change(1, false, false, false, true), NoteSettling::kLeave},
        {"a change of a schedule no pair holds", change(0, true, true, true, true), NoteSettling::kLeave},
        {"a change of a schedule of several events", change(2, true, true, true, true), NoteSettling::kLeave},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.settling, Orvy::settleNote(c.facts)) << ::testing::PrintToString(c.facts.kind) << ": " << c.name;
    }
}
