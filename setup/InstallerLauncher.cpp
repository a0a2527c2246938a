#include "setup/InstallerLauncher.hpp"

#include "setup/SetupTexts.hpp"

namespace setup {

namespace {

const char* const kServiceName = "vesk_neo_srv";
const char* const kInstallerProgram = "msiexec";

// Relative to the folder of the program file.
boost::filesystem::path firstPackagePath() { return boost::filesystem::path("msi") / "setup1.msi"; }
boost::filesystem::path secondPackagePath() { return boost::filesystem::path("msi") / "setup2.msi"; }

}  // namespace

int InstallerLauncher::run() {
    const SetupTexts& texts = setupTexts();
    const bool serviceInstalled = isServiceInstalled();
    if (serviceInstalled) showBox(texts.serviceRunning, platform::MessageIcon::kWarning);
    if (!runMsi(firstPackagePath())) return 0;
    showBox(texts.firstPackageInstalled, platform::MessageIcon::kInformation);
    if (!runMsi(secondPackagePath())) return 0;
    showBox(serviceInstalled ? texts.doneRestartService : texts.doneInitialSettings,
            platform::MessageIcon::kInformation);
    return 0;
}

bool InstallerLauncher::isServiceInstalled() {
    // Closed on every way out.
    const auto manager = host_.openServiceManager();
    if (!manager) return false;
    for (;;) {
        const platform::ServiceEnumeration result = manager->enumerateServices();
        for (const auto& entry : result.entries) {
            host_.outputDebugString("lpServiceName:" + entry.serviceName + "\n");
            host_.outputDebugString("lpDisplayName:" + entry.displayName + "\n");
            if (entry.serviceName == kServiceName) return true;
        }
        // The list grew between asking for its size and reading it: read it anew.
        if (result.status != platform::ServiceEnumeration::Status::kMoreData) return false;
    }
}

bool InstallerLauncher::runMsi(const boost::filesystem::path& relativePackagePath) {
    const boost::filesystem::path package =
        boost::filesystem::path(host_.moduleFileName()).parent_path() / relativePackagePath;
    // One argument for the whole path: blanks and quotes in it need no quoting.
    const auto exitCode = host_.runAndWait(kInstallerProgram, {"/I", package.string()});
    return exitCode && *exitCode == 0;
}

void InstallerLauncher::showBox(const std::string& text, platform::MessageIcon icon) {
    host_.messageBox(text, setupTexts().caption, icon);
}

}  // namespace setup
