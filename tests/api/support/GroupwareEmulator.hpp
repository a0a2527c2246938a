#pragma once
// The groupware emulator of tools/groupware-emulator as the peer of the client's tests: its store,
// its admin commands, its servers on loopback, and its CGI program.
#include <memory>
#include <string>
#include <vector>

namespace apitest {

class GroupwareEmulator {
public:
    // Creates an empty store at that path.
    explicit GroupwareEmulator(const std::string& storePath);
    ~GroupwareEmulator();
    GroupwareEmulator(const GroupwareEmulator&) = delete;
    GroupwareEmulator& operator=(const GroupwareEmulator&) = delete;

    // One admin command against the store: emulator.py <command> --db <store> <arguments>.
    std::string admin(const std::string& command, const std::vector<std::string>& arguments = {},
                      const std::string& input = std::string()) const;
    void addUser(const std::string& id, const std::string& login, const std::string& password,
                 const std::string& name) const;
    // The request log as JSON text, optionally of one action only.
    std::string requestLog(const std::string& action = std::string()) const;
    // How many requests of that action the log holds.
    int requestCount(const std::string& action) const;

    // Starts "serve" (or "proxy") on a free loopback port and returns the port; stopped with the object.
    int serve(const std::vector<std::string>& arguments = {});
    int proxy(const std::vector<std::string>& arguments = {});

    const std::string& storePath() const { return store_; }

private:
    int start(const std::string& command, const std::vector<std::string>& arguments);

    struct Server;
    std::string store_;
    std::vector<std::unique_ptr<Server>> servers_;
};

// Evaluates a Python expression over the JSON text (bound to `data`) and returns what it prints,
// without the line end: jsonQuery(log, "[e['outcome'] for e in data]").
std::string jsonQuery(const std::string& json, const std::string& expression);

// The emulator's entry script in the source tree.
std::string emulatorScript();

}  // namespace apitest
