// Differential tests against python-dateutil (tests/ical/recurrence_oracle.py): seeded rules
// expanded by CICalendarRecurrence over the same windows, and the instants in UTC of the
// calendars in tests/ical/corpus; every difference is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarRecurrence.hpp"
#include "support/TempFolder.hpp"
#include "support/ZoneTexts.hpp"

using iCal::CICalendarDateTime;
using iCal::CICalendarPeriod;
using iCal::CICalendarRecurrence;

namespace {

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, sep)) out.push_back(item);
    if (!text.empty() && text.back() == sep) out.emplace_back();
    return out;
}

CICalendarDateTime at(const std::string& text) {
    CICalendarDateTime t;
    t.parse(text);
    return t;
}

// Runs the oracle; exit status 77 means python-dateutil is missing.
int runOracle(const std::string& command, std::string& output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Found through the source tree, not __FILE__: a compiler cache may make that relative.
std::string besideThisFile(const std::string& name) {
    return std::string(std::getenv("VESK_SOURCE_DIR")) + "/tests/ical/" + name;
}

TEST(RecurrenceOracle, AgreesWithDateutilOnSeededRules) {
    const std::string script = besideThisFile("recurrence_oracle.py");
    const int kRules = 3000;
    const std::string command = "python3 '" + script + "' --seed 20130401 --count " + std::to_string(kRules);
    std::string output;
    const int status = runOracle(command, output);
    if (status == 77) GTEST_SKIP() << "python3-dateutil is not installed";
    ASSERT_EQ(status, 0) << command;

    int cases = 0, instances = 0, differences = 0;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = split(line, '\t');
        ASSERT_EQ(f.size(), 5u) << line;
        ++cases;
        CICalendarDateTime start = at(f[0]);
        CICalendarRecurrence rule;
        rule.parse(f[1]);
        std::vector<CICalendarDateTime> got;
        rule.expand(start, CICalendarPeriod(at(f[2]), at(f[3])), got);
        std::string mine;
        for (const auto& t : got) mine += (mine.empty() ? "" : ",") + t.getText();
        instances += static_cast<int>(split(f[4], ',').size());
        if (mine != f[4]) {
            ++differences;
            ADD_FAILURE() << "DTSTART " << f[0] << " " << f[1] << " window " << f[2] << " - " << f[3]
                          << "\n  dateutil: " << f[4] << "\n  ours:     " << mine;
        }
    }
    EXPECT_EQ(cases, kRules);
    std::printf("recurrence oracle: %d rules, %d instances expected, %d differences\n", cases, instances, differences);
}

// One "start/end" line per instance starting in the years (2024 and 2025 unless told): zoned and
// UTC times in UTC, floating times and dates as they are.
std::vector<std::string> ourInstances(const std::string& path, int firstYear = 2024, int lastYear = 2025) {
    std::istringstream file(frametest::readFile(path));
    iCal::CICalendar calendar;
    calendar.parse(file);
    CICalendarDateTime from(firstYear, 1, 1, 0, 0, 0), to(lastYear + 1, 1, 1, 0, 0, 0);
    from.setUTC(true);
    to.setUTC(true);
    std::vector<iCal::CICalendarComponentExpandedShared> instances;
    calendar.getExpandedVEvents(CICalendarPeriod(from, to), instances);
    auto show = [](CICalendarDateTime t) {
        if (!t.isDateOnly() && !t.getTimezone().isFloating()) t.adjustToUTC();
        return t.getText();
    };
    std::vector<std::string> out;
    for (const auto& instance : instances)
        out.push_back(show(instance->getInstanceStart()) + "/" + show(instance->getInstanceEnd()));
    std::sort(out.begin(), out.end());
    return out;
}

