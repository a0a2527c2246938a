// Feeds arbitrary bytes to the answer readers: parseBody of every response class, and the
// schedule reader on every element of a parsed document. Exceptions are the readers' intended
// outcomes; crashes, leaks and undefined behaviour are what this looks for.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "api/CybozuAPIMessageEntryResponse.hpp"
#include "api/CybozuAPIScheduleDeleteResponse.hpp"
#include "api/CybozuAPIScheduleEntryResponse.hpp"
#include "api/CybozuAPIScheduleInfoResponse.hpp"
#include "api/CybozuAPIScheduleLeaveResponse.hpp"
#include "api/CybozuAPIScheduleProfileResponse.hpp"
#include "api/CybozuAPIUserInfoResponse.hpp"
#include "api/CybozuSchedule.hpp"
#include "api/XmlShapeGuard.hpp"
#include "api/XmlTree.hpp"
#include "db/ServiceManager.hpp"

namespace {

template <class Response>
void parse(const std::string& text) {
    Response response;
    try {
        response.parseBody(text);
        (void)response.getResult();
    } catch (const std::exception&) {
    }
}

void readEveryElementAsSchedule(const std::string& text) {
    try {
        Orvy::API::checkXmlShape(text);
        const Orvy::API::XmlTree document(text);
        for (const Orvy::API::XmlElement& element : document) {
            try {
                auto schedule = Orvy::Entity::CybozuSchedule::fromXml(&element);
                (void)schedule->clone()->toLogLine(true);
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
}

}  // namespace

// The administrator rule reads vesk.ini: give it a home folder of its own, not the working folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char home[] = "/tmp/vesk-api-fuzz-XXXXXX";
    if (mkdtemp(home)) Orvy::Service::serviceManager.setHomePath(home);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    using namespace Orvy::API;
    parse<CybozuAPIUserInfoResponse>(text);
    parse<CybozuAPIScheduleInfoResponse>(text);
    parse<CybozuAPIScheduleEntryResponse>(text);
    parse<CybozuAPIScheduleProfileResponse>(text);
    parse<CybozuAPIScheduleDeleteResponse>(text);
    parse<CybozuAPIScheduleLeaveResponse>(text);
    parse<CybozuAPIMessageEntryResponse>(text);
    readEveryElementAsSchedule(text);
    return 0;
}
