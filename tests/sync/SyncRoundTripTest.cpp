// End to end: the program's application for one user against the groupware emulator's CGI
// program installed as ag.exe, with a real home tree. What reaches each side, the link rows,
// and that a second run changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarProperty.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/CalendarRowText.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

// Builds the JSON of a normal schedule for member user 7 with one start and end on the given day.
// extra is pasted after the datetimes array, inside the closing brace, so it must begin with a
// comma and hold whole key-value pairs.
std::string timedSchedule(const std::string& detail, int day, const std::string& from, const std::string& to,
                          const std::string& extra = std::string()) {
    return "{\"event_type\": \"normal\", \"detail\": \"" + detail +
           "\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}], \"datetimes\": [{\"start\": \"" + isoDay(day) +
           "T" + from + "\", \"end\": \"" + isoDay(day) + "T" + to + "\"}]" + extra + "}";
}

// Builds the text of one VEVENT with Tokyo start and end times. LAST-MODIFIED defaults to a fixed
// stamp, so the same arguments always give the same text.
std::string vevent(const std::string& uid, const std::string& summary, int day, const std::string& from,
                   const std::string& to, const std::string& lastModified = "20200101T000000Z") {
    return VEventText(uid)
        .start(tokyoAt(day, from))
        .end(tokyoAt(day, to))
        .summary(summary)
        .lastModified(lastModified)
        .text();
}

int countLinks(const std::vector<Orvy::DB::CalendarLinkPtr>& links, const std::string& type) {
    int n = 0;
    for (const auto& link : links) n += link->link_type == type ? 1 : 0;
    return n;
}

// Rewrites one event of the stored calendar through the model, as a calendar client would.
template <class Edit>
void editStoredEvent(SyncHome& home, const std::string& summary, Edit edit) {
    // Reads the stored calendar and applies edit to every event with that summary, or to none if
    // nothing matches. It then saves the data and cache pair and writes both back to the row, so
    // the next run finds them as a client's change.
    auto calendar = home.calendar();
    for (auto* event : events(*calendar))
        if (event->getSummary() == summary) edit(*calendar, *event);
    std::string data, cache;
    Orvy::saveCalendarCache(*calendar, data, cache);
    home.putCalendarRow(data, cache);
}

TEST(SyncRoundTrip, GroupwareScheduleReachesTheCalendarWithTwoLinkRowsAndStaysSingle) {
    SyncHome home;
    const std::string sid = home.addSchedule(timedSchedule("Design review", 2, "10:00:00", "11:30:00"));
    home.sync();

    // A groupware schedule comes in as one event with its times in Asia/Tokyo. From 10:00 to 11:30
    // on day 2 gives the texts T100000 and T113000.
    auto calendar = home.calendar();
    ASSERT_EQ(events(*calendar).size(), 1u);
    iCal::CICalendarVEvent& event = *events(*calendar).front();
    EXPECT_EQ(event.getSummary(), "Design review");
    EXPECT_EQ(event.getStart().getText(), compactDay(2) + "T100000");
    EXPECT_EQ(event.getStart().getTimezoneID(), "Asia/Tokyo");
    EXPECT_EQ(event.getEnd().getText(), compactDay(2) + "T113000");

    const auto links = home.links();
    ASSERT_EQ(links.size(), 2u);
    // Each pair is two rows that point at each other. The ICALENDAR row keys the event's map key
    // to the schedule id, and the CYBOZU row goes the other way round, with its update time in UTC
    // and its start as local text.
    for (const auto& link : links) {
        EXPECT_EQ(link->pear_type, "SINGLE_TO_SINGLE");
        EXPECT_EQ(link->status, 10);
        if (link->link_type == "ICALENDAR") {
            EXPECT_EQ(link->link_id, event.getMapKey());
            EXPECT_EQ(link->pear_id, sid);
        } else {
            EXPECT_EQ(link->link_id, sid);
            EXPECT_EQ(link->pear_id, event.getMapKey());
            EXPECT_EQ(link->update_tz.back(), 'Z');
            EXPECT_EQ(link->start_tz, compactDay(2) + "T100000");
        }
    }
    EXPECT_EQ(home.calendarRow()->status, 1);

    // The stored data is compared byte for byte, so a second run that rewrote the calendar in any
    // way, even with the same events, would fail here.
    const std::string dataAfterFirst = home.calendarRow()->data;
    home.sync();
    EXPECT_EQ(events(*home.calendar()).size(), 1u);
    EXPECT_EQ(home.links().size(), 2u);
    EXPECT_EQ(home.liveSchedules().size(), 1u);
    EXPECT_EQ(home.calendarRow()->data, dataAfterFirst) << "a second run changes nothing";
}

