/*
 * Implements the setup host on Linux with standard streams, environment variables and child
 * processes. Two variables choose the service list file and the installer program. Each message
 * box becomes one decoded line on the output stream, and both streams are flushed before any
 * program is launched.
 */
#include "platform/LinuxSetupHost.hpp"

#include <unistd.h>

#include <cstdlib>
#include <ostream>

#include "platform/ChildProcess.hpp"
#include "platform/ServiceListFile.hpp"

namespace platform {

namespace {

const char* const kServicesVariable = "VESK_SETUP_SERVICES";
const char* const kMsiexecVariable = "VESK_SETUP_MSIEXEC";

// Keeps a box on one line: every line break (CR LF, CR or LF) becomes the two characters \n.
std::string escapeLineBreaks(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // A CR directly followed by an LF is consumed together with it, so "a\r\nb\rc" becomes
            // a, \n, b, \n, c: one escape per line break, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            result += "\\n";
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace

LinuxSetupHost::LinuxSetupHost(TextDecoder toUtf8, std::ostream& out, std::ostream& err)
    : toUtf8_(std::move(toUtf8)), out_(out), err_(err) {}

std::unique_ptr<ServiceManager> LinuxSetupHost::openServiceManager() {
    const char* path = std::getenv(kServicesVariable);
    // An unset or empty variable gives no service manager, which callers cannot tell apart from a
    // list file that could not be read.
    if (path == nullptr || *path == '\0') return nullptr;
    return ServiceListFile::open(path);
}

void LinuxSetupHost::outputDebugString(const std::string& text) { err_ << text << std::flush; }

// readlink neither terminates the name nor reports truncation, so the buffer starts at 256 bytes
// and doubles until the name fits with at least one byte to spare. Any failure gives the empty
// text.
std::string LinuxSetupHost::moduleFileName() {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        // A full buffer may hold a cut name: try again with a larger one.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<int> LinuxSetupHost::runAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    // Child output must not overtake what we printed before it.
    out_.flush();
    err_.flush();
    const char* msiexec = std::getenv(kMsiexecVariable);
    // Only the exact name "msiexec" is redirected, and only when the variable is non-empty. Every
    // other program name goes to the PATH lookup unchanged.
    if (program == "msiexec" && msiexec != nullptr && *msiexec != '\0') {
        return runChildAndWait(msiexec, arguments);
    }
    return runChildAndWait(program, arguments);
}

void LinuxSetupHost::messageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
    // Every icon other than kWarning is labelled as information.
    const char* kind = icon == MessageIcon::kWarning ? "warning" : "information";
    out_ << '[' << kind << ']' << escapeLineBreaks(toUtf8_(caption)) << ": " << escapeLineBreaks(toUtf8_(text)) << '\n'
         << std::flush;
}

}  // namespace platform
