/*
 * Provides helpers that run built programs in tests and set the time zone for a scope. forkProgram
 * is the shared core: it forks, applies environment edits in the child only, sends standard input
 * to /dev/null, writes standard output and error into files in a temporary folder, and execs.
 * StartedProgram holds the pid and that folder until finishProgram waits for the child and reads
 * both files. startTogether holds all its children at one pipe until every fork is done.
 */
#include "FrameFixtures.hpp"

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <thread>

namespace frametest {

ScopedTimeZone::ScopedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    // had_ tells an unset TZ apart from an empty one, so the destructor can restore either state.
    had_ = old != nullptr;
    previous_ = old ? old : "";
    ::setenv("TZ", zone, 1);
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (had_) {
        ::setenv("TZ", previous_.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

// Forks the program; a child given a gate waits until the gate's write end is closed everywhere.
StartedProgram forkProgram(const std::vector<std::string>& arguments, const std::string& workDir,
                           const std::vector<std::string>& environment, const int* gate) {
    StartedProgram started;
    // The capture folder is made before the fork so parent and child agree on the file paths. It
    // is shared so a moved StartedProgram keeps it alive.
    started.capture_ = std::make_shared<TempFolder>();
    const std::string outPath = *started.capture_ / "out";
    const std::string errPath = *started.capture_ / "err";
    std::vector<char*> argv;
    for (const auto& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // The child closes its copy of the write end. Its read then returns only at EOF, once the
        // parent and every sibling have closed theirs.
        if (gate != nullptr) {
            ::close(gate[1]);
            char byte = 0;
            while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::close(gate[0]);
        }
        for (const auto& entry : environment) {
            const auto equals = entry.find('=');
            if (equals == std::string::npos) {
                ::unsetenv(entry.c_str());
            } else {
                ::setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
            }
        }
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A failure to set up the child exits with 126, and a failed execv exits with 127. execv
        // does no PATH search.
        if (in < 0 || out < 0 || err < 0 || ::chdir(workDir.c_str()) != 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    started.pid_ = child;
    return started;
}

StartedProgram startProgram(const std::vector<std::string>& arguments, const std::string& workDir,
                            const std::vector<std::string>& environment) {
    return forkProgram(arguments, workDir, environment, nullptr);
}

std::vector<StartedProgram> startTogether(const std::vector<std::vector<std::string>>& commands,
                                          const std::string& workDir) {
    int gate[2];
    if (::pipe(gate) != 0) throw std::runtime_error("pipe failed");
    std::vector<StartedProgram> started;
    try {
        // If a fork fails, both ends are closed so children already forked see EOF and go on.
        for (const auto& arguments : commands) started.push_back(forkProgram(arguments, workDir, {}, gate));
    } catch (...) {
        ::close(gate[0]);
        ::close(gate[1]);
        throw;
    }
    ::close(gate[0]);
    ::close(gate[1]);
    return started;
}

ProgramResult finishProgram(StartedProgram& program) {
    int status = 0;
    while (::waitpid(program.pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ProgramResult result;
    // A killed child reports 128 plus the signal number, so SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(*program.capture_ / "out");
    result.err = readFile(*program.capture_ / "err");
    program.pid_ = -1;
    return result;
}

ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& workDir,
                         const std::vector<std::string>& environment) {
    StartedProgram started = startProgram(arguments, workDir, environment);
    return finishProgram(started);
}

bool waitForText(const std::string& path, const std::string& text, int count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        const std::string bytes = readFile(path);
        int found = 0;
        // The search resumes one byte past each match, so overlapping matches count: "aa" occurs
        // twice in "aaa".
        for (auto at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) ++found;
        if (found >= count) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string veskDnPath() {
    // Unlike builtSetup in the setup test, an empty VESK_BINARY_DIR is still used as a directory.
    if (const char* binary = std::getenv("VESK_BINARY_DIR")) {
        return std::string(binary) + "/vesk_dn";
    }
    // Test binaries live in <build>/tests.
    const auto self = boost::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "vesk_dn").string();
}

}  // namespace frametest
