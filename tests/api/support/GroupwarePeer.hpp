#pragma once
// A home tree wired to the groupware emulator through one of the three transports, with one
// groupware user (login "taro") and that user's users row (status 20).
#include <ostream>
#include <string>
#include <vector>

#include "api/DnNUser.hpp"
#include "api/support/ApiTestHome.hpp"
#include "api/support/GroupwareEmulator.hpp"

namespace apitest {

enum class Transport { LOCAL, HTTP, HTTPS };
std::string transportName(Transport transport);
// Test lists and failures name the transport instead of printing the enum's bytes.
void PrintTo(Transport transport, std::ostream* os);

// The user's groupware password: characters that XML escapes, and some that are not ASCII.
extern const char* const kPasswordUtf8;

// A throw-away CA and a server certificate signed by it for the given subjectAltName.
struct Certificates {
    std::string ca;
    std::string certificate;
    std::string key;
};
Certificates makeCertificates(const std::string& folder, const std::string& subjectAltName);

class GroupwarePeer {
public:
    explicit GroupwarePeer(Transport transport, const std::vector<std::string>& serveArguments = {});

    // vesk.ini: the transport's keys, then these.
    void configure(const std::vector<std::string>& extra = {});
    // Log lines of the emulator for one action, as JSON text.
    std::string requestLog(const std::string& action = std::string()) const { return emulator.requestLog(action); }

    Transport transport;
    ApiTestHome home;
    GroupwareEmulator emulator;
    Orvy::Entity::DnNUser user;
    int port = 0;
    Certificates certificates;
};

}  // namespace apitest