TEST(SyncRoundTrip, CalendarEventReachesTheGroupwareOnceAndIsLinked) {
    SyncHome home;
    home.putCalendarEvents(vevent("ev-1@client", "Dentist", 3, "150000", "160000"));
    home.sync();

    // liveSchedules gives each groupware schedule as its summary, start and end joined by '|',
    // with the times in the groupware's ISO form.
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Dentist|" + isoDay(3) + "T15:00:00|" + isoDay(3) + "T16:00:00"}));
    const auto links = home.links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(countLinks(links, "ICALENDAR"), 1);
    EXPECT_EQ(countLinks(links, "CYBOZU"), 1);

    home.sync();
    EXPECT_EQ(home.liveSchedules().size(), 1u) << "no duplicate on the second run";
    EXPECT_EQ(events(*home.calendar()).size(), 1u);
    EXPECT_EQ(home.links().size(), 2u);
}

TEST(SyncRoundTrip, ChangesOnEachSideAreCarriedOver) {
    SyncHome home;
    const std::string sid = home.addSchedule(timedSchedule("Standup", 1, "09:00:00", "09:15:00"));
    home.putCalendarEvents(vevent("ev-2@client", "Lunch", 1, "120000", "130000"));
    home.sync();
    ASSERT_EQ(home.liveSchedules().size(), 2u);

    // Groupware side changed.
    home.emulator({"modify-schedule", "--id", sid, "--json",
                   "{\"detail\": \"Standup (moved)\", \"datetimes\": [{\"start\": \"" + isoDay(1) +
                       "T09:30:00\", \"end\": \"" + isoDay(1) + "T09:45:00\"}]}"});
    // Calendar side changed.
    editStoredEvent(home, "Lunch", [](iCal::CICalendar&, iCal::CICalendarVEvent& event) {
        event.setSummary("Lunch with Sato");
        event.updateLastModified();
    });
    home.sync();

    bool sawStandup = false;
    auto changed = home.calendar();
    for (auto* event : events(*changed)) {
        if (event->getSummary() == "Standup (moved)") {
            sawStandup = true;
            EXPECT_EQ(event->getStart().getText(), compactDay(1) + "T093000");
        }
    }
    EXPECT_TRUE(sawStandup);
    // Each side carries the other's change: the calendar's new summary keeps its times, and the
    // groupware's move from 09:00 to 09:30 reaches the event. Two linked pairs give four link
    // rows.
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Lunch with Sato|" + isoDay(1) + "T12:00:00|" + isoDay(1) + "T13:00:00",
                                        "Standup (moved)|" + isoDay(1) + "T09:30:00|" + isoDay(1) + "T09:45:00"}));
    EXPECT_EQ(events(*home.calendar()).size(), 2u);
    EXPECT_EQ(home.links().size(), 4u);

    // A further run must not apply either change again, which would rewrite the stored data.
    const std::string data = home.calendarRow()->data;
    home.sync();
    EXPECT_EQ(home.calendarRow()->data, data) << "applied changes are not seen again";
    EXPECT_EQ(home.liveSchedules().size(), 2u);
}

TEST(SyncRoundTrip, WhenBothSidesChangedTheNewerSideWins) {
    struct Case {
        const char* lastModified;  // the event's new LAST-MODIFIED
        const char* expected;      // what both sides hold afterwards
    };
    const Case cases[] = {
        {"20990101T000000Z", "from calendar"},   // the calendar's change is later than the groupware's
        {"20000101T000000Z", "from groupware"},  // the groupware's change is later
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastModified);
        SyncHome home;
        const std::string sid = home.addSchedule(timedSchedule("Original", 4, "13:00:00", "14:00:00"));
        home.sync();
        home.emulator({"modify-schedule", "--id", sid, "--json", "{\"detail\": \"from groupware\"}"});
        // The old LAST-MODIFIED is removed before the new one is added, so the event holds one
        // stamp, the one of this case.
        editStoredEvent(home, "Original", [&](iCal::CICalendar&, iCal::CICalendarVEvent& event) {
            event.setSummary("from calendar");
            event.removeProperties("LAST-MODIFIED");
            iCal::CICalendarDateTime stamp;
            stamp.parse(c.lastModified);
            event.addProperty(iCal::CICalendarProperty("LAST-MODIFIED", stamp));
        });
        home.sync();
        auto calendar = home.calendar();
        ASSERT_EQ(events(*calendar).size(), 1u);
        EXPECT_EQ(events(*calendar).front()->getSummary(), c.expected);
        ASSERT_EQ(home.liveSchedules().size(), 1u);
        // Compares the head of the schedule's summary|start|end text with the expected summary;
        // for "from calendar" that is the first 13 characters.
        EXPECT_EQ(home.liveSchedules().front().substr(0, std::string(c.expected).size()), c.expected);
    }
}

