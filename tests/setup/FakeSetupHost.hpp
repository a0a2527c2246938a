#pragma once
// In-memory host for the launcher's flow: scripted service lists and installer exit codes,
// and a record of every box and installer run in order.
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SetupHost.hpp"

class FakeSetupHost : public platform::SetupHost {
public:
    bool managerOpens = true;
    // Answered one per enumeration call; the last one again when they run out.
    std::vector<platform::ServiceEnumeration> answers{{platform::ServiceEnumeration::Status::kComplete, {}}};
    std::string module = "/opt/vesk setup/setup";
    // By the package's file name; a missing name means the installer could not start.
    std::map<std::string, std::optional<int>> exitCodes;

    std::vector<std::string> events;  // "box warning|information <caption>|<text>", "run <program> <args...>"
    std::vector<std::vector<std::string>> runArguments;
    std::string debugOutput;
    int enumerations = 0;
    int openManagers = 0;

    std::unique_ptr<platform::ServiceManager> openServiceManager() override {
        if (!managerOpens) return nullptr;
        return std::make_unique<Manager>(*this);
    }
    void outputDebugString(const std::string& text) override { debugOutput += text; }
    std::string moduleFileName() override { return module; }
    std::optional<int> runAndWait(const std::string& program, const std::vector<std::string>& arguments) override {
        std::string event = "run " + program;
        for (const auto& argument : arguments) event += " " + argument;
        events.push_back(event);
        runArguments.push_back(arguments);
        const std::string name = arguments.empty() ? std::string() : fileName(arguments.back());
        const auto found = exitCodes.find(name);
        return found == exitCodes.end() ? std::nullopt : found->second;
    }
    void messageBox(const std::string& text, const std::string& caption, platform::MessageIcon icon) override {
        events.push_back(boxEvent(icon, caption, text));
    }

    static std::string boxEvent(platform::MessageIcon icon, const std::string& caption, const std::string& text) {
        return std::string("box ") + (icon == platform::MessageIcon::kWarning ? "warning " : "information ") + caption +
               "|" + text;
    }

private:
    class Manager : public platform::ServiceManager {
    public:
        explicit Manager(FakeSetupHost& host) : host_(host) { ++host_.openManagers; }
        ~Manager() override { --host_.openManagers; }
        platform::ServiceEnumeration enumerateServices() override {
            const std::size_t i = static_cast<std::size_t>(host_.enumerations++);
            return host_.answers.at(std::min(i, host_.answers.size() - 1));
        }

    private:
        FakeSetupHost& host_;
    };

    static std::string fileName(const std::string& path) {
        const auto slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
};
