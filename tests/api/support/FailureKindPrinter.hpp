#pragma once
// Failures name the client's failure kind instead of printing the enum's bytes.
#include <ostream>

#include "api/CybozuAPIClient.hpp"

namespace Orvy {
namespace API {

void PrintTo(CybozuAPIClient::FailureKind kind, std::ostream* os);

}  // namespace API
}  // namespace Orvy
