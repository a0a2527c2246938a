/*
 * Tests of the Logger. A settings file with LOG_LEVEL, FILE_PATH, LOG_DISPLAY and LOTATE_* keys is
 * written to a temporary folder and read by Logger::configure. Each test then checks what reaches
 * the log file, standard output or standard error. The fixture resets the Logger before and after
 * each test because it keeps its settings globally, and a ScopedClock pins the time so every stamp
 * reads 2014/02/15 10:20:30. Tests that loop over cases call reset and remove the log between
 * cases, since a second configure keeps the first threshold and path.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <boost/filesystem.hpp>

#include <climits>
#include <cstdio>
#include <ostream>
#include <utility>

#include "app/Clock.hpp"
#include "app/CodePage.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "app/UserLog.hpp"
#include "support/FrameFixtures.hpp"

using frametest::exists;
using frametest::readFile;
using frametest::writeFile;
using Orvy::Logger;

namespace {

// 2014-02-15 10:20:30 in Asia/Tokyo.
constexpr std::time_t kFixedNow = 1392427230;

// Each test gets a fresh temporary folder and a clock fixed at kFixedNow. Resetting on both sides
// keeps one test's configuration from reaching the next.
class Logging : public ::testing::Test {
protected:
    void SetUp() override { Logger::reset(); }
    void TearDown() override { Logger::reset(); }

    // Writes vesk.ini into the temporary folder and configures the Logger with the tag
    // vesk_dn.exe. It returns the settings path.
    std::string configure(const std::string& settings) {
        const std::string ini = dir / "vesk.ini";
        writeFile(ini, settings);
        Logger::configure(ini, "vesk_dn.exe");
        return ini;
    }
    // Reads test.log beside the settings file, where FILE_PATH=test.log resolves.
    std::string log() const { return readFile(dir / "test.log"); }

    frametest::TempFolder dir;
    Orvy::ScopedClock clock{kFixedNow};
};

// The text kFixedNow gives under Asia/Tokyo. Every expected line starts with it.
const char kStamp[] = "2014/02/15 10:20:30";

}  // namespace

// Given a source path and a line number, a call adds a tab and the path's last component with the
// number in brackets. For example, src/app/Place.cpp and 12 become Place.cpp(12). The debug call,
// given neither, has no such part.
TEST_F(Logging, EachLineHasTheStampLevelAndProgramTagAndEndsInCrLf) {
    configure("LOG_LEVEL=TRACE\nFILE_PATH=test.log\n");
    Logger::debug("first");
    Logger::error("second", "src/app/Place.cpp", 12);
    EXPECT_EQ(log(), std::string(kStamp) + "[D][vesk_dn.exe] - first\r\n" + kStamp +
                         "[E][vesk_dn.exe]\tPlace.cpp(12) - second\r\n");
}

TEST_F(Logging, ThresholdDecidesWhichEntriesWrite) {
    struct Case {
        const char* level;
        const char* letters;  // letters of the lines written by trace, debug, info, warn, error
    };
    // Level names are accepted in all upper or all lower case. Mixed case such as Info, or an
    // empty value, leaves nothing written. So does FATAL, which is above every level called here.
    const Case cases[] = {
        {"TRACE", "TDIWE"}, {"debug", "DIWE"}, {"INFO", "IWE"}, {"warn", "WE"},
        {"ERROR", "E"},     {"FATAL", ""},     {"Info", ""},    {"", ""},
    };
    for (const auto& c : cases) {
        // Reset is needed because a second configure keeps the first threshold. Removing the file
        // keeps the last case's lines out of this count.
        Logger::reset();
        std::remove((dir / "test.log").c_str());
        configure(std::string("LOG_LEVEL=") + c.level + "\nFILE_PATH=test.log\n");
        Logger::trace("m");
        Logger::debug("m");
        Logger::info("m");
        Logger::warn("m");
        Logger::error("m");
        std::string letters;
        const std::string text = log();
        // Each line has one "][" between its level letter and the program tag, so the character
        // before each match is that letter. An INFO threshold, for example, gives I, W and E.
        for (std::size_t at = text.find("]["); at != std::string::npos; at = text.find("][", at + 1)) {
            letters += text[at - 1];
        }
        EXPECT_EQ(letters, c.letters) << c.level;
        // No line, no file.
        EXPECT_EQ(exists(dir / "test.log"), *c.letters != '\0') << c.level;
    }
    // levelLetter(17) gives F, while 3 has no letter and gives UNKNOWN.
    EXPECT_EQ(Logger::levelLetter(17), "F");
    EXPECT_EQ(Logger::levelLetter(3), "UNKNOWN");
}

TEST_F(Logging, TheFirstLogLevelLineDecidesWhateverItsSectionBlanksOrLineEnd) {
    struct Case {
        const char* settings;
        int threshold;
    };
    // Blanks around "=" and around the value are trimmed, but a tab after "=" leaves the level
    // unknown. A trailing CR is dropped. Lines starting with # or ; and lines without "=" are
    // skipped, and section headers do not matter. The first LOG_LEVEL line with "=" decides, so
    // LOG_LEVEL=INFO=x, being unknown, wins over the valid line after it.
    const Case cases[] = {
        {"LOG_LEVEL   =   DEBUG   \n", Logger::DEBUG_LEVEL},
        {"LOG_LEVEL=\tDEBUG\n", INT_MAX},
        {"LOG_LEVEL=ERROR\nLOG_LEVEL=TRACE\n", Logger::ERROR_LEVEL},
        {"[SETTINGS]\nHOST_URI=http://x\n[OTHER]\nLOG_LEVEL=WARN\n", Logger::WARN_LEVEL},
        {"#LOG_LEVEL=TRACE\n;LOG_LEVEL=DEBUG\nLOG_LEVEL=INFO\n", Logger::INFO_LEVEL},
        {"LOG_LEVEL\nLOG_LEVEL=INFO\n", Logger::INFO_LEVEL},
        {"LOG_LEVEL=DEBUG\r\n", Logger::DEBUG_LEVEL},
        {"\x01\xffgarbage\n=\n==\nLOG_LEVEL=INFO=x\nLOG_LEVEL=INFO\n", INT_MAX},
    };
    for (const auto& c : cases) {
        Logger::reset();
        configure(c.settings);
        // INT_MAX is the threshold when the level is unknown or absent, so no call writes.
        EXPECT_EQ(Logger::threshold(), c.threshold) << c.settings;
    }
}

TEST_F(Logging, FilePathIsBesideTheSettingsFileAndLosesTheCarriageReturn) {
    configure("LOG_LEVEL=INFO\r\nFILE_PATH=test.log\r\n");
    // FILE_PATH resolves against the settings file's folder, and the CR of a CR LF settings file
    // stays out of the name.
    EXPECT_EQ(Logger::filePath(), dir / "test.log");
    Logger::info("x");
    EXPECT_TRUE(exists(dir / "test.log"));
}

TEST_F(Logging, UnknownLevelStillAppliesTheOtherKeysButAbsentLevelAppliesNothing) {
    configure("LOG_LEVEL=Info\nFILE_PATH=test.log\n");
    EXPECT_EQ(Logger::threshold(), INT_MAX);
    EXPECT_EQ(Logger::filePath(), dir / "test.log");
    Logger::reset();
    configure("FILE_PATH=test.log\n");
    // Without LOG_LEVEL no key applies, so the path stays ./logger.log even though FILE_PATH is
    // given. An unknown level, as above, still lets FILE_PATH apply.
    EXPECT_EQ(Logger::filePath(), "./logger.log");
}

TEST_F(Logging, MissingOrUnreadableSettingsFileIsReportedOnStandardErrorOnly) {
    // A folder in the settings file's place opens but cannot be read.
    boost::filesystem::create_directory(dir / "folder.ini");
    // For each path, one line naming it goes to standard error, nothing is thrown, and the
    // threshold stays INT_MAX.
    for (const std::string& ini : {dir / "missing.ini", dir / "folder.ini"}) {
        Logger::reset();
        testing::internal::CaptureStderr();
        Logger::configure(ini, "vesk_dn.exe");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Logger configure file open failed : " + ini + "\n");
        EXPECT_EQ(Logger::threshold(), INT_MAX);
    }
}

// An empty file opens and reads, so unlike the cases above nothing reaches standard error. With no
// LOG_LEVEL, though, the threshold still stays INT_MAX.
TEST_F(Logging, EmptySettingsFileIsNoReadFailure) {
    testing::internal::CaptureStderr();
    configure("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Logger::threshold(), INT_MAX);
}

// The second call's TRACE level and other.log are ignored. Only its tag setup.exe is used, so the
// INFO line lands in test.log tagged [setup.exe].
TEST_F(Logging, SecondConfigureOnlyRefreshesTheProgramTag) {
    configure("LOG_LEVEL=INFO\nFILE_PATH=test.log\n");
    writeFile(dir / "other.ini", "LOG_LEVEL=TRACE\nFILE_PATH=other.log\n");
    Logger::configure(dir / "other.ini", "setup.exe");
    EXPECT_EQ(Logger::threshold(), Logger::INFO_LEVEL);
    Logger::info("x");
    EXPECT_EQ(log(), std::string(kStamp) + "[I][setup.exe] - x\r\n");
}

// Only TRUE and true turn the echo on. The echoed line has no CR and ends in two newlines.
TEST_F(Logging, DisplayEchoesExactlyWhenTrueOrUpperCaseTrue) {
    for (const char* value : {"TRUE", "true", "True"}) {
        Logger::reset();
        configure(std::string("LOG_LEVEL=INFO\nFILE_PATH=test.log\nLOG_DISPLAY=") + value + "\n");
        testing::internal::CaptureStdout();
        Logger::info("echo");
        const std::string out = testing::internal::GetCapturedStdout();
        if (std::string(value) == "True") {
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(out, std::string(kStamp) + "[I][vesk_dn.exe] - echo\n\n");
        }
    }
}

// A log file that cannot be written (its folder is a file here, which stops root too): each line
// goes to standard error in the console's character set (UTF-8 under the tests' locale), after
// one notice that names the file; nothing is lost and the caller goes on.
TEST_F(Logging, LinesTheFileCannotTakeGoToStandardErrorAfterOneNotice) {
    writeFile(dir / "blocker", "a file where the log's folder should be");
    configure("LOG_LEVEL=INFO\nFILE_PATH=blocker/test.log\n");
    testing::internal::CaptureStderr();
    // The message is passed in CP932. On standard error it is expected back in UTF-8 under the
    // tests' locale.
    Logger::info(Orvy::utf8ToSjis("▼バッチ処理開始"));
    // This line is below the INFO threshold, so it appears nowhere, not even on standard error.
    Logger::debug("below the threshold");
    Logger::error("ERROR[database is read-only]");
    const std::string err = testing::internal::GetCapturedStderr();
    // The notice gives the path, then " (" and the system's error text, here Not a directory.
    // After its newline come only the lines, each ending in LF rather than CR LF.
    const std::string notice = "Logger file write failed : " + dir / "blocker/test.log" + " (";
    EXPECT_EQ(err.rfind(notice, 0), 0u) << err;
    EXPECT_NE(err.find("Not a directory"), std::string::npos) << err;
    EXPECT_EQ(err.substr(err.find('\n') + 1), std::string(kStamp) + "[I][vesk_dn.exe] - ▼バッチ処理開始\n" + kStamp +
                                                  "[E][vesk_dn.exe] - ERROR[database is read-only]\n");
    // The Logger does not create the folder, since a file holds its place.
    EXPECT_FALSE(exists(dir / "blocker/test.log"));
}

// Standard output gets the UTF-8 form, ending in two newlines, while the file gets the CP932 bytes
// ending in CR LF.
TEST_F(Logging, DisplayEchoIsInTheConsolesCharacterSetWhileTheFileKeepsCp932) {
    configure("LOG_LEVEL=INFO\nFILE_PATH=test.log\nLOG_DISPLAY=true\n");
    testing::internal::CaptureStdout();
    Logger::info(Orvy::utf8ToSjis("▲ユーザー処理終了"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kStamp) + "[I][vesk_dn.exe] - ▲ユーザー処理終了\n\n");
    EXPECT_EQ(log(), std::string(kStamp) + "[I][vesk_dn.exe] - " + Orvy::utf8ToSjis("▲ユーザー処理終了") + "\r\n");
}

// The current file of 22 bytes is over LOTATE_SIZE 10, so before the new line is written the files
// shift: .2 to .3, .1 to .2 and the file to .1. The old .3 is dropped, no .4 appears, and the new
// line starts a fresh file.
TEST_F(Logging, RotationKeepsThreeGenerations) {
    configure("LOG_LEVEL=INFO\nFILE_PATH=test.log\nLOTATE_SIZE=10\nLOTATE_GENERATION=3\n");
    const std::string base = dir / "test.log";
    writeFile(base, "current-over-ten-bytes");
    writeFile(base + ".1", "one");
    writeFile(base + ".2", "two");
    writeFile(base + ".3", "three");
    Logger::info("new");
    EXPECT_EQ(readFile(base + ".1"), "current-over-ten-bytes");
    EXPECT_EQ(readFile(base + ".2"), "one");
    EXPECT_EQ(readFile(base + ".3"), "two");
    EXPECT_FALSE(exists(base + ".4"));
    EXPECT_EQ(log(), std::string(kStamp) + "[I][vesk_dn.exe] - new\r\n");
}

TEST_F(Logging, RotationNeverReplacesAnExistingCopy) {
    // Generation 0: the file moves to ".1" once; after that ".1" is taken and the file keeps growing.
    configure("LOG_LEVEL=INFO\nFILE_PATH=test.log\nLOTATE_SIZE=10\nLOTATE_GENERATION=0\n");
    const std::string base = dir / "test.log";
    // The size is checked before each write. The first line goes to an empty file, and the second
    // finds it over 10 bytes and moves it to .1. Later lines find .1 taken, so they append.
    Logger::info("one");
    Logger::info("two");
    Logger::info("three");
    Logger::info("four");
    const std::string first = std::string(kStamp) + "[I][vesk_dn.exe] - one\r\n";
    EXPECT_EQ(readFile(base + ".1"), first);
    EXPECT_EQ(log(), std::string(kStamp) + "[I][vesk_dn.exe] - two\r\n" + kStamp + "[I][vesk_dn.exe] - three\r\n" +
                         kStamp + "[I][vesk_dn.exe] - four\r\n");
}

TEST_F(Logging, RotationSettingsReadTheLeadingNumberAndSaturate) {
    // LOTATE_SIZE, and whether a line of about 40 bytes on an empty file rotates it once more.
    struct Case {
        const char* size;
        bool rotates;
    };
    // Only the leading number counts, after blanks and a sign: "10 bytes" reads 10 and x10 reads
    // 0, so both rotate, while +100 stays above one 40-byte line. Values beyond the 64-bit range
    // saturate. The negative one becomes the least value and rotates; the positive one becomes the
    // greatest and never rotates.
    const Case cases[] = {
        {"10 bytes", true},
        {"x10", true},  // no number: 0
        {"  +100", false},
        {"-9223372036854775808", true},
        {"-99999999999999999999999", true},
        {"99999999999999999999999", false},
    };
    const std::string base = dir / "test.log";
    for (const auto& c : cases) {
        Logger::reset();
        // Removing both files keeps a .1 from an earlier case from counting as a rotation in this
        // one.
        std::remove(base.c_str());
        std::remove((base + ".1").c_str());
        configure(std::string("LOG_LEVEL=INFO\nFILE_PATH=test.log\nLOTATE_GENERATION=1\nLOTATE_SIZE=") + c.size + "\n");
        Logger::info("one");
        Logger::info("two");
        EXPECT_EQ(exists(base + ".1"), c.rotates) << c.size;
    }
}

// Without LOTATE_SIZE the 5000-byte file stays as it is, whatever LOTATE_GENERATION says.
TEST_F(Logging, GenerationsWithoutSizeNeverRotate) {
    configure("LOG_LEVEL=INFO\nFILE_PATH=test.log\nLOTATE_GENERATION=2\n");
    writeFile(dir / "test.log", std::string(5000, 'x'));
    Logger::info("x");
    EXPECT_FALSE(exists(dir / "test.log.1"));
}

TEST_F(Logging, RotationMeasuresFilesOver2GiB) {
    // 4 GiB + 10 bytes: its low 32 bits alone would read as 10 bytes and never rotate.
    configure("LOG_LEVEL=INFO\nFILE_PATH=test.log\nLOTATE_SIZE=1000\nLOTATE_GENERATION=1\n");
    const std::string base = dir / "test.log";
    writeFile(base, "");
    // truncate extends the empty file to 4 GiB + 10 bytes without the test writing those bytes.
    ASSERT_EQ(::truncate(base.c_str(), (off_t(1) << 32) + 10), 0);
    Logger::info("after");
    EXPECT_TRUE(exists(base + ".1"));
    EXPECT_EQ(log(), std::string(kStamp) + "[I][vesk_dn.exe] - after\r\n");
}

// Every level of a UserLog built with an id puts "USERSID[7] " before the message. A default-built
// one adds nothing.
TEST_F(Logging, UserLogPutsTheUsersIdBeforeEveryLevel) {
    configure("LOG_LEVEL=TRACE\nFILE_PATH=test.log\n");
    const Orvy::UserLog user(7);
    const Orvy::UserLog nobody;
    user.trace("t");
    user.debug("d");
    user.info("i");
    user.warn("w");
    user.error("e");
    nobody.info("before the user is known");
    const std::string tag = std::string("][vesk_dn.exe] - ");
    EXPECT_EQ(log(), std::string(kStamp) + "[T" + tag + "USERSID[7] t\r\n" + kStamp + "[D" + tag + "USERSID[7] d\r\n" +
                         kStamp + "[I" + tag + "USERSID[7] i\r\n" + kStamp + "[W" + tag + "USERSID[7] w\r\n" + kStamp +
                         "[E" + tag + "USERSID[7] e\r\n" + kStamp + "[I" + tag + "before the user is known\r\n");
}

namespace {

// An argument that counts how often it is printed into a text.
struct CountedText {
    // Points to a counter the test owns.
    int* prints;
};

// Prints a fixed stamp, so the formatted text is the same however often it is made.
std::ostream& operator<<(std::ostream& out, const CountedText& text) {
    ++*text.prints;
    return out << "20140215T102030";
}

}  // namespace

TEST_F(Logging, ATextUnderALevelCheckIsMadeOnlyWhenItsLevelIsWrittenAndThenWrittenByteForByte) {
    struct Case {
        const char* level;
        int prints;  // the trace text prints the argument twice, the debug text once
    };
    // The argument is printed twice by the trace text and once by the debug text. So TRACE gives 3
    // and DEBUG 1, and every higher or unknown threshold gives 0, as neither guarded format is
    // built.
    const Case cases[] = {{"TRACE", 3}, {"DEBUG", 1}, {"INFO", 0}, {"ERROR", 0}, {"FATAL", 0}, {"", 0}};
    for (const auto& c : cases) {
        Logger::reset();
        std::remove((dir / "test.log").c_str());
        configure(std::string("LOG_LEVEL=") + c.level + "\nFILE_PATH=test.log\n");
        const Orvy::UserLog user(7);
        int prints = 0;
        const CountedText when{&prints};
        if (Logger::tracing()) user.trace(Orvy::format("OBJ START[%s] END[%s]", when, when));
        if (Logger::debugging()) Logger::debug(Orvy::format("PERIOD[%s]", when));
        EXPECT_EQ(prints, c.prints) << c.level;
        // Kept before the unguarded calls below replace the file.
        const std::string guarded = exists(dir / "test.log") ? log() : std::string();
        // The same calls without the checks: what the log held before they were added.
        std::remove((dir / "test.log").c_str());
        int unguardedPrints = 0;
        const CountedText same{&unguardedPrints};
        user.trace(Orvy::format("OBJ START[%s] END[%s]", same, same));
        Logger::debug(Orvy::format("PERIOD[%s]", same));
        // Guarded and unguarded calls must leave the same log: the checks only skip building texts
        // that would not be written.
        EXPECT_EQ(guarded, exists(dir / "test.log") ? log() : std::string()) << c.level;
    }
    const std::string tag = std::string("][vesk_dn.exe] - ");
    Logger::reset();
    std::remove((dir / "test.log").c_str());
    configure("LOG_LEVEL=TRACE\nFILE_PATH=test.log\n");
    int prints = 0;
    // A temporary UserLog serves as well as a named one, and %s takes the argument's operator<<
    // output as it is.
    if (Logger::tracing()) Orvy::UserLog(7).trace(Orvy::format("OBJ START[%s]", CountedText{&prints}));
    EXPECT_EQ(log(), std::string(kStamp) + "[T" + tag + "USERSID[7] OBJ START[20140215T102030]\r\n");
}

// For each threshold, tracing() and debugging() must agree with enabled() for their levels, and
// each level's write must create the file exactly when enabled() says that level is on.
TEST_F(Logging, EachLevelCheckAgreesWithWhetherTheLineIsWritten) {
    using Write = void (*)(const Orvy::UserLog&, const std::string&);
    const std::pair<int, Write> levels[] = {
        {Logger::TRACE_LEVEL, [](const Orvy::UserLog& u, const std::string& t) { u.trace(t); }},
        {Logger::DEBUG_LEVEL, [](const Orvy::UserLog& u, const std::string& t) { u.debug(t); }},
        {Logger::INFO_LEVEL, [](const Orvy::UserLog& u, const std::string& t) { u.info(t); }},
        {Logger::WARN_LEVEL, [](const Orvy::UserLog& u, const std::string& t) { u.warn(t); }},
        {Logger::ERROR_LEVEL, [](const Orvy::UserLog& u, const std::string& t) { u.error(t); }},
    };
    for (const char* setting : {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL", ""}) {
        Logger::reset();
        configure(std::string("LOG_LEVEL=") + setting + "\nFILE_PATH=test.log\n");
        EXPECT_EQ(Logger::tracing(), Logger::enabled(Logger::TRACE_LEVEL)) << setting;
        EXPECT_EQ(Logger::debugging(), Logger::enabled(Logger::DEBUG_LEVEL)) << setting;
        for (const auto& [level, write] : levels) {
            // Removing the file first makes its existence depend on this one write alone.
            std::remove((dir / "test.log").c_str());
            write(Orvy::UserLog(7), "x");
            EXPECT_EQ(exists(dir / "test.log"), Logger::enabled(level)) << setting << " " << level;
        }
    }
}
