// Runs of many users append to one log file at the same time: every record must reach the file
// whole, and the file must be rotated by one process at a time. The writers are real processes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include <csignal>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <vector>

#include "app/Clock.hpp"
#include "app/Logger.hpp"
#include "support/FrameFixtures.hpp"

using frametest::readFile;
using frametest::writeFile;
using Orvy::Logger;

namespace {

// 2014-02-15 10:20:30 in Asia/Tokyo.
constexpr std::time_t kFixedNow = 1392427230;
const std::string kLinePrefix = "2014/02/15 10:20:30[D][vesk_dn.exe] - ";
constexpr int kProcesses = 6;

// The message of one writer's record: its numbers, then a filler that tells records apart.
std::string recordMessage(int writer, int record, std::size_t fillerSize) {
    return "W" + std::to_string(writer) + " R" + std::to_string(record) + " " +
           std::string(fillerSize, static_cast<char>('a' + (writer * 7 + record) % 26)) + " END";
}

// Starts `count` processes that set off together once all of them exist; each runs `body` with its
// number and ends. Every process must end with status 0.
void runSideBySide(int count, const std::function<void(int)>& body) {
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char c;
            while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
            }
            try {
                body(i);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        if (pid < 0) break;
        children.push_back(pid);
    }
    // Closing the gate's writing end lets every waiting process go at once.
    ::close(gate[0]);
    ::close(gate[1]);
    EXPECT_EQ(children.size(), static_cast<std::size_t>(count)) << "fork failed";
    for (const pid_t pid : children) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

struct Record {
    int writer;
    int record;
    bool operator<(const Record& other) const {
        return writer != other.writer ? writer < other.writer : record < other.record;
    }
};

// The records of one file; a line that is not one whole record fails the test.
std::vector<Record> wholeRecords(const std::string& path, std::size_t fillerSize) {
    const std::string text = readFile(path);
    EXPECT_TRUE(text.empty() || (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)) << path;
    const std::regex head("W([0-9]+) R([0-9]+) ");
    std::vector<Record> records;
    for (std::size_t at = 0; at < text.size();) {
        auto end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        std::smatch match;
        const std::string message =
            line.compare(0, kLinePrefix.size(), kLinePrefix) == 0 ? line.substr(kLinePrefix.size()) : std::string();
        const std::string start = message.substr(0, 32);
        if (!std::regex_search(start, match, head, std::regex_constants::match_continuous)) {
            ADD_FAILURE() << path << ": a line that is no whole record: " << line.substr(0, 80) << "…";
            continue;
        }
        const Record r{std::stoi(match[1]), std::stoi(match[2])};
        if (message != recordMessage(r.writer, r.record, fillerSize)) {
            ADD_FAILURE() << path << ": record W" << r.writer << " R" << r.record << " is not whole (" << line.size()
                          << " bytes)";
            continue;
        }
        records.push_back(r);
    }
    return records;
}

class LogRecords : public ::testing::Test {
protected:
    void SetUp() override { Logger::reset(); }
    void TearDown() override { Logger::reset(); }

    void configure(const std::string& keys) {
        writeFile(dir / "vesk.ini", "LOG_LEVEL=DEBUG\nFILE_PATH=test.log\n" + keys);
        Logger::configure(dir / "vesk.ini", "vesk_dn.exe");
    }

    frametest::TempFolder dir;
    Orvy::ScopedClock clock{kFixedNow};
};

}  // namespace

// Records far over the C library's stream buffer: a record written in pieces lets another process
// write between them.
TEST_F(LogRecords, EveryRecordOfRunsSideBySideReachesTheFileWhole) {
    constexpr int kRecords = 40;
    constexpr std::size_t kFiller = 40 * 1024;
    configure("");
    runSideBySide(kProcesses, [&](int writer) {
        for (int r = 0; r < kRecords; ++r) Logger::debug(recordMessage(writer, r, kFiller));
    });
    const auto records = wholeRecords(dir / "test.log", kFiller);
    EXPECT_EQ(std::set<Record>(records.begin(), records.end()).size(), records.size());
    EXPECT_EQ(records.size(), static_cast<std::size_t>(kProcesses * kRecords));
}

// Two runs that find the file over the size together must not both rotate: the generations would
// shift twice, a generation would hold only a few records, and history would be lost.
TEST_F(LogRecords, RunsThatPassTheSizeTogetherRotateOnce) {
    constexpr int kRecords = 150;
    constexpr std::size_t kFiller = 1000;
    constexpr std::int64_t kSize = 16 * 1024;
    // Enough generations that nothing is ever deleted: every record must be kept.
    configure("LOTATE_SIZE=" + std::to_string(kSize) + "\nLOTATE_GENERATION=1000\n");
    runSideBySide(kProcesses, [&](int writer) {
        for (int r = 0; r < kRecords; ++r) Logger::debug(recordMessage(writer, r, kFiller));
    });

    const std::string base = dir / "test.log";
    const std::size_t lineSize = (kLinePrefix + recordMessage(0, 0, kFiller) + "\r\n").size();
    std::map<int, std::string> generations;
    const std::regex generation(R"(test\.log\.([0-9]+))");
    for (const auto& entry : boost::filesystem::directory_iterator(dir.path())) {
        std::smatch match;
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, match, generation)) generations[std::stoi(match[1])] = entry.path().string();
    }
    ASSERT_GE(generations.size(), 20u);
    EXPECT_EQ(generations.rbegin()->first, static_cast<int>(generations.size())) << "a generation is missing";

    std::set<Record> kept;
    std::map<Record, int> generationOf;
    for (const auto& [number, path] : generations) {
        // A file is rotated once it is over the size; records of the runs that were writing while
        // it was renamed may still follow.
        const auto size = static_cast<std::int64_t>(boost::filesystem::file_size(path));
        EXPECT_GT(size, kSize) << "generation " << number;
        EXPECT_LE(size, kSize + static_cast<std::int64_t>(2 * kProcesses * lineSize)) << "generation " << number;
        for (const Record& r : wholeRecords(path, kFiller)) {
            EXPECT_TRUE(kept.insert(r).second);
            generationOf[r] = number;
        }
    }
    for (const Record& r : wholeRecords(base, kFiller)) {
        EXPECT_TRUE(kept.insert(r).second);
        generationOf[r] = 0;
    }
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(kProcesses * kRecords));
    // A writer's later record never lies in an older generation.
    for (const auto& [r, number] : generationOf) {
        const auto before = generationOf.find(Record{r.writer, r.record - 1});
        if (before != generationOf.end()) {
            EXPECT_LE(number, before->second) << "W" << r.writer << " R" << r.record;
        }
    }
}

// A file that takes only part of a record (a full disk; here the file size limit): the record goes
// whole to standard error after the line naming the file, as any record the file cannot take.
TEST_F(LogRecords, ARecordTheFileTakesOnlyInPartGoesWholeToStandardError) {
    configure("");
    writeFile(dir / "test.log", std::string(100, 'x') + "\r\n");
    const std::string message = recordMessage(1, 1, 4000);
    // Standard error goes to a pipe: a file would fall under the size limit too.
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    runSideBySide(1, [&](int) {
        if (::dup2(err[1], 2) < 0) ::_exit(2);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        Logger::debug(message);
    });
    ::close(err[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(err[0]);
    const std::string notice = "Logger file write failed : " + dir / "test.log" + " (";
    EXPECT_EQ(text.rfind(notice, 0), 0u) << text.substr(0, 200);
    EXPECT_EQ(text.substr(text.find('\n') + 1), kLinePrefix + message + "\n");
}
