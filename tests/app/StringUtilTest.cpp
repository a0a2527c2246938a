/*
 * Tests the text helpers: format over boost::format, join, trimmedCopy and smaller helpers,
 * conversion between UTF-8 and CP932, the console character set chosen by sjisToCodeset, and that
 * the application's texts are stored as CP932 bytes. Expected CP932 results are written as raw
 * bytes and compared byte for byte.
 */
#include <gtest/gtest.h>

#include <boost/format.hpp>

#include "app/AppTexts.hpp"
#include "app/CodePage.hpp"
#include "app/StringUtil.hpp"

using namespace Orvy;

TEST(Format, FillsDirectivesOfEveryArgumentKind) {
    EXPECT_EQ(format("USERS-ID[%d]", 5), "USERS-ID[5]");
    EXPECT_EQ(format("%04d%02d%02dT000000", 2014, 2, 5), "20140205T000000");
    EXPECT_EQ(format("%04d-%02d-%02d %02d:%02d:%02d", 2014, 12, 31, 23, 5, 9), "2014-12-31 23:05:09");
    EXPECT_EQ(format("REMOVE CALENDAR CNT[%d]", std::size_t(3)), "REMOVE CALENDAR CNT[3]");
    EXPECT_EQ(format("HOME[%s]", std::string("/srv/gw")), "HOME[/srv/gw]");
    EXPECT_EQ(format("USERSID[%d] ERROR[%s]", 7, "Operation Exception"), "USERSID[7] ERROR[Operation Exception]");
    EXPECT_EQ(format("%s [%s]", "Operation Exception", std::string("m")), "Operation Exception [m]");
    EXPECT_EQ(format("%s FREQ[%d] INTERVAL[%d] UNTIL[%s] COUNT[%d] DELDATE[%d]", std::string("x"), 2, 1,
                     std::string("20141231"), 0, 3),
              "x FREQ[2] INTERVAL[1] UNTIL[20141231] COUNT[0] DELDATE[3]");
    // CP932 bytes in the template pass through untouched (0x5C is a trail byte of the second kanji).
    const std::string caption = appTexts().helpDescription;
    EXPECT_EQ(format(caption + "[%d]", 1), caption + "[1]");
}

TEST(Format, ArgumentCountMismatchThrowsTheFormatLibrarysError) {
    // Too few and too many arguments both reach the caller as boost's own format_error; neither is
    // caught or turned into text.
    EXPECT_THROW(format("%d %d", 1), boost::io::format_error);
    EXPECT_THROW(format("%d", 1, 2), boost::io::format_error);
}

