// End to end: what the synchronisation does when something fails. No answer from the groupware
// never counts as a removed schedule; a failed item costs a WARN line and a log-table row and the
// run goes on; the calendar row is stored after a failed run and left alone when it cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "api/CybozuAPIClient.hpp"
#include "app/CodePage.hpp"
#include "app/Exception.hpp"
#include "db/ServiceManager.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/CalendarRowText.hpp"
#include "sync/CybozuSyncProcApplication.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

// Builds the JSON of a one-day timed schedule whose only member is user 7, with start and end on
// isoDay(day) joined by "T" to the given times. For example, day 2 with "10:00:00" and "11:00:00"
// gives isoDay(2)+"T10:00:00" to isoDay(2)+"T11:00:00". detail is pasted in as it stands, so it
// must hold no quote or backslash.
std::string timedSchedule(const std::string& detail, int day, const std::string& from, const std::string& to) {
    return "{\"event_type\": \"normal\", \"detail\": \"" + detail +
           "\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}], \"datetimes\": [{\"start\": \"" + isoDay(day) +
           "T" + from + "\", \"end\": \"" + isoDay(day) + "T" + to + "\"}]}";
}

// Builds the text of one VEVENT; from and to are compact times such as "130000", which tokyoAt
// joins to the day.
std::string vevent(const std::string& uid, const std::string& summary, int day, const std::string& from,
                   const std::string& to) {
    return VEventText(uid).start(tokyoAt(day, from)).end(tokyoAt(day, to)).summary(summary).text();
}

// Sorts the summaries so tests can compare them with a literal vector whatever order the event map
// keeps.
std::vector<std::string> summaries(SyncHome& home) {
    auto calendar = home.calendar();
    std::vector<std::string> found;
    for (const auto& entry : calendar->getVEventDB())
        found.push_back(dynamic_cast<iCal::CICalendarVEvent*>(entry.second)->getSummary());
    std::sort(found.begin(), found.end());
    return found;
}

// Takes the first stored event with that summary out of the calendar and writes the calendar back
// to its row, so the next run sees the event as gone on the calendar side. When no summary
// matches, the calendar is stored back unchanged.
void removeStoredEvent(SyncHome& home, const std::string& summary) {
    auto calendar = home.calendar();
    for (const auto& entry : calendar->getVEventDB()) {
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(entry.second);
        if (event->getSummary() == summary) {
            calendar->removeComponent(event);
            // Only the first match is removed.
            break;
        }
    }
    std::string data, cache;
    // data and cache are outputs here; the row is stored with the pair that saveCalendarCache
    // fills in.
    Orvy::saveCalendarCache(*calendar, data, cache);
    home.putCalendarRow(data, cache);
}

// True when some log-table row has exactly this code and level and a message that begins with
// messageStart. compare(0, n, s) == 0 is a prefix test, so longer messages match too, and an empty
// messageStart matches any message.
bool hasRow(const SyncHome& home, const std::string& code, int level, const std::string& messageStart) {
    for (const auto& row : home.logRows())
        if (row->code == code && row->level == level && row->message.compare(0, messageStart.size(), messageStart) == 0)
            return true;
    return false;
}

TEST(SyncFault, NoAnswerToTheLookupOfALinkedScheduleRemovesNothing) {
    // The schedule is really gone, but the groupware cannot be heard: nothing may be concluded.
    for (const char* kind : {"close", "malformed", "http_status"}) {
        SCOPED_TRACE(kind);
        SyncHome home;
        const std::string sid = home.addSchedule(timedSchedule("Board meeting", 2, "10:00:00", "11:00:00"));
        // The first run creates the schedule's pair, and the stored calendar gets the event.
        home.sync();
        ASSERT_EQ(summaries(home), std::vector<std::string>({"Board meeting"}));
        home.emulator({"delete-schedule", "--id", sid});
        // With --always every lookup in the next run fails, not just the first one.
        home.emulator({"inject", "--action", "ScheduleGetEventsById", "--kind", kind, "--always"});
        // Clearing the log first means the "[W]" check below sees only this run's lines.
        home.clearLog();
        home.sync();
        EXPECT_EQ(summaries(home), std::vector<std::string>({"Board meeting"}));
        // A pair is two link rows, so a size of 2 means the pair survived the failed lookup.
        EXPECT_EQ(home.links().size(), 2u);
        EXPECT_NE(home.log().find("[W]"), std::string::npos);

        // Once the lookups are answered again, the deletion made before the fault must still reach
        // the calendar.
        home.emulator({"clear-injections"});
        home.sync();
        EXPECT_TRUE(summaries(home).empty()) << "once the groupware answers, the removal is carried over";
        EXPECT_TRUE(home.links().empty());
    }
}

