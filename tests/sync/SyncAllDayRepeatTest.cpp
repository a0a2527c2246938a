// End to end: a groupware all-day repeat with an end becomes a series of dates that ends on that
// day, and a calendar edit of the series keeps the end and the last occurrence on both sides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ical/CICalendarRecurrenceSet.hpp"
#include "sync/support/CalendarEdits.hpp"
#include "sync/support/SyncHome.hpp"
#include "sync/support/ZoneTimes.hpp"

namespace synctest {
namespace {

// One case of the test; lastOccurrence is the day checked for the final instance and differs from
// last when the end day is not a repeat day: a weekly repeat from day 2 falls on days 2, 9, 16, 23
// and 30, so an end on day 25 leaves 23 as its last occurrence.
struct RepeatEdit {
    const char* name;
    const char* type;  // the repeat condition's type
    int last;          // the repeat's end day; it starts on day 2
    int lastOccurrence;
    int excluded;  // the edit excludes that day; 0: it retitles the series
};

// Lets gtest show a failing case by its name field instead of the struct's raw bytes.
void PrintTo(const RepeatEdit& edit, std::ostream* out) { *out << edit.name; }

class SyncAllDayRepeat : public ::testing::TestWithParam<RepeatEdit> {};

// A repeat's condition as the groupware holds it, and the days it excludes.
std::string conditionShown(const SyncHome& home) {
    const std::vector<StoredSchedule> schedules = home.storedSchedules();
    // Zero schedules, several, or one without a condition all give this text, so the final
    // comparison fails with a readable value.
    if (schedules.size() != 1 || !schedules.front().condition) return "not one repeat";
    std::string shown = schedules.front().condition->startDate + ".." + schedules.front().condition->endDate;
    for (const StoredSchedule::Span& exclusion : schedules.front().exclusions)
        shown += " without " + exclusion.start.substr(0, 10);
    return shown;
}

TEST_P(SyncAllDayRepeat, ACalendarEditKeepsTheRepeatsLastDay) {
    const RepeatEdit& c = GetParam();
    SyncHome home;
    // A weekly condition names the weekday of the start day 2; a daily one leaves the week field
    // empty.
    const std::string week = std::string(c.type) == "week" ? std::to_string(weekdayOf(2)) : std::string();
    home.addSchedule(
        "{\"event_type\": \"repeat\", \"detail\": \"Leave\", \"allday\": true, \"members\": [{\"type\": \"user\", "
        "\"id\": \"7\"}], \"repeat_info\": {\"condition\": {\"type\": \"" +
        std::string(c.type) + "\", \"week\": \"" + week + "\", \"day\": \"\", \"start_date\": \"" + isoDay(2) +
        "\", \"end_date\": \"" + isoDay(c.last) +
        "\", \"start_time\": \"\", \"end_time\": \"\"}, \"exclusive_datetimes\": []}}");
    // The first run brings the groupware repeat into the calendar, where it must be one event with
    // exactly one rule.
    home.sync();
    {
        auto calendar = home.calendar();
        ASSERT_EQ(events(*calendar).size(), 1u);
        const iCal::CICalendarRecurrenceSet* set = events(*calendar).front()->getRecurrenceSet();
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->getRules().size(), 1u);
        // The rule's UNTIL text must equal the groupware end day itself, not a day before or after
        // it.
        EXPECT_EQ(set->getRules().front().getUntil().getText(), compactDay(c.last)) << "UNTIL is a date";
    }

    editCalendar(home, [&](iCal::CICalendar& calendar) {
        iCal::CICalendarVEvent* event = findBySummary(calendar, "Leave");
        ASSERT_NE(event, nullptr);
        // Either edit changes only the series as a whole, so the repeat's start and end must come
        // through unchanged.
        if (c.excluded != 0) {
            iCal::CICalendarDateTime day;
            day.parse(compactDay(c.excluded));
            event->addExcludedDate(day);
        } else {
            event->setSummary("Leave (approved)");
        }
        stampEdited(*event);
    });
    // Several runs let the calendar edit reach the groupware and settle before the checks, and the
    // last check then requires that one more run writes nothing.
    for (int run = 0; run < 3; ++run) home.sync();
    EXPECT_EQ(conditionShown(home),
              isoDay(2) + ".." + isoDay(c.last) + (c.excluded != 0 ? " without " + isoDay(c.excluded) : std::string()));
    auto calendar = home.calendar();
    const std::string summary = c.excluded != 0 ? "Leave" : "Leave (approved)";
    // The last occurrence day must still hold exactly one instance carrying the current title.
    EXPECT_EQ(instancesOnDay(*calendar, c.lastOccurrence),
              std::vector<std::string>({summary + "@" + compactDay(c.lastOccurrence)}));
    ASSERT_EQ(events(*calendar).size(), 1u);
    EXPECT_EQ(events(*calendar).front()->getRecurrenceSet()->getRules().front().getUntil().getText(),
              compactDay(c.last));
    // The latest stored version stays the same only if the extra run made no groupware change.
    const long long version = home.latestScheduleVersion();
    home.sync();
    EXPECT_EQ(home.latestScheduleVersion(), version) << "a further run changes nothing";
}

// The lambda gives each instantiated case its name field as the test name.
INSTANTIATE_TEST_SUITE_P(DailyAndWeekly, SyncAllDayRepeat,
                         ::testing::Values(RepeatEdit{"DailyWithADayExcluded", "day", 16, 16, 5},
                                           RepeatEdit{"DailyRetitled", "day", 16, 16, 0},
                                           RepeatEdit{"WeeklyWithADayExcluded", "week", 23, 23, 9},
                                           RepeatEdit{"WeeklyEndingAfterItsLastDayRetitled", "week", 25, 23, 0}),
                         [](const ::testing::TestParamInfo<RepeatEdit>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace synctest
