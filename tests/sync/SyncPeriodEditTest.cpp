// End to end: calendar edits that take a linked item out of the synchronisation period still
// reach the groupware, which holds the item inside it; a change that is not sent is never
// recorded as written.
#include <gtest/gtest.h>
#include <time.h>

#include <string>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/support/CalendarEdits.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

// 0 Sunday .. 6 Saturday, the groupware's week numbers.
int weekdayOf(int offsetDays) {
    // Shifts the current time by nine hours to Tokyo's UTC+9 and by whole days, then reads the
    // weekday of that moment in UTC, which is the Tokyo weekday. For example, at 20:00 UTC on a
    // Monday, weekdayOf(0) sees 05:00 on Tuesday and returns 2.
    const time_t at = ::time(nullptr) + 9 * 3600 + static_cast<time_t>(offsetDays) * 86400;
    struct tm fields {};
    gmtime_r(&at, &fields);
    return fields.tm_wday;
}

// Returns update_tz of the first ICALENDAR link row, or an empty string when there is none, so a
// test can see whether a run recorded a calendar change.
std::string calendarLinkTime(const SyncHome& home) {
    for (const auto& link : home.links())
        if (link->link_type == "ICALENDAR") return link->update_tz;
    return std::string();
}

TEST(SyncPeriodEdit, AnEventMovedOutOfThePeriodInTheCalendarIsMovedInTheGroupware) {
    SyncHome home;
    home.putCalendarEvents(VEventText("trip@client")
                               .start(tokyoAt(5, "100000"))
                               .end(tokyoAt(5, "110000"))
                               .summary("Supplier visit")
                               .text());
    home.sync();
    ASSERT_EQ(home.liveSchedules().size(), 1u);

    // The new times lie 150 days ahead. stampEdited marks the event as edited so the run treats it
    // as a calendar-side change to carry to the groupware.
    editCalendar(home, [](iCal::CICalendar& calendar) {
        iCal::CICalendarVEvent* event = findBySummary(calendar, "Supplier visit");
        event->setTiming(tokyoTime(150, "100000"), tokyoTime(150, "110000"));
        stampEdited(*event);
    });
    home.sync();
    const std::vector<std::string> moved = {"Supplier visit|" + isoDay(150) + "T10:00:00|" + isoDay(150) + "T11:00:00"};
    EXPECT_EQ(home.liveSchedules(), moved);
    // The ICALENDAR link row must carry the fixed stamp the test expects, which shows the edit was
    // recorded as written.
    EXPECT_EQ(calendarLinkTime(home), "20300101T000000Z");

    // A third run checks that the move is settled: the schedule keeps the new times and the
    // calendar still holds one event, not a copy.
    home.sync();
    EXPECT_EQ(home.liveSchedules(), moved) << "a later run changes nothing";
    EXPECT_EQ(home.calendar()->getVEventDB().size(), 1u);
}

TEST(SyncPeriodEdit, AChangeNotSentBecauseTheScheduleLiesOutsideThePeriodIsNotRecorded) {
    SyncHome home;
    const std::string sid = home.addSchedule(
        "{\"event_type\": \"normal\", \"detail\": \"Audit\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}], "
        "\"datetimes\": [{\"start\": \"" +
        isoDay(5) + "T10:00:00\", \"end\": \"" + isoDay(5) + "T11:00:00\"}]}");
    home.sync();
    // The groupware moves it far ahead; the calendar follows.
    home.emulator({"modify-schedule", "--id", sid, "--json",
                   "{\"datetimes\": [{\"start\": \"" + isoDay(150) + "T10:00:00\", \"end\": \"" + isoDay(150) +
                       "T11:00:00\"}]}"});
    home.sync();
    {
        auto calendar = home.calendar();
        ASSERT_EQ(findBySummary(*calendar, "Audit")->getStart().getText(), compactDay(150) + "T100000");
    }
    // This is the link time after the groupware's move was applied. The unsent edit below must
    // leave it as it is.
    const std::string recorded = calendarLinkTime(home);

    // Both the schedule and the edited event lie beyond the period: nothing is sent.
    editCalendar(home, [](iCal::CICalendar& calendar) {
        iCal::CICalendarVEvent* event = findBySummary(calendar, "Audit");
        event->setSummary("Audit (external)");
        stampEdited(*event);
    });
    home.clearLog();
    home.sync();
    // The run must log the out-of-period update message, compared in the form sjis() gives.
    EXPECT_NE(home.log().find(sjis("同期範囲外のスケジュール更新です")), std::string::npos);
    EXPECT_EQ(home.liveSchedules(),
              std::vector<std::string>({"Audit|" + isoDay(150) + "T10:00:00|" + isoDay(150) + "T11:00:00"}));
    EXPECT_EQ(calendarLinkTime(home), recorded) << "the unsent change stays pending";
}

TEST(SyncPeriodEdit, ASeriesEndedBeforeThePeriodInTheCalendarIsEndedInTheGroupware) {
    SyncHome home;
    // A weekly repeat on the weekday of 54 days ago, starting that day, with an empty end_date, so
    // it has no end.
    home.addSchedule(
        "{\"event_type\": \"repeat\", \"detail\": \"Gym\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}],"
        " \"repeat_info\": {\"condition\": {\"type\": \"week\", \"week\": \"" +
        std::to_string(weekdayOf(-54)) + "\", \"start_date\": \"" + isoDay(-54) +
        "\", \"end_date\": \"\", \"start_time\": \"07:00:00\", "
        "\"end_time\": \"08:00:00\", \"day\": \"\"}, \"exclusive_datetimes\": []}}");
    home.sync();
    ASSERT_EQ(home.calendar()->getVEventDB().size(), 1u);

    editCalendar(home, [](iCal::CICalendar& calendar) {
        iCal::CICalendarVEvent* event = findBySummary(calendar, "Gym");
        // The recurrence set is copied, its first rule is given an UNTIL, and the copy is set back
        // on the event. Changing the copy alone would leave the event as it was.
        iCal::CICalendarRecurrenceSet set = *event->getRecurrenceSet();
        iCal::CICalendarDateTime until;
        // UNTIL is midnight UTC of day -44. Occurrences fall on days -54, -47, -40 and so on, so
        // the one at -47 stays and those from -40 on drop out, which bounds the checks below.
        until.parse(compactDay(-44) + "T000000Z");
        set.getRules().front().setUntil(until);
        event->setRecurrence(set);
        stampEdited(*event);
    });
    home.sync();
    home.sync();

    const std::string endDate = home.storedSchedules().at(0).condition.value().endDate;
    EXPECT_FALSE(endDate.empty()) << "the repeat is ended";
    EXPECT_GE(endDate, isoDay(-47)) << "its occurrence 47 days ago stays";
    EXPECT_LE(endDate, isoDay(-44));
    EXPECT_EQ(calendarLinkTime(home), "20300101T000000Z");
}

}  // namespace
}  // namespace synctest
