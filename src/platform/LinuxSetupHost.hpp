#pragma once
// The launcher's host on Linux. Service list: the file named by VESK_SETUP_SERVICES.
// Installer program: "msiexec" is the program named by VESK_SETUP_MSIEXEC when that is set.
// Debugger output goes to the error stream; message boxes do not block, each is one line
// "[warning]Brelvaro: text" on the output stream, in UTF-8 with line breaks written as \n.
#include <functional>
#include <iosfwd>

#include "platform/SetupHost.hpp"

namespace platform {

class LinuxSetupHost : public SetupHost {
public:
    // Turns the boxes' CP932 bytes into UTF-8.
    using TextDecoder = std::function<std::string(const std::string&)>;

    LinuxSetupHost(TextDecoder toUtf8, std::ostream& out, std::ostream& err);

    std::unique_ptr<ServiceManager> openServiceManager() override;
    void outputDebugString(const std::string& text) override;
    std::string moduleFileName() override;
    std::optional<int> runAndWait(const std::string& program, const std::vector<std::string>& arguments) override;
    void messageBox(const std::string& text, const std::string& caption, MessageIcon icon) override;

private:
    TextDecoder toUtf8_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace platform
