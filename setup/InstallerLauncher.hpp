#pragma once
// Warns when the service is already registered, then runs the two installer packages beside
// the program one after the other, telling the user the outcome in message boxes.
#include <boost/filesystem/path.hpp>
#include <string>

#include "platform/SetupHost.hpp"

namespace setup {

class InstallerLauncher {
public:
    explicit InstallerLauncher(platform::SetupHost& host) : host_(host) {}

    // The whole flow; always 0.
    int run();

    bool isServiceInstalled();

    // True when the installer ran the package and ended with exit code 0.
    bool runMsi(const boost::filesystem::path& relativePackagePath);

private:
    void showBox(const std::string& text, platform::MessageIcon icon);

    platform::SetupHost& host_;
};

}  // namespace setup
