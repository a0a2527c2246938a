/*
 * gtest printers for the sync decision enums. Each PrintTo asks an overloaded nameOf switch for
 * the enumerator's name and hands it to printName. printName writes that name or, when no case
 * matched, the type and number, e.g. "PairVerb(7)". gtest finds PrintTo by argument-dependent
 * lookup, which is why LinkSide's printer sits in namespace DB beside its enum.
 */
#include "sync/support/DecisionPrinters.hpp"

namespace Orvy {

namespace {

// A value outside the enumerators shows its type and number.
template <typename Enum>
void printName(const char* type, const char* name, Enum value, std::ostream* os) {
    // A null name means the value matched no case. The cast to int prints the number as digits
    // whatever the enum's underlying type; a char-based enum would otherwise print as a character.
    if (name != nullptr) {
        *os << name;
    } else {
        *os << type << "(" << static_cast<int>(value) << ")";
    }
}

// None of these switches has a default, so a compiler that warns on unhandled enumerators points
// at any enumerator added to the enum and left out here.
const char* nameOf(LinkCardinality shape) {
    switch (shape) {
        case LinkCardinality::kOneToOne: return "kOneToOne";
        case LinkCardinality::kOneToMany: return "kOneToMany";
        case LinkCardinality::kManyToOne: return "kManyToOne";
        case LinkCardinality::kAnyToMany: return "kAnyToMany";
        case LinkCardinality::kAnyToNone: return "kAnyToNone";
        case LinkCardinality::kNoneToOne: return "kNoneToOne";
        case LinkCardinality::kNoneToMany: return "kNoneToMany";
        case LinkCardinality::kManyToMany: return "kManyToMany";
    }
    // Reached only by a value cast from a number that no enumerator has, which printName then
    // shows as a type and number.
    return nullptr;
}

// Spelled as the enumerators themselves, so a failure message can be matched against the test
// source.
const char* nameOf(PairDivision division) {
    switch (division) {
        case PairDivision::kNone: return "kNone";
        case PairDivision::kDividedSeries: return "kDividedSeries";
        case PairDivision::kMonthEndRepeat: return "kMonthEndRepeat";
    }
    return nullptr;
}

// PairStep shares the names kCybozuChanged, kCalendarChanged and kUnchanged with UpdateDirection.
// The overload is picked by the argument's type, so each prints under its own enum.
const char* nameOf(PairStep step) {
    switch (step) {
        case PairStep::kScheduleGone: return "kScheduleGone";
        case PairStep::kEventGone: return "kEventGone";
        case PairStep::kCybozuChanged: return "kCybozuChanged";
        case PairStep::kCalendarChanged: return "kCalendarChanged";
        case PairStep::kUnchanged: return "kUnchanged";
    }
    return nullptr;
}

// Both PairVerb and CybozuRemoval have a kNothing. Only printName's fallback adds the type name,
// so a named value prints without it.
const char* nameOf(PairVerb verb) {
    switch (verb) {
        case PairVerb::kNothing: return "kNothing";
        case PairVerb::kRemove: return "kRemove";
        case PairVerb::kChange: return "kChange";
        case PairVerb::kCheck: return "kCheck";
        case PairVerb::kUnlink: return "kUnlink";
        case PairVerb::kResend: return "kResend";
    }
    return nullptr;
}

const char* nameOf(PairUnlink unlink) {
    switch (unlink) {
        case PairUnlink::kNone: return "kNone";
        case PairUnlink::kSidsOfKey: return "kSidsOfKey";
        case PairUnlink::kMapKey: return "kMapKey";
    }
    return nullptr;
}

// Each case string must match its enumerator exactly; a mistyped string prints a wrong name
// without any compile error.
const char* nameOf(ChangePlan plan) {
    switch (plan) {
        case ChangePlan::kWrite: return "kWrite";
        case ChangePlan::kAddAgain: return "kAddAgain";
        case ChangePlan::kReplace: return "kReplace";
        case ChangePlan::kReplaceByLink: return "kReplaceByLink";
        case ChangePlan::kReplaceAll: return "kReplaceAll";
        case ChangePlan::kRewriteOccurrences: return "kRewriteOccurrences";
        case ChangePlan::kRelinkAndAdd: return "kRelinkAndAdd";
        case ChangePlan::kRelinkAndRemake: return "kRelinkAndRemake";
    }
    return nullptr;
}

// Used by the UpdateDirection table test, where a mismatch then reads e.g. kBothCalendarNewer
// against kBothCybozuNewer, next to the four time texts of the case.
const char* nameOf(UpdateDirection direction) {
    switch (direction) {
        case UpdateDirection::kCalendarChanged: return "kCalendarChanged";
        case UpdateDirection::kCybozuChanged: return "kCybozuChanged";
        case UpdateDirection::kBothCybozuNewer: return "kBothCybozuNewer";
        case UpdateDirection::kBothCalendarNewer: return "kBothCalendarNewer";
        case UpdateDirection::kUnchanged: return "kUnchanged";
    }
    return nullptr;
}

const char* nameOf(CybozuRemoval removal) {
    switch (removal) {
        case CybozuRemoval::kNothing: return "kNothing";
        case CybozuRemoval::kDeleted: return "kDeleted";
        case CybozuRemoval::kLeft: return "kLeft";
    }
    return nullptr;
}

const char* nameOf(ReAdd how) {
    switch (how) {
        case ReAdd::kWithPrevious: return "kWithPrevious";
        case ReAdd::kAnew: return "kAnew";
    }
    return nullptr;
}

// OccurrenceCheck and NoteSettling both have a kLeave; as elsewhere, the enum is told apart only
// by the overload chosen.
const char* nameOf(OccurrenceCheck check) {
    switch (check) {
        case OccurrenceCheck::kLeave: return "kLeave";
        case OccurrenceCheck::kAdd: return "kAdd";
        case OccurrenceCheck::kAddAndRewrite: return "kAddAndRewrite";
    }
    return nullptr;
}

const char* nameOf(NoteKind kind) {
    switch (kind) {
        case NoteKind::kDeletion: return "kDeletion";
        case NoteKind::kAddition: return "kAddition";
        case NoteKind::kAdditionByChange: return "kAdditionByChange";
        case NoteKind::kChange: return "kChange";
    }
    return nullptr;
}

const char* nameOf(NoteSettling settling) {
    switch (settling) {
        case NoteSettling::kLeave: return "kLeave";
        case NoteSettling::kUnlinkDeleted: return "kUnlinkDeleted";
        case NoteSettling::kLinkOwn: return "kLinkOwn";
        case NoteSettling::kLinkChanged: return "kLinkChanged";
        case NoteSettling::kLinkByMark: return "kLinkByMark";
        case NoteSettling::kAdopt: return "kAdopt";
        case NoteSettling::kSettleLast: return "kSettleLast";
        case NoteSettling::kSettleEarlier: return "kSettleEarlier";
        case NoteSettling::kResend: return "kResend";
    }
    return nullptr;
}

// LinkSide's names print in the UserLinks case labels through ::testing::PrintToString.
const char* nameOf(DB::LinkSide side) {
    switch (side) {
        case DB::LinkSide::kCalendar: return "kCalendar";
        case DB::LinkSide::kCybozu: return "kCybozu";
    }
    return nullptr;
}

}  // namespace

// Each type string handed to printName is used only when the value matched no case in its switch.
void PrintTo(LinkCardinality shape, std::ostream* os) { printName("LinkCardinality", nameOf(shape), shape, os); }
void PrintTo(PairDivision division, std::ostream* os) { printName("PairDivision", nameOf(division), division, os); }
void PrintTo(PairStep step, std::ostream* os) { printName("PairStep", nameOf(step), step, os); }
void PrintTo(PairVerb verb, std::ostream* os) { printName("PairVerb", nameOf(verb), verb, os); }
void PrintTo(PairUnlink unlink, std::ostream* os) { printName("PairUnlink", nameOf(unlink), unlink, os); }
void PrintTo(ChangePlan plan, std::ostream* os) { printName("ChangePlan", nameOf(plan), plan, os); }
// Split over two lines only for length; it works like its neighbours.
void PrintTo(UpdateDirection direction, std::ostream* os) {
    printName("UpdateDirection", nameOf(direction), direction, os);
}
void PrintTo(CybozuRemoval removal, std::ostream* os) { printName("CybozuRemoval", nameOf(removal), removal, os); }
void PrintTo(ReAdd how, std::ostream* os) { printName("ReAdd", nameOf(how), how, os); }
void PrintTo(OccurrenceCheck check, std::ostream* os) { printName("OccurrenceCheck", nameOf(check), check, os); }
void PrintTo(NoteKind kind, std::ostream* os) { printName("NoteKind", nameOf(kind), kind, os); }
void PrintTo(NoteSettling settling, std::ostream* os) { printName("NoteSettling", nameOf(settling), settling, os); }

namespace DB {

// Declared inside DB so that lookup on a DB::LinkSide argument finds it.
void PrintTo(LinkSide side, std::ostream* os) { printName("LinkSide", nameOf(side), side, os); }

}  // namespace DB
}  // namespace Orvy
