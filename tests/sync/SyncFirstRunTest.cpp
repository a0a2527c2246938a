// End to end: a run that finds no link rows works as a first run. It adopts the items both sides
// hold already (pairing them by their texts and times together) instead of adding copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "support/DbTempFolder.hpp"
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

// Each linked event's summary with the detail of the schedule it is linked to. The link file is
// read as it stands now: the operator may have replaced it since this process last opened it.
std::multimap<std::string, std::string> pairedTexts(const SyncHome& home) {
    auto calendar = home.calendar();
    std::multimap<std::string, std::string> pairs;
    dbtest::RawDb links(home.path() + "/vesk/data/users/" + std::to_string(home.usersId()) + "/calendar_link");
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(links.handle(), "SELECT link_id, pear_id FROM calendar_link WHERE link_type='ICALENDAR'", -1,
                       &rows, nullptr);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        const std::string sid = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(calendar->findComponent(key));
        if (event != nullptr) pairs.emplace(event->getSummary(), home.storedSchedule(sid).detail);
    }
    sqlite3_finalize(rows);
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

std::string timedSchedule(const std::string& detail, int day, const std::string& from, const std::string& to) {
    return "{\"event_type\": \"normal\", \"detail\": \"" + detail +
           "\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}], \"datetimes\": [{\"start\": \"" + isoDay(day) +
           "T" + from + "\", \"end\": \"" + isoDay(day) + "T" + to + "\"}]}";
}

// The requests of the emulator's log with the action, counted.
int requestsOf(const SyncHome& home, const std::string& action) {
    const std::string out = home.emulator({"log"});
    return std::stoi(
        run({"python3", "-c",
             "import json,sys; print(sum(1 for e in json.load(sys.stdin) if e['action'] == '" + action + "'))"},
            out));
}

// The SIDs linked to the event of the map key, sorted.
std::vector<std::string> sidsOf(const SyncHome& home, const std::string& key) {
    std::vector<std::string> sids;
    for (const auto& row : home.links())
        if (row->link_type == "CYBOZU" && row->pear_id == key) sids.push_back(row->link_id);
    std::sort(sids.begin(), sids.end());
    return sids;
}

