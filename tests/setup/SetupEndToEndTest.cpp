/*
 * Runs the built setup executable end to end from a copy in a temporary folder, with two package
 * files beside it, a shell script standing in for msiexec and, in some cases, a service list file.
 * Each case in kCases sets the exit code the script returns for each package and whether the
 * service list is offered. It then checks that setup exits with 0, what it printed to standard
 * output, which packages the script was asked to install and in what order, and the service
 * entries written to standard error.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "support/ScopedEnv.hpp"
#include "support/TempFolder.hpp"

extern char** environ;

namespace {

using frametest::readFile;
using frametest::TempFolder;

// Runs the program with no arguments, its output and error streams into files; its exit status.
int runRedirected(const boost::filesystem::path& program, const boost::filesystem::path& out,
                  const boost::filesystem::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are reopened in the child before the program starts, so its output and
    // error streams land in fresh, truncated files.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string name = program.string();
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn does no PATH search, so the program needs a full path. The child inherits the
    // current environ, which is how the ScopedEnv values set by the test reach it.
    const int started = posix_spawn(&pid, name.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn reports failure through its return value, not errno.
    if (started != 0) return -1;
    int status = 0;
    // Retries when a signal interrupts the wait; any other wait error gives -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

// The build's setup executable. The test binary sits in the build's tests folder, which
// serves when VESK_BINARY_DIR does not reach the test.
boost::filesystem::path builtSetup() {
    const char* binaryDir = std::getenv("VESK_BINARY_DIR");
    const boost::filesystem::path build =
        binaryDir != nullptr && *binaryDir != '\0'
            ? boost::filesystem::path(binaryDir)
            : boost::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    return build / "setup" / "setup";
}

// Records its arguments, one run a line, and exits with the code given for the package.
const char* const kFakeMsiexec =
    "#!/bin/sh\n"
    "printf '[%s]' \"$@\" >> \"$(dirname \"$0\")/record\"\n"
    "printf '\\n' >> \"$(dirname \"$0\")/record\"\n"
    "case \"$2\" in\n"
    "  */msi/setup1.msi) exit \"$FAKE_SETUP1_EXIT\" ;;\n"
    "  */msi/setup2.msi) exit \"$FAKE_SETUP2_EXIT\" ;;\n"
    "esac\n"
    "exit 99\n";

// serviceList decides whether VESK_SETUP_SERVICES is given a file. firstExit and secondExit are
// the codes the fake script exits with for each package. runs is how many msiexec calls are
// expected, and out is the exact expected standard output.
struct EndToEndCase {
    const char* name;
    bool serviceList;
    const char* firstExit;
    const char* secondExit;
    int runs;
    std::string out;
};

// Shown by its name in test lists and failures, not as the struct's raw bytes.
void PrintTo(const EndToEndCase& c, std::ostream* os) { *os << c.name; }

// In the expected output, "\\n" is a literal backslash-n that setup prints as it is; a real
// newline ends each message.
const EndToEndCase kCases[] = {
    {"ServiceRegisteredAndBothPackagesInstalled", true, "0", "0", 2,
     "[warning]Brelvaro: すでにインストール済みの Brelvaro をアップデートする場合は\\n"
     "[コントールパネル] - [管理ツール] - [サービス] - [Brelvaro service] \\n"
     "を停止したのち、アップデートを行ってください。\n"
     "[information]Brelvaro: Brelvaro をインストール頂きまして、ありがとうございます。\\n"
     "引き続き Brelvaro で利用する画像ファイルをインストール致します。\n"
     "[information]Brelvaro: これでインストールは完了です。\\n"
     "停止した Brelvaro service を開始してください。\n"},
    {"NoServiceListAndSecondPackageFails", false, "0", "1603", 2,
     "[information]Brelvaro: Brelvaro をインストール頂きまして、ありがとうございます。\\n"
     "引き続き Brelvaro で利用する画像ファイルをインストール致します。\n"},
    {"NoServiceListAndFirstPackageCancelled", false, "1602", "0", 1, ""},
};

class SetupEndToEnd : public testing::TestWithParam<EndToEndCase> {};

TEST_P(SetupEndToEnd, RunsThePackagesBesideTheProgramAndPrintsTheBoxes) {
    const EndToEndCase& c = GetParam();
    const boost::filesystem::path built = builtSetup();
    ASSERT_TRUE(boost::filesystem::is_regular_file(built)) << built;
    TempFolder folder("vesk setup ");
    const boost::filesystem::path app = folder / "installer files";
    boost::filesystem::create_directories(app);
    // A copy, not a link: the program finds its packages beside its own file.
    boost::filesystem::copy_file(built, app / "setup");
    // Gives the owner read, write and execute on the copy so it can be started.
    boost::filesystem::permissions(app / "setup", boost::filesystem::owner_all);
    folder.write("installer files/msi/setup1.msi", "first");
    folder.write("installer files/msi/setup2.msi", "second");
    const auto fake = folder.write("fake bin/msiexec", kFakeMsiexec, true);
    // The fields are tab-separated. The expected standard error lists the entries up to and
    // including vesk_neo_srv, and not Zeta.
    const auto services = folder.write("services", "a_srv\tAlpha\nvesk_neo_srv\tBrelvaro service\nz_srv\tZeta\n");

    const ScopedEnv msiexec("VESK_SETUP_MSIEXEC", fake);
    const ScopedEnv serviceList("VESK_SETUP_SERVICES",
                                c.serviceList ? std::optional<std::string>(services) : std::nullopt);
    const ScopedEnv firstExit("FAKE_SETUP1_EXIT", std::string(c.firstExit));
    const ScopedEnv secondExit("FAKE_SETUP2_EXIT", std::string(c.secondExit));
    const int status = runRedirected(app / "setup", folder / "out", folder / "err");

    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(c.out, readFile(folder / "out"));
    // The fake script writes each argument as [arg] and ends each run with a newline. So one
    // install reads [/I][<package path>] on its own line.
    const std::string first = "[/I][" + (app / "msi" / "setup1.msi").string() + "]\n";
    const std::string second = "[/I][" + (app / "msi" / "setup2.msi").string() + "]\n";
    // When only one run is expected, setup must stop after the first package, so the second never
    // reaches msiexec.
    EXPECT_EQ(c.runs == 2 ? first + second : first, readFile(folder / "fake bin/record"));
    EXPECT_EQ(c.serviceList ? "lpServiceName:a_srv\nlpDisplayName:Alpha\n"
                              "lpServiceName:vesk_neo_srv\nlpDisplayName:Brelvaro service\n"
                            : "",
              readFile(folder / "err"));
}

// The test name comes from each case's name field, so it must stay a valid gtest name made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Installs, SetupEndToEnd, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EndToEndCase>& c) { return std::string(c.param.name); });

}  // namespace