TEST(SyncFault, AFaultAnswerToTheLookupOfALinkedScheduleRemovesNothing) {
    // The schedule lives on beyond the period, so only a lookup by id sees it; a fault that is not
    // about the schedule must not be taken for its removal.
    for (const char* fault : {"10099", "19108"}) {
        SCOPED_TRACE(fault);
        SyncHome home;
        const std::string sid = home.addSchedule(timedSchedule("Quarterly review", 2, "10:00:00", "11:00:00"));
        home.sync();
        ASSERT_EQ(summaries(home), std::vector<std::string>({"Quarterly review"}));
        // Moving the schedule to day 200 puts it beyond the period, so only the lookup by id can
        // still find it.
        home.emulator({"modify-schedule", "--id", sid, "--json",
                       "{\"datetimes\": [{\"start\": \"" + isoDay(200) + "T10:00:00\", \"end\": \"" + isoDay(200) +
                           "T11:00:00\"}]}"});
        home.emulator(
            {"inject", "--action", "ScheduleGetEventsById", "--kind", "soap_fault", "--value", fault, "--always"});
        home.sync();
        EXPECT_EQ(summaries(home), std::vector<std::string>({"Quarterly review"}));
        EXPECT_EQ(home.links().size(), 2u);
        // One live schedule means the run neither removed the moved schedule nor added a second
        // copy.
        EXPECT_EQ(home.liveSchedules().size(), 1u);
    }
}

TEST(SyncFault, AFaultForAnUnknownScheduleRemovesNothing) {
    // Servers may answer an unknown id with a fault whose code we cannot know; only an answer that
    // leaves the schedule out is taken for its removal, so the pair stays and the item fails.
    SyncHome home;
    // With this setting the emulator answers a lookup of an unknown id with a fault instead of
    // leaving the id out of its answer.
    home.emulator({"set", "missing_ids", "fault"});
    const std::string sid = home.addSchedule(timedSchedule("Offsite", 3, "09:00:00", "17:00:00"));
    home.sync();
    ASSERT_EQ(summaries(home), std::vector<std::string>({"Offsite"}));
    home.emulator({"delete-schedule", "--id", sid});
    home.sync();
    EXPECT_EQ(summaries(home), std::vector<std::string>({"Offsite"}));
    EXPECT_EQ(home.links().size(), 2u);
    // No live schedule means the event kept in the calendar was not sent back to the groupware as
    // a new schedule.
    EXPECT_TRUE(home.liveSchedules().empty()) << "nothing was added back to the groupware";
}

// This is the same scenario without the fault setting: the answer leaves the id out, so the event
// and both link rows go.
TEST(SyncFault, AnAnswerWithoutTheScheduleCountsAsItsRemoval) {
    SyncHome home;
    const std::string sid = home.addSchedule(timedSchedule("Offsite", 3, "09:00:00", "17:00:00"));
    home.sync();
    ASSERT_EQ(summaries(home), std::vector<std::string>({"Offsite"}));
    home.emulator({"delete-schedule", "--id", sid});
    home.sync();
    EXPECT_TRUE(summaries(home).empty());
    EXPECT_TRUE(home.links().empty());
}

