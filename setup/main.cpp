// The installer launcher: reads no command line and always ends with 0.
#include <exception>
#include <iostream>

#include "app/CodePage.hpp"
#include "platform/LinuxSetupHost.hpp"
#include "setup/InstallerLauncher.hpp"

int main() {
    try {
        platform::LinuxSetupHost host(Orvy::sjisToUtf8, std::cout, std::cerr);
        return setup::InstallerLauncher(host).run();
    } catch (const std::exception& e) {
        std::cerr << "setup: " << e.what() << '\n';
    }
    return 0;
}
