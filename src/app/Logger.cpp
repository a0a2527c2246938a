#include "app/Logger.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem/path.hpp>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#include "app/Clock.hpp"
#include "app/CodePage.hpp"
#include "platform/NamedMutex.hpp"
#include "platform/RenameFile.hpp"

namespace Orvy {
namespace {

constexpr int kUnconfigured = INT_MAX;
constexpr std::int64_t kNoSizeLimit = INT_MAX;
const char kAbsent[] = ".*.*NULL.*.*";

struct State {
    int threshold = kUnconfigured;
    std::string filePath = "./logger.log";
    std::string settingsFolder;
    std::string programTag;
    int generations = 0;
    std::int64_t sizeLimit = kNoSizeLimit;
    bool display = false;
    bool toldUnwritable = false;  // standard error has been told that the file takes no lines
};

State& state() {
    static State s;
    return s;
}

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The leading decimal integer in the manner of atoi (0 when there is none), saturated
// instead of overflowing.
std::int64_t leadingInteger(const std::string& text, std::int64_t low, std::int64_t high) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The magnitude in unsigned arithmetic: the most negative value has no positive counterpart.
    const std::uint64_t limit =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(low) : static_cast<std::uint64_t>(high);
    std::uint64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (magnitude > (limit - digit) / 10) {
            return negative ? low : high;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) {
        return static_cast<std::int64_t>(magnitude);
    }
    return magnitude == limit ? low : -static_cast<std::int64_t>(magnitude);
}

int levelFromText(const std::string& text, int current) {
    static const std::map<std::string, int> levels = {
        {"TRACE", Logger::TRACE_LEVEL}, {"trace", Logger::TRACE_LEVEL}, {"DEBUG", Logger::DEBUG_LEVEL},
        {"debug", Logger::DEBUG_LEVEL}, {"INFO", Logger::INFO_LEVEL},   {"info", Logger::INFO_LEVEL},
        {"WARN", Logger::WARN_LEVEL},   {"warn", Logger::WARN_LEVEL},   {"ERROR", Logger::ERROR_LEVEL},
        {"error", Logger::ERROR_LEVEL}, {"FATAL", Logger::FATAL_LEVEL}, {"fatal", Logger::FATAL_LEVEL},
    };
    const auto it = levels.find(text);
    return it == levels.end() ? current : it->second;
}

// KEY=VALUE lines of every section; the first value of a key wins.
std::map<std::string, std::string> readPairs(std::istream& in) {
    std::map<std::string, std::string> pairs;
    std::string line;
    while (std::getline(in, line)) {
        // Files edited on Windows: the CR of a CR LF line end is not part of the value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#' || line[0] == ';') {
            continue;
        }
        const auto equals = line.find('=');
        const std::string key = trimBlanks(line.substr(0, equals));
        const std::string value = equals == std::string::npos ? kAbsent : trimBlanks(line.substr(equals + 1));
        if (key != kAbsent && value != kAbsent) {
            pairs.emplace(key, value);
        }
    }
    return pairs;
}

void apply(const std::map<std::string, std::string>& pairs) {
    auto value = [&](const char* key) {
        const auto it = pairs.find(key);
        return it == pairs.end() ? std::string(kAbsent) : it->second;
    };
    State& s = state();
    const std::string level = value("LOG_LEVEL");
    if (level == kAbsent) {
        return;
    }
    s.threshold = levelFromText(level, s.threshold);
    const std::string path = value("FILE_PATH");
    if (path != kAbsent) {
        s.filePath = s.settingsFolder + "/" + path;
    }
    const std::string generations = value("LOTATE_GENERATION");
    if (generations != kAbsent) {
        s.generations = static_cast<int>(leadingInteger(generations, INT_MIN, INT_MAX));
    }
    const std::string size = value("LOTATE_SIZE");
    if (size != kAbsent) {
        s.sizeLimit = leadingInteger(size, INT64_MIN, INT64_MAX);
    }
    const std::string display = value("LOG_DISPLAY");
    s.display = display == "true" || display == "TRUE";
}

