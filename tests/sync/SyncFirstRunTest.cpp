// End to end: a run that finds no link rows works as a first run. It adopts the items both sides
// hold already (pairing them by their texts and times together) instead of adding copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

const char* const kWeekdays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// The demo user's calendar: an event with a place, two plain ones, a day off and a weekly series
// whose UNTIL lies between two occurrences (the groupware keeps only the day of the last one).
std::string demoCalendar() {
    iCal::CICalendarDateTime first;
    first.parse(compactDay(1));
    const std::string weekday = kWeekdays[first.getDayOfWeek()];
    return VEventText("dentist@demo.example")
               .start(tokyoAt(2, "150000"))
               .end(tokyoAt(2, "160000"))
               .summary("Dentist")
               .line("LOCATION:Ekimae clinic")
               .text() +
           VEventText("lunch@demo.example")
               .start(tokyoAt(3, "120000"))
               .end(tokyoAt(3, "130000"))
               .summary("Lunch with Sato")
               .text() +
           VEventText("holiday@demo.example")
               .start(";VALUE=DATE:" + compactDay(9))
               .end(";VALUE=DATE:" + compactDay(10))
               .summary("Day off")
               .line("CLASS:PRIVATE")
               .text() +
           VEventText("gym@demo.example")
               .start(tokyoAt(1, "190000"))
               .end(tokyoAt(1, "200000"))
               .summary("Gym")
               .rule("FREQ=WEEKLY;BYDAY=" + weekday + ";UNTIL=" + compactDay(60) + "T000000Z")
               .text();
}

// The stored calendar's events as "summary|start|end" lines, sorted.
std::vector<std::string> calendarLines(const SyncHome& home) {
    auto calendar = home.calendar();
    std::vector<std::string> lines;
    for (auto* event : events(*calendar))
        lines.push_back(event->getSummary() + "|" + event->getStart().getText() + "|" + event->getEnd().getText());
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Each linked event's summary with the detail of the schedule it is linked to.
std::multimap<std::string, std::string> pairedTexts(const SyncHome& home) {
    auto calendar = home.calendar();
    std::multimap<std::string, std::string> pairs;
    for (const auto& row : home.links()) {
        if (row->link_type != "ICALENDAR") continue;
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(calendar->findComponent(row->link_id));
        if (event != nullptr) pairs.emplace(event->getSummary(), home.storedSchedule(row->pear_id).detail);
    }
    return pairs;
}

// Runs vesk_dn for the user as its own process.
int runProgram(const SyncHome& home) {
    return frametest::runProgram({frametest::veskDnPath(), "-h", home.path(), "-u", std::to_string(home.usersId())},
                                 home.path() + "/vesk/bin")
        .exitCode;
}

std::string userFile(const SyncHome& home, const std::string& name) {
    return home.path() + "/vesk/data/users/" + std::to_string(home.usersId()) + "/" + name;
}

TEST(SyncFirstRun, AnEmptiedLinkFileAdoptsTheDemoItemsOnBothSidesInsteadOfDoublingThem) {
    SyncHome home;
    home.emulator({"seed-demo", "--id", std::to_string(SyncHome::kGroupwareId), "--login", SyncHome::kLogin,
                   "--password", SyncHome::kPassword});
    home.putCalendarEvents(demoCalendar());
    home.sync();
    const std::vector<std::string> schedules = home.liveSchedules();
    const std::vector<std::string> calendar = calendarLines(home);
    ASSERT_EQ(1, std::count_if(schedules.begin(), schedules.end(),
                               [](const std::string& line) { return line.rfind("Dentist|", 0) == 0; }));

    std::ofstream(userFile(home, "calendar_link"), std::ios::trunc).close();
    home.clearLog();
    // A process of its own, as the file is met by a run that starts after it was emptied.
    ASSERT_EQ(0, runProgram(home));

    EXPECT_EQ(schedules, home.liveSchedules());
    EXPECT_EQ(calendar, calendarLines(home));
    EXPECT_NE(std::string::npos, home.log().find("LINK FILE WITHOUT ITS TABLE"));
    // Two items at 15:00 on the same day, each paired with its own counterpart.
    const auto pairs = pairedTexts(home);
    const auto dentist = pairs.equal_range("Dentist");
    ASSERT_EQ(1, std::distance(dentist.first, dentist.second));
    EXPECT_EQ("Dentist", dentist.first->second);
    const auto call = pairs.equal_range(u8"電話をかける");
    ASSERT_EQ(1, std::distance(call.first, call.second));
    EXPECT_EQ(u8"電話をかける", call.first->second);

    // And the run after it changes nothing.
    ASSERT_EQ(0, runProgram(home));
    EXPECT_EQ(schedules, home.liveSchedules());
    EXPECT_EQ(calendar, calendarLines(home));
}

}  // namespace
}  // namespace synctest
