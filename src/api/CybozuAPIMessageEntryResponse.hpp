#pragma once
#include "api/CybozuAPIBaseResponse.hpp"

namespace Orvy {
namespace API {

// The answer of "MessageCreateThreads": anything but a fault is a success.
class CybozuAPIMessageEntryResponse : public CybozuAPIBaseResponse {
public:
    bool readResult(const XmlElement*) override { return true; }
};

}  // namespace API
}  // namespace Orvy
