/*
 * Unfolds iCalendar text into content lines on reading and folds long lines on writing. Reading
 * keeps one physical line ahead in a caller-held string to see whether the next line continues the
 * current one, and all three writers fold through appendFoldedLine.
 */
#include "ical/ContentLine.hpp"

#include <istream>
#include <ostream>

namespace iCal {
namespace {

const std::string::size_type kFoldWidth = 74;

void readPhysicalLine(std::istream& in, std::string& line) {
    std::getline(in, line);
    // Drops the CR of a CRLF ending, so CRLF and bare LF endings read alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

bool failed(const std::istream& in) { return in.fail() || in.bad(); }

bool isFoldBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool isContinuationByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 && b <= 0xBF;
}

}  // namespace

bool readContentLine(std::string& lookahead, std::istream& in, std::string& line) {
    if (!lookahead.empty()) {
        line.swap(lookahead);
    } else {
        readPhysicalLine(in, line);
        if (failed(in)) return false;
    }
    for (;;) {
        readPhysicalLine(in, lookahead);
        // An empty lookahead also ends the line, and because empty means nothing is held, the next
        // call reads afresh and that blank line is skipped.
        if (failed(in) || lookahead.empty() || !isFoldBlank(lookahead[0])) {
            if (failed(in)) lookahead.clear();
            return true;
        }
        line.append(lookahead, 1, std::string::npos);
    }
}

void appendFoldedLine(std::string& out, const std::string& line) {
    std::string::size_type pos = 0;
    bool first = true;
    // For example, a 100-byte line gives a 74-byte piece, then CRLF, a blank and the last 26
    // bytes. line[cut] is in range because more than 74 bytes remain.
    while (line.size() - pos > kFoldWidth) {
        std::string::size_type cut = pos + kFoldWidth;
        while (cut > pos && isContinuationByte(line[cut])) --cut;
        // No sequence start in the whole piece: not UTF-8, cut at the width.
        if (cut == pos) cut = pos + kFoldWidth;
        if (!first) out.append("\r\n ", 3);
        out.append(line, pos, cut - pos);
        pos = cut;
        first = false;
    }
    if (!first) out.append("\r\n ", 3);
    out.append(line, pos, std::string::npos);
    out.append("\r\n", 2);
}

void foldLineEnd(std::string& out, std::string::size_type start) {
    if (out.size() - start <= kFoldWidth) {
        out.append("\r\n", 2);
        return;
    }
    // The tail is copied out first because appendFoldedLine reads line while it appends to out.
    thread_local std::string line;
    line.assign(out, start, std::string::npos);
    out.resize(start);
    appendFoldedLine(out, line);
}

void writeFoldedLine(std::ostream& out, const std::string& line) {
    thread_local std::string folded;
    folded.clear();
    appendFoldedLine(folded, line);
    out.write(folded.data(), static_cast<std::streamsize>(folded.size()));
}

}  // namespace iCal
