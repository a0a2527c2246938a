#pragma once
// What the installer launcher asks of the operating system: the service list, the debugger
// output, its own file name, starting the installer program and message boxes.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ServiceEntry {
    std::string serviceName;
    std::string displayName;
};

// One enumeration call: the entries it delivered, and whether the list was complete,
// cut short (ask again) or failed.
struct ServiceEnumeration {
    enum class Status { kComplete, kMoreData, kFailed };
    Status status = Status::kFailed;
    std::vector<ServiceEntry> entries;
};

// An open service manager; closed when destroyed.
class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // The Win32 services in every state.
    virtual ServiceEnumeration enumerateServices() = 0;
};

enum class MessageIcon { kWarning, kInformation };

class SetupHost {
public:
    virtual ~SetupHost() = default;

    // Null when the service manager cannot be opened.
    virtual std::unique_ptr<ServiceManager> openServiceManager() = 0;

    virtual void outputDebugString(const std::string& text) = 0;

    // Full path of the running program file (native bytes).
    virtual std::string moduleFileName() = 0;

    // Starts the program with these arguments (never through a shell) and waits for it
    // without time-out. The exit code when it started and ended normally; nothing otherwise.
    virtual std::optional<int> runAndWait(const std::string& program, const std::vector<std::string>& arguments) = 0;

    // Shows a box with an OK button; text and caption are CP932 bytes.
    virtual void messageBox(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
};

}  // namespace platform
