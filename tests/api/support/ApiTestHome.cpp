/*
 * Makes a temporary home tree and points the service manager at it for the object's lifetime. The
 * constructor creates the bin folder, saves the previous home path, switches to the new one and
 * writes vesk.ini. The destructor resets the logger and restores the saved path. The settings file
 * and log file are both found under path_.
 */
#include "api/support/ApiTestHome.hpp"

#include <boost/filesystem.hpp>

#include "app/CodePage.hpp"
#include "app/Logger.hpp"
#include "db/ServiceManager.hpp"

namespace apitest {

ApiTestHome::ApiTestHome(const std::vector<std::string>& settings) {
    // The bin folder must exist before writeSettings writes vesk.ini into it.
    boost::filesystem::create_directories(path_ + "/vesk/bin");
    // Saved so the destructor can hand the previous home back to the shared service manager.
    previous_ = Orvy::Service::serviceManager.getHomePath();
    Orvy::Service::serviceManager.setHomePath(path_);
    writeSettings(settings);
}

ApiTestHome::~ApiTestHome() {
    Orvy::Logger::reset();
    Orvy::Service::serviceManager.setHomePath(previous_);
}

std::string ApiTestHome::settingsPath() const { return path_ + "/vesk/bin/vesk.ini"; }

void ApiTestHome::writeSettings(const std::vector<std::string>& settings) const {
    std::string text = "[SETTINGS]\r\nLOG_LEVEL=TRACE\r\nFILE_PATH=api-test.log\r\n";
    for (const auto& line : settings) text += line + "\r\n";
    writeFile(settingsPath(), text);
    // The logger is reset and configured again from the rewritten file, so later log lines follow
    // the new settings.
    Orvy::Logger::reset();
    Orvy::Logger::configure(settingsPath(), "vesk_dn.exe");
}

std::string ApiTestHome::log() const { return readFile(path_ + "/vesk/bin/api-test.log"); }

void ApiTestHome::clearLog() const {
    boost::system::error_code ignored;
    // The error code absorbs the failure when no log file has been written yet.
    boost::filesystem::remove(path_ + "/vesk/bin/api-test.log", ignored);
}

}  // namespace apitest