TEST(SyncFault, ADeleteWithoutAnswerKeepsThePairForTheNextRun) {
    SyncHome home;
    // The event starts on the calendar side, so the first run adds it to the groupware.
    home.putCalendarEvents(vevent("ev-10@client", "Workshop", 3, "130000", "170000"));
    home.sync();
    ASSERT_EQ(home.liveSchedules().size(), 1u);
    removeStoredEvent(home, "Workshop");
    // Both the remove action and the leave action are made to fail, so the deletion fails
    // whichever of the two the run sends.
    home.emulator({"inject", "--action", "ScheduleRemoveEvents", "--kind", "close", "--always"});
    home.emulator({"inject", "--action", "ScheduleLeaveEvents", "--kind", "close", "--always"});
    home.sync();
    EXPECT_EQ(home.liveSchedules().size(), 1u);
    EXPECT_EQ(home.links().size(), 2u) << "the pair is kept, so the schedule does not come back as new";
    EXPECT_TRUE(summaries(home).empty());
    // A row with this code, this level and this message start is what the failed removal leaves
    // behind.
    EXPECT_TRUE(hasRow(home, "11000026", 40, "cybozu schedule remove exception. ["));

    // With the injections cleared, the kept pair lets the next run finish the deletion instead of
    // treating the schedule as new.
    home.emulator({"clear-injections"});
    home.sync();
    EXPECT_TRUE(home.liveSchedules().empty());
    EXPECT_TRUE(home.links().empty());
    EXPECT_TRUE(summaries(home).empty());
}

TEST(SyncFault, AFailedItemWritesAWarnLineAndARowAndTheRunGoesOn) {
    SyncHome home;
    home.putCalendarEvents(vevent("ev-11@client", "First", 1, "090000", "100000") +
                           vevent("ev-12@client", "Second", 1, "110000", "120000"));
    // --times 1 fails only the first addition, so the second event of the same run still goes
    // through.
    home.emulator({"inject", "--action", "ScheduleAddEvents", "--kind", "soap_fault", "--times", "1"});
    home.sync();
    EXPECT_EQ(home.liveSchedules().size(), 1u);
    EXPECT_TRUE(hasRow(home, "11000021", 40,
                       "cybozu schedule add exception. [Operation Exception: CybozuAPIClient::addCybozuSchedule(7) "
                       "fault[10099]]"));
    EXPECT_NE(home.log().find("ADD CYBOZU EXCEPTION MESSAGE[Operation Exception: CybozuAPIClient::addCybozuSchedule(7) "
                              "fault[10099]]"),
              std::string::npos);

    // The next run tries the failed item again, which leaves two schedules and four link rows (two
    // pairs).
    home.sync();
    EXPECT_EQ(home.liveSchedules().size(), 2u) << "the failed item is tried again";
    EXPECT_EQ(home.links().size(), 4u);
}

TEST(SyncFault, AFailedAddSaysWhetherTheGroupwareRefusedOrDidNotAnswer) {
    // Each injection kind is paired with the tail its row message must end its prefix with: the
    // code for a fault, and " no answer]" for an answer that cannot be read.
    const std::pair<const char*, const char*> cases[] = {{"soap_fault", " fault[10099]]"},
                                                         {"malformed", " no answer]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        SyncHome home;
        home.putCalendarEvents(vevent("ev-16@client", "Refused", 1, "090000", "100000"));
        home.emulator({"inject", "--action", "ScheduleAddEvents", "--kind", c.first});
        home.sync();
        EXPECT_TRUE(hasRow(home, "11000021", 40,
                           std::string("cybozu schedule add exception. [Operation Exception: "
                                       "CybozuAPIClient::addCybozuSchedule(7)") +
                               c.second));
    }
}

TEST(SyncFault, AnAnswerLostAfterTheAddIsNotAddedTwice) {
    SyncHome home;
    home.putCalendarEvents(vevent("ev-13@client", "Interview", 4, "140000", "150000"));
    // --after-action lets the groupware carry out the addition and then drops the connection, so
    // the run never learns the new id.
    home.emulator({"inject", "--action", "ScheduleAddEvents", "--kind", "close", "--after-action"});
    home.sync();
    ASSERT_EQ(home.liveSchedules().size(), 1u) << "the groupware made the schedule; the answer was lost";
    // No links exist because the run never received the new schedule's id.
    EXPECT_TRUE(home.links().empty());
    home.sync();
    // The second run finds the equal schedule and links it rather than adding another.
    EXPECT_EQ(home.liveSchedules().size(), 1u) << "the equal schedule is adopted, not made again";
    EXPECT_EQ(home.links().size(), 2u);
}

TEST(SyncFault, AnAnswerLostAfterTheAddOfAnOccurrenceIsNotAddedTwice) {
    SyncHome home;
    // The series has three occurrences two days apart, on days 1, 3 and 5, each 18:00 to 19:00.
    home.putCalendarEvents(VEventText("lost@client")
                               .start(tokyoAt(1, "180000"))
                               .end(tokyoAt(1, "190000"))
                               .rule("FREQ=DAILY;INTERVAL=2;COUNT=3")
                               .summary("Course")
                               .text());
    home.emulator({"inject", "--action", "ScheduleAddEvents", "--kind", "close", "--after-action"});
    home.sync();
    ASSERT_EQ(home.liveSchedules().size(), 1u) << "the groupware made the first one; the answer was lost";
    // Two more runs are made; the check below only needs the state after the last one: each
    // occurrence must be held once.
    home.sync();
    home.sync();
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Course|" + isoDay(1) + "T18:00:00|" + isoDay(1) + "T19:00:00",
                                        "Course|" + isoDay(3) + "T18:00:00|" + isoDay(3) + "T19:00:00",
                                        "Course|" + isoDay(5) + "T18:00:00|" + isoDay(5) + "T19:00:00"}));
    EXPECT_EQ(home.links().size(), 4u);
}

