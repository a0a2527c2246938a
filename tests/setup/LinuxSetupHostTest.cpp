/*
 * Covers the Linux side of the setup host. ServiceListFile reads a text file of service entries.
 * LinuxSetupHost opens that file only when an environment variable names a readable file, prints
 * message boxes as single lines on the output stream, and writes debugger text to the error
 * stream. It picks the installer from a variable or PATH. runChildAndWait gives an exit code only
 * for a program that ran and exited normally, and it passes the arguments without a shell.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ChildProcess.hpp"
#include "platform/LinuxSetupHost.hpp"
#include "platform/ServiceListFile.hpp"
#include "support/ScopedEnv.hpp"
#include "support/TempFolder.hpp"

namespace platform {
// Defined in platform so that argument-dependent lookup finds them when EXPECT_EQ compares and
// prints ServiceEntry values and vectors of them.
bool operator==(const ServiceEntry& a, const ServiceEntry& b) {
    return a.serviceName == b.serviceName && a.displayName == b.displayName;
}

// Failures show the entries' texts and the status's name instead of raw bytes.
void PrintTo(const ServiceEntry& entry, std::ostream* os) {
    *os << testing::PrintToString(entry.serviceName) << " " << testing::PrintToString(entry.displayName);
}

void PrintTo(ServiceEnumeration::Status status, std::ostream* os) {
    switch (status) {
        case ServiceEnumeration::Status::kComplete: *os << "kComplete"; return;
        case ServiceEnumeration::Status::kMoreData: *os << "kMoreData"; return;
        case ServiceEnumeration::Status::kFailed: *os << "kFailed"; return;
    }
    *os << "Status(" << static_cast<int>(status) << ")";
}
}  // namespace platform

namespace {

using frametest::readFile;
using frametest::TempFolder;
using platform::ServiceEntry;

// A decoder that returns the text unchanged, so output can be compared with the raw input.
std::string identity(const std::string& text) { return text; }

struct ListCase {
    const char* name;
    std::string content;
    std::vector<ServiceEntry> entries;
};

// Shown by its name in test lists and failures, not as the struct's raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Per these rows, a line ends at \n with a trailing \r dropped, and blank lines are skipped. The
// first tab splits name from display name, and later tabs stay in the display name. Spaces and
// non-ASCII bytes are kept. A line with no tab gets an empty display name.
const ListCase kListCases[] = {
    {"Empty", "", {}},
    {"TabSeparated",
     "a\tAlpha\nvesk_neo_srv\tBrelvaro service\n",
     {{"a", "Alpha"}, {"vesk_neo_srv", "Brelvaro service"}}},
    {"LastLineWithoutLineEnd", "a\tAlpha", {{"a", "Alpha"}}},
    {"CrLfLineEnds", "a\tAlpha\r\nb\tBeta\r\n", {{"a", "Alpha"}, {"b", "Beta"}}},
    {"BlankLinesSkipped", "\n\na\tAlpha\n\n", {{"a", "Alpha"}}},
    {"NoTabMeansNoDisplayName", "a\n", {{"a", ""}}},
    {"FirstTabSplits", "a\tAl\tpha\n", {{"a", "Al\tpha"}}},
    {"BlanksKept", " a \t A \n", {{" a ", " A "}}},
    {"BytesKept", "\x83\x54\x81\x5b\tx\n", {{"\x83\x54\x81\x5b", "x"}}},
};

class ServiceListFile : public testing::TestWithParam<ListCase> {};

TEST_P(ServiceListFile, ReadsOneServiceALine) {
    TempFolder folder("vesk-services-");
    const auto file = folder.write("services", GetParam().content);
    const auto manager = platform::ServiceListFile::open(file);
    ASSERT_NE(nullptr, manager);
    const auto result = manager->enumerateServices();
    // A whole file is read in one call, so the status is always kComplete here.
    EXPECT_EQ(platform::ServiceEnumeration::Status::kComplete, result.status);
    EXPECT_EQ(GetParam().entries, result.entries);
}

INSTANTIATE_TEST_SUITE_P(ListFiles, ServiceListFile, testing::ValuesIn(kListCases),
                         [](const testing::TestParamInfo<ListCase>& c) { return std::string(c.param.name); });

TEST(LinuxSetupHost, ServiceManagerOpensOnlyOnAReadableListFile) {
    TempFolder folder("vesk-services-");
    const auto file = folder.write("services", "a\tAlpha\n");
    platform::LinuxSetupHost host(identity, std::cout, std::cerr);
    const struct {
        std::optional<std::string> variable;
        bool opens;
    } cases[] = {
        {std::nullopt, false}, {std::string(), false}, {folder / "missing", false}, {folder.path(), false},  // a folder
        {file, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable.value_or("(unset)"));
        // For this iteration the variable holds the case's value, with nullopt standing for unset,
        // and the trace names it if the check fails.
        ScopedEnv env("VESK_SETUP_SERVICES", c.variable);
        EXPECT_EQ(c.opens, host.openServiceManager() != nullptr);
    }
}

TEST(LinuxSetupHost, MessageBoxIsOneLineWithIconCaptionAndText) {
    std::ostringstream out;
    std::ostringstream err;
    // The decoder sees the box's own bytes; line breaks are written after decoding.
    platform::LinuxSetupHost host([](const std::string& text) { return "<" + text + ">"; }, out, err);
    host.messageBox("one\r\ntwo\r\n\r\nthree", "Brelvaro", platform::MessageIcon::kWarning);
    host.messageBox("a\nb\rc", "Brelvaro", platform::MessageIcon::kInformation);
    // CR LF, a lone LF and a lone CR each become the two characters backslash and n, so
    // "one\r\ntwo\r\n\r\nthree" prints as one line with three such breaks.
    EXPECT_EQ(
        "[warning]<Brelvaro>: <one\\ntwo\\n\\nthree>\n"
        "[information]<Brelvaro>: <a\\nb\\nc>\n",
        out.str());
    EXPECT_EQ("", err.str());
}

TEST(LinuxSetupHost, DebuggerOutputGoesToTheErrorStreamAsItIs) {
    std::ostringstream out;
    std::ostringstream err;
    platform::LinuxSetupHost host(identity, out, err);
    host.outputDebugString("lpServiceName:a\n");
    host.outputDebugString("lpDisplayName:\x83\x54\n");
    // Debugger text skips the decoder and reaches the error stream byte for byte, non-ASCII bytes
    // included.
    EXPECT_EQ("lpServiceName:a\nlpDisplayName:\x83\x54\n", err.str());
    EXPECT_EQ("", out.str());
}

TEST(ChildProcess, ReportsTheExitCodeOnlyForAProgramThatStartedAndExited) {
    // "sh" has no slash and is found on the search path; exit 3 comes back as 3, while a kill by
    // signal, a missing program or an empty name all give nullopt.
    EXPECT_EQ(std::optional<int>(0), platform::runChildAndWait("/bin/sh", {"-c", "exit 0"}));
    EXPECT_EQ(std::optional<int>(3), platform::runChildAndWait("sh", {"-c", "exit 3"}));
    EXPECT_EQ(std::nullopt, platform::runChildAndWait("/bin/sh", {"-c", "kill -KILL $$"}));
    EXPECT_EQ(std::nullopt, platform::runChildAndWait("/nonexistent/msiexec", {}));
    EXPECT_EQ(std::nullopt, platform::runChildAndWait("vesk-no-such-program", {}));
    EXPECT_EQ(std::nullopt, platform::runChildAndWait("", {}));
}

TEST(ChildProcess, PassesEveryArgumentUntouchedWithoutAShell) {
    TempFolder folder("vesk child ");
    const std::string record = folder / "record";
    const std::vector<std::string> arguments{"/I", "/a b/\"c\" $HOME;`x` 'q'*", ""};
    // sh -c takes record as $0 and the arguments as $@; printf brackets each one, so the empty
    // last argument shows as [] and any shell expansion would show up as changed text.
    std::vector<std::string> all{"-c", "printf '[%s]' \"$@\" > \"$0\"", record};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(std::optional<int>(0), platform::runChildAndWait("/bin/sh", all));
    EXPECT_EQ("[/I][/a b/\"c\" $HOME;`x` 'q'*][]", readFile(record));
}

TEST(LinuxSetupHost, MsiexecIsTheNamedProgramOrTheOneOnThePath) {
    TempFolder folder("vesk msiexec ");
    const auto named = folder.write("named/fake msiexec", "#!/bin/sh\nexit 7\n", true);
    folder.write("bin/msiexec", "#!/bin/sh\nexit 5\n", true);
    platform::LinuxSetupHost host(identity, std::cout, std::cerr);
    {
        ScopedEnv env("VESK_SETUP_MSIEXEC", named);
        // The variable sends only the msiexec name to the named script, which exits 7.
        EXPECT_EQ(std::optional<int>(7), host.runAndWait("msiexec", {"/I", "x"}));
        // Only the installer is redirected.
        EXPECT_EQ(std::optional<int>(4), host.runAndWait("sh", {"-c", "exit 4"}));
    }
    ScopedEnv path("PATH", folder / "bin");
    // An unset and an empty variable both fall back to PATH, which here finds bin/msiexec with
    // exit code 5.
    for (const std::optional<std::string>& unset : {std::optional<std::string>(), std::optional<std::string>("")}) {
        ScopedEnv env("VESK_SETUP_MSIEXEC", unset);
        EXPECT_EQ(std::optional<int>(5), host.runAndWait("msiexec", {"/I", "x"}));
    }
}

}  // namespace
