/*
 * Parses small calendars through the icaltest helpers and checks how to-dos, journals and
 * free/busy components come out of parsing. Each test builds the calendar text and parses it into
 * a fresh CICalendar. It then looks components up with find: text built by calendarText is keyed
 * by "u:" plus the UID, and the hand-built free/busy text by the bare UID. The checks cover
 * derived ends, status codes, which duplicate survives under one key, dropped nested alarms and
 * the free/busy end rule.
 */
#include <gtest/gtest.h>

#include "CalendarTestText.hpp"
#include "ical/CICalendarVFreeBusy.hpp"
#include "ical/CICalendarVJournal.hpp"
#include "ical/CICalendarVToDo.hpp"

using iCal::CICalendar;
using iCal::CICalendarVFreeBusy;
using iCal::CICalendarVJournal;
using iCal::CICalendarVToDo;
using icaltest::calendarText;
using icaltest::find;
using icaltest::parseInto;

// t1 ends at its DUE and keeps its one VALARM. t2 has no DUE, so its end is DTSTART plus PT30M:
// 10:00 + 30 min = 10:30. t3 has neither, so it has no end. STATUS is matched case-sensitively:
// "IN-PROCESS" gives 2 and "COMPLETED" gives 3, while lowercase "in-process" falls back to 0.
TEST(VToDo, ATodoEndsAtItsDueOrAfterItsDurationAndKnowsOnlyUpperCaseStatuses) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(calendar, calendarText({"BEGIN:VTODO",
                                                  "UID:t1",
                                                  "DTSTART:20240110T100000",
                                                  "DUE:20240112T170000",
                                                  "PRIORITY:2",
                                                  "PERCENT-COMPLETE:100",
                                                  "STATUS:COMPLETED",
                                                  "COMPLETED:20240111T080000Z",
                                                  "BEGIN:VALARM",
                                                  "ACTION:DISPLAY",
                                                  "END:VALARM",
                                                  "END:VTODO",
                                                  "BEGIN:VTODO",
                                                  "UID:t2",
                                                  "DTSTART:20240110T100000",
                                                  "DURATION:PT30M",
                                                  "STATUS:in-process",
                                                  "END:VTODO",
                                                  "BEGIN:VTODO",
                                                  "UID:t3",
                                                  "DTSTART:20240110T100000",
                                                  "STATUS:IN-PROCESS",
                                                  "END:VTODO"})));
    auto* due = find<CICalendarVToDo>(calendar, "u:t1");
    ASSERT_NE(nullptr, due);
    EXPECT_EQ("20240112T170000", due->getEnd().getText());
    EXPECT_TRUE(due->hasEnd());
    EXPECT_EQ(2, due->getPriority());
    EXPECT_EQ(100, due->getPercentComplete());
    EXPECT_EQ(3, due->getStatus());
    EXPECT_TRUE(due->hasCompleted());
    EXPECT_EQ(1u, due->getEmbedded().size());
    auto* duration = find<CICalendarVToDo>(calendar, "u:t2");
    ASSERT_NE(nullptr, duration);
    EXPECT_EQ("20240110T103000", duration->getEnd().getText());
    EXPECT_TRUE(duration->hasEnd());
    EXPECT_EQ(0, duration->getStatus());
    auto* open = find<CICalendarVToDo>(calendar, "u:t3");
    EXPECT_FALSE(open->hasEnd());
    EXPECT_EQ(2, open->getStatus());
    EXPECT_FALSE(open->hasCompleted());
}

// Three to-dos share UID t. SEQUENCE 2 replaces SEQUENCE 1, but the later one with an equal
// SEQUENCE 2 does not replace the stored one. So "two" wins, and the to-do store holds a single
// entry.
TEST(VToDo, TheHigherSequenceIsKeptUnderTheMasterKey) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(calendar, calendarText({"BEGIN:VTODO", "UID:t", "SEQUENCE:1", "SUMMARY:one", "END:VTODO",
                                                  "BEGIN:VTODO", "UID:t", "SEQUENCE:2", "SUMMARY:two", "END:VTODO",
                                                  "BEGIN:VTODO", "UID:t", "SEQUENCE:2", "SUMMARY:late", "END:VTODO"})));
    EXPECT_EQ("two", find<CICalendarVToDo>(calendar, "u:t")->getSummary());
    EXPECT_EQ(1u, calendar.getStore(iCal::CICalendarComponent::kVTodo).size());
}

// A VALARM nested in a VJOURNAL is neither kept among the journal's embedded components nor
// written back out, as checked on the text from icaltest::written.
TEST(VJournal, EmbeddedAlarmIsDropped) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(calendar, calendarText({"BEGIN:VJOURNAL", "UID:j", "SUMMARY:Notes", "BEGIN:VALARM",
                                                  "ACTION:DISPLAY", "END:VALARM", "END:VJOURNAL"})));
    auto* journal = find<CICalendarVJournal>(calendar, "u:j");
    ASSERT_NE(nullptr, journal);
    EXPECT_TRUE(journal->getEmbedded().empty());
    EXPECT_EQ(std::string::npos, icaltest::written(calendar).find("VALARM"));
}

// Without DTEND or DURATION, a date-time start ends at the following midnight (10:00Z on the 10th
// gives 00:00Z on the 11th). A date start ends one day later, and that end counts as one from
// duration. A DTEND equal to DTSTART is treated like no end and moves to midnight too. A later
// DTEND is kept, and DURATION PT2H gives 12:00Z.
TEST(VFreeBusy, EndRuleMovesAlsoAnEqualEnd) {
    struct Case {
        const char* start;
        const char* endLine;
        const char* end;
        bool endFromDuration;
    };
    const Case cases[] = {
        {"DTSTART:20240110T100000Z", nullptr, "20240111T000000Z", false},
        {"DTSTART;VALUE=DATE:20240110", nullptr, "20240111", true},
        {"DTSTART:20240110T100000Z", "DTEND:20240110T120000Z", "20240110T120000Z", false},
        {"DTSTART:20240110T100000Z", "DURATION:PT2H", "20240110T120000Z", true},
        {"DTSTART:20240110T100000Z", "DTEND:20240110T100000Z", "20240111T000000Z", false},
    };
    for (const Case& c : cases) {
        CICalendar calendar;
        // The text is assembled by hand with CRLFs and an optional end line, so the UID is used
        // bare and the component is found under "f".
        const std::string text = "BEGIN:VCALENDAR\r\nBEGIN:VFREEBUSY\r\nUID:f\r\n" + std::string(c.start) + "\r\n" +
                                 (c.endLine ? std::string(c.endLine) + "\r\n" : "") +
                                 "FREEBUSY:20240110T100000Z/PT1H\r\nEND:VFREEBUSY\r\nEND:VCALENDAR\r\n";
        ASSERT_TRUE(parseInto(calendar, text));
        auto* busy = find<CICalendarVFreeBusy>(calendar, "f");
        ASSERT_NE(nullptr, busy) << c.start;
        EXPECT_EQ(c.end, busy->getEnd().getText()) << c.start << " " << (c.endLine ? c.endLine : "");
        EXPECT_EQ(c.endFromDuration, busy->isEndFromDuration()) << c.start;
        // Each case still keeps its FREEBUSY property, whatever the end rule did.
        EXPECT_TRUE(busy->hasProperty("FREEBUSY"));
    }
}
