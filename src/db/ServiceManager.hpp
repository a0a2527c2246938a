#pragma once
// The one process-wide way to the databases: the home folder, the program name and the services.
#include <string>

#include "db/LogService.hpp"
#include "db/SessionService.hpp"
#include "db/SystemService.hpp"
#include "db/UserService.hpp"

namespace Orvy {
namespace Service {

class ServiceManager {
public:
    // Makes the path resolver take the home folder from here.
    ServiceManager();
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;
    virtual ~ServiceManager();

    std::string getHomePath() const { return homePath_; }
    std::string getProgramName() const { return programName_; }
    void setHomePath(const std::string& path) { homePath_ = path; }
    void setProgramName(const std::string& name) { programName_ = name; }

    UserService& getUserService() { return userService_; }
    LogService& getLogService() { return logService_; }
    SystemService& getSystemService() { return systemService_; }
    SessionService& getSessionService() { return sessionService_; }

private:
    std::string homePath_;
    std::string programName_;
    UserService userService_;
    LogService logService_;
    SystemService systemService_;
    SessionService sessionService_;
};

// Built before main runs, destroyed at exit.
extern ServiceManager serviceManager;

}  // namespace Service
}  // namespace Orvy