// The run sends only what the client's period check takes; should the two ever disagree, the
// addition is no success: the run fails naming the event, and the next one tries again.
TEST(SyncFault, AnAdditionTheClientTurnsAwayAsOutsideThePeriodFailsTheRun) {
    SyncHome home;
    home.putCalendarEvents(vevent("ev-17@client", "Turned away", 2, "090000", "100000") +
                           vevent("ev-18@client", "Sent", 0, "090000", "100000"));
    // The test builds its own client and run instead of calling home.sync(), so that it can narrow
    // the client's period.
    Orvy::API::CybozuAPIClient client;
    // Ending the period on day 1 turns away ev-17 (day 2), while ev-18 (day 0) stays inside the
    // period.
    client.periodEndDate = std::stoi(compactDay(1));  // the client's own check ends before the first event
    Orvy::Service::UserService& users = Orvy::Service::serviceManager.getUserService();
    const Orvy::DB::UsersPtr row = users.getUsers(home.usersId());
    Orvy::CybozuSyncProcApplication run(&client, row.get(), users.getDesknetsUser(home.usersId()));
    // The run's calendar is filled from the stored row's data with an empty cache, before execute.
    Orvy::loadCalendarCache(home.calendarRow()->data, std::string(), run.getCalendar());
    // execute must throw; returning normally is reported as a failure.
    try {
        run.execute();
        ADD_FAILURE() << "the run ended as if it had done its work";
    } catch (const Orvy::Exception& e) {
        EXPECT_NE(e.message().find("MAPKEY"), std::string::npos);
        EXPECT_NE(e.message().find("u:ev-17@client"), std::string::npos) << e.message();
    }
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Sent|" + isoDay(0) + "T09:00:00|" + isoDay(0) + "T10:00:00"}))
        << "the other items of the run are done";
    const std::string log = home.log();
    EXPECT_NE(log.find("ADD CYBOZU REFUSED AS OUTSIDE THE PERIOD MAPKEY[u:ev-17@client]"), std::string::npos);
    EXPECT_NE(log.find("ADDITIONS REFUSED AS OUTSIDE THE PERIOD MAPKEYS[u:ev-17@client]"), std::string::npos);
    // The absence of this line shows that the turned-away event was never logged as added.
    EXPECT_EQ(log.find("ADDED CYBOZU [ SID[-1] ]"), std::string::npos);
    for (const auto& link : home.links()) EXPECT_NE(link->link_id, "u:ev-17@client") << "no pair for what was not sent";
}

