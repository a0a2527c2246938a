/*
 * Drives readIniValue and getIniValue against text written into a vesk.ini in a temporary folder,
 * reading keys of the SETTINGS section with "dflt" as the default. A file with any malformed line,
 * repeated key or repeated section is rejected as a whole, yet the Logger still takes its keys
 * from such a file. Nothing is cached: each read sees the file as it is now.
 */
#include <gtest/gtest.h>

#include "app/Logger.hpp"
#include "app/Settings.hpp"
#include "support/FrameFixtures.hpp"
#include "support/ScopedLogger.hpp"

using namespace Orvy;

namespace {

class Settings : public ::testing::Test {
protected:
    std::string ini(const std::string& text) {
        frametest::writeFile(path, text);
        return path;
    }
    std::string value(const std::string& key) { return readIniValue(path, "SETTINGS", key, "dflt"); }

    frametest::TempFolder dir;
    // Declared after dir, so the folder exists when the path is built from it.
    std::string path = dir / "vesk.ini";
};

}  // namespace

TEST_F(Settings, ReadsValuesOfTheSectionTrimmedAndWithoutTheCarriageReturn) {
    ini("; comment\n# comment\n[SETTINGS]\r\nHOST_URI = http://gw.example:8080/ \r\nAPI_WAIT=\t300\t\r\n"
        "EMPTY=\n[OTHER]\nKEY=other\n");
    EXPECT_EQ(value("HOST_URI"), "http://gw.example:8080/");
    EXPECT_EQ(value("API_WAIT"), "300");
    // An empty value counts as absent and yields the default.
    EXPECT_EQ(value("EMPTY"), "dflt");
    EXPECT_EQ(value("MISSING"), "dflt");
    // KEY lies only in the OTHER section, so a SETTINGS lookup misses it.
    EXPECT_EQ(value("KEY"), "dflt");
    EXPECT_EQ(readIniValue(path, "OTHER", "KEY", "dflt"), "other");
    // getIniValue takes no default and gives an empty string for a missing key.
    EXPECT_EQ(getIniValue(path, "SETTINGS", "MISSING"), "");
}

TEST_F(Settings, WholeFileRejectedFallsBackToDefaultsForEveryKey) {
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"[SETTINGS]\nHOST_URI=h\nAPI_TIMEOUT=1\nAPI_TIMEOUT=2\n", "repeated key"},
        {"[SETTINGS]\nHOST_URI=h\nbareword\n", "line without ="},
        {"[SETTINGS]\nHOST_URI=h\n=value\n", "empty key"},
        {"[SETTINGS]\nHOST_URI=h\n[SETTINGS]\nX=1\n", "repeated section"},
        {"[OTHER]\nA=1\nA=2\n[SETTINGS]\nHOST_URI=h\n", "repeated key in another section"},
        {"HOST_URI=h\n[SETTINGS]\nX=1\n", "key before any section is not in SETTINGS"},
        {"[SETTINGS\nHOST_URI=h\n", "unclosed section"},
        {"\xff\xfe\x00\x01[]=\n", "garbage"},
    };
    for (const auto& c : cases) {
        ini(c.text);
        EXPECT_EQ(value("HOST_URI"), "dflt") << c.why;
    }
}

TEST_F(Settings, MissingFileGivesDefaults) {
    EXPECT_EQ(readIniValue(dir / "absent.ini", "SETTINGS", "HOST_URI", "d"), "d");
    // A directory at the path reads like a missing file.
    EXPECT_EQ(readIniValue(dir.path(), "SETTINGS", "HOST_URI", "d"), "d");
}

TEST_F(Settings, LoggerStillReadsItsKeysFromAFileTheIniReaderRejects) {
    ini("[SETTINGS]\nLOG_LEVEL=WARN\nFILE_PATH=x.log\nbareword\nLOG_LEVEL=TRACE\n");
    EXPECT_EQ(value("LOG_LEVEL"), "dflt");
    // The Logger settles on WARN rather than the later TRACE, although readIniValue rejects the
    // whole file.
    const frametest::ScopedLogger logger(path, "vesk_dn.exe");
    EXPECT_EQ(Logger::threshold(), Logger::WARN_LEVEL);
}

TEST_F(Settings, ChangesAreSeenByTheNextRead) {
    ini("[SETTINGS]\nBASE_PATH=/a\n");
    EXPECT_EQ(value(SettingsKey::BASE_PATH), "/a");
    ini("[SETTINGS]\nBASE_PATH=/b\n");
    EXPECT_EQ(value(SettingsKey::BASE_PATH), "/b");
}
