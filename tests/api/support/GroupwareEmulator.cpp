/*
 * Drives the emulator's Python script in two ways. Admin commands run it to completion through
 * run, passing the store path. serve and proxy launch it as a child process that reports its port
 * on the first line of stdout. Child handles live in servers_ until the destructor sends SIGTERM
 * and waits. requestCount and jsonQuery work on the JSON text of the request log.
 */
#include "api/support/GroupwareEmulator.hpp"

#include <signal.h>

#include <cstdlib>
#include <stdexcept>

#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>

#include "api/support/ApiTestHome.hpp"

namespace apitest {

struct GroupwareEmulator::Server {
    Poco::Pipe output;
    std::unique_ptr<Poco::ProcessHandle> handle;
};

std::string emulatorScript() {
    // Without VESK_SOURCE_DIR the script is looked for relative to the current directory.
    const char* source = std::getenv("VESK_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tools/groupware-emulator/emulator.py";
}

// The store is initialised here, so addUser and the servers always find it.
GroupwareEmulator::GroupwareEmulator(const std::string& storePath) : store_(storePath) { admin("init"); }

GroupwareEmulator::~GroupwareEmulator() {
    for (auto& server : servers_) {
        ::kill(server->handle->id(), SIGTERM);
        try {
            // Exceptions from wait are swallowed so the destructor never throws.
            server->handle->wait();
        } catch (...) {
        }
    }
}

std::string GroupwareEmulator::admin(const std::string& command, const std::vector<std::string>& arguments,
                                     const std::string& input) const {
    std::vector<std::string> line{"python3", emulatorScript(), command, "--db", store_};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return run(line, input);
}

void GroupwareEmulator::addUser(const std::string& id, const std::string& login, const std::string& password,
                                const std::string& name) const {
    admin("add-user", {"--id", id, "--login", login, "--password", password, "--name", name});
}

std::string GroupwareEmulator::requestLog(const std::string& action) const {
    if (action.empty()) return admin("log");
    return admin("log", {"--action", action});
}

int GroupwareEmulator::requestCount(const std::string& action) const {
    const std::string log = requestLog(action);
    int count = 0;  // every entry has exactly one outcome
    // Counts occurrences of the quoted key; searching again from at + 1 steps past each match, so
    // a log with two entries gives 2.
    for (auto at = log.find("\"outcome\""); at != std::string::npos; at = log.find("\"outcome\"", at + 1)) ++count;
    return count;
}

int GroupwareEmulator::serve(const std::vector<std::string>& arguments) { return start("serve", arguments); }

int GroupwareEmulator::proxy(const std::vector<std::string>& arguments) { return start("proxy", arguments); }

int GroupwareEmulator::start(const std::string& command, const std::vector<std::string>& arguments) {
    auto server = std::make_unique<Server>();
    Poco::Process::Args args{emulatorScript(), command, "--db", store_};
    args.insert(args.end(), arguments.begin(), arguments.end());
    server->handle = std::make_unique<Poco::ProcessHandle>(
        Poco::Process::launch("python3", args, nullptr, &server->output, nullptr));
    Poco::PipeInputStream first(server->output);
    std::string port;
    // Blocks until the child writes its first line or closes stdout; that line is the port.
    std::getline(first, port);
    // Stored before the check below, so a child that failed to report a port is still terminated
    // by the destructor.
    servers_.push_back(std::move(server));
    if (port.empty()) throw std::runtime_error("the emulator's " + command + " did not start");
    // stoi throws if the first line is not a number.
    return std::stoi(port);
}

std::string jsonQuery(const std::string& json, const std::string& expression) {
    // The expression is spliced into a small Python program, and the JSON text is fed on stdin.
    std::string out =
        run({"python3", "-c", "import json, sys\ndata = json.load(sys.stdin)\nprint(" + expression + ")"}, json);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace apitest