TEST(Join, SkipsEmptyItemsSoNoSeparatorDoublesOrDangles) {
    struct Case {
        std::vector<std::string> items;
        const char* expected;
    };
    // Empty items are skipped before separators are placed: {"", "a", "", "b"} gives "a,b", and
    // {"", ""} gives an empty string, not ",".
    const Case cases[] = {
        {{"", "a", "", "b"}, "a,b"}, {{"a", "b", "c"}, "a,b,c"}, {{"", ""}, ""}, {{}, ""}, {{"a", ""}, "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join(c.items, ","), c.expected);
    }
    // A separator of several characters is inserted whole.
    EXPECT_EQ(join({"x", "y"}, ", "), "x, y");
}

TEST(TrimmedCopy, RemovesOnlyOuterWhiteSpace) {
    EXPECT_EQ(trimmedCopy(" \t \t"), "");
    EXPECT_EQ(trimmedCopy(""), "");
    // Carriage return, newline, vertical tab and form feed all count as white space at both ends,
    // while the double space inside stays.
    EXPECT_EQ(trimmedCopy("\r\n\v\f a  b\t\r\n"), "a  b");
    EXPECT_EQ(trimmedCopy("abc"), "abc");
    // Bytes above 0x7F are never white space, whatever the classic locale says about them.
    EXPECT_EQ(trimmedCopy(" \xA0x\xA0 "), "\xA0x\xA0");
}

TEST(SmallHelpers, EachHelperGivesItsExactResultAtTheEdges) {
    EXPECT_EQ(toString(-5), "-5");
    EXPECT_EQ(toString(0), "0");
    // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    EXPECT_EQ(toString(-2147483647 - 1), "-2147483648");
    // Each CR LF pair becomes LF and a lone CR stays: CR CR LF turns into CR LF, and the final CR
    // after c is kept.
    EXPECT_EQ(normalizeNewlines("a\r\r\nb\r\nc\r"), "a\r\nb\nc\r");
    // Each space becomes " +", so the two spaces between A and B give " + +".
    EXPECT_EQ(spacesToRegex("A  B C"), "A + +B +C");
    EXPECT_TRUE(isNotEmpty("x"));
    EXPECT_FALSE(isNotEmpty(""));
}

TEST(CodePage, ConvertsBetweenUtf8AndCp932) {
    EXPECT_EQ(utf8ToSjis(""), "");
    EXPECT_EQ(sjisToUtf8(""), "");
    EXPECT_EQ(utf8ToSjis("オプション"), "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93");
    // 0x5C as trail byte, and the code page's own mappings (wave dash, circled digit).
    EXPECT_EQ(utf8ToSjis("ヘルプ表示"), "\x83\x77\x83\x8b\x83\x76\x95\x5c\x8e\xa6");
    EXPECT_EQ(utf8ToSjis("～①"), "\x81\x60\x87\x40");
    EXPECT_EQ(sjisToUtf8("\x81\x60\x87\x40"), "～①");
    EXPECT_EQ(utf8ToSjis("ASCII 123"), "ASCII 123");

    const std::string japanese = "▼ユーザー処理開始 ソ表能 ～①";
    EXPECT_EQ(sjisToUtf8(utf8ToSjis(japanese)), japanese);
}

TEST(CodePage, StopsAtTheFirstZeroByteAndSubstitutesWhatCannotBeHeld) {
    // The 5-byte input holds a zero byte after "ab"; conversion ends there and "cd" is lost.
    EXPECT_EQ(utf8ToSjis(std::string("ab\0cd", 5)), "ab");
    // A character CP932 has no code for is replaced, never dropped silently into nothing.
    const std::string out = utf8ToSjis("a\xF0\x9F\x98\x80z");
    // The four-byte UTF-8 sequence between a and z has no CP932 code, so at least one substitute
    // byte stands in its place.
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out.front(), 'a');
    EXPECT_EQ(out.back(), 'z');
    // Broken input does not crash either way.
    EXPECT_FALSE(sjisToUtf8("\x81").empty());
    EXPECT_FALSE(utf8ToSjis("\xFF\xFE").empty());
}

TEST(CodePage, ConsoleTextIsInTheLocalesCharacterSetAndCp932StaysAsItIs) {
    const std::string sjis = utf8ToSjis("オプション: ヘルプ表示 ～① -h");
    const std::string utf8 = "オプション: ヘルプ表示 ～① -h";
    struct Case {
        const char* codeset;
        std::string expected;
    };
    // Codeset names match whatever their case and punctuation, as the pairs UTF-8/utf8 and
    // SHIFT_JIS/Shift-JIS show. CP932 and its aliases return the input unchanged, and a name that
    // is empty, unknown or plain ASCII falls back to UTF-8.
    const Case cases[] = {
        {"UTF-8", utf8},
        {"utf8", utf8},
        // ASCII cannot hold the texts: UTF-8 instead of question marks.
        {"ANSI_X3.4-1968", utf8},
        {"", utf8},
        {"no-such-character-set", utf8},
        {"SHIFT_JIS", sjis},
        {"Shift-JIS", sjis},
        {"CP932", sjis},
        {"WINDOWS-31J", sjis},
        // 0xA5 0xAA in EUC-JP is the katakana O of the caption's first letter.
        {"EUC-JP", std::string("\xA5\xAA")},
    };
    for (const Case& c : cases) {
        const std::string out = sjisToCodeset(sjis, c.codeset);
        // For EUC-JP, only the first two bytes (the caption's first letter) are compared.
        if (std::string(c.codeset) == "EUC-JP")
            EXPECT_EQ(out.substr(0, 2), c.expected) << c.codeset;
        else
            EXPECT_EQ(out, c.expected) << c.codeset;
    }
    // Empty input stays empty even for a character set that needs conversion.
    EXPECT_EQ(sjisToCodeset("", "EUC-JP"), "");
}

TEST(AppTexts, AreCp932Bytes) {
    EXPECT_EQ(appTexts().optionsCaption, "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93");
    EXPECT_EQ(appTexts().appInitStart, "\x81\xa5VeskAppBatch::AppInit START");
    EXPECT_EQ(appTexts().batchEnd.substr(0, 2), "\x81\xa3");
    // mainStart holds CP932 bytes whose UTF-8 form is the Japanese start message.
    EXPECT_EQ(sjisToUtf8(appTexts().mainStart), "▼メイン処理処理開始");
}
