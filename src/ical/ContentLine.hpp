#pragma once
// Physical and content lines of iCalendar text: unfolding on reading, folding on writing.
#include <iosfwd>
#include <string>

namespace iCal {

// The next unfolded content line into line (one trailing CR of each physical line removed);
// false when no further line can be read. lookahead holds the physical line read ahead and
// belongs to the caller, who passes the same text on every call (empty at the start).
bool readContentLine(std::string& lookahead, std::istream& in, std::string& line);

// Writes one content line folded into pieces of at most 74 bytes, each later piece after CRLF
// and a blank; a cut never splits a UTF-8 sequence. Ends with CRLF.
void writeFoldedLine(std::ostream& out, const std::string& line);
// The same text, appended.
void appendFoldedLine(std::string& out, const std::string& line);
// The same for a line already appended to out from start on: folded where it stands.
void foldLineEnd(std::string& out, std::string::size_type start);

}  // namespace iCal
