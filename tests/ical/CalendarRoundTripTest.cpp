// Calendars in the styles of common desktop, web and phone clients go through
// parse -> writeTo -> parse -> writeTo: the second text equals the first, and no property is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "CalendarTestText.hpp"
#include "ical/ContentLine.hpp"
#include "support/TempFolder.hpp"

namespace fs = std::filesystem;

namespace {

// Property names of every unfolded line but BEGIN/END of components and the calendar's own
// PRODID, VERSION and CALSCALE, with their counts.
std::map<std::string, int> propertyNames(const std::string& text) {
    std::map<std::string, int> names;
    std::istringstream in(text);
    std::string lookahead, line;
    while (iCal::readContentLine(lookahead, in, line)) {
        const std::string name = line.substr(0, line.find_first_of(";:"));
        if (name == "PRODID" || name == "VERSION" || name == "CALSCALE") continue;
        ++names[name];
        if (in.fail()) break;
    }
    return names;
}

// The written text without the VTIMEZONEs that writing added (the time-zone store supplies the
// ones that the events name and the original lacked).
std::string withoutAddedTimezones(const std::string& original, const std::string& written) {
    std::string out;
    std::string::size_type pos = 0;
    for (;;) {
        const std::string::size_type begin = written.find("BEGIN:VTIMEZONE\r\n", pos);
        if (begin == std::string::npos) break;
        const std::string::size_type end = written.find("END:VTIMEZONE\r\n", begin);
        if (end == std::string::npos) break;
        const std::string::size_type tzid = written.find("TZID:", begin);
        const std::string name =
            tzid < end ? written.substr(tzid, written.find("\r\n", tzid) - tzid) : std::string("TZID:");
        out += written.substr(pos, begin - pos);
        if (original.find(name) != std::string::npos) out += written.substr(begin, end + 15 - begin);
        pos = end + 15;
    }
    return out + written.substr(pos);
}

// VEVENTs without a UID line: each gets a generated UID when it is read.
int eventsWithoutUid(const std::string& text) {
    int count = 0;
    size_t pos = 0;
    while ((pos = text.find("BEGIN:VEVENT\r\n", pos)) != std::string::npos) {
        const size_t end = text.find("END:VEVENT\r\n", pos);
        const std::string body = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (body.find("\nUID:") == std::string::npos && body.find("\nUID;") == std::string::npos) ++count;
        pos += 12;
    }
    return count;
}

std::vector<fs::path> corpus() {
    const char* source = std::getenv("VESK_SOURCE_DIR");
    std::vector<fs::path> files;
    if (source == nullptr) return files;
    for (const auto& entry : fs::directory_iterator(fs::path(source) / "tests/ical/corpus")) {
        if (entry.path().extension() == ".ics") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(CalendarRoundTrip, CorpusIsStableAndLosesNoProperty) {
    const auto files = corpus();
    ASSERT_GE(files.size(), 5u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string original = frametest::readFile(file.string());
        iCal::CICalendar first;
        ASSERT_TRUE(icaltest::parseInto(first, original));
        const std::string once = icaltest::written(first);
        iCal::CICalendar second;
        ASSERT_TRUE(icaltest::parseInto(second, once));
        const std::string twice = icaltest::written(second);
        EXPECT_EQ(once, twice);

        const auto before = propertyNames(original);
        const auto after = propertyNames(withoutAddedTimezones(original, once));
        for (const auto& entry : before) {
            const auto found = after.find(entry.first);
            const int generated = entry.first == "UID" ? eventsWithoutUid(original) : 0;
            EXPECT_EQ(entry.second + generated, found == after.end() ? 0 : found->second) << entry.first;
        }
        // Every line ends in CRLF.
        size_t lf = 0, crlf = 0;
        for (size_t i = 0; i < once.size(); ++i) {
            if (once[i] != '\n') continue;
            ++lf;
            if (i > 0 && once[i - 1] == '\r') ++crlf;
        }
        EXPECT_EQ(lf, crlf);
    }
}
