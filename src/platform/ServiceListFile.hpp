#pragma once
// The service manager's stand-in: a file of one service a line, service name, a tab, display name.
#include <memory>
#include <string>
#include <vector>

#include "platform/SetupHost.hpp"

namespace platform {

class ServiceListFile : public ServiceManager {
public:
    // Null when the file cannot be read, as a service manager that cannot be opened.
    static std::unique_ptr<ServiceManager> open(const std::string& path);

    explicit ServiceListFile(std::vector<ServiceEntry> entries) : entries_(std::move(entries)) {}
    ServiceEnumeration enumerateServices() override;

private:
    std::vector<ServiceEntry> entries_;
};

}  // namespace platform