TEST(SyncRoundTrip, RemovalsOnEachSideAreCarriedOver) {
    SyncHome home;
    const std::string gone = home.addSchedule(timedSchedule("Cancelled in groupware", 5, "10:00:00", "11:00:00"));
    home.addSchedule(timedSchedule("Kept", 5, "12:00:00", "13:00:00"));
    home.putCalendarEvents(vevent("ev-3@client", "Deleted in calendar", 6, "100000", "110000"));
    home.sync();
    ASSERT_EQ(home.liveSchedules().size(), 3u);
    ASSERT_EQ(events(*home.calendar()).size(), 3u);

    // One schedule is deleted in the groupware and one event is removed from the calendar in the
    // same round, so a single run must carry both removals.
    home.emulator({"delete-schedule", "--id", gone});
    editStoredEvent(home, "Deleted in calendar", [](iCal::CICalendar& calendar, iCal::CICalendarVEvent& event) {
        calendar.removeComponent(&event);
    });
    home.sync();

    auto calendar = home.calendar();
    ASSERT_EQ(events(*calendar).size(), 1u);
    EXPECT_EQ(events(*calendar).front()->getSummary(), "Kept");
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Kept|" + isoDay(5) + "T12:00:00|" + isoDay(5) + "T13:00:00"}));
    // Only the pair for Kept remains, which is two rows. The pairs of both removed items are
    // dropped.
    EXPECT_EQ(home.links().size(), 2u);
    const auto& records = calendar->getRecords();
    bool removedRecorded = false;
    for (const auto& record : records) removedRecorded = removedRecorded || record.second.getAction() == 4;
    EXPECT_TRUE(removedRecorded) << "the removal is in the change records";
}