// Runs of other users append to the same file: opened for appending, a record written by one
// write lands whole at the file's end, never inside another run's record.
int openForAppending(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

// The size of the file now at `path`; 0 when there is none.
std::int64_t fileSize(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

// The holder of the lock is only renaming files; one that cannot be had for this long leaves the
// rotation to a later line.
constexpr std::chrono::seconds kRotationLockWait(5);

std::string timeStamp() {
    const std::tm now = Clock::localNow();
    char buffer[255] = {0};
    if (std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S", &now) == 0) {
        return std::string();
    }
    return buffer;
}

}  // namespace

bool Logger::configure(const std::string& settingsPath, const std::string& programName) {
    State& s = state();
    s.settingsFolder = boost::filesystem::path(settingsPath).parent_path().string();
    s.programTag = programName;
    if (s.threshold != kUnconfigured) {
        return true;
    }
    try {
        std::ifstream in(settingsPath);
        // A folder opens here but cannot be read: it is as unreadable as a missing file.
        in.peek();
        if (!in.is_open() || in.bad()) {
            std::fprintf(stderr, "Logger configure file open failed : %s\n", settingsPath.c_str());
            std::fflush(stderr);
            return false;
        }
        const auto pairs = readPairs(in);
        in.close();
        apply(pairs);
    } catch (...) {
        // A logger that cannot read its settings stays quiet; the program goes on.
    }
    return true;
}

void Logger::trace(const std::string& message, const std::string& file, int line) {
    if (enabled(TRACE_LEVEL)) write(TRACE_LEVEL, message, file, line);
}

void Logger::debug(const std::string& message, const std::string& file, int line) {
    if (enabled(DEBUG_LEVEL)) write(DEBUG_LEVEL, message, file, line);
}

void Logger::info(const std::string& message, const std::string& file, int line) {
    if (enabled(INFO_LEVEL)) write(INFO_LEVEL, message, file, line);
}

void Logger::warn(const std::string& message, const std::string& file, int line) {
    if (enabled(WARN_LEVEL)) write(WARN_LEVEL, message, file, line);
}

void Logger::error(const std::string& message, const std::string& file, int line) {
    if (enabled(ERROR_LEVEL)) write(ERROR_LEVEL, message, file, line);
}

namespace {

// The line on standard error when the log file cannot take it; the first such line is preceded by
// one naming the file and the cause.
void writeToStandardError(State& s, const std::string& text, const std::string& cause) {
    if (!s.toldUnwritable) {
        s.toldUnwritable = true;
        std::fprintf(stderr, "Logger file write failed : %s (%s); log lines follow on standard error\n",
                     s.filePath.c_str(), cause.c_str());
    }
    const std::string line = sjisToConsole(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// Appends the record with one write; why the file did not take it whole, or empty when it did.
// The rest of a record cut short (a full disk) is not written after it: another run's record may
// already follow.
std::string appendRecord(const std::string& path, const std::string& record) {
    const int fd = openForAppending(path);
    if (fd < 0) {
        return std::strerror(errno);
    }
    ssize_t written;
    do {
        written = ::write(fd, record.data(), record.size());
    } while (written < 0 && errno == EINTR);
    std::string cause;
    if (written < 0) {
        cause = std::strerror(errno);
    } else if (static_cast<std::size_t>(written) != record.size()) {
        cause = "only " + std::to_string(written) + " of " + std::to_string(record.size()) + " bytes written";
    }
    if (::close(fd) != 0 && cause.empty() && errno != EINTR) {
        cause = std::strerror(errno);
    }
    return cause;
}

}  // namespace

void Logger::write(int level, const std::string& message, const std::string& file, int line) {
    try {
        State& s = state();
        std::string source = file;
        const auto slash = source.find_last_of('/');
        if (slash != std::string::npos) {
            source = source.substr(slash + 1);
        }
        rotate();
        std::string text = timeStamp() + "[" + levelLetter(level) + "]";
        if (!s.programTag.empty()) {
            text += "[" + s.programTag + "]";
        }
        if (!source.empty()) {
            text += "\t" + source;
        }
        if (line != 0) {
            text += "(" + std::to_string(line) + ")";
        }
        text += " - " + message;
        // The line end of the log file is CR LF on every platform.
        const std::string cause = appendRecord(s.filePath, text + "\r\n");
        if (!cause.empty()) {
            writeToStandardError(s, text, cause);
        }
        if (s.display) {
            const std::string echo = sjisToConsole(text) + "\n\n";
            std::fwrite(echo.data(), 1, echo.size(), stdout);
            std::fflush(stdout);
        }
    } catch (...) {
        // A failing logger never disturbs its caller.
    }
}

void Logger::rotate() {
    const State& s = state();
    if (s.sizeLimit == kNoSizeLimit && s.generations == 0) {
        return;
    }
    const int touch = openForAppending(s.filePath);
    if (touch < 0) {
        return;
    }
    struct stat info;
    const bool over = ::fstat(touch, &info) == 0 && static_cast<std::int64_t>(info.st_size) > s.sizeLimit;
    ::close(touch);
    if (!over) {
        return;
    }
    // Runs that find the file over the size together rotate one after the other, and each looks
    // again once it holds the lock: the file it measured may be a generation already. The lock file
    // is never renamed, so every run locks the same file.
    platform::NamedMutex lock(s.filePath + ".lock");
    try {
        if (!lock.tryLockFor(kRotationLockWait)) {
            return;
        }
    } catch (const std::exception&) {
        return;  // no lock file beside the log: its folder takes no renames either
    }
    if (fileSize(s.filePath) <= s.sizeLimit) {
        return;
    }
    std::remove((s.filePath + "." + std::to_string(s.generations)).c_str());
    for (int i = s.generations; i >= 2; --i) {
        platform::renameNoReplace(s.filePath + "." + std::to_string(i - 1), s.filePath + "." + std::to_string(i));
    }
    // Never over an existing copy: with no free ".1" the file keeps growing instead of losing history.
    platform::renameNoReplace(s.filePath, s.filePath + ".1");
}

std::string Logger::levelLetter(int level) {
    switch (level) {
        case TRACE_LEVEL: return "T";
        case DEBUG_LEVEL: return "D";
        case INFO_LEVEL: return "I";
        case WARN_LEVEL: return "W";
        case ERROR_LEVEL: return "E";
        case FATAL_LEVEL: return "F";
        default: return "UNKNOWN";
    }
}

int Logger::threshold() { return state().threshold; }

std::string Logger::filePath() { return state().filePath; }

void Logger::reset() { state() = State(); }

}  // namespace Orvy
