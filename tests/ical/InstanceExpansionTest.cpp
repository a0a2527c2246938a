/*
 * Tests how recurring VEVENTs expand into dated instances over a period. Small helpers parse
 * literal date-times and periods, and render each expanded instance as a "start-end summary" line,
 * so most tests compare a single string. Each test parses calendar text into a fresh CICalendar
 * with icaltest::parseInto. It then calls getExpandedVEvents, or expands a CICalendarRecurrenceSet
 * directly, and checks overrides, RDATE/EXDATE/EXRULE merging, Berlin's skipped hour, period
 * edges, instance order, setRecurrence round trips and cut-short reporting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarComponentRecur.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "ical/CalendarTestText.hpp"

using iCal::CICalendar;
using iCal::CICalendarComponentExpandedShared;
using iCal::CICalendarDateTime;
using iCal::CICalendarPeriod;

namespace {

// Builds a date-time from iCalendar text, either timed (20130401T100000, optionally with a
// trailing Z) or date-only (20130402). Callers pass only well-formed literals, so the parse
// outcome is not checked.
CICalendarDateTime at(const std::string& text) {
    CICalendarDateTime t;
    t.parse(text);
    return t;
}

// Takes the start first and the end second; the edge test shows an instance that only touches
// either end falls outside.
CICalendarPeriod period(const char* from, const char* to) { return CICalendarPeriod(at(from), at(to)); }

// "start-end summary" per instance, in the calendar's instance order.
std::string instances(CICalendar& calendar, const CICalendarPeriod& p) {
    // Receives the calendar's expanded instances, in the calendar's own order; instances keeps
    // that order rather than sorting.
    std::vector<CICalendarComponentExpandedShared> out;
    calendar.getExpandedVEvents(p, out);
    std::string text;
    for (const auto& i : out) {
        // Overridden instances print the override's summary and times, which is how the override
        // tests tell replaced occurrences apart from the master's.
        text += i->getInstanceStart().getText() + "-" + i->getInstanceEnd().getText() + " " +
                i->getComponent()->getSummary() + "\n";
    }
    return text;
}

// The weekly series from 1 April falls on the 1st, 8th, 15th, 22nd and 29th. The 29th at 10:00 is
// after the period's end at midnight, so four remain. The override keyed to the 8th at 10:00
// replaces that occurrence with 9 April 15:00-15:30 and keeps its place in start order.
TEST(InstanceExpansion, AnOverriddenInstanceReplacesItsOccurrenceOfAWeeklySeries) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar, icaltest::calendarText({"BEGIN:VEVENT", "UID:w", "SUMMARY:weekly", "DTSTART:20130401T100000",
                                          "DTEND:20130401T110000", "RRULE:FREQ=WEEKLY", "END:VEVENT", "BEGIN:VEVENT",
                                          "UID:w", "SUMMARY:moved", "RECURRENCE-ID:20130408T100000",
                                          "DTSTART:20130409T150000", "DTEND:20130409T153000", "END:VEVENT"})));
    EXPECT_EQ(instances(calendar, period("20130401T000000", "20130429T000000")),
              "20130401T100000-20130401T110000 weekly\n"
              "20130409T150000-20130409T153000 moved\n"
              "20130415T100000-20130415T110000 weekly\n"
              "20130422T100000-20130422T110000 weekly\n");
}

// THISANDFUTURE at the third occurrence shifts it and the two after it by the same +2h (10:00 to
// 12:00). They take the override's 30-minute length and summary, while COUNT=5 still limits the
// series to five instances.
TEST(InstanceExpansion, ThisAndFutureMovesTheLaterInstances) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar,
        icaltest::calendarText({"BEGIN:VEVENT", "UID:f", "SUMMARY:daily", "DTSTART:20130401T100000",
                                "DTEND:20130401T110000", "RRULE:FREQ=DAILY;COUNT=5", "END:VEVENT", "BEGIN:VEVENT",
                                "UID:f", "SUMMARY:later", "RECURRENCE-ID;RANGE=THISANDFUTURE:20130403T100000",
                                "DTSTART:20130403T120000", "DTEND:20130403T123000", "END:VEVENT"})));
    EXPECT_EQ(instances(calendar, period("20130401T000000", "20130501T000000")),
              "20130401T100000-20130401T110000 daily\n"
              "20130402T100000-20130402T110000 daily\n"
              "20130403T120000-20130403T123000 later\n"
              "20130404T120000-20130404T123000 later\n"
              "20130405T120000-20130405T123000 later\n");
}

// THISANDPRIOR at the third occurrence shifts it and both earlier ones by -1h to 09:00-10:00,
// keeping the override's one-hour length; the fourth keeps the master's 10:00-11:00.
TEST(InstanceExpansion, ThisAndPriorMovesTheEarlierInstances) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar,
        icaltest::calendarText({"BEGIN:VEVENT", "UID:p", "SUMMARY:daily", "DTSTART:20130401T100000",
                                "DTEND:20130401T110000", "RRULE:FREQ=DAILY;COUNT=4", "END:VEVENT", "BEGIN:VEVENT",
                                "UID:p", "SUMMARY:earlier", "RECURRENCE-ID;RANGE=THISANDPRIOR:20130403T100000",
                                "DTSTART:20130403T090000", "DTEND:20130403T100000", "END:VEVENT"})));
    EXPECT_EQ(instances(calendar, period("20130401T000000", "20130501T000000")),
              "20130401T090000-20130401T100000 earlier\n"
              "20130402T090000-20130402T100000 earlier\n"
              "20130403T090000-20130403T100000 earlier\n"
              "20130404T100000-20130404T110000 daily\n");
}

// An overridden instance with a DURATION of its own took its master's DTEND instead, which lay
// before its start and so moved its end to the next midnight.
TEST(InstanceExpansion, AnOverriddenInstanceLastsItsOwnDuration) {
    // The override's end must come from its own DURATION: 12:00 plus PT30M gives 12:30, not the
    // master's 11:00 or a later midnight.
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar, icaltest::calendarText({"BEGIN:VEVENT", "UID:d", "SUMMARY:daily", "DTSTART:20130401T100000",
                                          "DTEND:20130401T110000", "RRULE:FREQ=DAILY;COUNT=3", "END:VEVENT",
                                          "BEGIN:VEVENT", "UID:d", "SUMMARY:short", "RECURRENCE-ID:20130402T100000",
                                          "DTSTART:20130402T120000", "DURATION:PT30M", "END:VEVENT"})));
    EXPECT_EQ(instances(calendar, period("20130401T000000", "20130410T000000")),
              "20130401T100000-20130401T110000 daily\n"
              "20130402T120000-20130402T123000 short\n"
              "20130403T100000-20130403T110000 daily\n");
}

TEST(InstanceExpansion, RecurrenceSetMergesDatesAndExclusions) {
    // The RRULE yields 1-4 April at 10:00. The RDATE for the 2nd merges into the rule's instance,
    // and the DATE EXDATE drops the 3rd. The 10 April RDATE adds 08:00 lasting the master's hour,
    // and the PERIOD RDATE adds 20 April 09:00/PT1H.
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar, icaltest::calendarText({"BEGIN:VEVENT", "UID:s", "SUMMARY:s", "DTSTART:20130401T100000",
                                          "DTEND:20130401T110000", "RRULE:FREQ=DAILY;COUNT=4",
                                          // an RDATE equal to an RRULE instance is one instance
                                          "RDATE:20130402T100000,20130410T080000",
                                          // a DATE EXDATE removes the timed instance of its day
                                          "EXDATE;VALUE=DATE:20130403", "RDATE;VALUE=PERIOD:20130420T090000/PT1H",
                                          "END:VEVENT"})));
    EXPECT_EQ(instances(calendar, period("20130301T000000", "20130501T000000")),
              "20130401T100000-20130401T110000 s\n"
              "20130402T100000-20130402T110000 s\n"
              "20130404T100000-20130404T110000 s\n"
              "20130410T080000-20130410T090000 s\n"
              "20130420T090000-20130420T100000 s\n");
    // An EXRULE removes the start with the rest of its instances.
    auto* event = icaltest::find<iCal::CICalendarComponentRecur>(calendar, "u:s");
    ASSERT_NE(event, nullptr);
    // An empty rule is appended first so that parse fills the new last element; the EXRULE then
    // removes 1 and 2 April, counting from the event's start.
    event->getRecurrenceSet()->getExrules().emplace_back();
    event->getRecurrenceSet()->getExrules().back().parse("FREQ=DAILY;COUNT=2");
    std::vector<CICalendarDateTime> starts;
    // Expanding the set alone yields starts only. In a period ending 5 April, the 1st and 2nd fall
    // to the EXRULE, the 3rd falls to the EXDATE and the 10th lies outside, leaving just 4 April.
    event->getRecurrenceSet()->expand(event->getStart(), period("20130301T000000", "20130405T000000"), starts);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].getText(), "20130404T100000");
}

// Exclusions match by compare, which is not transitive across date-only and timed values: a DATE
// EXDATE must not be dropped as a duplicate of a timed EXDATE of its day, whatever their order.
TEST(InstanceExpansion, ExclusionsOfTheSameDayRemoveItsOccurrenceInEitherOrder) {
    // Each case gives a series start, exactly two EXDATEs in the order they are added, and the
    // comma-joined starts expected from a three-day daily rule.
    struct Case {
        const char* start;
        std::vector<const char*> exdates;
        const char* expected;
    };
    // A timed 08:00 EXDATE alone would miss the 09:00 instance, but the DATE EXDATE of the same
    // day removes it, whichever comes first. An exact 09:00 EXDATE also removes it. For a
    // date-only series, timed EXDATEs on the 2nd and 3rd remove those days, leaving only 1 April.
    const Case cases[] = {
        {"20130401T090000", {"20130402T080000", "20130402"}, "20130401T090000,20130403T090000"},
        {"20130401T090000", {"20130402", "20130402T080000"}, "20130401T090000,20130403T090000"},
        {"20130401T090000", {"20130402T090000", "20130402T080000"}, "20130401T090000,20130403T090000"},
        {"20130401", {"20130402T080000", "20130403T230000"}, "20130401"},
    };
    for (const auto& c : cases) {
        iCal::CICalendarRecurrenceSet set;
        set.getRules().emplace_back();
        set.getRules().back().parse("FREQ=DAILY;COUNT=3");
        // Order matters here: exclusions are stored as given, so swapped cases check that none is
        // discarded against an earlier one.
        for (const char* x : c.exdates) set.getExdates().push_back(at(x));
        std::vector<CICalendarDateTime> starts;
        // The period from March to May covers all three daily starts, so only exclusions can
        // shorten the result.
        set.expand(at(c.start), period("20130301T000000", "20130501T000000"), starts);
        std::string text;
        for (const auto& t : starts) text += (text.empty() ? "" : ",") + t.getText();
        // The failure message names the start and both EXDATEs, and indexing [1] relies on every
        // case having two.
        EXPECT_EQ(text, c.expected) << c.start << " " << c.exdates[0] << " " << c.exdates[1];
    }
}

// The instance starts of March 2027, comma-separated.
std::string startsInMarch2027(CICalendar& calendar) {
    // The period is in UTC, but the Berlin event's starts print as their wall times, so the
    // skipped-hour instance still reads 023000.
    std::vector<CICalendarComponentExpandedShared> out;
    calendar.getExpandedVEvents(period("20270301T000000Z", "20270401T000000Z"), out);
    std::string text;
    for (const auto& i : out) text += (text.empty() ? "" : ",") + i->getInstanceStart().getText();
    return text;
}

// Berlin skips 02:00-03:00 on 2027-03-28: the 02:30 instance of that day is the instant of 03:30,
// the wall time clients show it at and write its exclusion at.
TEST(InstanceExpansion, AnExclusionAtTheInstantOfAnInstanceInASkippedHourRemovesIt) {
    struct Case {
        const char* exdate;
        const char* expected;
    };
    // Excluding the 28th at 03:30 (the instant the skipped 02:30 becomes) or at 02:30 itself
    // removes that day. 01:30 on the 28th is a different instant, and 03:30 on the 29th is an hour
    // after that day's 02:30 instance, so both leave all three.
    const Case cases[] = {
        {"20270328T033000", "20270327T023000,20270329T023000"},
        {"20270328T023000", "20270327T023000,20270329T023000"},
        {"20270328T013000", "20270327T023000,20270328T023000,20270329T023000"},
        {"20270329T033000", "20270327T023000,20270328T023000,20270329T023000"},
    };
    for (const auto& c : cases) {
        // The EXDATE line is built per case and kept in a named string so its c_str stays valid
        // while the calendar text is assembled and parsed.
        const std::string exdate = std::string("EXDATE;TZID=Europe/Berlin:") + c.exdate;
        CICalendar calendar;
        ASSERT_TRUE(icaltest::parseInto(
            calendar, icaltest::calendarText({"BEGIN:VEVENT", "UID:g", "SUMMARY:g",
                                              "DTSTART;TZID=Europe/Berlin:20270327T023000", "DURATION:PT1H",
                                              "RRULE:FREQ=DAILY;COUNT=3",
                                              exdate.c_str(), "END:VEVENT"})));
        const std::string text = startsInMarch2027(calendar);
        EXPECT_EQ(text, c.expected) << c.exdate;
    }
}

TEST(InstanceExpansion, AnOverrideAtTheInstantOfAnInstanceInASkippedHourReplacesIt) {
    // A RECURRENCE-ID written either at the skipped wall time 02:30 or at its instant's wall time
    // 03:30 must match the 28th's instance and replace it with 11:00.
    for (const char* rid : {"20270328T033000", "20270328T023000"}) {
        const std::string recurrenceId = std::string("RECURRENCE-ID;TZID=Europe/Berlin:") + rid;
        CICalendar calendar;
        ASSERT_TRUE(icaltest::parseInto(
            calendar, icaltest::calendarText({"BEGIN:VEVENT", "UID:g", "SUMMARY:g",
                                              "DTSTART;TZID=Europe/Berlin:20270327T023000", "DURATION:PT1H",
                                              "RRULE:FREQ=DAILY;COUNT=3", "END:VEVENT", "BEGIN:VEVENT", "UID:g",
                                              "SUMMARY:moved", recurrenceId.c_str(),
                                              "DTSTART;TZID=Europe/Berlin:20270328T110000", "DURATION:PT1H",
                                              "END:VEVENT"})));
        const std::string text = startsInMarch2027(calendar);
        EXPECT_EQ(text, "20270327T023000,20270328T110000,20270329T023000") << rid;
    }
}

// One timed event runs 10:00-11:00 on 1 April, and an all-day event covers 5 April.
TEST(InstanceExpansion, AnEventTouchingAnEdgeOfThePeriodIsOutsideAndAllDayEventsComeFirst) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar,
        icaltest::calendarText({"BEGIN:VEVENT", "UID:a", "SUMMARY:timed", "DTSTART:20130401T100000",
                                "DTEND:20130401T110000", "END:VEVENT", "BEGIN:VEVENT", "UID:b", "SUMMARY:allday",
                                "DTSTART;VALUE=DATE:20130405", "DTEND;VALUE=DATE:20130406", "END:VEVENT"})));
    // The period begins exactly at the timed event's end, so touching does not count as overlap
    // and nothing is returned.
    EXPECT_EQ(instances(calendar, period("20130401T110000", "20130402T000000")), "");
    // The period ends exactly at the timed event's start, which is likewise outside.
    EXPECT_EQ(instances(calendar, period("20130331T000000", "20130401T100000")), "");
    // all-day instances first, whatever their dates
    EXPECT_EQ(instances(calendar, period("20130301T000000", "20130501T000000")),
              "20130405-20130406 allday\n20130401T100000-20130401T110000 timed\n");
}

// Timed instances: the earlier start; on equal starts the later end; on equal ends the earlier
// DTSTAMP. All-day instances come before them, by date.
TEST(InstanceExpansion, InstancesComeAllDayFirstThenByStartLongerFirstThenByStamp) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(calendar, icaltest::calendarText({"BEGIN:VEVENT",
                                                                      "UID:a",
                                                                      "SUMMARY:short-late-stamp",
                                                                      "DTSTAMP:20130102T000000Z",
                                                                      "DTSTART:20130401T100000",
                                                                      "DTEND:20130401T110000",
                                                                      "END:VEVENT",
                                                                      "BEGIN:VEVENT",
                                                                      "UID:b",
                                                                      "SUMMARY:long",
                                                                      "DTSTAMP:20130103T000000Z",
                                                                      "DTSTART:20130401T100000",
                                                                      "DTEND:20130401T120000",
                                                                      "END:VEVENT",
                                                                      "BEGIN:VEVENT",
                                                                      "UID:c",
                                                                      "SUMMARY:short-early-stamp",
                                                                      "DTSTAMP:20130101T000000Z",
                                                                      "DTSTART:20130401T100000",
                                                                      "DTEND:20130401T110000",
                                                                      "END:VEVENT",
                                                                      "BEGIN:VEVENT",
                                                                      "UID:d",
                                                                      "SUMMARY:earlier",
                                                                      "DTSTAMP:20130105T000000Z",
                                                                      "DTSTART:20130401T090000",
                                                                      "DTEND:20130401T093000",
                                                                      "END:VEVENT",
                                                                      "BEGIN:VEVENT",
                                                                      "UID:e",
                                                                      "SUMMARY:allday-late",
                                                                      "DTSTART;VALUE=DATE:20130410",
                                                                      "END:VEVENT",
                                                                      "BEGIN:VEVENT",
                                                                      "UID:f",
                                                                      "SUMMARY:allday-early",
                                                                      "DTSTART;VALUE=DATE:20130402",
                                                                      "END:VEVENT"})));
    // Events are parsed in the order a to f, so the expected order shows sorting rather than input
    // order.
    std::vector<CICalendarComponentExpandedShared> out;
    calendar.getExpandedVEvents(period("20130301T000000", "20130501T000000"), out);
    std::string order;
    for (const auto& i : out) order += i->getComponent()->getSummary() + " ";
    // The all-day instances come first, 2 April before 10 April, then the 09:00 start. At 10:00,
    // the event ending at 12:00 precedes the two ending at 11:00, and those tie-break on DTSTAMP,
    // 1 January before 2 January.
    EXPECT_EQ(order, "allday-early allday-late earlier long short-early-stamp short-late-stamp ");
}

}  // namespace

namespace {

TEST(VEventRecurrence, SetRecurrenceWritesPropertiesThatReadBack) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar, icaltest::calendarText({"BEGIN:VEVENT", "UID:r", "SUMMARY:r", "DTSTART:20130401T100000",
                                          "DTEND:20130401T110000", "RRULE:FREQ=YEARLY", "END:VEVENT"})));
    auto* event = icaltest::find<iCal::CICalendarVEvent>(calendar, "u:r");
    ASSERT_NE(event, nullptr);
    // setRecurrence replaces the YEARLY rule with this set, and the test checks both the stored
    // properties and the expansion.
    iCal::CICalendarRecurrenceSet set;
    set.getRules().emplace_back();
    // From Monday 1 April, COUNT=3 with BYDAY=MO,WE gives 1, 3 and 8 April; the RDATEs add the
    // 20th and 21st.
    set.getRules().back().parse("FREQ=WEEKLY;COUNT=3;BYDAY=MO,WE");
    set.getDates().push_back(at("20130420T100000"));
    set.getDates().push_back(at("20130421T100000"));
    event->setRecurrence(set);
    // Excluding Wednesday 3 April leaves the four instances expected below, each lasting the
    // original hour.
    event->addExcludedDate(at("20130403T100000"));
    // Each added date becomes its own RDATE property, and only one RRULE remains, so the old
    // YEARLY rule is not kept beside the new one.
    EXPECT_EQ(event->getProperties().count("RDATE"), 2u);
    EXPECT_EQ(event->getProperties().count("RRULE"), 1u);
    const std::string expected =
        "20130401T100000-20130401T110000 r\n20130408T100000-20130408T110000 r\n"
        "20130420T100000-20130420T110000 r\n20130421T100000-20130421T110000 r\n";
    EXPECT_EQ(instances(calendar, period("20130301T000000", "20130501T000000")), expected);

    // The written form must carry the rule text unchanged and end it with CRLF; the text is
    // printed on failure.
    const std::string text = icaltest::written(calendar);
    EXPECT_NE(text.find("RRULE:FREQ=WEEKLY;COUNT=3;BYDAY=MO,WE\r\n"), std::string::npos) << text;
    CICalendar again;
    // Reparsing into a fresh calendar must give the same instances, showing the written properties
    // alone hold the whole recurrence.
    ASSERT_TRUE(icaltest::parseInto(again, text));
    EXPECT_EQ(instances(again, period("20130301T000000", "20130501T000000")), expected);
}

}  // namespace

namespace {

// An expansion that the work bound cuts short says so, for the calendar and for the event.
TEST(InstanceExpansion, ACutShortExpansionIsReported) {
    CICalendar calendar;
    // The SECONDLY flood would need one instance per second over the two-day period, which exceeds
    // the expansion's work bound; the daily event needs only two.
    ASSERT_TRUE(icaltest::parseInto(
        calendar, icaltest::calendarText({"BEGIN:VEVENT", "UID:flood", "DTSTART:20130401T000000", "RRULE:FREQ=SECONDLY",
                                          "END:VEVENT", "BEGIN:VEVENT", "UID:daily", "DTSTART:20130401T090000",
                                          "RRULE:FREQ=DAILY", "END:VEVENT"})));
    std::vector<iCal::CICalendarComponentExpandedShared> out;
    // A false return reports that some event's expansion was cut; the instances gathered are not
    // checked here.
    EXPECT_FALSE(calendar.getExpandedVEvents(period("20130401T000000", "20130403T000000"), out));
    auto* flood = icaltest::find<iCal::CICalendarVEvent>(calendar, "u:flood");
    auto* daily = icaltest::find<iCal::CICalendarVEvent>(calendar, "u:daily");
    ASSERT_NE(flood, nullptr);
    ASSERT_NE(daily, nullptr);
    // The cut flag is per event: only the flood is marked, while the daily event expanded fully.
    EXPECT_TRUE(flood->wasExpansionCut());
    EXPECT_FALSE(daily->wasExpansionCut());

    // The output vector is cleared so the second expansion starts empty.
    out.clear();
    // A ten-second period needs only ten flood instances, because one at the end falls outside.
    // That is within the bound, so the call succeeds and the flood's flag is reset, showing it
    // reflects the latest expansion.
    EXPECT_TRUE(calendar.getExpandedVEvents(period("20130401T000000", "20130401T000010"), out));
    EXPECT_FALSE(flood->wasExpansionCut());
}

}  // namespace
