// End to end: damaged calendar text never reaches the groupware as damage. Broken framing stops
// the user before anything changes; an event whose times do not read is left out with a WARN
// line and a log-table row; a divided series over the limit is not sent, and the run goes on.
#include <gtest/gtest.h>

#include "app/Exception.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

std::string vevent(const std::string& uid, const std::string& summary, int day, const std::string& extra) {
    return VEventText(uid)
        .start(tokyoAt(day, "090000"))
        .end(tokyoAt(day, "093000"))
        .summary(summary)
        .lines(extra)
        .text();
}

bool hasRow(const SyncHome& home, const std::string& code, const std::string& messageStart) {
    for (const auto& row : home.logRows())
        if (row->code == code && row->level == 40 && row->message.compare(0, messageStart.size(), messageStart) == 0)
            return true;
    return false;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::string::size_type at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// A row that lacked one END:VEVENT merged the next event into the one before, and the removal
// pass deleted the swallowed event's schedule.
TEST(SyncDamagedText, ARowMissingTheEndOfAnEventStopsTheUserBeforeAnythingChanges) {
    SyncHome home;
    home.putCalendarEvents(vevent("a@client", "First", 1, "") + vevent("b@client", "Second", 2, ""));
    home.sync();
    ASSERT_EQ(home.liveSchedules().size(), 2u);
    ASSERT_EQ(home.links().size(), 4u);
    const std::string damaged = replaced(home.calendarRow()->data, "END:VEVENT\r\n", "");
    home.putCalendarRow(damaged, home.calendarRow()->cache);

    EXPECT_THROW(home.sync(), Orvy::CalendarObjectException);
    EXPECT_EQ(home.liveSchedules().size(), 2u);
    EXPECT_EQ(home.links().size(), 4u);
    EXPECT_EQ(home.calendarRow()->data, damaged);
}

// A damaged DTSTART read as 1970 sent a multi-day series of bogus schedules, and the row was
// rewritten with 19700101T000000.
TEST(SyncDamagedText, AnEventWhoseTimesDoNotReadIsLeftOutAndKeptAsRead) {
    SyncHome home;
    home.putCalendarEvents(vevent("weekly@client", "Weekly", 1, "RRULE:FREQ=WEEKLY\r\n"));
    home.sync();
    const std::vector<std::string> before = home.liveSchedules();
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(home.links().size(), 2u);

    // The linked event's start is damaged and it counts as changed; a new event has a damaged end.
    std::string data = replaced(home.calendarRow()->data, "DTSTART;TZID=Asia/Tokyo:" + compactDay(1) + "T090000",
                                "DTSTART;TZID=Asia/Tokyo: " + compactDay(1) + "T090000");
    data = replaced(data, "LAST-MODIFIED:20200101T000000Z", "LAST-MODIFIED:20210101T000000Z");
    data = replaced(data, "END:VCALENDAR",
                    VEventText("new@client")
                            .stamp("")
                            .start(tokyoAt(2, "090000"))
                            .line("DTEND:" + isoDay(2) + "T10:00")
                            .summary("New")
                            .lastModified("")
                            .text() +
                        "END:VCALENDAR");
    home.putCalendarRow(data, home.calendarRow()->cache);
    home.sync();

    EXPECT_EQ(home.liveSchedules(), before);
    EXPECT_EQ(home.links().size(), 2u);
    EXPECT_TRUE(hasRow(home, "11000014", "calendar event update exception. [Calendar Object Exception: "));
    EXPECT_TRUE(hasRow(home, "11000021", "cybozu schedule add exception. [Calendar Object Exception: "));
    const std::string log = home.log();
    EXPECT_NE(log.find("UPDATE EXCEPTION MESSAGE[Calendar Object Exception: "), std::string::npos);
    EXPECT_NE(log.find("MAPKEY[u:weekly@client]"), std::string::npos);
    EXPECT_NE(log.find("ADD CYBOZU EXCEPTION MESSAGE[Calendar Object Exception: "), std::string::npos);
    EXPECT_NE(log.find("MAPKEY[u:new@client]"), std::string::npos);
    const std::string stored = home.calendarRow()->data;
    EXPECT_NE(stored.find("DTSTART;TZID=Asia/Tokyo: " + compactDay(1) + "T090000\r\n"), std::string::npos);
    EXPECT_NE(stored.find("DTEND:" + isoDay(2) + "T10:00\r\n"), std::string::npos);
    EXPECT_EQ(stored.find("19700101"), std::string::npos);
}

// FREQ=MINUTELY;INTERVAL=30 made one groupware schedule per occurrence, thousands in one run.
TEST(SyncDamagedText, ADividedSeriesOverTheLimitIsNotSentAndTheRunGoesOn) {
    SyncHome home;
    home.putCalendarEvents(vevent("flood@client", "Flood", 1, "RRULE:FREQ=MINUTELY;INTERVAL=30\r\n") +
                           vevent("single@client", "Single", 2, ""));
    home.sync();
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Single|" + isoDay(2) + "T09:00:00|" + isoDay(2) + "T09:30:00"}));
    EXPECT_EQ(home.links().size(), 2u);
    EXPECT_TRUE(hasRow(home, "11000021",
                       "cybozu schedule add exception. [From Calendar To Cybozu Exception: DIVIDED SCHEDULES OVER "
                       "LIMIT MAPKEY[u:flood@client]"));
    EXPECT_NE(home.log().find("ADD CYBOZU EXCEPTION MESSAGE[From Calendar To Cybozu Exception: DIVIDED SCHEDULES OVER "
                              "LIMIT MAPKEY[u:flood@client] COUNT["),
              std::string::npos);
}

TEST(SyncDamagedText, TheLimitOfADividedSeriesIsASetting) {
    struct Case {
        const char* limit;
        const char* count;
        std::size_t schedules;
    };
    // A value that is no whole number leaves the default.
    for (const Case& c : {Case{"2", "2", 2u}, Case{"2", "3", 0u}, Case{"2 days", "3", 3u}}) {
        SCOPED_TRACE(std::string(c.limit) + " " + c.count);
        SyncHome home({std::string("DIVIDED_SCHEDULE_LIMIT=") + c.limit});
        home.putCalendarEvents(
            vevent("daily@client", "Daily", 1, std::string("RRULE:FREQ=DAILY;COUNT=") + c.count + "\r\n"));
        home.sync();
        EXPECT_EQ(home.liveSchedules().size(), c.schedules);
        EXPECT_EQ(hasRow(home, "11000021", "cybozu schedule add exception."), c.schedules == 0);
    }
}

}  // namespace synctest
