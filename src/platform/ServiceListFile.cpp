#include "platform/ServiceListFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <sstream>

namespace platform {

namespace {

std::vector<ServiceEntry> parseLines(std::istream& in) {
    std::vector<ServiceEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        // A file written with CR LF line ends: the CR ends the line, it is not part of a name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos) {
            entries.push_back({line, std::string()});
        } else {
            entries.push_back({line.substr(0, tab), line.substr(tab + 1)});
        }
    }
    return entries;
}

// The whole file, or nothing when it cannot be opened or read (a folder opens but cannot be read).
std::optional<std::string> readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return content;
}

}  // namespace

std::unique_ptr<ServiceManager> ServiceListFile::open(const std::string& path) {
    const auto content = readWholeFile(path);
    if (!content) return nullptr;
    std::istringstream lines(*content);
    return std::make_unique<ServiceListFile>(parseLines(lines));
}

ServiceEnumeration ServiceListFile::enumerateServices() { return {ServiceEnumeration::Status::kComplete, entries_}; }

}  // namespace platform
