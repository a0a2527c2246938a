/*
 * Starts child programs through posix_spawn and reaps them. runChildAndWait builds a
 * null-terminated argument vector with the program name first, spawns with a PATH lookup and
 * blocks until the child exits. GroupedChild::start spawns one program as the leader of a new
 * process group, with three close-on-exec pipes joined to its standard streams, and returns an
 * object that owns the parent's pipe ends and the pid. Unless waitUntil or endGroup has reaped the
 * child first, the destructor closes the pipes and then kills and reaps the group. The move
 * constructor marks the source as reaped, so only one object acts on a group.
 */
#include "platform/ChildProcess.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {
namespace {

// Setting the descriptor to -1 turns a second close of the same member into a no-op, so the
// destructor can call every close method again after the owner already called them.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

std::optional<int> runChildAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv;
    argv.reserve(arguments.size() + 1);
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    // These pointers point into the strings of argv, so argv must stay alive until the spawn call
    // returns.
    for (auto& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp returns an error number rather than setting errno; when the program cannot be
    // found or started, the result is nothing.
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, pointers.data(), environ) != 0) {
        return std::nullopt;
    }
    int status = 0;
    // A wait cut short by a signal is repeated; any other failure of waitpid gives nothing.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    // A child ended by a signal has no exit code, so nothing is returned for it.
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

std::optional<GroupedChild> GroupedChild::start(const std::string& path,
                                                const std::map<std::string, std::string>& environment) {
    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const std::string::size_type eq = entry.find('=');
        // The name is the text before the first '='. For example, with environment {LANG: C}, the
        // inherited "LANG=ja_JP" is dropped here and "LANG=C" is appended below.
        if (environment.count(entry.substr(0, eq)) == 0) entries.push_back(entry);
    }
    for (const auto& [key, value] : environment) entries.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The copy exists because argv needs a mutable char pointer, which the const path cannot give.
    // The program gets itself as argv[0] and no other arguments.
    std::string program = path;
    char* argv[] = {program.data(), nullptr};

    // Every descriptor closes on exec; the child's three are dup2'd copies, which do not.
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    auto closeAll = [&pipes] {
        for (auto& p : pipes) {
            closeFd(p[0]);
            closeFd(p[1]);
        }
    };
    for (auto& p : pipes) {
        if (::pipe2(p, O_CLOEXEC) != 0) {
            const int saved = errno;
            closeAll();
            // errno is saved before closeAll and restored after it, because close may change errno
            // and the caller reads the pipe2 failure from it.
            errno = saved;
            return std::nullopt;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipes[0][0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, pipes[1][1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, pipes[2][1], 2);
    ::posix_spawnattr_init(&attributes);
    // Group 0: a new group led by the child itself.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    // The child-side ends are closed in the parent whether the spawn worked or not. The child
    // works on its dup2'd copies, and a write end left open in the parent would keep the parent's
    // reads from ever seeing end of file.
    closeFd(pipes[0][0]);
    closeFd(pipes[1][1]);
    closeFd(pipes[2][1]);
    // On failure the parent's ends are closed as well, and the spawn's error number is put into
    // errno for the caller.
    if (failed != 0) {
        closeAll();
        errno = failed;
        return std::nullopt;
    }
    GroupedChild child;
    child.pid_ = pid;
    child.reaped_ = false;
    child.input_ = pipes[0][1];
    child.output_ = pipes[1][0];
    child.errors_ = pipes[2][0];
    return child;
}

GroupedChild::GroupedChild(GroupedChild&& other) noexcept
    : pid_(other.pid_), reaped_(other.reaped_), input_(other.input_), output_(other.output_), errors_(other.errors_) {
    // The moved-from object ends up reaped with -1 descriptors, so its destructor neither closes
    // the new owner's pipes nor kills the group.
    other.reaped_ = true;
    other.input_ = other.output_ = other.errors_ = -1;
}

GroupedChild::~GroupedChild() {
    closeInput();
    closeOutput();
    closeErrors();
    if (!reaped_) endGroup();
}

void GroupedChild::closeInput() { closeFd(input_); }
void GroupedChild::closeOutput() { closeFd(output_); }
void GroupedChild::closeErrors() { closeFd(errors_); }

bool GroupedChild::waitUntil(const std::optional<Clock::time_point>& deadline) {
    while (!reaped_) {
        // With a deadline, waitpid is polled with WNOHANG every 2 ms; without one it blocks. Any
        // failure other than EINTR also marks the child as reaped, so the loop cannot spin
        // forever.
        const pid_t done = ::waitpid(pid_, nullptr, deadline ? WNOHANG : 0);
        if (done == pid_ || (done < 0 && errno != EINTR)) {
            reaped_ = true;
        } else if (done == 0) {
            // waitpid returns 0 only under WNOHANG, and that flag is set only when a deadline
            // exists, so dereferencing the deadline here is valid.
            if (Clock::now() >= *deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return true;
}

void GroupedChild::endGroup() {
    // Once reaped, the id may belong to another process; until then the group keeps it.
    if (reaped_) return;
    ::kill(-pid_, SIGKILL);
    // The kill is followed by a blocking reap, which is repeated only when a signal interrupts it.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
}

}  // namespace platform