TEST(SyncFault, TheCalendarRowIsStoredAfterAFailedRun) {
    // Each case holds the emulator command that causes the failure, the start that the log-table
    // row's message must have, and the error type that the log line names.
    struct Case {
        const char* name;
        std::vector<std::string> emulatorCommand;
        const char* messageStart;
        const char* errorType;
    };
    const Case cases[] = {
        {"log-in refused",
         {"set-password", "--login", "hanako", "--password", "changed"},
         "Application Initialize Exception [",
         "Application Initialize Exception"},
        {"period not fetched",
         {"inject", "--action", "ScheduleGetEvents", "--kind", "malformed", "--always"},
         "Application Initialize Exception [CybozuAPIClient::getCybozuSchedules() user_id[7]",
         "Application Initialize Exception"},
        // An HTTP error status leaves the operation as the root exception class.
        {"no reply to the period query",
         {"inject", "--action", "ScheduleGetEvents", "--kind", "close", "--always"},
         "OrvyException [",
         "OrvyException"},
        {"period answered with 500",
         {"inject", "--action", "ScheduleGetEvents", "--kind", "http_status", "--always"},
         "Exception",
         "Exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncHome home;
        home.putCalendarEvents(vevent("ev-14@client", "Kept", 2, "090000", "100000"));
        auto row = home.calendarRow();
        // Setting status 0 beforehand makes the check below show that the failed run wrote the
        // row, with status 1.
        row->status = 0;
        Orvy::Service::serviceManager.getUserService().saveCalendar(*row);
        home.emulator(c.emulatorCommand);
        home.sync();
        EXPECT_EQ(home.calendarRow()->status, 1);
        EXPECT_EQ(summaries(home), std::vector<std::string>({"Kept"}));
        EXPECT_TRUE(home.liveSchedules().empty());
        // The last case's prefix "Exception" also matches a longer message, such as one starting
        // "Exception [".
        EXPECT_TRUE(hasRow(home, "11101001", 50, c.messageStart));
        EXPECT_NE(home.log().find("USERSID[" + std::to_string(home.usersId()) + "] ERROR[" + c.errorType + "]"),
                  std::string::npos);
    }
}

TEST(SyncFault, AnHttpErrorInThePassesNamesTheOperationAndStatusInTheRow) {
    SyncHome home;
    home.putCalendarEvents(vevent("ev-15@client", "To send", 2, "090000", "100000"));
    // A 503 answer to the addition makes the failure come from an HTTP status rather than from a
    // fault.
    home.emulator({"inject", "--action", "ScheduleAddEvents", "--kind", "http_status", "--value", "503"});
    home.sync();
    std::vector<std::string> messages;
    for (const auto& row : home.logRows())
        if (row->code == "11101001" && row->level == 50) messages.push_back(row->message);
    // The failure must leave exactly one row with this code and level.
    ASSERT_EQ(messages.size(), 1u);
    // The expected start of the message holds the user's id and a text converted by utf8ToSjis,
    // then the action and the status "503 ". Whatever follows the status is not compared, apart
    // from the closing ']'.
    const std::string expected = "Exception [" +
                                 Orvy::utf8ToSjis("USERSID[" + std::to_string(home.usersId()) +
                                                  "] APIアクセス時にエラーレスポンスが返却されました。") +
                                 " action[ScheduleAddEvents] status[503 ";
    EXPECT_EQ(messages[0].compare(0, expected.size(), expected), 0) << messages[0];
    EXPECT_EQ(messages[0].back(), ']');
    // The row must not carry the user's password or login.
    EXPECT_EQ(messages[0].find(SyncHome::kPassword), std::string::npos);
    EXPECT_EQ(messages[0].find(SyncHome::kLogin), std::string::npos);
}

TEST(SyncFault, ACalendarRowThatCannotBeReadStopsTheUserBeforeAnythingChanges) {
    SyncHome home;
    home.addSchedule(timedSchedule("Not taken", 1, "10:00:00", "11:00:00"));
    // The calendar text stops before END:VEVENT and END:VCALENDAR, so it cannot be read.
    const std::string broken = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nSUMMARY:cut off\r\n";
    home.putCalendarRow(broken, std::string());
    EXPECT_THROW(home.sync(), Orvy::CalendarObjectException);
    // The row is left exactly as it was found, and no link row or groupware schedule was changed
    // before the throw.
    EXPECT_EQ(home.calendarRow()->data, broken);
    EXPECT_TRUE(home.links().empty());
    EXPECT_EQ(home.liveSchedules().size(), 1u);
}

}  // namespace
}  // namespace synctest
