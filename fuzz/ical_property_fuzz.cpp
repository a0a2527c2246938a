// Content-line reader and property line parser: no input may crash or loop, and a property that
// parses writes the same bytes after being read back.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ical/CICalendarProperty.hpp"
#include "ical/ContentLine.hpp"

namespace {

// The bytes compared across round trips are what writeTo emits, folding included.
std::string written(iCal::CICalendarProperty& property) {
    std::ostringstream out;
    property.writeTo(out);
    return out.str();
}

// Every physical line ended by CRLF may hold at most 75 octets, and the text must end with CRLF.
// For example, "A\r\nB" aborts because start is 3 but size is 4. An empty text passes.
void checkFolding(const std::string& text) {
    std::string::size_type start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        if (end - start > 75) std::abort();
        start = end + 2;
    }
    if (start != text.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string lookahead, line;
    // The same lookahead string is passed on every call. Lines that do not parse as a property are
    // skipped rather than failing the run.
    while (iCal::readContentLine(lookahead, in, line)) {
        iCal::CICalendarProperty first;
        if (!first.parse(line)) continue;
        const std::string once = written(first);
        checkFolding(once);
        std::istringstream again(once);
        std::string ahead, unfolded;
        // The written bytes must unfold into exactly one content line that parses again and writes
        // identically.
        if (!iCal::readContentLine(ahead, again, unfolded)) std::abort();
        iCal::CICalendarProperty second;
        if (!second.parse(unfolded)) std::abort();
        if (written(second) != once) std::abort();
        // The copy must carry everything writeTo prints, or its bytes differ from once.
        iCal::CICalendarProperty copy(second);
        if (written(copy) != once) std::abort();
    }
    return 0;
}
