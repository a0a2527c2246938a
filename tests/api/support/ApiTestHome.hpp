#pragma once
// A home tree in a temporary folder for the groupware client's tests: vesk.ini with the logger
// writing every level into bin/api-test.log, and the home folder handed to the service manager.
#include <string>
#include <vector>

#include "app/CodePage.hpp"
#include "support/FrameFixtures.hpp"
#include "support/RunCommand.hpp"

namespace apitest {

class ApiTestHome {
public:
    // `settings` are KEY=VALUE lines of section SETTINGS, written after the logger's keys.
    explicit ApiTestHome(const std::vector<std::string>& settings = {});
    ~ApiTestHome();
    ApiTestHome(const ApiTestHome&) = delete;
    ApiTestHome& operator=(const ApiTestHome&) = delete;

    const std::string& path() const { return path_; }
    std::string settingsPath() const;
    // Rewrites vesk.ini with other settings.
    void writeSettings(const std::vector<std::string>& settings) const;
    // Everything logged so far (CP932 bytes, CR LF line ends).
    std::string log() const;
    void clearLog() const;

private:
    frametest::TempFolder folder_{"vesk-api-"};
    std::string path_{folder_.path()};
    std::string previous_;
};

using frametest::readFile;
using frametest::writeFile;
inline std::string sjis(const std::string& utf8) { return Orvy::utf8ToSjis(utf8); }

using testsupport::run;

}  // namespace apitest
