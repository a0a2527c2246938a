#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <sstream>

#include "app/CodePage.hpp"
#include "support/FrameFixtures.hpp"

using frametest::exists;
using frametest::readFile;
using frametest::runProgram;
using frametest::veskDnPath;
using frametest::writeFile;

namespace {

class Main : public ::testing::Test {
protected:
    void SetUp() override {
        home = boost::filesystem::canonical(dir.path()).string() + "/gw";
        boost::filesystem::create_directories(home);
    }

    void writeSettings(const std::string& text) {
        boost::filesystem::create_directories(home + "/vesk/bin");
        writeFile(home + "/vesk/bin/vesk.ini", text);
    }

    frametest::ProgramResult run(std::vector<std::string> arguments, const std::string& workDir = std::string()) {
        arguments.insert(arguments.begin(), veskDnPath());
        return runProgram(arguments, workDir.empty() ? dir.path() : workDir);
    }

    // The log's lines without their time stamps; every line must end in CR LF.
    std::vector<std::string> logLines() {
        const std::string text = readFile(home + "/vesk/bin/vesk_dn.log");
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            lines.push_back(text.substr(start + 19, end - start - 19));
        }
        EXPECT_EQ(start, text.size()) << "a line without CR LF";
        return lines;
    }

    frametest::TempFolder dir;
    std::string home;
};

std::string sjis(const char* utf8) { return Orvy::utf8ToSjis(utf8); }

}  // namespace

TEST_F(Main, HelpPrintsTheOptionsInCp932AndTouchesNothing) {
    writeSettings("LOG_LEVEL=TRACE\nFILE_PATH=vesk_dn.log\n");
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"--help"}, {"--help", "-u", "5", "-h", home}, {"-h", home, "--help"}}) {
        const auto result = run(arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out.rfind(sjis("オプション") + ":\n", 0), 0u) << result.out;
        EXPECT_NE(result.out.find("--help "), std::string::npos);
        EXPECT_NE(result.out.find(sjis("ヘルプ表示")), std::string::npos);
        EXPECT_NE(result.out.find("-h [ --HOME ] arg (="), std::string::npos);
        EXPECT_NE(result.out.find(sjis("サイボウズディレクトリを指定")), std::string::npos);
        EXPECT_NE(result.out.find("-u [ --USERS-ID ] arg (=0)"), std::string::npos);
        EXPECT_NE(result.out.find(sjis("処理ユーザーIDを指定")), std::string::npos);
        EXPECT_LT(result.out.find("--help"), result.out.find("--HOME"));
        EXPECT_LT(result.out.find("--HOME"), result.out.find("--USERS-ID"));
        EXPECT_FALSE(exists(home + "/vesk/bin/vesk_dn.log"));
        EXPECT_FALSE(exists(home + "/vesk/data"));
    }
}

TEST_F(Main, BadCommandLineEndsWithMinusOneAndNoOutputEvenWithHelp) {
    writeSettings("LOG_LEVEL=TRACE\nFILE_PATH=vesk_dn.log\n");
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus", "-h", home},
        {"-u", "abc", "-h", home},
        {"-u", "5", "-u", "6", "-h", home},
        {"-h", home, "-h", home, "-u", "5"},
        {"--help", "--bogus"},
        {"--help", "-u", "abc"},
        {"-u", "99999999999", "-h", home},
        {"-u"},
    };
    for (const auto& arguments : cases) {
        const auto result = run(arguments);
        EXPECT_EQ(result.exitCode, 255) << arguments[0] << " " << arguments[1];
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        EXPECT_FALSE(exists(home + "/vesk/bin/vesk_dn.log"));
        EXPECT_FALSE(exists(home + "/vesk/data"));
    }
}

TEST_F(Main, RunLogsTheBannerTheArgumentsAndTheFailureInCp932WithCrLf) {
    writeSettings("[SETTINGS]\r\nLOG_LEVEL=TRACE\r\nFILE_PATH=vesk_dn.log\r\n");
    const auto result = run({"-u", "5", "-h", home});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    const std::string tag = "[vesk_dn.exe] - ";
    const std::vector<std::string> expected = {
        "[D]" + tag + "--------------------",
        "[D]" + tag + sjis("▼メイン処理処理開始"),
        "[D]" + tag + "--------------------",
        "[D]" + tag + "USERS-ID[5]",
        "[D]" + tag + "HOME[" + home + "]",
        "[D]" + tag + sjis("▼VeskAppBatch::AppInit START"),
        "[T]" + tag + "VeskAppBatch::AppInit() iargc[5] cargv[" + veskDnPath() + ",-u,5,-h," + home + ",]",
        "[D]" + tag + sjis("▲VeskAppBatch::AppInit END"),
        "[D]" + tag + sjis("▼VeskAppBatch::AppMain START"),
        "[D]" + tag + sjis("▼バッチ処理開始"),
        "[D]" + tag + "USERSID[5] USER NOT FOUND ",
        "[D]" + tag + sjis("▲バッチ処理終了"),
        "[D]" + tag + sjis("▲VeskAppBatch::AppMain END"),
        "[D]" + tag + "--------------------",
        "[D]" + tag + sjis("▲メイン処理処理終了"),
        "[D]" + tag + "--------------------",
    };
    EXPECT_EQ(logLines(), expected);
}

TEST_F(Main, DefaultHomeIsTwoLevelsAboveTheWorkingDirectory) {
    writeSettings("LOG_LEVEL=DEBUG\nFILE_PATH=vesk_dn.log\n");
    const auto result = run({"-u", "5"}, home + "/vesk/bin");
    EXPECT_EQ(result.exitCode, 0);
    const auto lines = logLines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[4], "[D][vesk_dn.exe] - HOME[" + home + "]");
}

TEST_F(Main, MissingSettingsFileIsReportedOnStandardErrorAndNothingIsLogged) {
    const auto result = run({"-u", "5", "-h", home});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Logger configure file open failed : " + home + "/vesk/bin/vesk.ini\n");
    EXPECT_TRUE(boost::filesystem::is_directory(home + "/vesk/bin"));
    EXPECT_EQ(boost::filesystem::directory_iterator(home + "/vesk/bin"), boost::filesystem::directory_iterator());
}

TEST_F(Main, HomeThatCannotHoldTheTreeEndsSilently) {
    const auto result = run({"-u", "5", "-h", dir / "absent"});
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(exists(dir / "absent"));
}
