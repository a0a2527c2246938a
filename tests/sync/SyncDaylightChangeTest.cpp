// End to end, on a day whose period holds a change of daylight saving: an occurrence whose local
// time falls in the skipped hour or the repeated one reaches the groupware for as long as its
// series lasts, and keeps that length when the groupware changes it.
#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

#include "app/Clock.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "support/ZoneTexts.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

using testsupport::kBerlin;
using testsupport::kNewYork;

// "detail|start|end" of the live schedule starting on the day ("2027-03-14"), or empty.
std::string scheduleOn(const SyncHome& home, const std::string& isoDate) {
    for (const std::string& line : home.liveSchedules())
        if (line.find("|" + isoDate + "T") != std::string::npos) return line;
    return std::string();
}

// Seconds between start and end of each instance the calendar holds on the Tokyo day.
std::vector<long long> instanceLengthsOn(iCal::CICalendar& calendar, const std::string& yyyymmdd) {
    iCal::CICalendarDateTime from, to;
    from.parse(yyyymmdd + "T000000");
    from.setTimezoneID("Asia/Tokyo");
    to = from;
    to.offsetByUnit(iCal::CICalendarDateTime::kDays, 1);
    std::vector<iCal::CICalendarComponentExpandedShared> instances;
    calendar.getExpandedVEvents(iCal::CICalendarPeriod(from, to), instances);
    std::vector<long long> lengths;
    for (const auto& instance : instances)
        lengths.push_back(instance->getInstanceEnd().getEpochSeconds() -
                          instance->getInstanceStart().getEpochSeconds());
    return lengths;
}

struct Change {
    const char* name;
    int month;  // today is the 20th of this month of 2027: the period holds the change
    const char* zone;
    const char* tzid;
    const char* first;  // the series' first day, two days before the change
    const char* from;   // its local start and end on every day
    const char* to;
    const char* day;       // the day of the change
    const char* expected;  // the groupware's start and end of that day's occurrence
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class SyncDaylightChange : public ::testing::TestWithParam<Change> {};

TEST_P(SyncDaylightChange, TheOccurrenceOnTheChangeDayLastsItsHourInTheGroupware) {
    const Change& c = GetParam();
    const Orvy::ScopedClock clock(runningFrom(2027, c.month, 20));
    SyncHome home;
    const std::string at = std::string(";TZID=") + c.tzid + ":" + c.first + "T";
    home.putCalendarEvents(std::string(c.zone) + VEventText("daily@client")
                                                     .start(at + c.from)
                                                     .end(at + c.to)
                                                     .rule("FREQ=DAILY;COUNT=5")
                                                     .summary("Daily")
                                                     .text());
    home.sync();
    const std::string day = c.day;
    const std::string compact = day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2);
    EXPECT_EQ(scheduleOn(home, day), std::string("Daily|") + c.expected);
    EXPECT_EQ(home.liveSchedules().size(), 5u);
    const long long version = home.latestScheduleVersion();
    home.sync();
    EXPECT_EQ(home.latestScheduleVersion(), version) << "a second run changes nothing";

    // The groupware retitles that occurrence: it comes back to the calendar an hour long.
    std::string sid;
    for (const StoredSchedule& s : home.storedSchedules())
        if (s.start().compare(0, day.size(), day) == 0) sid = s.id;
    ASSERT_FALSE(sid.empty());
    home.emulator({"modify-schedule", "--id", sid, "--json", "{\"detail\": \"Daily (moved)\"}"});
    home.sync();
    EXPECT_EQ(scheduleOn(home, day), std::string("Daily (moved)|") + c.expected);
    auto calendar = home.calendar();
    EXPECT_EQ(instanceLengthsOn(*calendar, compact), std::vector<long long>({3600}));
    const long long after = home.latestScheduleVersion();
    home.sync();
    EXPECT_EQ(home.latestScheduleVersion(), after) << "a further run changes nothing";
}

// The local time of the skipped hour takes the offset before it, that of the repeated hour its
// first occurrence; either way the occurrence lasts an hour.
INSTANTIATE_TEST_SUITE_P(
    SkippedAndRepeatedHours, SyncDaylightChange,
    ::testing::Values(Change{"NewYorkSkippedHour", 2, kNewYork, "America/New_York", "20270312", "023000", "033000",
                             "2027-03-14", "2027-03-14T16:30:00|2027-03-14T17:30:00"},
                      Change{"BerlinSkippedHour", 2, kBerlin, "Europe/Berlin", "20270326", "023000", "033000",
                             "2027-03-28", "2027-03-28T10:30:00|2027-03-28T11:30:00"},
                      Change{"NewYorkRepeatedHour", 10, kNewYork, "America/New_York", "20271105", "013000", "023000",
                             "2027-11-07", "2027-11-07T14:30:00|2027-11-07T15:30:00"},
                      Change{"BerlinRepeatedHour", 10, kBerlin, "Europe/Berlin", "20271029", "023000", "033000",
                             "2027-10-31", "2027-10-31T09:30:00|2027-10-31T10:30:00"}),
    [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace synctest
