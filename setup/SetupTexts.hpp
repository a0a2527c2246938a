#pragma once
// The launcher's message-box texts, as CP932 bytes.
#include <string>

namespace setup {

struct SetupTexts {
    std::string caption;
    std::string serviceRunning;         // the service exists: stop it before updating
    std::string firstPackageInstalled;  // thanks, the image files follow
    std::string doneRestartService;     // done; the service existed
    std::string doneInitialSettings;    // done; no service yet
};

// Converted once, on first use.
const SetupTexts& setupTexts();

}  // namespace setup
