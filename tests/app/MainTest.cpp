/*
 * Runs the vesk_dn program as a child process under a temporary home folder. Each test checks the
 * exit code, standard output, standard error and the log file written under vesk/bin. The fixture
 * makes a gw folder as home and writes vesk.ini beneath it. It runs the program with the
 * executable's path put before the arguments, in the temporary folder unless a working directory
 * is given. The tests cover help, misuse, a normal run's log lines, the default home, and lines
 * going to standard error when the log file cannot be written.
 */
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
        // Home is kept as a canonical path, so expected texts built from it can match paths the
        // program reports.
        home = boost::filesystem::canonical(dir.path()).string() + "/gw";
        boost::filesystem::create_directories(home);
    }

    void writeSettings(const std::string& text) {
        boost::filesystem::create_directories(home + "/vesk/bin");
        writeFile(home + "/vesk/bin/vesk.ini", text);
    }

    frametest::ProgramResult run(std::vector<std::string> arguments, const std::string& workDir = std::string(),
                                 const std::vector<std::string>& environment = {}) {
        // The executable's path becomes the first argument, which the trace line of a run echoes
        // back.
        arguments.insert(arguments.begin(), veskDnPath());
        // An empty workDir runs the program in the temporary folder itself.
        return runProgram(arguments, workDir.empty() ? dir.path() : workDir, environment);
    }

    // The log's lines without their time stamps; every line must end in CR LF.
    std::vector<std::string> logLines() {
        const std::string text = readFile(home + "/vesk/bin/vesk_dn.log");
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            // Every line starts with a 19-character stamp such as 2014/02/15 10:20:30, so the text
            // from start + 19 up to the CR LF is the rest of the line.
            lines.push_back(text.substr(start + 19, end - start - 19));
        }
        // start stops just past the last CR LF, so any trailing text without one leaves it short
        // of the size.
        EXPECT_EQ(start, text.size()) << "a line without CR LF";
        return lines;
    }

    frametest::TempFolder dir;
    std::string home;
};

// Log lines are expected in CP932, so expected texts are converted from their UTF-8 form.
std::string sjis(const char* utf8) { return Orvy::utf8ToSjis(utf8); }

}  // namespace

// A terminal reads the help in its own character set: UTF-8 for a UTF-8 locale, and for the C
// locale too (ASCII cannot hold the texts).
TEST_F(Main, HelpPrintsTheOptionsInTheLocalesCharacterSetAndTouchesNothing) {
    writeSettings("LOG_LEVEL=TRACE\nFILE_PATH=vesk_dn.log\n");
    for (const char* locale : {"C.UTF-8", "C"}) {
        // --help wins wherever it stands, even beside -u and -h, and neither the log nor the data
        // folder is made.
        for (const auto& arguments : std::vector<std::vector<std::string>>{
                 {"--help"}, {"--help", "-u", "5", "-h", home}, {"-h", home, "--help"}}) {
            SCOPED_TRACE(std::string(locale) + " " + arguments.back());
            // LANG carries the locale under test, and LC_ALL and LC_CTYPE are listed without
            // values.
            const auto result = run(arguments, std::string(), {std::string("LANG=") + locale, "LC_ALL", "LC_CTYPE"});
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out.rfind("オプション:\n", 0), 0u) << result.out;
            EXPECT_NE(result.out.find("--help "), std::string::npos);
            EXPECT_NE(result.out.find("ヘルプ表示"), std::string::npos);
            EXPECT_NE(result.out.find("-h [ --HOME ] arg (="), std::string::npos);
            EXPECT_NE(result.out.find("サイボウズディレクトリを指定"), std::string::npos);
            EXPECT_NE(result.out.find("-u [ --USERS-ID ] arg (=0)"), std::string::npos);
            EXPECT_NE(result.out.find("処理ユーザーIDを指定"), std::string::npos);
            // The options must be listed in the order help, HOME, USERS-ID.
            EXPECT_LT(result.out.find("--help"), result.out.find("--HOME"));
            EXPECT_LT(result.out.find("--HOME"), result.out.find("--USERS-ID"));
            EXPECT_FALSE(exists(home + "/vesk/bin/vesk_dn.log"));
            EXPECT_FALSE(exists(home + "/vesk/data"));
        }
    }
}

