#pragma once
// The frame's Japanese texts, as CP932 bytes. The UTF-8 originals live in AppTexts.cpp only.
#include <string>

namespace Orvy {

struct AppTexts {
    // Command line (printed by --help as they are).
    std::string optionsCaption;
    std::string helpDescription;
    std::string homeDescription;
    std::string usersIdDescription;
    // Frame lines of the entry point, the batch driver and the application.
    std::string mainStart;
    std::string mainEnd;
    std::string appInitStart;
    std::string appInitEnd;
    std::string appMainStart;
    std::string appMainEnd;
    std::string batchStart;
    std::string batchEnd;
    std::string userStartFormat;  // one %d: the users id
    std::string userEndFormat;    // one %d: the users id
};

// Converted on first use, then shared for the rest of the process.
const AppTexts& appTexts();

}  // namespace Orvy