// An emptied link file lost the user's pairs: read as a first run it would double every item edited
// since the last run. The run stops, naming it; removed (no copy left), the next run is a first run.
TEST(SyncFirstRun, AnEmptiedLinkFileStopsTheRunAndARemovedOneAdoptsTheDemoItemsOnBothSides) {
    SyncHome home;
    home.emulator({"seed-demo", "--id", std::to_string(SyncHome::kGroupwareId), "--login", SyncHome::kLogin,
                   "--password", SyncHome::kPassword});
    home.putCalendarEvents(demoCalendar());
    home.sync();
    const std::vector<std::string> schedules = home.liveSchedules();
    const std::string stored = home.calendarRow()->data;
    const std::vector<std::string> calendar = calendarLines(home);
    ASSERT_EQ(1, std::count_if(schedules.begin(), schedules.end(),
                               [](const std::string& line) { return line.rfind("Dentist|", 0) == 0; }));

    const std::string linkFile = userFile(home, "calendar_link");
    std::ofstream(linkFile, std::ios::trunc).close();
    home.clearLog();
    home.emulator({"log", "--clear"});
    // A process of its own, as the file is met by a run that starts after it was emptied.
    EXPECT_EQ(255, runProgram(home));
    EXPECT_NE(std::string::npos, home.log().find("[E][vesk_dn.exe] - USERSID[" + std::to_string(home.usersId()) +
                                                 "] ERROR[DAMAGED FILE[" + linkFile + "]: NO TABLE calendar_link]"))
        << home.log();
    EXPECT_EQ("0", run({"python3", "-c",
                        "import json,sys; print(sum(1 for e in json.load(sys.stdin) "
                        "if not e['action'].startswith(('ScheduleGet', 'Base'))), end='')"},
                       home.emulator({"log"})))
        << "a request that changes the groupware";
    EXPECT_EQ(schedules, home.liveSchedules());
    EXPECT_EQ(stored, home.calendarRow()->data);
    EXPECT_EQ(0u, frametest::readFile(linkFile).size()) << "left as found, for the operator";

    std::remove(linkFile.c_str());
    home.clearLog();
    ASSERT_EQ(0, runProgram(home)) << home.log();
    EXPECT_EQ(schedules, home.liveSchedules());
    EXPECT_EQ(calendar, calendarLines(home));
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

// Which schedules a first run adopts for the events it sends: the first unlinked equal one in the
// order of their id texts ("12" before "5"), none that is linked already.
TEST(SyncFirstRun, EventsSentToTheGroupwareAdoptTheFirstUnlinkedEqualScheduleByIdText) {
    SyncHome home;
    // The occurrences of a series the groupware holds one by one; the middle one twice, the
    // second copy with an id of two digits.
    const std::string first = home.addSchedule(timedSchedule("Relay", 2, "10:00:00", "11:00:00"));
    const std::string middle = home.addSchedule(timedSchedule("Relay", 3, "10:00:00", "11:00:00"));
    const std::string last = home.addSchedule(timedSchedule("Relay", 4, "10:00:00", "11:00:00"));
    const std::string memo = home.addSchedule(timedSchedule("Memo", 5, "13:00:00", "14:00:00"));
    // Far outside the period: never fetched, only there to give the next id two digits.
    while (std::stoi(home.addSchedule(timedSchedule("Filler", -400, "09:00:00", "10:00:00"))) < 9) {
    }
    const std::string middleAgain = home.addSchedule(timedSchedule("Relay", 3, "10:00:00", "11:00:00"));
    ASSERT_LT(middleAgain, middle);
    home.putCalendarEvents(
        VEventText("relay@client")
            .start(tokyoAt(2, "100000"))
            .end(tokyoAt(2, "110000"))
            .summary("Relay")
            .rule("FREQ=DAILY;COUNT=3")
            .text() +
        VEventText("memo-1@client").start(tokyoAt(5, "130000")).end(tokyoAt(5, "140000")).summary("Memo").text() +
        VEventText("memo-2@client").start(tokyoAt(5, "130000")).end(tokyoAt(5, "140000")).summary("Memo").text());
    home.sync();

    std::vector<std::string> relay = {first, middleAgain, last};
    std::sort(relay.begin(), relay.end());
    EXPECT_EQ(relay, sidsOf(home, "u:relay@client"));
    // One of the two equal events took the one schedule; the other was sent as a schedule of its own.
    std::vector<std::string> memos = sidsOf(home, "u:memo-1@client");
    const std::vector<std::string> second = sidsOf(home, "u:memo-2@client");
    memos.insert(memos.end(), second.begin(), second.end());
    ASSERT_EQ(2u, memos.size());
    EXPECT_TRUE(std::find(memos.begin(), memos.end(), memo) != memos.end());
    EXPECT_EQ(1, requestsOf(home, "ScheduleAddEvents"));
}

TEST(SyncFirstRun, AFirstRunAsksForThePeriodOnceHoweverManyEventsItSends) {
    SyncHome home;
    home.addSchedule(timedSchedule("Standing", 1, "09:00:00", "10:00:00"));
    std::string vevents;
    for (int i = 0; i < 12; ++i)
        vevents += VEventText("e" + std::to_string(i) + "@client")
                       .start(tokyoAt(1 + i % 6, "1" + std::to_string(i % 10) + "0000"))
                       .end(tokyoAt(1 + i % 6, "1" + std::to_string(i % 10) + "3000"))
                       .summary("Event " + std::to_string(i))
                       .text();
    home.putCalendarEvents(vevents);
    home.sync();

    EXPECT_EQ(12, requestsOf(home, "ScheduleAddEvents"));
    EXPECT_EQ(1, requestsOf(home, "ScheduleGetEvents"));
}

}  // namespace
}  // namespace synctest