// Every command line the program cannot use says what is wrong and how to call the program, in
// the terminal's character set, and ends with 2 having made nothing.
TEST_F(Main, MisuseSaysWhatIsWrongAndHowToCallOnStandardErrorAndEndsWithTwo) {
    writeSettings("LOG_LEVEL=TRACE\nFILE_PATH=vesk_dn.log\n");
    const std::string bare = dir / "bare";  // a home without the program's tree
    boost::filesystem::create_directories(bare);
    const std::string deep = dir / "work/a/b";  // two levels below `work`, which holds no tree
    boost::filesystem::create_directories(deep);
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;  // follows "vesk_dn: "
        std::string workDir = std::string();
    };
    // Parsing errors are reported even with --help present, and a user id beyond the int range
    // such as 99999999999 is invalid. A missing home, a home without a readable settings file, and
    // a working directory with no folder two levels up each have their own text.
    const std::vector<Case> cases = {
        {{"--bogus", "-h", home}, "unrecognised option '--bogus'"},
        {{"--version"}, "unrecognised option '--version'"},
        {{"-u", "abc", "-h", home}, "the argument ('abc') for option '--USERS-ID' is invalid"},
        {{"-u", "99999999999", "-h", home}, "the argument ('99999999999') for option '--USERS-ID' is invalid"},
        {{"-u", "5", "-u", "6", "-h", home}, "option '--USERS-ID' cannot be specified more than once"},
        {{"-h", home, "-h", home, "-u", "5"}, "option '--HOME' cannot be specified more than once"},
        {{"--help", "--bogus"}, "unrecognised option '--bogus'"},
        {{"--help", "-u", "abc"}, "the argument ('abc') for option '--USERS-ID' is invalid"},
        {{"-u"}, "the required argument for option '--USERS-ID' is missing"},
        {{"-u", "5", "-h", dir / "absent"}, "the home folder does not exist: " + dir / "absent"},
        {{"-u", "5", "-h", bare}, "the home folder holds no readable settings file " + bare + "/vesk/bin/vesk.ini"},
        {{"-u", "1"},
         "the home folder holds no readable settings file " + dir / "work/vesk/bin/vesk.ini" +
             " (without -h, the folder two levels above the working directory)",
         deep},
        {{"-u", "1"},
         "no home folder: without -h, it is the folder two levels above the working directory, and there is none",
         "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const auto result = run(c.arguments, c.workDir, {"LANG=C.UTF-8", "LC_ALL", "LC_CTYPE"});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        // The problem line, the usage line and the start of the option list must appear together
        // in this order, in UTF-8 under this locale.
        const std::string said = "vesk_dn: " + c.problem + "\nUsage: vesk_dn -h HOME -u USERS-ID\nオプション:\n";
        const auto at = result.err.find(said);
        EXPECT_NE(at, std::string::npos) << result.err;
        if (at != 0) {
            // Only the logger's own line comes first: the settings file it could not open.
            EXPECT_EQ(result.err.rfind("Logger configure file open failed : ", 0), 0u) << result.err;
        }
        EXPECT_NE(result.err.find("処理ユーザーIDを指定"), std::string::npos) << result.err;
        // A failed run must create none of the folders named in the cases, nor the log.
        EXPECT_FALSE(exists(home + "/vesk/bin/vesk_dn.log"));
        EXPECT_FALSE(exists(home + "/vesk/data"));
        EXPECT_FALSE(exists(bare + "/vesk"));
        EXPECT_FALSE(exists(dir / "work/vesk"));
        EXPECT_FALSE(exists(dir / "absent"));
    }
}

TEST_F(Main, RunLogsTheBannerTheArgumentsAndTheFailureInCp932WithCrLf) {
    // The settings file has a section header and CR LF line ends, and neither keeps its keys from
    // being read.
    writeSettings("[SETTINGS]\r\nLOG_LEVEL=TRACE\r\nFILE_PATH=vesk_dn.log\r\n");
    const auto result = run({"-u", "5", "-h", home});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    const std::string tag = "[vesk_dn.exe] - ";
    // User 5 has no record, so the batch logs USER NOT FOUND between its start and end lines. The
    // trace line gives the argument count and each argument followed by a comma.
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
    // Run from home/vesk/bin, the folder two levels up is home itself.
    const auto result = run({"-u", "5"}, home + "/vesk/bin");
    EXPECT_EQ(result.exitCode, 0);
    const auto lines = logLines();
    ASSERT_GE(lines.size(), 5u);
    // The fifth line is HOME, after the banner's three lines and the USERS-ID line.
    EXPECT_EQ(lines[4], "[D][vesk_dn.exe] - HOME[" + home + "]");
}

// The log file cannot be written (its folder is a file: that stops root too): the run's lines
// reach standard error instead, readable, after one line that names the file.
TEST_F(Main, LinesTheLogFileCannotTakeGoToStandardErrorInTheLocalesCharacterSet) {
    writeSettings("LOG_LEVEL=DEBUG\nFILE_PATH=blocker/vesk_dn.log\n");
    writeFile(home + "/vesk/bin/blocker", "not a folder");
    const auto result = run({"-u", "5", "-h", home}, std::string(), {"LANG=C.UTF-8", "LC_ALL", "LC_CTYPE"});
    // The run still ends with 0 though the file cannot be written.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    const std::string notice = "Logger file write failed : " + home + "/vesk/bin/blocker/vesk_dn.log (";
    EXPECT_EQ(result.err.rfind(notice, 0), 0u) << result.err;
    // The notice must be the first text and appear only once. The lines after it arrive in UTF-8
    // and end in LF.
    EXPECT_EQ(result.err.find(notice, 1), std::string::npos) << "told once";
    EXPECT_NE(result.err.find("[D][vesk_dn.exe] - ▼メイン処理処理開始\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("[D][vesk_dn.exe] - USERSID[5] USER NOT FOUND \n"), std::string::npos);
    EXPECT_NE(result.err.find("[D][vesk_dn.exe] - ▲メイン処理処理終了\n"), std::string::npos);
}
