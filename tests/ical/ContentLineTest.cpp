/*
 * Tests the content-line layer of the iCalendar reader and writer: unfolding and splitting of
 * input lines, folding of long output lines without cutting a multi-byte character, TEXT escaping
 * and unescaping, and the token and name helpers. The helpers in the anonymous namespace wrap each
 * library call so that a case compares plain strings or vectors. readAll and folded are paired in
 * round-trip checks, where a line is folded and read back to the same single line.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "ical/ContentLine.hpp"
#include "ical/TextEscape.hpp"
#include "ical/Tokens.hpp"

namespace {

std::vector<std::string> readAll(const std::string& text) {
    std::istringstream in(text);
    // The same lookahead string is passed to every call, so whatever readContentLine leaves in it
    // carries over to the next call.
    std::string lookahead, line;
    std::vector<std::string> lines;
    while (iCal::readContentLine(lookahead, in, line)) lines.push_back(line);
    return lines;
}

std::string folded(const std::string& line) {
    std::ostringstream out;
    iCal::writeFoldedLine(out, line);
    return out.str();
}

std::vector<std::string> physicalLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0, end;
    // Splits only at CRLF and drops any text after the last one; folded output ends in CRLF, so
    // nothing is lost there.
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string escaped(const std::string& text) {
    std::ostringstream out;
    iCal::escapeText(out, text);
    return out.str();
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(ContentLineRead, UnfoldsAndSplits) {
    struct Case {
        const char* name;
        std::string text;
        Lines expected;
    };
    // Only the first blank of a continuation line is removed, so "A:12 3" keeps the second blank.
    // A lone CR stays in the line, and only one CR before LF is dropped. An empty line is skipped
    // after a line but returned as "" when it comes first.
    const Case cases[] = {
        {"blank", "DESCRIPTION:abc\r\n def\r\nX:1\r\n", {"DESCRIPTION:abcdef", "X:1"}},
        {"tab", "DESCRIPTION:abc\r\n\tdef\r\n", {"DESCRIPTION:abcdef"}},
        {"several", "A:1\n 2\n  3\nB:4\n", {"A:12 3", "B:4"}},
        {"LF only", "A:1\nB:2\n", {"A:1", "B:2"}},
        {"CR inside", "A:1\r2\r\nB:2\r\r\n", {"A:1\r2", "B:2\r"}},
        {"empty line skipped", "A:1\r\n\r\nB:2\r\n", {"A:1", "B:2"}},
        {"last line without LF", "A:1\r\nB:2", {"A:1", "B:2"}},
        {"empty first line", "\r\nA:1\r\n", {"", "A:1"}},
        {"high byte is no blank", "A:1\r\n\xC2\xA0x\r\n", {"A:1", "\xC2\xA0x"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, readAll(c.text)) << c.name;
}

TEST(ContentLineWrite, FoldsAt74Bytes) {
    // 74 bytes fit on one physical line; the 75th byte starts a continuation line that begins with
    // a blank.
    const std::string line74(74, 'a');
    EXPECT_EQ(line74 + "\r\n", folded(line74));
    const std::string line75 = line74 + "b";
    EXPECT_EQ(line74 + "\r\n b\r\n", folded(line75));
    // 200 bytes split as 74 + 74 + 52, and each continuation line carries one extra leading blank.
    const std::string line200(200, 'c');
    EXPECT_EQ((Lines{std::string(74, 'c'), " " + std::string(74, 'c'), " " + std::string(52, 'c')}),
              physicalLines(folded(line200)));
}

TEST(ContentLineWrite, KeepsAThreeByteCharacterWhole) {
    const std::string kanji = "\xE6\x97\xA5";  // one character, three bytes
    // With 72 or 73 bytes before it, the three-byte character would end at byte 75 or 76, past the
    // limit, so the cut moves before it and the whole character opens the continuation line.
    for (int before : {72, 73}) {
        const std::string line = std::string(before, 'a') + kanji + "tail";
        const Lines lines = physicalLines(folded(line));
        ASSERT_EQ(2u, lines.size()) << before;
        EXPECT_EQ(std::string(before, 'a'), lines[0]);
        EXPECT_EQ(" " + kanji + "tail", lines[1]);
        EXPECT_EQ((Lines{line}), readAll(folded(line)));
    }
    // Here 71 + 3 = 74 bytes, so the character still fits on the first line and only "z" moves on.
    const std::string exact = std::string(71, 'a') + kanji + "z";
    EXPECT_EQ(std::string(71, 'a') + kanji, physicalLines(folded(exact))[0]);
}

// Without a sequence start the cut went back to the start of the piece and never advanced.
TEST(ContentLineWrite, InvalidUTF8StillFolds) {
    // Every byte is 0x80, so no byte starts a character; the cut still lands at 74 bytes and the
    // 200 bytes give three lines.
    const std::string line(200, '\x80');
    const Lines lines = physicalLines(folded(line));
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(74u, lines[0].size());
    EXPECT_EQ((Lines{line}), readAll(folded(line)));
}

TEST(TextEscape, EscapedTextReadsBackUnchanged) {
    const std::string texts[] = {"a;b,c", "back\\slash", "line\nbreak\r",  "\\n literal",
                                 "",      "plain",       "\xE3\x81\x82\\;"};
    for (const auto& text : texts) EXPECT_EQ(text, iCal::unescapeText(escaped(text))) << text;
    // Semicolon, comma and backslash get a backslash before them; LF becomes \n and CR becomes \r.
    EXPECT_EQ("a\\;b\\,c\\\\d\\ne\\rf", escaped("a;b,c\\d\ne\rf"));
}

// A UTF-8 character whose last byte is a Shift-JIS lead byte must not keep its backslash single.
TEST(TextEscape, EveryBackslashIsDoubled) {
    EXPECT_EQ("\xE3\x81\x82\\\\", escaped("\xE3\x81\x82\\"));
    EXPECT_EQ("\\\\x", escaped("\\x"));
}

// "\N" lost both bytes, and so did every unknown escape.
TEST(TextEscape, UnescapingMakesLineBreaksOfNAndRAndKeepsAnyOtherEscapedCharacter) {
    // Both \n and \N give LF, \r gives CR, any other escaped byte stands for itself, and a
    // backslash at the very end is dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"a\\nb", "a\nb"},  {"a\\Nb", "a\nb"}, {"a\\rb", "a\rb"}, {"a\\,b\\;c", "a,b;c"},
        {"a\\\\b", "a\\b"}, {"a\\xb", "axb"},  {"a\\:b", "a:b"},  {"end\\", "end"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, iCal::unescapeText(c.first)) << c.first;
}

TEST(Tokens, ATokenEndsAtItsSeparatorOutsideQuotesAndAnOpenQuoteFails) {
    std::string token;
    std::string::size_type cursor = 0;
    // The two leading blanks are skipped and the quotes are removed from the token; the comma and
    // colon inside them do not end it.
    const std::string text = "  \"a,b:c\\d\";e=f";
    ASSERT_TRUE(iCal::nextToken(text, cursor, ";", token));
    EXPECT_EQ("a,b:c\\d", token);  // a backslash inside quotes is an ordinary byte
    // The cursor stops on the separator rather than past it, so the caller steps over it.
    EXPECT_EQ(';', text[cursor]);
    ++cursor;
    ASSERT_TRUE(iCal::nextToken(text, cursor, "=", token));
    EXPECT_EQ("e", token);
    EXPECT_EQ('=', text[cursor]);
    // A cursor already at the end still succeeds and yields an empty token.
    cursor = text.size();
    ASSERT_TRUE(iCal::nextToken(text, cursor, "=", token));
    EXPECT_EQ("", token);

    const std::string open = "x=\"abc";
    cursor = 2;
    // An unclosed quote fails and leaves the cursor where it was.
    EXPECT_FALSE(iCal::nextToken(open, cursor, ":", token));
    EXPECT_EQ(2u, cursor);
}

TEST(Tokens, NamesMatchWithoutRegardToCase) {
    const std::vector<std::string> names = {"UNTIL=", "COUNT=", "BYMONTHDAY=", "BYMONTH="};
    // findName needs the whole text to equal a name, ignoring case, so "count" without '=' is not
    // found; findNamePrefix accepts a name at the start of the text. Both give the name's index or
    // -1.
    EXPECT_EQ(1, iCal::findName(names, "count="));
    EXPECT_EQ(-1, iCal::findName(names, "count"));
    EXPECT_EQ(2, iCal::findNamePrefix(names, "bymonthday=3"));
    EXPECT_EQ(3, iCal::findNamePrefix(names, "BYMONTH=1"));
    EXPECT_EQ(-1, iCal::findNamePrefix(names, "BYDAY=MO"));
}
