#include "api/support/ApiTestHome.hpp"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include <boost/filesystem.hpp>

#include "app/CodePage.hpp"
#include "app/Logger.hpp"
#include "db/ServiceManager.hpp"

namespace apitest {

ApiTestHome::ApiTestHome(const std::vector<std::string>& settings) {
    const auto unique = boost::filesystem::unique_path(boost::filesystem::temp_directory_path() /
                                                       "vesk-api-%%%%-%%%%-%%%%");
    boost::filesystem::create_directories(unique / "vesk" / "bin");
    path_ = unique.string();
    previous_ = Orvy::Service::serviceManager.getHomePath();
    Orvy::Service::serviceManager.setHomePath(path_);
    writeSettings(settings);
}

ApiTestHome::~ApiTestHome() {
    Orvy::Logger::reset();
    Orvy::Service::serviceManager.setHomePath(previous_);
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path_, ignored);
}

std::string ApiTestHome::settingsPath() const { return path_ + "/vesk/bin/vesk.ini"; }

void ApiTestHome::writeSettings(const std::vector<std::string>& settings) const {
    std::string text = "[SETTINGS]\r\nLOG_LEVEL=TRACE\r\nFILE_PATH=api-test.log\r\n";
    for (const auto& line : settings) text += line + "\r\n";
    writeFile(settingsPath(), text);
    Orvy::Logger::reset();
    Orvy::Logger::configure(settingsPath(), "vesk_dn.exe");
}

std::string ApiTestHome::log() const { return readFile(path_ + "/vesk/bin/api-test.log"); }

void ApiTestHome::clearLog() const {
    boost::system::error_code ignored;
    boost::filesystem::remove(path_ + "/vesk/bin/api-test.log", ignored);
}

void writeFile(const std::string& path, const std::string& bytes, bool executable) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + path);
        out << bytes;
    }
    if (executable) ::chmod(path.c_str(), 0755);
}

}  // namespace apitest