TEST(SyncRoundTrip, AtTraceTheGroupwareIsDumpedBeforeAndAfterTheRun) {
    struct Case {
        const char* level;
        const char* fetches;
        bool dumped;
    } cases[] = {{"DEBUG", "1", false}, {"TRACE", "3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SyncHome home({}, c.level);
        home.addSchedule(timedSchedule("Seen", 1, "10:00:00", "11:00:00"));
        // Clearing the emulator's log first makes the count cover this run only.
        home.emulator({"log", "--clear"});
        home.sync();
        const std::string fetches = run(
            {"python3", "-c",
             "import json,sys; print(len([e for e in json.load(sys.stdin) if e['action'] == 'ScheduleGetEvents']))"},
            home.emulator({"log"}));
        // The Python output ends with a newline, so only its first line is compared.
        EXPECT_EQ(fetches.substr(0, fetches.find('\n')), c.fetches);
        EXPECT_EQ(home.log().find("SYNC BEFORE CYBOZU SCHEDULE START") != std::string::npos, c.dumped);
        EXPECT_EQ(home.log().find("SYNC AFTER CYBOZU SCHEDULE END") != std::string::npos, c.dumped);
        EXPECT_EQ(events(*home.calendar()).size(), 1u);
    }
}

TEST(SyncRoundTrip, ResynchronisationAdoptsEqualItemsInsteadOfCopying) {
    struct Case {
        const char* setting;
        std::size_t events;
        std::size_t schedules;
    } cases[] = {{"RESYNCHRONIZE=true", 1, 1}, {"RESYNCHRONIZE=false", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        SyncHome home({c.setting});
        // The same appointment on both sides, not linked (a home tree made anew, say).
        home.addSchedule(timedSchedule("Quarterly review", 6, "15:00:00", "16:00:00"));
        // The event's summary has a trailing space, yet with resynchronisation on it is still
        // taken as equal to the schedule.
        home.putCalendarEvents(vevent("qr@client", "Quarterly review ", 6, "150000", "160000"));
        home.sync();
        EXPECT_EQ(events(*home.calendar()).size(), c.events);
        EXPECT_EQ(home.liveSchedules().size(), c.schedules);
        home.sync();
        EXPECT_EQ(events(*home.calendar()).size(), c.events) << "stable on the next run";
        EXPECT_EQ(home.liveSchedules().size(), c.schedules);
    }
}

// Only an event at the very same times is adopted, however its times are written; an event of
// the same day at other times is not, and of two equal events the first is.
TEST(SyncRoundTrip, ResynchronisationAdoptsOnlyAnEventAtTheSameTimes) {
    const std::string day = compactDay(6);
    // 06:00Z to 07:00Z is 15:00 to 16:00 in Tokyo, so the UTC case matches the schedule. In the
    // second case, late ends at 16:30 and early starts at 14:30, so neither is adopted and a third
    // event is made, giving 3 events and 3 schedules. In the two equal events, b-second comes
    // first in the text yet a-first is expected, so the first in the text is not the one adopted.
    struct Case {
        const char* name;
        std::string events;
        std::size_t eventsAfter;
        const char* adopted;  // uid of the event linked to the schedule; empty: a new event
    } cases[] = {
        {"UTC notation",
         VEventText("utc").start(utc(day + "T060000")).end(utc(day + "T070000")).summary("Review").text(), 1, "utc"},
        {"other end, other start",
         VEventText("late").start(tokyoAt(6, "150000")).end(tokyoAt(6, "163000")).summary("Review").text() +
             VEventText("early").start(tokyoAt(6, "143000")).end(tokyoAt(6, "160000")).summary("Review").text(),
         3, ""},
        {"two equal events",
         VEventText("b-second").start(tokyoAt(6, "150000")).end(tokyoAt(6, "160000")).summary("Review").text() +
             VEventText("a-first").start(tokyoAt(6, "150000")).end(tokyoAt(6, "160000")).summary("Review").text(),
         2, "a-first"},
        {"floating notation",
         VEventText("floating")
             .start(testsupport::floating(day + "T150000"))
             .end(testsupport::floating(day + "T160000"))
             .summary("Review")
             .text(),
         1, "floating"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncHome home({"RESYNCHRONIZE=true"});
        const std::string sid = home.addSchedule(timedSchedule("Review", 6, "15:00:00", "16:00:00"));
        home.putCalendarEvents(c.events);
        home.sync();
        auto calendar = home.calendar();
        EXPECT_EQ(events(*calendar).size(), c.eventsAfter);
        EXPECT_EQ(home.liveSchedules().size(), c.eventsAfter);
        // Finds the UID of the event whose map key is the link_id of the ICALENDAR row that points
        // at the schedule. It stays empty when no such row or event exists.
        std::string linkedUid;
        for (const auto& link : home.links())
            for (auto* event : events(*calendar))
                if (link->link_type == "ICALENDAR" && link->pear_id == sid && link->link_id == event->getMapKey())
                    linkedUid = event->getUID();
        // A non-empty adopted names the expected UID. Otherwise the linked event must be a new
        // one, its UID found in none of the input events. "UID:" and the line end are included, so
        // a UID that is only part of another does not match.
        if (*c.adopted)
            EXPECT_EQ(linkedUid, c.adopted);
        else
            EXPECT_EQ(c.events.find("UID:" + linkedUid + "\r\n"), std::string::npos) << linkedUid;
    }
}

}  // namespace
}  // namespace synctest

namespace synctest {
namespace {

// The program itself, as a child process: exit code 0 and the schedule in the calendar; exit code
// -1 (255) and the row untouched when the calendar row cannot be read.
TEST(SyncProgram, SynchronisesTheUserNamedOnTheCommandLine) {
    // The built program is found through the VESK_BINARY_DIR environment variable.
    const std::string program = std::string(std::getenv("VESK_BINARY_DIR")) + "/vesk_dn";
    SyncHome home;
    home.addSchedule(timedSchedule("From the program", 2, "09:00:00", "10:00:00"));
    run({program, "-h", home.path(), "-u", std::to_string(home.usersId())});
    auto calendar = home.calendar();
    ASSERT_EQ(events(*calendar).size(), 1u);
    EXPECT_EQ(events(*calendar).front()->getSummary(), "From the program");
    EXPECT_EQ(home.links().size(), 2u);

    // A VCALENDAR cut off inside its event, with no END lines, is written with an empty cache, so
    // the row cannot be read.
    const std::string broken = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:y\r\n";
    home.putCalendarRow(broken, std::string());
    // run must throw std::runtime_error for the failed program. The row must still hold the broken
    // text byte for byte, so nothing was written over it.
    EXPECT_THROW(run({program, "-h", home.path(), "-u", std::to_string(home.usersId())}), std::runtime_error);
    EXPECT_EQ(home.calendarRow()->data, broken);
}

}  // namespace
}  // namespace synctest
