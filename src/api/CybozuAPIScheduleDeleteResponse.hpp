#pragma once
#include "api/CybozuAPIBaseResponse.hpp"

namespace Orvy {
namespace API {

// The answer of the remove operations: anything but a fault is a success.
class CybozuAPIScheduleDeleteResponse : public CybozuAPIBaseResponse {
public:
    bool readResult(const XmlElement*) override { return true; }
};

}  // namespace API
}  // namespace Orvy