// Calendars in the styles of common clients: zones defined and only named (also by Windows
// names), overrides and exclusions in UTC, events without UID, unknown components.
TEST(RecurrenceOracle, CalendarInstantsAgreeWithDateutil) {
    const std::string script = besideThisFile("recurrence_oracle.py");
    std::vector<std::string> files;
    for (const auto& entry : boost::filesystem::directory_iterator(besideThisFile("corpus")))
        if (entry.path().extension() == ".ics") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        std::string output;
        const int status = runOracle("python3 '" + script + "' --calendar '" + path + "'", output);
        if (status == 77) GTEST_SKIP() << "python3-dateutil is not installed";
        ASSERT_EQ(status, 0);
        const std::vector<std::string> expected = split(output, '\n');
        std::vector<std::string> wanted(expected.begin(), expected.end());
        if (!wanted.empty() && wanted.back().empty()) wanted.pop_back();
        EXPECT_FALSE(wanted.empty());
        EXPECT_EQ(ourInstances(path), wanted);
    }
}

// Where the zones' offsets come from: the calendar's own VTIMEZONEs, or the system's zone data
// for a TZID alone.
struct ZoneSource {
    const char* name;
    bool ownZones;
};

void PrintTo(const ZoneSource& source, std::ostream* out) { *out << source.name; }

class DaylightChangeLength : public ::testing::TestWithParam<ZoneSource> {};

// Daily series in New York and Berlin across the changes of 2027, with occurrences in the hour
// a change skips or repeats, or spanning it: each instance lasts the exact time from DTSTART to
// DTEND, or its DURATION (days on the wall clock, the rest exact).
TEST_P(DaylightChangeLength, EveryInstanceLastsItsExactLengthAsDateutilSays) {
    struct Change {
        const char* tzid;
        const char* first;  // two days before the change
        const char* at;     // a local time the change skips or repeats
        const char* later;  // an hour after it on the wall clock
    };
    const Change changes[] = {
        {"America/New_York", "20270312", "023000", "033000"},
        {"Europe/Berlin", "20270326", "023000", "033000"},
        {"America/New_York", "20271105", "013000", "023000"},
        {"Europe/Berlin", "20271029", "023000", "033000"},
    };
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    if (GetParam().ownZones) text += std::string(testsupport::kBerlin) + testsupport::kNewYork;
    int uid = 0;
    for (const Change& c : changes) {
        const std::string zoned = std::string(";TZID=") + c.tzid + ":" + c.first + "T";
        const std::string lengths[] = {
            "DTSTART" + zoned + c.at + "\r\nDTEND" + zoned + c.later, "DTSTART" + zoned + c.at + "\r\nDURATION:PT1H",
            "DTSTART" + zoned + c.at + "\r\nDURATION:P1DT1H",
            "DTSTART" + zoned + "003000\r\nDTEND" + zoned + "043000",  // across the change
        };
        for (const std::string& timing : lengths)
            text += "BEGIN:VEVENT\r\nUID:" + std::to_string(++uid) + "\r\n" + timing +
                    "\r\nRRULE:FREQ=DAILY;COUNT=5\r\nEND:VEVENT\r\n";
    }
    text += "END:VCALENDAR\r\n";
    frametest::TempFolder folder;
    const std::string path = folder.write("changes.ics", text);
    std::string output;
    const std::string command = "python3 '" + besideThisFile("recurrence_oracle.py") + "' --calendar '" + path +
                                "' --from 20270101T000000 --to 20280101T000000";
    const int status = runOracle(command, output);
    if (status == 77) GTEST_SKIP() << "python3-dateutil is not installed";
    ASSERT_EQ(status, 0) << command;
    std::vector<std::string> expected = split(output, '\n');
    if (!expected.empty() && expected.back().empty()) expected.pop_back();
    ASSERT_EQ(expected.size(), 80u);
    EXPECT_EQ(ourInstances(path, 2027, 2027), expected);
}

INSTANTIATE_TEST_SUITE_P(RecurrenceOracle, DaylightChangeLength,
                         ::testing::Values(ZoneSource{"OwnVTimezones", true}, ZoneSource{"SystemZoneData", false}),
                         [](const ::testing::TestParamInfo<ZoneSource>& p) { return std::string(p.param.name); });

}  // namespace
