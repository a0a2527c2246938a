// The input as the whole of vesk.ini, then the client's set-up from it: transport, URIs, proxy,
// the integer settings and the period keys. Poco's exceptions (unusable or unparsable URIs, TLS
// set-up) and the period's conversion error are the intended failures.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>

#include "api/CybozuAPIClient.hpp"
#include "db/Path.hpp"
#include "db/ServiceManager.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkPeriodDay(const iCal::CICalendarDateTime& day) {
    check(day.getMonth() >= 1 && day.getMonth() <= 12);
    check(day.getDay() >= 1 && day.getDay() <= 31);
    check(day.getHours() == 0 && day.getMinutes() == 0 && day.getSeconds() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char home[] = "/tmp/vesk-settings-fuzz-XXXXXX";
    if (mkdtemp(home)) Orvy::Service::serviceManager.setHomePath(home);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = Orvy::DB::Path::getPath(Orvy::DB::kPathSettingsFile);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        Orvy::API::CybozuAPIClient client;
        check(client.getSession());
        check(client.getApiWait() <= 3000);
        checkPeriodDay(client.periodBegin);
        checkPeriodDay(client.periodEnd);
        const Poco::Net::HTTPClientSession& session = *client.getSession();
        const bool applied = !client.getProxyHost().empty() && client.getProxyPortApplied() >= 0 &&
                             client.getProxyPortApplied() <= 65535;
        check(session.getProxyHost() == (applied ? client.getProxyHost() : std::string()));
    } catch (const Poco::Exception&) {
    } catch (const std::bad_cast&) {
    }
    return 0;
}
