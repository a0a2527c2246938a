/*
 * Gives googletest a PrintTo for FailureKind in the enum's own namespace, where argument-dependent
 * lookup finds it.
 */
#include "api/support/FailureKindPrinter.hpp"

namespace Orvy {
namespace API {

void PrintTo(CybozuAPIClient::FailureKind kind, std::ostream* os) {
    switch (kind) {
        case CybozuAPIClient::FailureKind::kNone: *os << "kNone"; return;
        case CybozuAPIClient::FailureKind::kAnswer: *os << "kAnswer"; return;
        case CybozuAPIClient::FailureKind::kTransport: *os << "kTransport"; return;
    }
    *os << "FailureKind(" << static_cast<int>(kind) << ")";
}

}  // namespace API
}  // namespace Orvy
