// The conversions between groupware schedules and calendar events, without a peer: date-time
// texts, change stamps, month-end occurrences, comment blocks, zones and privacy.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include <boost/make_shared.hpp>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "support/VEventText.hpp"
#include "sync/CalendarToCybozuDTO.hpp"
#include "sync/CybozuToCalendarDTO.hpp"

namespace {

using iCal::CICalendarDateTime;
using Orvy::Entity::CybozuSchedule;
using testsupport::floating;
using testsupport::tokyo;
using testsupport::VEventText;

// Builds a date-only value, used below as the bounds of an expansion period.
CICalendarDateTime date(int y, int m, int d) {
    CICalendarDateTime value(y, m, d);
    value.setDateOnly(true);
    return value;
}

// Parses the text wrapped as a whole calendar and returns the first entry of the event database,
// so with several events the one returned depends on that database's order.
iCal::CICalendarVEvent& addEvent(iCal::CICalendar& calendar, const std::string& text) {
    std::istringstream in(testsupport::calendarText(text, "-//t//EN"));
    EXPECT_TRUE(calendar.parse(in));
    return *dynamic_cast<iCal::CICalendarVEvent*>(calendar.getVEventDB().begin()->second);
}

// Accepted texts become Tokyo wall times, never UTC, and become date-only when the time part is
// missing or incomplete; any rejected text yields 19700101T000000 with no zone.
TEST(SyncConversion, GroupwareDateTimeTextsAreTokyoTimes) {
    struct Case {
        const char* text;
        const char* expected;
        bool tokyo;
    } cases[] = {
        {"20140310123000", "20140310T123000", true},
        {"20140310T123000", "20140310T123000", true},
        {"20140310T123000Z", "20140310T123000", true},  // the "Z" does not make it UTC
        {"20140310", "20140310", true},
        {"201403101230", "20140310", true},  // a time cut short is no time
        {"20140310T", "20140310", true},
        {"20140310Z", "20140310", true},
        {"2014-03-10", "19700101T000000", false},
        {"", "19700101T000000", false},
        {"201403101230001", "19700101T000000", false},
        {"20140310T1230001", "19700101T000000", false},
        {"20140310TT123000", "19700101T000000", false},
        {"20140310T123000ZZ", "19700101T000000", false},
        {" 20140310T123000", "19700101T000000", false},
        {"20140310T123000\n", "19700101T000000", false},
        {"20140230T123000", "19700101T000000", false},  // no such day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CICalendarDateTime value = Orvy::OrvyDTO::toDateTime(c.text);
        EXPECT_EQ(value.getText(), c.expected);
        EXPECT_FALSE(value.isUTC());
        EXPECT_EQ(value.getTimezoneID(), c.tokyo ? "Asia/Tokyo" : "");
        // The day of a text is read as the text is, or not at all.
        const std::optional<int64_t> day = Orvy::OrvyDTO::readDay(c.text);
        ASSERT_EQ(day.has_value(), c.tokyo);
        if (day) {
            EXPECT_EQ(*day, Orvy::OrvyDTO::dayNumber(value));
        }
    }
    // A time of day never rounds the day up: 23:59:59 on the 10th counts one less than the 11th.
    EXPECT_EQ(Orvy::OrvyDTO::readDay("20140310T235959"), Orvy::OrvyDTO::readDay("20140311").value() - 1);
}

// The version text is read as seconds since 1970 in UTC: 1394454600 is 16139 days plus 45000
// seconds, which is 2014-03-10 12:30:00, and -1 is the last second of 1969.
TEST(SyncConversion, VersionsAreSecondsSince1970InUtc) {
    CybozuSchedule schedule;
    for (const auto& [version, text] : {std::pair<std::string, std::string>{"0", "19700101T000000Z"},
                                        {"-1", "19691231T235959Z"},
                                        {"1394454600", "20140310T123000Z"}}) {
        schedule.version = version;
        EXPECT_EQ(Orvy::OrvyDTO::getVersionTime(schedule).getText(), text);
    }
    schedule.version = "v2";
    // A version text that is not a number makes the conversion throw.
    EXPECT_ANY_THROW(Orvy::OrvyDTO::getVersionTime(schedule));
}

// A month-end repeat that ends before the period ends has no occurrences after its end date.
TEST(SyncConversion, MonthEndOccurrencesStopAtTheRepeatsEndDate) {
    iCal::CICalendar calendar;
    auto schedule = boost::make_shared<CybozuSchedule>();
    schedule->event_type = "repeat";
    schedule->repeat_info = boost::make_shared<CybozuSchedule::RepeatInfo>();
    schedule->repeat_info->condition = boost::make_shared<CybozuSchedule::RepeatInfo::Condition>();
    auto& condition = *schedule->repeat_info->condition;
    // With day "0" the expected occurrences fall on each month's last day, each from 17:00 to
    // 18:00.
    condition.type = "month";
    condition.day = "0";
    condition.start_date = "2014-01-10";
    condition.start_time = "17:00:00";
    condition.end_time = "18:00:00";
    auto exclusion = boost::make_shared<CybozuSchedule::RepeatInfo::ExclusiveDatetime>();
    // This exclusion removes February's occurrence, which is why no 20140228 start appears below.
    exclusion->start = "2014-02-28T00:00:00";
    schedule->repeat_info->exclusiveDatetimes.push_back(exclusion);
    // No existing event is passed; the series must be taken as divided before its occurrences are
    // expanded.
    Orvy::CybozuToCalendarDTO conversion(Orvy::ConversionMode::kAddOccurrence, &calendar, schedule, nullptr);
    ASSERT_TRUE(conversion.isDivisionType());

    // Sets the end date, expands the first half of 2014, and writes each occurrence as its start
    // text plus its end's time of day: substr(9) turns 20140131T180000 into 180000.
    auto starts = [&](const std::string& endDate) {
        condition.end_date = endDate;
        Orvy::Occurrences occurrences;
        conversion.expandOccurrences(date(2014, 1, 1), date(2014, 6, 30), occurrences);
        std::vector<std::string> texts;
        for (const auto& o : occurrences) texts.push_back(o.first.getText() + "-" + o.second.getText().substr(9));
        return texts;
    };
    // With no end date every month end in the period repeats except the excluded February; ending
    // on 2014-04-15 drops April 30 and later.
    EXPECT_EQ(starts(""),
              std::vector<std::string>({"20140131T170000-180000", "20140331T170000-180000", "20140430T170000-180000",
                                        "20140531T170000-180000", "20140630T170000-180000"}));
    EXPECT_EQ(starts("2014-04-15"), std::vector<std::string>({"20140131T170000-180000", "20140331T170000-180000"}));
}

// The follow text holds $& and \1, which a regex replacement text would expand; both must come out
// unchanged.
TEST(SyncConversion, CommentsAreMergedLiterallyIntoOneBlock) {
    iCal::CICalendar calendar;
    iCal::CICalendarVEvent& event = addEvent(calendar, VEventText("c@t")
                                                           .start(floating("20140310T090000"))
                                                           .end(floating("20140310T100000"))
                                                           .line("DESCRIPTION:Agenda")
                                                           .lastModified("")
                                                           .text());
    auto previous = boost::make_shared<CybozuSchedule>();
    auto follow = boost::make_shared<CybozuSchedule::Follow>();
    follow->name = "Sato";
    follow->date = "2014-03-01T09:00:00";
    follow->text = "costs $& \\1 as quoted";
    previous->follows.push_back(follow);
    // Each follow becomes a header line of its name and date followed by its text, placed after
    // the existing description and a blank line.
    Orvy::CalendarToCybozuDTO::mergeFollows(event, previous);
    const std::string once = event.getDescription();
    EXPECT_EQ(once,
              "Agenda\n\n=== comments begin ===\n[Sato(2014-03-01 09:00:00)]\ncosts $& \\1 as quoted\n"
              "=== comments end ===\n");
    // Merging the same follow again adds a second entry inside the one existing block, separated
    // by a blank line, instead of opening a second block.
    Orvy::CalendarToCybozuDTO::mergeFollows(event, previous);
    EXPECT_EQ(event.getDescription(),
              "Agenda\n\n=== comments begin ===\n[Sato(2014-03-01 09:00:00)]\ncosts $& \\1 as quoted\n\n"
              "[Sato(2014-03-01 09:00:00)]\ncosts $& \\1 as quoted\n=== comments end ===\n");
}

// 01:00 UTC becomes 10:00 in Tokyo (UTC+9); with 15 passed as the last argument, the Tokyo times
// 09:07 and 10:52 come out as 09:00 and 10:45, floored to multiples of 15 minutes. CLASS:PRIVATE
// gives private, and no CLASS gives public.
TEST(SyncConversion, EventTimesReachTheGroupwareAsTokyoWallTimesAndPrivacyIsKept) {
    struct Case {
        const char* start;
        const char* end;
        const char* extra;
        const char* expectedStart;
        const char* expectedEnd;
        const char* publicType;
    } cases[] = {
        {"DTSTART:20140310T010000Z", "DTEND:20140310T020000Z", "", "2014-03-10T10:00:00", "2014-03-10T11:00:00",
         "public"},
        {"DTSTART;TZID=Asia/Tokyo:20140310T090700", "DTEND;TZID=Asia/Tokyo:20140310T105200", "CLASS:PRIVATE",
         "2014-03-10T09:00:00", "2014-03-10T10:45:00", "private"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        iCal::CICalendar calendar;
        iCal::CICalendarVEvent& event =
            addEvent(calendar,
                     VEventText("z@t").line(c.start).line(c.end).line(c.extra).summary("Call").lastModified("").text());
        auto target = boost::make_shared<CybozuSchedule>();
        Orvy::CalendarToCybozuDTO conversion(Orvy::ConversionMode::kAddSingle, &calendar, &event, target, 15);
        conversion.copy();
        ASSERT_EQ(target->datetimes.size(), 1u);
        EXPECT_EQ(target->datetimes.front()->start, c.expectedStart);
        EXPECT_EQ(target->datetimes.front()->end, c.expectedEnd);
        EXPECT_EQ(target->public_type, c.publicType);
    }
}

// The sync keeps the start and end it writes into a schedule instead of reading them back from
// the texts: the kept values are the ones the texts read as, in every field the sync looks at,
// and where they would not be (a year of other than four digits, a repeat) the texts are read.
TEST(SyncConversion, TheTimesWrittenIntoAScheduleAreTheOnesItsTextsReadAs) {
    // Worked cases: 20:00 UTC on 2014-12-31 is 05:00 on 2015-01-01 in Tokyo; an all-day 10th to
    // 12th ends on the 11th; a date-only year 1000 is kept, but year 999 and a Tokyo day in year
    // 10000 fall back to 19700101.
    struct Case {
        std::string start;
        std::string end;
        std::string rule;
        const char* expectedStart;
        const char* expectedEnd;
    } cases[] = {
        {tokyo("20140310T090700"), tokyo("20140310T105200"), "", "20140310T090000", "20140310T104500"},
        {":20140310T010000Z", ":20140310T020000Z", "", "20140310T100000", "20140310T110000"},
        {":20141231T200000Z", ":20141231T210000Z", "", "20150101T050000", "20150101T060000"},
        {floating("20140310T090000"), floating("20140310T100000"), "", "20140310T090000", "20140310T100000"},
        {";VALUE=DATE:20140310", ";VALUE=DATE:20140312", "", "20140310", "20140311"},
        {";VALUE=DATE:20140310", ";VALUE=DATE:20140310", "", "20140310", "20140310"},
        {";VALUE=DATE:20140310", tokyo("20140310T100000"), "", "20140310T100000", "20140310"},
        {tokyo("20140310T090000"), tokyo("20140310T090000"), "", "20140310T090000", "20140310"},
        {floating("20141231T235960"), floating("20150101T003000"), "", "20141231T234600", "20150101T003000"},
        {";VALUE=DATE:10000101", ";VALUE=DATE:10000102", "", "10000101", "10000101"},
        {";VALUE=DATE:09991231", ";VALUE=DATE:10000101", "", "19700101", "19700101"},
        {floating("09991231T090000"), floating("09991231T100000"), "", "19700101T000000", "19700101T000000"},
        {":99991231T200000Z", ":99991231T210000Z", "", "19700101T000000", "19700101T000000"},
        {tokyo("20140310T090000"), tokyo("20140310T100000"), "FREQ=WEEKLY;UNTIL=20140331T000000Z", "20140310T090000",
         "20140331T100000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start + " " + c.end + " " + c.rule);
        iCal::CICalendar calendar;
        VEventText text("t@t");
        // The start goes in as a raw DTSTART line so that each case's value part, zoned, UTC or
        // date-only, is used as it stands.
        text.line("DTSTART" + c.start).end(c.end);
        if (!c.rule.empty()) text.rule(c.rule);
        iCal::CICalendarVEvent& event = addEvent(calendar, text.lastModified("").text());
        auto target = boost::make_shared<CybozuSchedule>();
        Orvy::CalendarToCybozuDTO conversion(Orvy::ConversionMode::kAddSingle, &calendar, &event, target, 15);
        conversion.copy();
        const CICalendarDateTime readStart = Orvy::OrvyDTO::getScheduleStart(*target);
        const CICalendarDateTime readEnd = Orvy::OrvyDTO::getScheduleEnd(*target);
        EXPECT_EQ(readStart.getText(), c.expectedStart);
        EXPECT_EQ(readEnd.getText(), c.expectedEnd);
        // Compares every field the sync looks at, including the date-only flag, the UTC flag and
        // the zone, so two values that print alike but differ in kind still fail.
        const auto fields = [](const CICalendarDateTime& v) {
            return std::make_tuple(v.getYear(), v.getMonth(), v.getDay(), v.getHours(), v.getMinutes(), v.getSeconds(),
                                   v.isDateOnly(), v.isUTC(), v.getTimezoneID());
        };
        EXPECT_EQ(fields(conversion.targetStart()), fields(readStart));
        EXPECT_EQ(fields(conversion.targetEnd()), fields(readEnd));
        // The groupware's answer takes the target's place: its own texts tell.
        auto stored = boost::make_shared<CybozuSchedule>();
        stored->datetimes.push_back(boost::make_shared<CybozuSchedule::DateTime>());
        stored->datetimes.front()->start = "2020-01-02T03:04:05";
        stored->datetimes.front()->end = "2020-01-02T04:00:00";
        // After setTarget the start and end are read from the new schedule's texts, not from the
        // values written by copy.
        conversion.setTarget(stored);
        EXPECT_EQ(conversion.targetStart().getText() + " " + conversion.targetEnd().getText(),
                  "20200102T030405 20200102T040000");
    }
}

// The calendar event still has a daily rule and an excluded date, while the groupware schedule is
// now a normal one-time entry on another day.
TEST(SyncConversion, AScheduleThatStoppedRepeatingMakesASingleEvent) {
    iCal::CICalendar calendar;
    iCal::CICalendarVEvent& event = addEvent(calendar, VEventText("r@t")
                                                           .start(tokyo("20140310T090000"))
                                                           .end(tokyo("20140310T100000"))
                                                           .rule("FREQ=DAILY")
                                                           .exdate(tokyo("20140311T090000"))
                                                           .lastModified("")
                                                           .text());
    auto schedule = boost::make_shared<CybozuSchedule>();
    schedule->event_type = "normal";
    schedule->version = "1";
    auto entry = boost::make_shared<CybozuSchedule::DateTime>();
    entry->start = "2014-03-12T13:00:00";
    entry->end = "2014-03-12T14:00:00";
    schedule->datetimes.push_back(entry);
    Orvy::CybozuToCalendarDTO conversion(Orvy::ConversionMode::kModifySingle, &calendar, schedule, &event);
    conversion.copy();
    // Either no recurrence set or an empty one counts as the rule being removed.
    EXPECT_TRUE(event.getRecurrenceSet() == nullptr || event.getRecurrenceSet()->isEmpty());
    EXPECT_EQ(event.getStart().getText(), "20140312T130000");
}

// A rule divides when the groupware condition cannot hold it: weekdays other than Monday to
// Friday, a count, an interval, a yearly frequency or extra dates; a last Friday rule fits only
// when DTSTART is itself that Friday.
TEST(SyncConversion, SeriesTheGroupwareConditionCannotHoldAreDivided) {
    struct Case {
        const char* rule;
        const char* start;  // Tokyo wall time; the event lasts an hour
        bool divided;
    } cases[] = {
        {"RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "20140310T090000", false},
        {"RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,SA", "20140310T090000", true},
        {"RRULE:FREQ=MONTHLY;BYDAY=-1FR", "20140328T090000", false},
        // A DTSTART off the rule is an occurrence of the calendar's that no repeat has.
        {"RRULE:FREQ=MONTHLY;BYDAY=-1FR", "20140310T090000", true},
        {"RRULE:FREQ=DAILY;COUNT=10", "20140310T090000", true},
        {"RRULE:FREQ=DAILY;INTERVAL=2", "20140310T090000", true},
        {"RRULE:FREQ=YEARLY", "20140310T090000", true},
        {"RDATE;TZID=Asia/Tokyo:20140320T090000", "20140310T090000", true},  // no condition holds extra dates
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " from " + c.start);
        iCal::CICalendar calendar;
        std::string end = c.start;
        // Replaces the two hour digits with 10, so 20140310T090000 ends at 20140310T100000; this
        // gives an hour's length only for starts at 09.
        end.replace(9, 2, "10");
        iCal::CICalendarVEvent& event = addEvent(
            calendar, VEventText("d@t").start(tokyo(c.start)).end(tokyo(end)).line(c.rule).lastModified("").text());
        Orvy::CalendarToCybozuDTO conversion(Orvy::ConversionMode::kAddSingle, &calendar, &event,
                                             boost::make_shared<CybozuSchedule>(), 0);
        EXPECT_EQ(conversion.isDivisionType(), c.divided);
    }
}

// Berlin in winter is UTC+1 and Tokyo is UTC+9, so 20:00 Berlin is 04:00 the next day in Tokyo and
// the repeat day moves with it; 09:00 Berlin is 17:00 the same day.
TEST(SyncConversion, AZonedSeriesRepeatsOnItsTokyoDaysOrIsDivided) {
    struct Case {
        const char* name;
        const char* start;  // of 2026-12-14, a Monday, in Berlin (winter: UTC+1)
        const char* end;
        const char* rule;
        const char* expected;  // the condition, or "divided"
    } cases[] = {
        {"Monday evening is Tuesday morning", "200000", "210000", "FREQ=WEEKLY;BYDAY=MO;UNTIL=20270301T000000Z",
         "week 2 2026-12-15 04:00:00-05:00:00 until 2027-02-23"},
        {"Monday morning stays Monday", "090000", "100000", "FREQ=WEEKLY;BYDAY=MO;UNTIL=20270301T000000Z",
         "week 1 2026-12-14 17:00:00-18:00:00 until 2027-02-22"},
        {"a month day moves with the time", "200000", "210000", "FREQ=MONTHLY;UNTIL=20270301T000000Z",
         "month 15 2026-12-15 04:00:00-05:00:00 until 2027-02-15"},
        {"Monday to Friday is Tuesday to Saturday", "200000", "210000",
         "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;UNTIL=20270301T000000Z", "divided"},
        {"across Tokyo's midnight", "153000", "163000", "FREQ=WEEKLY;BYDAY=MO;UNTIL=20270301T000000Z", "divided"},
        {"into summer time", "200000", "210000", "FREQ=WEEKLY;BYDAY=MO", "divided"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        iCal::CICalendar calendar;
        iCal::CICalendarVEvent& event =
            addEvent(calendar, VEventText("z@t")
                                   .start(std::string(";TZID=Europe/Berlin:20261214T") + c.start)
                                   .end(std::string(";TZID=Europe/Berlin:20261214T") + c.end)
                                   .rule(c.rule)
                                   .lastModified("")
                                   .text());
        auto target = boost::make_shared<CybozuSchedule>();
        Orvy::CalendarToCybozuDTO conversion(Orvy::ConversionMode::kAddSingle, &calendar, &event, target, 0);
        // Cases that are divided produce no condition, so only their expectation is checked.
        if (conversion.isDivisionType()) {
            EXPECT_EQ("divided", std::string(c.expected));
            continue;
        }
        conversion.copy();
        ASSERT_TRUE(target->repeat_info && target->repeat_info->condition);
        const auto& condition = *target->repeat_info->condition;
        EXPECT_EQ(condition.type + " " + (condition.type == "month" ? condition.day : condition.week) + " " +
                      condition.start_date + " " + condition.start_time + "-" + condition.end_time + " until " +
                      condition.end_date,
                  c.expected);
    }
}

// A rule that runs to the last days the calendar can write, at an hour that is already the next
// day in Tokyo: the repeat ends on that Tokyo day, whatever the clock's time of day; a Tokyo day
// past the year 9999, which no groupware date text of four digits names, divides the series.
TEST(SyncConversion, ARepeatEndingInTheYear9999EndsOnItsTokyoDayAndOnePastItIsDivided) {
    // The series starts at 9999-12-01 20:00 UTC, which is 05:00 on 9999-12-02 in Tokyo; an UNTIL
    // on the 30th makes the last start the 30th at 20:00 UTC, which is the 31st in Tokyo. An UNTIL
    // on the 31st admits a start that is already 10000-01-01 in Tokyo.
    struct Case {
        const char* until;
        const char* expected;
    } cases[] = {
        {"99991230T235959Z", "9999-12-02 05:00:00 until 9999-12-31"},
        {"99991231T235959Z", "divided"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.until);
        iCal::CICalendar calendar;
        iCal::CICalendarVEvent& event = addEvent(calendar, VEventText("y@t")
                                                               .start(":99991201T200000Z")
                                                               .end(":99991201T210000Z")
                                                               .rule(std::string("FREQ=DAILY;UNTIL=") + c.until)
                                                               .lastModified("")
                                                               .text());
        auto target = boost::make_shared<CybozuSchedule>();
        Orvy::CalendarToCybozuDTO conversion(Orvy::ConversionMode::kAddSingle, &calendar, &event, target, 0);
        if (conversion.isDivisionType()) {
            EXPECT_STREQ(c.expected, "divided");
            continue;
        }
        conversion.copy();
        ASSERT_TRUE(target->repeat_info && target->repeat_info->condition);
        const auto& condition = *target->repeat_info->condition;
        EXPECT_EQ(condition.start_date + " " + condition.start_time + " until " + condition.end_date, c.expected);
    }
}

// Both directions take a period as (start, end): a divided calendar series yields the occurrences
// of its own series within it, leaving an overridden one to its own event.
TEST(SyncConversion, ADividedSeriesYieldsItsOccurrencesWithinThePeriod) {
    iCal::CICalendar calendar;
    addEvent(calendar, VEventText("w@t")
                           .start(tokyo("20140106T090000"))
                           .end(tokyo("20140106T100000"))
                           .rule("FREQ=WEEKLY;COUNT=10")
                           .lastModified("")
                           .text());
    // An override for the 2014-01-13 occurrence moves it to 11:00 as a separate event with the
    // same UID.
    addEvent(calendar, VEventText("w@t")
                           .recurrenceId(tokyo("20140113T090000"))
                           .start(tokyo("20140113T110000"))
                           .end(tokyo("20140113T120000"))
                           .lastModified("")
                           .text());
    // The master is found as the event without a RECURRENCE-ID, because the database holds both
    // events and addEvent returns whichever comes first.
    const iCal::CICalendarVEvent* master = nullptr;
    for (const auto& entry : calendar.getVEventDB()) {
        const auto* event = dynamic_cast<const iCal::CICalendarVEvent*>(entry.second);
        if (event != nullptr && !event->hasRecurrenceID()) master = event;
    }
    ASSERT_NE(master, nullptr);
    Orvy::Occurrences occurrences;
    Orvy::CalendarToCybozuDTO::expandOccurrences(date(2014, 1, 1), date(2014, 1, 31), calendar, *master, occurrences);
    std::vector<std::string> starts;
    for (const auto& o : occurrences) starts.push_back(o.first.getText());
    // Of the January starts on the 6th, 13th, 20th and 27th, the overridden 13th is left out.
    EXPECT_EQ(starts, std::vector<std::string>({"20140106T090000", "20140120T090000", "20140127T090000"}));
}

}  // namespace
