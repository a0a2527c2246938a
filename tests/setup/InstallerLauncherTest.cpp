/*
 * Drives the installer launcher against FakeSetupHost. Table rows choose whether the service is
 * listed and what each package's installer exits with. Each case then compares the recorded boxes
 * and installer runs, in order, against the expected steps. Other cases cover a service manager
 * that cannot be opened, a long quoted package path, and service lookup by exact name across
 * partial lists. They also check the debugger output written during lookup and the bytes of the
 * shown texts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "FakeSetupHost.hpp"
#include "setup/InstallerLauncher.hpp"
#include "setup/SetupTexts.hpp"

using platform::MessageIcon;
using platform::ServiceEntry;
using platform::ServiceEnumeration;
using Status = platform::ServiceEnumeration::Status;

namespace {

// Both paths are the fake's default module folder "/opt/vesk setup" plus "/msi/setupN.msi"; the
// space shows that the path is not split.
const std::string kFirstPackage = "/opt/vesk setup/msi/setup1.msi";
const std::string kSecondPackage = "/opt/vesk setup/msi/setup2.msi";

enum class Step { Warning, Thanks, DoneRestartService, DoneInitialSettings, RunFirst, RunSecond };

// Builds the exact event string the fake records for a step, using the same boxEvent and
// setupTexts, so the expectations follow the texts instead of copying them.
std::string eventOf(Step step) {
    const setup::SetupTexts& t = setup::setupTexts();
    switch (step) {
        case Step::Warning: return FakeSetupHost::boxEvent(MessageIcon::kWarning, t.caption, t.serviceRunning);
        case Step::Thanks:
            return FakeSetupHost::boxEvent(MessageIcon::kInformation, t.caption, t.firstPackageInstalled);
        case Step::DoneRestartService:
            return FakeSetupHost::boxEvent(MessageIcon::kInformation, t.caption, t.doneRestartService);
        case Step::DoneInitialSettings:
            return FakeSetupHost::boxEvent(MessageIcon::kInformation, t.caption, t.doneInitialSettings);
        case Step::RunFirst: return "run msiexec /I " + kFirstPackage;
        case Step::RunSecond: return "run msiexec /I " + kSecondPackage;
    }
    // Only reached for a value outside the six enumerators; it keeps every path returning a
    // string.
    return std::string();
}

struct FlowCase {
    const char* name;
    bool serviceRegistered;
    // Left empty, the row puts no exitCodes entry for the package, and the fake's runAndWait then
    // returns nullopt.
    std::optional<int> firstExit;  // nothing: the installer cannot be started
    std::optional<int> secondExit;
    std::vector<Step> expected;
};

// Shown by its name in test lists and failures, not as the struct's raw bytes.
void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

const int kFailed = 1603;
const int kCancelled = 1602;

// Across these rows, the warning precedes the first run only when the service is listed. A first
// exit of 1, kFailed or kCancelled, or a first run that cannot start, ends the flow right after
// RunFirst. After a successful second run the closing box depends on the service: restart-service
// text if listed, initial-settings text if not. A failed or unstarted second run shows nothing
// more.
const FlowCase kFlowCases[] = {
    {"NoServiceBothSucceed", false, 0, 0, {Step::RunFirst, Step::Thanks, Step::RunSecond, Step::DoneInitialSettings}},
    {"ServiceBothSucceed",
     true,
     0,
     0,
     {Step::Warning, Step::RunFirst, Step::Thanks, Step::RunSecond, Step::DoneRestartService}},
    {"ServiceFirstFails", true, kFailed, 0, {Step::Warning, Step::RunFirst}},
    {"NoServiceFirstFails", false, kFailed, 0, {Step::RunFirst}},
    {"ServiceFirstCancelled", true, kCancelled, 0, {Step::Warning, Step::RunFirst}},
    {"NoServiceFirstCancelled", false, kCancelled, 0, {Step::RunFirst}},
    {"NoServiceFirstCannotStart", false, std::nullopt, std::nullopt, {Step::RunFirst}},
    {"ServiceFirstCannotStart", true, std::nullopt, std::nullopt, {Step::Warning, Step::RunFirst}},
    {"ServiceSecondFails", true, 0, kFailed, {Step::Warning, Step::RunFirst, Step::Thanks, Step::RunSecond}},
    {"NoServiceSecondFails", false, 0, kFailed, {Step::RunFirst, Step::Thanks, Step::RunSecond}},
    {"NoServiceSecondCannotStart", false, 0, std::nullopt, {Step::RunFirst, Step::Thanks, Step::RunSecond}},
    {"FirstExitsWithOne", false, 1, 0, {Step::RunFirst}},
};

class LauncherFlow : public testing::TestWithParam<FlowCase> {};

TEST_P(LauncherFlow, ShowsTheBoxesAndRunsThePackagesInOrder) {
    const FlowCase& c = GetParam();
    FakeSetupHost host;
    std::vector<ServiceEntry> services{{"other_srv", "Other"}};
    // The wanted entry is placed after another one, so the lookup must scan past the first entry.
    if (c.serviceRegistered) services.push_back({"vesk_neo_srv", "Brelvaro service"});
    host.answers = {{Status::kComplete, services}};
    // Keyed by file name only, because the fake looks up the file name of the last run argument.
    if (c.firstExit) host.exitCodes["setup1.msi"] = c.firstExit;
    if (c.secondExit) host.exitCodes["setup2.msi"] = c.secondExit;

    // run returns 0 for every row, failures included; the outcome shows only in the recorded
    // events.
    EXPECT_EQ(0, setup::InstallerLauncher(host).run());

    std::vector<std::string> expected;
    for (Step step : c.expected) expected.push_back(eventOf(step));
    EXPECT_EQ(expected, host.events);
    // Each Manager counts itself up when made and down when destroyed, so 0 means the launcher
    // released every manager it opened.
    EXPECT_EQ(0, host.openManagers);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, LauncherFlow, testing::ValuesIn(kFlowCases),
                         [](const testing::TestParamInfo<FlowCase>& c) { return std::string(c.param.name); });

// With managerOpens false, openServiceManager returns nullptr, and the flow matches the
// NoServiceBothSucceed row: no warning, initial-settings text at the end.
TEST(LauncherFlow, ServiceManagerThatCannotBeOpenedCountsAsNoService) {
    FakeSetupHost host;
    host.managerOpens = false;
    host.exitCodes = {{"setup1.msi", 0}, {"setup2.msi", 0}};
    EXPECT_EQ(0, setup::InstallerLauncher(host).run());
    EXPECT_EQ((std::vector<std::string>{eventOf(Step::RunFirst), eventOf(Step::Thanks), eventOf(Step::RunSecond),
                                        eventOf(Step::DoneInitialSettings)}),
              host.events);
}

// The installer gets the package's full path as one argument, whatever the path holds and
// however long it is (the program's own name is not cut at a fixed length).
TEST(LauncherFlow, PackagePathIsOneWholeArgument) {
    // The path is 1500 'x' characters long and also holds spaces and double quotes; the expected
    // runs get "/I" and the whole path, unchanged, as two arguments.
    const std::string folder = "/srv/" + std::string(1500, 'x') + "/a \"quoted\" folder";
    FakeSetupHost host;
    host.module = folder + "/setup";
    host.exitCodes = {{"setup1.msi", 0}, {"setup2.msi", 0}};
    setup::InstallerLauncher(host).run();
    EXPECT_EQ(
        (std::vector<std::vector<std::string>>{{"/I", folder + "/msi/setup1.msi"}, {"/I", folder + "/msi/setup2.msi"}}),
        host.runArguments);
}

struct ServiceCase {
    const char* name;
    std::vector<ServiceEnumeration> answers;
    bool installed;
    // How many enumerateServices calls the lookup should make; the fake counts each call in
    // host.enumerations.
    int enumerations;
};

// Shown by its name in test lists and failures, not as the struct's raw bytes.
void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.name; }

// Per these rows, only the service name counts, matched exactly and case-sensitively. kMoreData
// leads to another call. A match inside a kMoreData part stops after that one call. A failure
// after more data returns false after two calls.
const ServiceCase kServiceCases[] = {
    {"EmptyList", {{Status::kComplete, {}}}, false, 1},
    {"FirstOfMany", {{Status::kComplete, {{"vesk_neo_srv", "B"}, {"a", "A"}}}}, true, 1},
    {"OnlyTheDisplayNameMatches", {{Status::kComplete, {{"other", "vesk_neo_srv"}}}}, false, 1},
    {"OtherCase", {{Status::kComplete, {{"VESK_NEO_SRV", "B"}}}}, false, 1},
    {"TrailingBlank", {{Status::kComplete, {{"vesk_neo_srv ", "B"}}}}, false, 1},
    {"LongerName", {{Status::kComplete, {{"vesk_neo_srv2", "B"}}}}, false, 1},
    {"EnumerationFails", {{Status::kFailed, {}}}, false, 1},
    {"FoundAfterMoreData",
     {{Status::kMoreData, {{"a", "A"}}}, {Status::kComplete, {{"a", "A"}, {"vesk_neo_srv", "B"}}}},
     true,
     2},
    {"FoundInThePartOfMoreData", {{Status::kMoreData, {{"vesk_neo_srv", "B"}}}, {Status::kComplete, {}}}, true, 1},
    {"MoreDataThenFailure", {{Status::kMoreData, {{"a", "A"}}}, {Status::kFailed, {}}}, false, 2},
    {"MoreDataThenAbsent", {{Status::kMoreData, {}}, {Status::kComplete, {{"a", "A"}}}}, false, 2},
};

class ServiceLookup : public testing::TestWithParam<ServiceCase> {};

TEST_P(ServiceLookup, FindsTheServiceByItsExactNameAndClosesTheManager) {
    const ServiceCase& c = GetParam();
    FakeSetupHost host;
    host.answers = c.answers;
    EXPECT_EQ(c.installed, setup::InstallerLauncher(host).isServiceInstalled());
    EXPECT_EQ(c.enumerations, host.enumerations);
    EXPECT_EQ(0, host.openManagers);
}

INSTANTIATE_TEST_SUITE_P(ServiceLists, ServiceLookup, testing::ValuesIn(kServiceCases),
                         [](const testing::TestParamInfo<ServiceCase>& c) { return std::string(c.param.name); });

// The second answer repeats "a", so it is written twice, while "z" after the match is never
// written, since lookup stops at the found entry.
TEST(ServiceLookup, WritesEveryEntryUpToTheFoundOneToTheDebugger) {
    FakeSetupHost host;
    host.answers = {{Status::kMoreData, {{"a", "Alpha"}}},
                    {Status::kComplete, {{"a", "Alpha"}, {"vesk_neo_srv", "Brelvaro service"}, {"z", "Zeta"}}}};
    EXPECT_TRUE(setup::InstallerLauncher(host).isServiceInstalled());
    EXPECT_EQ(
        "lpServiceName:a\nlpDisplayName:Alpha\n"
        "lpServiceName:a\nlpDisplayName:Alpha\n"
        "lpServiceName:vesk_neo_srv\nlpDisplayName:Brelvaro service\n",
        host.debugOutput);
}

TEST(SetupTexts, AreCp932Bytes) {
    const setup::SetupTexts& t = setup::setupTexts();
    // The caption is plain ASCII, so its bytes are the same in either encoding.
    EXPECT_EQ("Brelvaro", t.caption);
    // Bytes written down independently of the converter.
    const std::string expected =
        "\x82\xb1\x82\xea\x82\xc5\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b\x82\xcd\x8a\xae\x97\xb9\x82\xc5"
        "\x82\xb7\x81\x42\r\n\x92\xe2\x8e\x7e\x82\xb5\x82\xbd Brelvaro service \x82\xf0\x8a\x4a\x8e\x6e\x82\xb5"
        "\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";
    EXPECT_EQ(expected, t.doneRestartService);
    // Only a byte run inside the initial-settings text is checked, not the whole text.
    EXPECT_NE(std::string::npos,
              t.doneInitialSettings.find("\x81\x75\x33.1.1.2 \x8f\x89\x8a\xfa\x90\xdd\x92\xe8\x81\x76"));
}

}  // namespace
