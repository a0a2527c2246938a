// End to end: a home as an earlier version of the program left it, its link rows and the
// groupware's schedules written as that version wrote them, then runs of today's program. A
// series that version sent as one repeat, which today's mapping divides or puts on other Tokyo
// days, has its schedules replaced whole, with or without an edit in the groupware; pairs that
// already stand as today's mapping sends them are left alone.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ical/CICalendarRecurrenceSet.hpp"
#include "sync/support/SyncHome.hpp"
#include "sync/support/ZoneTimes.hpp"

namespace synctest {
namespace {

const char* const kKolkata =
    "BEGIN:VTIMEZONE\r\nTZID:Asia/Kolkata\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\n"
    "TZNAME:IST\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

// A month ahead is enough for the series here, and keeps the divided ones short.
const std::vector<std::string> kMonthAhead = {"SYNCHRONIZE_PERIOD_DAY_END=1"};

// The first day from day 1 on with that weekday (0 Sunday).
int next(int weekday) {
    int day = 1;
    while (weekdayOf(day) != weekday) ++day;
    return day;
}

// "2026-12-16T03:00:00" as "20261216T030000", "2026-12-16" as "20261216", "03:00:00" as "030000".
std::string compact(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
    text.erase(std::remove(text.begin(), text.end(), ':'), text.end());
    return text;
}

// A version (seconds since 1970) as the update text of a groupware link row.
std::string versionText(long long seconds) {
    const time_t at = static_cast<time_t>(seconds);
    struct tm fields {};
    gmtime_r(&at, &fields);
    char text[20];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &fields);
    return text;
}

// A repeat of the user's as the emulator's add-schedule JSON; times are Tokyo wall times. Its day
// of the month, or 1 for every day.
std::string repeatJson(const std::string& detail, const std::string& type, const std::string& week,
                       const std::string& startDate, const std::string& startTime, const std::string& endTime,
                       const std::string& endDate, const std::string& day = "") {
    return "{\"event_type\": \"repeat\", \"detail\": \"" + detail +
           "\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}], \"repeat_info\": {\"condition\": {\"type\": \"" +
           type + "\", \"week\": \"" + week + "\", \"day\": \"" + (day.empty() && type == "day" ? "1" : day) +
           "\", \"start_date\": \"" + startDate + "\", \"start_time\": \"" + startTime + "\", \"end_time\": \"" +
           endTime + "\", \"end_date\": \"" + endDate + "\"}, \"exclusive_datetimes\": []}}";
}

// The pair's two rows as the earlier version wrote them: the event's LAST-MODIFIED, DTSTART and
// DTEND texts; the schedule's version, and its start and end as that version read them (a repeat
// without an end date ends at 1970-01-01).
void linkAsEarlierVersion(const SyncHome& home, const std::string& uid, const std::string& start,
                          const std::string& end, const std::string& sid, const std::string& kind) {
    const StoredSchedule schedule = home.storedSchedule(sid);
    SyncHome::LinkRowTexts groupware{sid, versionText(schedule.version), compact(schedule.start()),
                                     compact(schedule.end())};
    if (schedule.condition) {
        const StoredSchedule::Condition& c = *schedule.condition;
        const std::string t = c.startTime.empty() ? "" : "T";
        groupware.start = compact(c.startDate) + t + compact(c.startTime);
        groupware.end = c.endDate.empty() ? "19700101T000000" : compact(c.endDate) + t + compact(c.endTime);
    }
    home.putLinkPair({"u:" + uid, "20200101T000000Z", start, end}, groupware, kind);
}

// A series of the calendar and the repeat the earlier version sent for it.
struct EarlierSeries {
    const char* name;
    std::string zone;  // VTIMEZONE text
    std::string uid;
    VEventText event;
    std::string start;  // DTSTART and DTEND texts as the link row keeps them
    std::string end;
    std::string repeat;  // add-schedule JSON
};

std::string tokyoDate(const std::string& text) { return text.substr(0, 10); }
std::string tokyoTime(const std::string& text) { return text.substr(11); }

// Three shapes of a weekly series in Europe/Berlin. The earlier version sent each as one repeat
// on the rule's own weekdays at the Tokyo times of the first occurrence; today's mapping divides
// each, as its Tokyo time moves with Berlin's summer time, or its occurrences end past Tokyo's midnight.
enum class Shape { kTuesdayEvening, kWeekdayMornings, kTuesdayAfternoon };

const char* nameOf(Shape shape) {
    switch (shape) {
        case Shape::kTuesdayEvening: return "TuesdayEvening";
        case Shape::kWeekdayMornings: return "WeekdayMornings";
        default: return "TuesdayAfternoon";
    }
}

void PrintTo(Shape shape, std::ostream* out) { *out << nameOf(shape); }

EarlierSeries berlinSeries(Shape shape) {
    const std::string tzid = ";TZID=Europe/Berlin:";
    auto series = [&](const char* name, const std::string& uid, int day, int hour, int minute, const std::string& rule,
                      const std::string& type, const std::string& week, const std::string& endDate) {
        const std::string from = compactDay(day) + "T" + twoDigits(hour) + twoDigits(minute) + "00";
        const std::string to = compactDay(day) + "T" + twoDigits(hour + 1) + twoDigits(minute) + "00";
        const std::string first = tokyoText("Europe/Berlin", day, hour, minute);
        const std::string last = tokyoText("Europe/Berlin", day, hour + 1, minute);
        return EarlierSeries{
            name,
            kBerlin,
            uid,
            VEventText(uid).start(tzid + from).end(tzid + to).rule(rule).summary(name),
            from,
            to,
            repeatJson(name, type, week, tokyoDate(first), tokyoTime(first), tokyoTime(last), endDate)};
    };
    const int tuesday = next(2);
    switch (shape) {
        case Shape::kTuesdayEvening:
            return series("Tuesday evening", "evening@client", tuesday, 19, 0, "FREQ=WEEKLY;BYDAY=TU", "week", "2", "");
        case Shape::kWeekdayMornings:
            return series("Weekday mornings", "mornings@client", next(1), 9, 0, "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR",
                          "weekday", "", "");
        default: {
            // 34 weeks meet a change of Berlin's offset whatever today is.
            const int lastTuesday = tuesday + 34 * 7;
            return series("Tuesday afternoon", "afternoon@client", tuesday, 15, 30,
                          "FREQ=WEEKLY;BYDAY=TU;UNTIL=" + compactDay(lastTuesday) + "T235959Z", "week", "2",
                          tokyoDate(tokyoText("Europe/Berlin", lastTuesday, 15, 30)));
        }
    }
}

// A home as the earlier version left it with the series; returns the repeat's SID.
std::string earlierHome(SyncHome& home, const EarlierSeries& series) {
    home.putCalendarEvents(series.zone + series.event.text());
    const std::string sid = home.addSchedule(series.repeat);
    linkAsEarlierVersion(home, series.uid, series.start, series.end, sid, "SINGLE_TO_SINGLE");
    return sid;
}

// What today's program sends for the calendar on a first run: the groupware as it should stand.
std::vector<std::string> sentToAFreshHome(const std::string& calendarText,
                                          const std::vector<std::string>& settings = kMonthAhead) {
    SyncHome fresh(settings);
    fresh.putCalendarEvents(calendarText);
    fresh.sync();
    return fresh.liveSchedules();
}

// Each stored event as "summary|DTSTART|count of EXDATEs".
std::vector<std::string> storedEvents(const SyncHome& home) {
    auto calendar = home.calendar();
    std::vector<std::string> lines;
    for (auto* event : events(*calendar)) {
        const auto* set = event->getRecurrenceSet();
        lines.push_back(event->getSummary() + "|" + event->getStart().getText() + "|" +
                        std::to_string(set != nullptr ? set->getExdates().size() : 0));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string firstEvent(const EarlierSeries& series) { return std::string(series.name) + "|" + series.start + "|0"; }

void expectLaterRunsSendNothing(SyncHome& home) {
    const long long version = home.latestScheduleVersion();
    const std::vector<std::string> groupware = home.liveSchedules();
    home.sync();
    EXPECT_EQ(home.latestScheduleVersion(), version) << "a later run sends nothing";
    EXPECT_EQ(home.liveSchedules(), groupware);
}

class SyncUpgradeRepeat : public ::testing::TestWithParam<Shape> {};

TEST_P(SyncUpgradeRepeat, IsSentAgainDividedWithoutAnyEdit) {
    const EarlierSeries series = berlinSeries(GetParam());
    SyncHome home(kMonthAhead);
    earlierHome(home, series);
    home.sync();
    EXPECT_EQ(home.liveSchedules(), sentToAFreshHome(series.zone + series.event.text()))
        << "each occurrence once, and no repeat beside them";
    EXPECT_EQ(storedEvents(home), std::vector<std::string>({firstEvent(series)}));
    expectLaterRunsSendNothing(home);
}

INSTANTIATE_TEST_SUITE_P(Berlin, SyncUpgradeRepeat,
                         ::testing::Values(Shape::kTuesdayEvening, Shape::kWeekdayMornings, Shape::kTuesdayAfternoon),
                         [](const ::testing::TestParamInfo<Shape>& c) { return std::string(nameOf(c.param)); });

// What the user did to the outdated repeat in the groupware before today's program first ran.
enum class Edit { kRetitled, kMoved, kDeleted };

const char* nameOf(Edit edit) {
    switch (edit) {
        case Edit::kRetitled: return "Retitled";
        case Edit::kMoved: return "Moved";
        default: return "Deleted";
    }
}

void PrintTo(Edit edit, std::ostream* out) { *out << nameOf(edit); }

class SyncUpgradeGroupwareEdit : public ::testing::TestWithParam<Edit> {};

TEST_P(SyncUpgradeGroupwareEdit, ReachesTheCalendarWhichNeverCutsOrDoublesTheSeries) {
    const EarlierSeries series = berlinSeries(Shape::kTuesdayEvening);
    const std::string first = tokyoText("Europe/Berlin", next(2), 19);
    SyncHome home(kMonthAhead);
    const std::string sid = earlierHome(home, series);
    std::string calendarText = series.zone + series.event.text();
    switch (GetParam()) {
        case Edit::kRetitled:
            home.emulator({"modify-schedule", "--id", sid, "--json", "{\"detail\": \"Choir practice\"}"});
            break;
        case Edit::kMoved:
            home.emulator({"modify-schedule", "--id", sid, "--json",
                           "{\"repeat_info\": {\"condition\": {\"type\": \"week\", \"week\": \"3\", \"day\": \"\", "
                           "\"start_date\": \"" +
                               tokyoDate(first) +
                               "\", \"start_time\": \"05:00:00\", \"end_time\": \"06:00:00\", \"end_date\": "
                               "\"\"}, \"exclusive_datetimes\": []}}"});
            break;
        case Edit::kDeleted: home.emulator({"delete-schedule", "--id", sid}); break;
    }
    home.sync();
    switch (GetParam()) {
        case Edit::kRetitled:
            // Its days and times are the earlier mapping's: only the title is the user's.
            EXPECT_EQ(storedEvents(home), std::vector<std::string>({"Choir practice|" + series.start + "|0"}));
            calendarText.replace(calendarText.find("SUMMARY:Tuesday evening"), 23, "SUMMARY:Choir practice");
            EXPECT_EQ(home.liveSchedules(), sentToAFreshHome(calendarText));
            break;
        case Edit::kMoved:
            // Moved by the user: the groupware's repeat is the series now.
            EXPECT_EQ(storedEvents(home),
                      std::vector<std::string>({"Tuesday evening|" + compact(tokyoDate(first)) + "T050000|0"}));
            EXPECT_EQ(home.liveSchedules().size(), 1u);
            break;
        case Edit::kDeleted:
            // The whole series goes, as the one repeat stood for all of it.
            EXPECT_EQ(storedEvents(home), std::vector<std::string>());
            EXPECT_EQ(home.liveSchedules(), std::vector<std::string>());
            break;
    }
    expectLaterRunsSendNothing(home);
}

INSTANTIATE_TEST_SUITE_P(TuesdayEvening, SyncUpgradeGroupwareEdit,
                         ::testing::Values(Edit::kRetitled, Edit::kMoved, Edit::kDeleted),
                         [](const ::testing::TestParamInfo<Edit>& c) { return std::string(nameOf(c.param)); });

TEST(SyncUpgrade, ARepeatOnTheWrongTokyoDayIsMovedToTheSeriesDayAndAGroupwareRetitleKeepsTheCalendarsDays) {
    // 21:00 in Kolkata is 00:30 the next day in Tokyo; the earlier version named Monday.
    const int monday = next(1);
    const std::string tzid = ";TZID=Asia/Kolkata:";
    const EarlierSeries series{"Late call",
                               kKolkata,
                               "late@client",
                               VEventText("late@client")
                                   .start(tzid + compactDay(monday) + "T210000")
                                   .end(tzid + compactDay(monday) + "T220000")
                                   .rule("FREQ=WEEKLY;BYDAY=MO")
                                   .summary("Late call"),
                               compactDay(monday) + "T210000",
                               compactDay(monday) + "T220000",
                               repeatJson("Late call", "week", "1", isoDay(monday + 1), "00:30:00", "01:30:00", "")};
    for (const bool retitled : {false, true}) {
        SCOPED_TRACE(retitled ? "retitled in the groupware" : "no edit");
        SyncHome home(kMonthAhead);
        const std::string sid = earlierHome(home, series);
        if (retitled) home.emulator({"modify-schedule", "--id", sid, "--json", "{\"detail\": \"Late meeting\"}"});
        home.sync();
        const std::string title = retitled ? "Late meeting" : "Late call";
        EXPECT_EQ(storedEvents(home), std::vector<std::string>({title + "|" + series.start + "|0"}));
        const StoredSchedule repeat = home.storedSchedule(sid);
        ASSERT_TRUE(repeat.condition.has_value());
        EXPECT_EQ(repeat.detail + " " + repeat.condition->week + " " + repeat.condition->startDate + " " +
                      repeat.condition->startTime,
                  title + " 2 " + isoDay(monday + 1) + " 00:30:00");
        EXPECT_EQ(home.liveSchedules().size(), 1u);
        expectLaterRunsSendNothing(home);
    }
}

TEST(SyncUpgrade, ASeriesStoredDividedThatIsOneRepeatTodayIsSentAgainAsThatRepeat) {
    const int tuesday = next(2);
    const std::string calendarText = VEventText("course@client")
                                         .start(tokyoAt(tuesday, "100000"))
                                         .end(tokyoAt(tuesday, "110000"))
                                         .rule("FREQ=WEEKLY;BYDAY=TU;UNTIL=" + compactDay(tuesday + 21) + "T010000Z")
                                         .summary("Course")
                                         .text();
    SyncHome home(kMonthAhead);
    home.putCalendarEvents(calendarText);
    for (int week = 0; week < 4; ++week) {
        const std::string sid =
            home.addSchedule(timedScheduleJson("Course", tuesday + 7 * week, "10:00:00", "11:00:00"));
        linkAsEarlierVersion(home, "course@client", compactDay(tuesday) + "T100000", compactDay(tuesday) + "T110000",
                             sid, "SINGLE_TO_MULTI");
    }
    const std::vector<std::string> calendar = storedEvents(home);
    home.sync();
    EXPECT_EQ(home.liveSchedules(), sentToAFreshHome(calendarText));
    EXPECT_EQ(home.liveSchedules().size(), 1u);
    EXPECT_EQ(storedEvents(home), calendar);
    expectLaterRunsSendNothing(home);
}

// Each live schedule of the user's with what it repeats by.
std::vector<std::string> schedulesAndRepeats(const SyncHome& home) {
    std::vector<std::string> lines;
    for (const StoredSchedule& s : home.storedSchedules()) {
        std::string line = s.detail + "|" + s.start() + "|" + s.end();
        if (s.condition)
            line += "|" + s.condition->type + " " + s.condition->day + s.condition->week + " " +
                    s.condition->startDate + " " + s.condition->startTime + "-" + s.condition->endTime + " " +
                    s.condition->endDate;
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Series an earlier version sent as one repeat that left a part of the rule out: the stand-up as
// every day, the month's last day and the 1st and 15th as one day of the month. The first run of
// today's program sends each as today's mapping does, with no edit on either side.
TEST(SyncUpgrade, ASeriesWhoseRepeatLeftOutAPartOfItsRuleIsSentAgainAsTodaysMappingSendsIt) {
    int monthEnd = 0;
    while (isoDay(monthEnd + 1).substr(8) != "01") --monthEnd;
    int fifteenth = 0;
    while (isoDay(fifteenth).substr(8) != "15") --fifteenth;
    struct Case {
        const char* name;
        int day;
        std::string rule;
        std::string type;  // of the earlier repeat
        std::string day_;  // its day of the month
        std::string sent;  // what today's mapping sends: a repeat's type, or one-off schedules
    } cases[] = {
        {"Stand-up", next(1), "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", "day", "1", "weekday"},
        {"Month end", monthEnd, "FREQ=MONTHLY;BYMONTHDAY=-1", "month", isoDay(monthEnd).substr(8), "one-off"},
        {"Mid and first", fifteenth, "FREQ=MONTHLY;BYMONTHDAY=1,15", "month", "15", "one-off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uid = std::string(c.name).substr(0, 5) + "@client";
        const std::string calendarText = VEventText(uid)
                                             .start(tokyoAt(c.day, "093000"))
                                             .end(tokyoAt(c.day, "103000"))
                                             .rule(c.rule)
                                             .summary(c.name)
                                             .text();
        SyncHome fresh(kMonthAhead);
        fresh.putCalendarEvents(calendarText);
        fresh.sync();
        SyncHome home(kMonthAhead);
        home.putCalendarEvents(calendarText);
        linkAsEarlierVersion(
            home, uid, compactDay(c.day) + "T093000", compactDay(c.day) + "T103000",
            home.addSchedule(repeatJson(c.name, c.type, "", isoDay(c.day), "09:30:00", "10:30:00", "", c.day_)),
            "SINGLE_TO_SINGLE");
        const std::vector<std::string> calendar = storedEvents(home);
        home.sync();
        EXPECT_EQ(schedulesAndRepeats(home), schedulesAndRepeats(fresh));
        std::set<std::string> kinds;
        for (const StoredSchedule& s : home.storedSchedules())
            kinds.insert(s.condition ? s.condition->type : "one-off");
        EXPECT_EQ(kinds, std::set<std::string>({c.sent}));
        EXPECT_EQ(storedEvents(home), calendar);
        expectLaterRunsSendNothing(home);
    }
}

// A one-off schedule of the user's as the emulator's add-schedule JSON, from Tokyo wall times.
std::string oneOffJson(const std::string& detail, const std::string& start, const std::string& end) {
    return "{\"event_type\": \"normal\", \"detail\": \"" + detail +
           "\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}], \"datetimes\": [{\"start\": \"" + start +
           "\", \"end\": \"" + end + "\"}]}";
}

// Two earlier versions, one after the other: the first sent a zoned series as one repeat at the
// Tokyo times of its first occurrence, the second added one schedule per occurrence beside it
// under the same key, while the period held one occurrence fewer than it holds now; the repeat's
// row says either. The groupware shows each occurrence twice; today's program replaces the whole
// pair at once, never writing a one-off change into the repeat, which the groupware refuses.
TEST(SyncUpgrade, ARepeatWithASchedulePerOccurrenceBesideItIsReplacedWhole) {
    // The last second Thursday of a month up to today.
    int secondThursday = 0;
    while (weekdayOf(secondThursday) != 4 || std::stoi(isoDay(secondThursday).substr(8)) < 8 ||
           std::stoi(isoDay(secondThursday).substr(8)) > 14)
        --secondThursday;
    struct Mixed {
        const char* name;
        std::string zone;  // TZID and VTIMEZONE text
        std::string zoneText;
        int day;
        int hour;
        int minute;
        std::string rule;
        std::string type;  // the earlier repeat, on the first occurrence's Tokyo weekday
        std::string week;
    } cases[] = {
        {"Berlin evening", "Europe/Berlin", kBerlin, next(2), 18, 0, "FREQ=WEEKLY;BYDAY=TU", "week", "3"},
        {"New York lunch", "America/New_York", kNewYork, secondThursday, 13, 15, "FREQ=MONTHLY;BYDAY=2TH", "2ndweek",
         "5"},
    };
    const std::vector<std::string> defaultPeriod;
    for (const Mixed& c : cases) {
        const std::string uid = std::string(c.name).substr(0, 3) + "@client";
        const std::string from = compactDay(c.day) + "T" + twoDigits(c.hour) + twoDigits(c.minute) + "00";
        const std::string to = compactDay(c.day) + "T" + twoDigits(c.hour + 1) + twoDigits(c.minute) + "00";
        const std::string calendarText = c.zoneText + VEventText(uid)
                                                          .start(";TZID=" + c.zone + ":" + from)
                                                          .end(";TZID=" + c.zone + ":" + to)
                                                          .rule(c.rule)
                                                          .summary(c.name)
                                                          .text();
        const std::vector<std::string> occurrences = sentToAFreshHome(calendarText, defaultPeriod);
        ASSERT_GE(occurrences.size(), 2u) << c.name;
        for (const char* repeatKind : {"SINGLE_TO_SINGLE", "SINGLE_TO_MULTI"}) {
            SCOPED_TRACE(std::string(c.name) + ", the repeat linked " + repeatKind);
            SyncHome home(defaultPeriod);
            home.putCalendarEvents(calendarText);
            const std::string first = tokyoText(c.zone, c.day, c.hour, c.minute);
            const std::string last = tokyoText(c.zone, c.day, c.hour + 1, c.minute);
            linkAsEarlierVersion(home, uid, from, to,
                                 home.addSchedule(repeatJson(c.name, c.type, c.week, tokyoDate(first), tokyoTime(first),
                                                             tokyoTime(last), "")),
                                 repeatKind);
            for (std::size_t i = 0; i + 1 < occurrences.size(); ++i) {
                const std::string& line = occurrences[i];
                const std::size_t bar = line.find('|');
                const std::size_t second = line.find('|', bar + 1);
                linkAsEarlierVersion(home, uid, from, to,
                                     home.addSchedule(oneOffJson(c.name, line.substr(bar + 1, second - bar - 1),
                                                                 line.substr(second + 1))),
                                     "SINGLE_TO_MULTI");
            }
            home.sync();
            EXPECT_EQ(home.liveSchedules(), occurrences) << "each occurrence once, and no repeat beside them";
            EXPECT_EQ(home.logRows().size(), 0u) << "no item failed";
            EXPECT_EQ(storedEvents(home), std::vector<std::string>({std::string(c.name) + "|" + from + "|0"}));
            expectLaterRunsSendNothing(home);
        }
    }
}

TEST(SyncUpgrade, PairsStoredAsTodaysMappingSendsThemAreLeftAlone) {
    SyncHome home(kMonthAhead);
    const int tuesday = next(2);
    const int monday = next(1);
    const int thursday = next(4);
    const int friday = next(5);
    std::string vevents;
    // A Tokyo series with an end: the same repeat from either version.
    const VEventText tokyoSeries = VEventText("tokyo@client")
                                       .start(tokyoAt(tuesday, "100000"))
                                       .end(tokyoAt(tuesday, "110000"))
                                       .rule("FREQ=WEEKLY;BYDAY=TU;UNTIL=" + compactDay(tuesday + 56) + "T010000Z")
                                       .summary("Tokyo weekly");
    vevents += tokyoSeries.text();
    // A Kolkata morning falls on the same day in Tokyo.
    vevents += VEventText("kolkata@client")
                   .start(";TZID=Asia/Kolkata:" + compactDay(monday) + "T100000")
                   .end(";TZID=Asia/Kolkata:" + compactDay(monday) + "T110000")
                   .rule("FREQ=WEEKLY;BYDAY=MO")
                   .summary("Kolkata weekly")
                   .text();
    // Made from the groupware: its start date (a Monday) and end date (a Friday) are no Wednesdays.
    const int lastFriday = monday + 46;
    vevents += VEventText("made@groupware.example")
                   .start(tokyoAt(monday + 2, "150000"))
                   .end(tokyoAt(monday + 2, "160000"))
                   .rule("FREQ=WEEKLY;UNTIL=" + compactDay(lastFriday) + "T070000Z;BYDAY=WE")
                   .summary("Made in the groupware")
                   .text();
    // A start-only daily repeat from the groupware: the event ends at its start.
    vevents += VEventText("daily@groupware.example")
                   .start(tokyoAt(2, "080000"))
                   .end(tokyoAt(2, "080000"))
                   .rule("FREQ=DAILY")
                   .summary("Daily start")
                   .text();
    vevents += VEventText("allday@client")
                   .start(";VALUE=DATE:" + compactDay(friday))
                   .end(";VALUE=DATE:" + compactDay(friday + 1))
                   .rule("FREQ=WEEKLY;BYDAY=FR")
                   .summary("All-day Friday")
                   .text();
    vevents += VEventText("divided@client")
                   .start(tokyoAt(thursday, "120000"))
                   .end(tokyoAt(thursday, "130000"))
                   .rule("FREQ=WEEKLY;COUNT=3")
                   .summary("Three Thursdays")
                   .text();
    vevents += VEventText("single@client")
                   .start(";TZID=Europe/Berlin:" + compactDay(5) + "T100000")
                   .end(";TZID=Europe/Berlin:" + compactDay(5) + "T110000")
                   .summary("Berlin meeting")
                   .text();
    home.putCalendarEvents(std::string(kBerlin) + kKolkata + vevents);

    auto repeat = [&](const std::string& uid, const std::string& json, const std::string& start,
                      const std::string& end) {
        linkAsEarlierVersion(home, uid, start, end, home.addSchedule(json), "SINGLE_TO_SINGLE");
    };
    repeat("tokyo@client",
           repeatJson("Tokyo weekly", "week", "2", isoDay(tuesday), "10:00:00", "11:00:00", isoDay(tuesday + 56)),
           compactDay(tuesday) + "T100000", compactDay(tuesday) + "T110000");
    repeat("kolkata@client", repeatJson("Kolkata weekly", "week", "1", isoDay(monday), "13:30:00", "14:30:00", ""),
           compactDay(monday) + "T100000", compactDay(monday) + "T110000");
    repeat("made@groupware.example",
           repeatJson("Made in the groupware", "week", "3", isoDay(monday), "15:00:00", "16:00:00", isoDay(lastFriday)),
           compactDay(monday + 2) + "T150000", compactDay(monday + 2) + "T160000");
    repeat("daily@groupware.example", repeatJson("Daily start", "day", "", isoDay(2), "08:00:00", "", ""),
           compactDay(2) + "T080000", compactDay(2) + "T080000");
    repeat("allday@client", repeatJson("All-day Friday", "week", "5", isoDay(friday), "", "", ""), compactDay(friday),
           compactDay(friday + 1));
    for (int week = 0; week < 3; ++week) {
        const int day = thursday + 7 * week;
        const std::string sid = home.addSchedule(timedScheduleJson("Three Thursdays", day, "12:00:00", "13:00:00"));
        linkAsEarlierVersion(home, "divided@client", compactDay(thursday) + "T120000", compactDay(thursday) + "T130000",
                             sid, "SINGLE_TO_MULTI");
    }
    linkAsEarlierVersion(
        home, "single@client", compactDay(5) + "T100000", compactDay(5) + "T110000",
        home.addSchedule(timedScheduleJson("Berlin meeting", 5, tokyoText("Europe/Berlin", 5, 10).substr(11),
                                           tokyoText("Europe/Berlin", 5, 11).substr(11))),
        "SINGLE_TO_SINGLE");

    const std::vector<std::string> calendar = storedEvents(home);
    const std::vector<std::string> groupware = home.liveSchedules();
    const long long version = home.latestScheduleVersion();
    home.sync();
    EXPECT_EQ(home.latestScheduleVersion(), version) << "the first run of today's program sends nothing";
    EXPECT_EQ(home.liveSchedules(), groupware);
    EXPECT_EQ(storedEvents(home), calendar);
    EXPECT_EQ(home.log().find("OUTDATED"), std::string::npos);
    expectLaterRunsSendNothing(home);
}

}  // namespace
}  // namespace synctest
