#pragma once
// The decisions' enumerators by name, in failures and in labels of table cases
// (::testing::PrintToString), instead of numbers or the enum's bytes.
#include <ostream>

#include "db/LinkKinds.hpp"
#include "sync/LinkCardinality.hpp"
#include "sync/PairAction.hpp"
#include "sync/UpdateDirection.hpp"

namespace Orvy {

void PrintTo(LinkCardinality shape, std::ostream* os);
void PrintTo(PairDivision division, std::ostream* os);
void PrintTo(PairStep step, std::ostream* os);
void PrintTo(PairVerb verb, std::ostream* os);
void PrintTo(PairUnlink unlink, std::ostream* os);
void PrintTo(ChangePlan plan, std::ostream* os);
void PrintTo(UpdateDirection direction, std::ostream* os);
void PrintTo(CybozuRemoval removal, std::ostream* os);
void PrintTo(ReAdd how, std::ostream* os);
void PrintTo(OccurrenceCheck check, std::ostream* os);
void PrintTo(NoteKind kind, std::ostream* os);
void PrintTo(NoteSettling settling, std::ostream* os);

namespace DB {

void PrintTo(LinkSide side, std::ostream* os);

}  // namespace DB
}  // namespace Orvy
