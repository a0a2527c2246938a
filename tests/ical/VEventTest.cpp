/*
 * Tests of how a VEVENT is read, edited, copied, written back and expanded. Each test parses
 * iCalendar text into a CICalendar with parseInto, finds the event by its key ("u:" plus UID for a
 * master, "r:" plus UID plus RECURRENCE-ID text for an instance), and checks the event's members,
 * its stored properties or its written lines. ReadEvent wraps one event with UID "e" in a
 * calendar. linesOf serialises an event and keeps only the lines of one property, so tests can
 * compare the text setRecurrence produced.
 */
#include <gtest/gtest.h>

#include <string>

#include "CalendarTestText.hpp"
#include "ical/CICalendarVAlarm.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "ical/ContentLine.hpp"

using iCal::CICalendar;
using iCal::CICalendarDateTime;
using iCal::CICalendarVEvent;
using icaltest::find;
using icaltest::parseInto;

namespace {

// One VEVENT with the UID "e" and the given lines, read through a calendar.
struct ReadEvent {
    // Each entry in lines must end with CRLF, because the text is pasted straight in before
    // END:VEVENT. The event is looked up first by its master key "u:e".
    explicit ReadEvent(const std::string& lines) {
        EXPECT_TRUE(parseInto(
            calendar, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:e\r\n" + lines + "END:VEVENT\r\nEND:VCALENDAR\r\n"));
        event = dynamic_cast<CICalendarVEvent*>(calendar.findComponent("u:e"));
        // An event with a RECURRENCE-ID is keyed "r:e..." and so is not found as "u:e". The event
        // database is then scanned, and the last entry that casts to a VEVENT is kept. With no
        // events, event stays null.
        if (event == nullptr) {
            for (auto& entry : calendar.getVEventDB()) event = dynamic_cast<CICalendarVEvent*>(entry.second);
        }
    }
    CICalendar calendar;
    // Pointer obtained from calendar; tests check it for null before use where a miss is possible.
    CICalendarVEvent* event = nullptr;
};

// The enumerator's name, so a failing case reads like its row of the table.
std::string statusName(int32_t status) {
    // Values outside the four enumerators fall through to their number, so a mismatch still prints
    // something readable.
    switch (status) {
        case CICalendarVEvent::kStatusNone: return "kStatusNone";
        case CICalendarVEvent::kConfirmed: return "kConfirmed";
        case CICalendarVEvent::kTentative: return "kTentative";
        case CICalendarVEvent::kCancelled: return "kCancelled";
    }
    return std::to_string(status);
}

}  // namespace

// Trace of the first row: the end 09:00 comes before the start 10:00 on the same day, so the end
// member becomes 20240111T000000, midnight after the start's day. In the date-only row, an end one
// day before the start becomes the day after the start and is flagged as coming from a duration.
// With no DTEND and no DURATION, the end equals the start and hasEnd is false.
TEST(VEventEnd, TheEndIsMadeUsableOnLoadingAndDtendWinsOverDuration) {
    struct Case {
        const char* lines;
        const char* end;
        bool dateOnly, hasEnd, endFromDuration;
    };
    const Case cases[] = {
        // timed end before start: midnight after the start's day
        {"DTSTART:20240110T100000\r\nDTEND:20240110T090000\r\n", "20240111T000000", false, true, false},
        // date-only end one day early: the day after the start
        {"DTSTART;VALUE=DATE:20240110\r\nDTEND;VALUE=DATE:20240109\r\n", "20240111", true, true, true},
        {"DTSTART:20240110T100000\r\nDURATION:PT1H\r\n", "20240110T110000", false, false, true},
        {"DTSTART:20240110T100000\r\n", "20240110T100000", false, false, false},
        {"DTSTART:20240110T100000\r\nDTEND:20240110T100000\r\n", "20240110T100000", false, true, false},
        // DTEND wins over DURATION
        {"DTSTART:20240110T100000\r\nDURATION:PT1H\r\nDTEND:20240110T120000\r\n", "20240110T120000", false, true,
         false},
    };
    for (const Case& c : cases) {
        ReadEvent read(c.lines);
        ASSERT_NE(nullptr, read.event) << c.lines;
        EXPECT_EQ(c.end, read.event->getEnd().getText()) << c.lines;
        EXPECT_EQ(c.dateOnly, read.event->getEnd().isDateOnly()) << c.lines;
        EXPECT_EQ(c.hasEnd, read.event->hasEnd()) << c.lines;
        EXPECT_EQ(c.endFromDuration, read.event->isEndFromDuration()) << c.lines;
    }
    // The correction touches only the member: the DTEND property still holds the 09:00 that was
    // read.
    ReadEvent backwards("DTSTART:20240110T100000\r\nDTEND:20240110T090000\r\n");
    CICalendarDateTime property;
    ASSERT_TRUE(backwards.event->loadDateTime("DTEND", property));
    EXPECT_EQ("20240110T090000", property.getText());
}

// The key is "r:", then the UID, then the RECURRENCE-ID value text. A UTC value keeps its Z, a
// TZID parameter leaves no trace in the key, and a DATE value keeps its eight digits. RANGE is
// matched case-sensitively, so "thisandfuture" sets neither flag.
TEST(VEventRecurrenceId, AnInstanceIsKeyedByItsRecurrenceIdAndReadsItsRange) {
    struct Case {
        const char* line;
        const char* key;
        bool future, prior;
    };
    const Case cases[] = {
        {"RECURRENCE-ID;RANGE=THISANDFUTURE:20240110T100000Z", "r:e20240110T100000Z", true, false},
        {"RECURRENCE-ID;RANGE=THISANDPRIOR;TZID=Asia/Tokyo:20240110T100000", "r:e20240110T100000", false, true},
        {"RECURRENCE-ID;RANGE=thisandfuture;VALUE=DATE:20240110", "r:e20240110", false, false},
        {"RECURRENCE-ID:20240110T100000", "r:e20240110T100000", false, false},
    };
    for (const Case& c : cases) {
        // No "u:e" exists here, so ReadEvent falls back to scanning the event database.
        ReadEvent read(std::string(c.line) + "\r\nDTSTART:20240110T100000\r\n");
        auto* event = find<CICalendarVEvent>(read.calendar, c.key);
        ASSERT_NE(nullptr, event) << c.line;
        EXPECT_TRUE(event->hasRecurrenceID());
        EXPECT_FALSE(event->isMaster());
        EXPECT_EQ(c.future, event->isRangeThisAndFuture()) << c.line;
        EXPECT_EQ(c.prior, event->isRangeThisAndPrior()) << c.line;
        EXPECT_EQ("u:e", event->getMasterKey());
    }
}

// Lower-case text, an unknown word, or no STATUS line at all each leave kStatusNone.
TEST(VEventStatus, OnlyTheExactUpperCaseStatusTextsAreRead) {
    const std::pair<const char*, int32_t> cases[] = {
        {"STATUS:CONFIRMED\r\n", CICalendarVEvent::kConfirmed}, {"STATUS:TENTATIVE\r\n", CICalendarVEvent::kTentative},
        {"STATUS:CANCELLED\r\n", CICalendarVEvent::kCancelled}, {"STATUS:confirmed\r\n", CICalendarVEvent::kStatusNone},
        {"STATUS:DONE\r\n", CICalendarVEvent::kStatusNone},     {"", CICalendarVEvent::kStatusNone},
    };
    for (const auto& c : cases) {
        ReadEvent read(c.first);
        EXPECT_EQ(statusName(c.second), statusName(read.event->getStatus())) << c.first;
    }
}

// Passing an empty string removes the property instead of storing an empty value.
TEST(VEventEditing, EmptyTextsRemoveTheirPropertiesAndTimingReplacesTheDuration) {
    CICalendarVEvent event(0);
    event.setSummary("Plan");
    event.setDescriptionAndLocation("Long text", "");
    EXPECT_EQ("Plan", event.getSummary());
    EXPECT_EQ("Long text", event.getDescription());
    EXPECT_FALSE(event.hasProperty("LOCATION"));
    event.setSummary("");
    EXPECT_EQ("", event.getSummary());
    EXPECT_FALSE(event.hasProperty("SUMMARY"));
    event.setDescriptionAndLocation("", "Room 1");
    EXPECT_FALSE(event.hasProperty("DESCRIPTION"));
    EXPECT_EQ("Room 1", event.getLocation());

    // An empty DURATION is added first so that its removal by setTiming can be seen.
    event.addProperty(iCal::CICalendarProperty("DURATION", "", iCal::CICalendarValue::kDuration));
    const CICalendarDateTime start(2024, 3, 1, 10, 0, 0);
    const CICalendarDateTime end(2024, 3, 1, 9, 30, 0);
    // The end 09:30 is before the start 10:00, so the end member moves to midnight after the
    // start's day. The DTEND property still keeps 09:30.
    event.setTiming(start, end);
    EXPECT_FALSE(event.hasProperty("DURATION"));
    EXPECT_TRUE(event.hasStart());
    EXPECT_TRUE(event.hasEnd());
    EXPECT_EQ("20240302T000000", event.getEnd().getText());  // members follow the end rule
    CICalendarDateTime written;
    ASSERT_TRUE(event.loadDateTime("DTEND", written));
    EXPECT_EQ("20240301T093000", written.getText());  // the property carries the argument
}

// The VALARM inside the event becomes an embedded component whose parent is the event. The VTODO
// inside the event and the VALARM at calendar level are both kept as unknown components.
TEST(VEventEmbedded, AnAlarmBelongsToItsEventAndIsKeptWholeAtCalendarLevel) {
    CICalendar calendar;
    ASSERT_TRUE(
        parseInto(calendar, icaltest::calendarText({"BEGIN:VALARM", "ACTION:AUDIO", "END:VALARM", "BEGIN:VEVENT",
                                                    "UID:a", "BEGIN:VALARM", "ACTION:DISPLAY", "END:VALARM",
                                                    "BEGIN:VTODO", "X-IN:todo", "END:VTODO", "END:VEVENT"})));
    auto* event = find<CICalendarVEvent>(calendar, "u:a");
    ASSERT_NE(nullptr, event);
    ASSERT_EQ(1u, event->getEmbedded().size());
    EXPECT_EQ(event, event->getEmbedded()[0]->getParent());
    EXPECT_EQ(iCal::CICalendarComponent::kVAlarm, event->getEmbedded()[0]->getComponentType());
    // A component that has no place there is kept whole by the event, not read as its properties.
    EXPECT_EQ(0u, event->getProperties().count("BEGIN") + event->getProperties().count("X-IN"));
    ASSERT_EQ(1u, event->getUnknownComponents().size());
    EXPECT_EQ("VTODO", event->getUnknownComponents()[0].getName());
    EXPECT_EQ(3u, event->getUnknownComponents()[0].getLines().size());
    // At calendar level the alarm is kept whole, as a component of a kind that has no place there.
    EXPECT_EQ(0u, calendar.getProperties().count("BEGIN") + calendar.getProperties().count("END"));
    EXPECT_EQ(0u, calendar.getProperties().count("ACTION"));
    ASSERT_EQ(1u, calendar.getUnknownComponents().size());
    EXPECT_EQ("VALARM", calendar.getUnknownComponents()[0].getName());
}

// The master was read with STATUS:CANCELLED, and getStatus reports 3 for it here.
TEST(VEventCopy, CopiesFollowTheMasterAndAssignmentKeepsStatus) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(
        calendar, icaltest::calendarText({"BEGIN:VEVENT", "UID:m", "SUMMARY:M", "STATUS:CANCELLED", "BEGIN:VALARM",
                                          "ACTION:DISPLAY", "END:VALARM", "END:VEVENT", "BEGIN:VEVENT", "UID:m",
                                          "RECURRENCE-ID:20240101T000000", "END:VEVENT"})));
    auto* master = find<CICalendarVEvent>(calendar, "u:m");
    auto* instance = find<CICalendarVEvent>(calendar, "r:m20240101T000000");
    // A copy of a master is its own master, and its embedded alarm is re-parented to the copy.
    CICalendarVEvent masterCopy(*master);
    EXPECT_EQ(&masterCopy, masterCopy.getMaster());
    EXPECT_EQ(3, masterCopy.getStatus());
    ASSERT_EQ(1u, masterCopy.getEmbedded().size());
    EXPECT_EQ(&masterCopy, masterCopy.getEmbedded()[0]->getParent());
    // A copy of an instance still points at the master in the calendar, not at any copy.
    CICalendarVEvent instanceCopy(*instance);
    EXPECT_EQ(master, instanceCopy.getMaster());
    CICalendarVEvent target(calendar.getRef());
    // Assignment copies properties such as SUMMARY but leaves the target's status at 0; the target
    // stays its own master.
    target = *master;
    EXPECT_EQ(0, target.getStatus());
    EXPECT_EQ("M", target.getSummary());
    EXPECT_EQ(&target, target.getMaster());
    // clone, unlike assignment, carries the status over.
    auto cloned = master->clone();
    EXPECT_EQ(3, static_cast<CICalendarVEvent&>(*cloned).getStatus());
}

namespace {

// The name must be followed by ':' or ';', so "RDATE" does not match a longer name that starts
// with it. Reading stops once the stream fails.
std::vector<std::string> linesOf(CICalendarVEvent& event, const std::string& name) {
    std::ostringstream out;
    event.writeTo(out, false);
    std::vector<std::string> found;
    std::istringstream in(out.str());
    std::string lookahead, line;
    while (iCal::readContentLine(lookahead, in, line)) {
        if (line.compare(0, name.size(), name) == 0 && (line[name.size()] == ':' || line[name.size()] == ';')) {
            found.push_back(line);
        }
        if (in.fail()) break;
    }
    return found;
}

}  // namespace

// The event was read with an RRULE and an EXDATE; setRecurrence replaces both.
TEST(VEventRecurrence, SetRecurrenceWritesOnePropertyPerValue) {
    ReadEvent read("DTSTART;TZID=Asia/Tokyo:20240110T100000\r\nRRULE:FREQ=DAILY\r\nEXDATE:20240111T100000\r\n");
    iCal::CICalendarRecurrenceSet set;
    set.getRules().emplace_back();
    set.getRules().back().parse("FREQ=WEEKLY;COUNT=4");
    set.getDates().push_back(CICalendarDateTime(2024, 2, 1, 10, 0, 0));
    set.getDates().push_back(CICalendarDateTime(2024, 2, 8, 10, 0, 0));
    CICalendarDateTime local(2024, 1, 17, 10, 0, 0);
    local.setTimezoneID("Asia/Tokyo");
    set.getExdates().push_back(local);
    read.event->setRecurrence(set);
    // Each rule and each date is written as its own property line. An EXDATE in Asia/Tokyo gets a
    // TZID parameter, while floating RDATEs get none.
    EXPECT_EQ((std::vector<std::string>{"RRULE:FREQ=WEEKLY;COUNT=4"}), linesOf(*read.event, "RRULE"));
    EXPECT_EQ((std::vector<std::string>{"RDATE:20240201T100000", "RDATE:20240208T100000"}),
              linesOf(*read.event, "RDATE"));
    EXPECT_EQ((std::vector<std::string>{"EXDATE;TZID=Asia/Tokyo:20240117T100000"}), linesOf(*read.event, "EXDATE"));
    ASSERT_NE(nullptr, read.event->getRecurrenceSet());
    EXPECT_EQ(2u, read.event->getRecurrenceSet()->getDates().size());

    // With a recurrence set present, a further EXDATE line is added next to the one setRecurrence
    // wrote.
    read.event->addExcludedDate(CICalendarDateTime(2024, 1, 24, 10, 0, 0));
    EXPECT_EQ(2u, linesOf(*read.event, "EXDATE").size());
    EXPECT_EQ(2u, read.event->getRecurrenceSet()->getExdates().size());

    // An event without a recurrence set ignores addExcludedDate: no set is created and no EXDATE
    // is written.
    CICalendarVEvent single(0);
    single.addExcludedDate(CICalendarDateTime(2024, 1, 24, 10, 0, 0));
    EXPECT_EQ(nullptr, single.getRecurrenceSet());
    EXPECT_FALSE(single.hasProperty("EXDATE"));
}

// A PERIOD in RDATE or EXDATE used to be kept as its start only, so rewriting the recurrence
// dropped its end.
TEST(VEventRecurrence, PeriodValuesKeepTheirEnd) {
    // One RDATE line holds two periods, one with an explicit end and one with a duration. They
    // load as two date periods and no plain dates, and each end takes the TZID parameter.
    ReadEvent read(
        "DTSTART;TZID=Asia/Tokyo:20240110T100000\r\nRRULE:FREQ=WEEKLY\r\n"
        "RDATE;TZID=Asia/Tokyo;VALUE=PERIOD:20240203T100000/20240203T130000,20240210T100000/PT3H\r\n"
        "EXDATE;VALUE=PERIOD:20240117T010000Z/20240117T020000Z\r\n");
    const iCal::CICalendarRecurrenceSet* loaded = read.event->getRecurrenceSet();
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(2u, loaded->getDatePeriods().size());
    EXPECT_TRUE(loaded->getDates().empty());
    EXPECT_EQ("20240203T130000", loaded->getDatePeriods()[0].getEnd().getText());
    EXPECT_EQ("Asia/Tokyo", loaded->getDatePeriods()[0].getEnd().getTimezoneID());
    EXPECT_EQ(1u, loaded->getExdatePeriods().size());

    const iCal::CICalendarRecurrenceSet copy = *loaded;
    // Writing the set back splits the two periods into one RDATE line each. The PT3H duration form
    // is kept rather than turned into an end time.
    read.event->setRecurrence(copy);
    EXPECT_EQ((std::vector<std::string>{"RDATE;TZID=Asia/Tokyo;VALUE=PERIOD:20240203T100000/20240203T130000",
                                        "RDATE;TZID=Asia/Tokyo;VALUE=PERIOD:20240210T100000/PT3H"}),
              linesOf(*read.event, "RDATE"));
    EXPECT_EQ((std::vector<std::string>{"EXDATE;VALUE=PERIOD:20240117T010000Z/20240117T020000Z"}),
              linesOf(*read.event, "EXDATE"));

    // Read again from the written text, the periods are the same.
    CICalendar again;
    ASSERT_TRUE(parseInto(again, icaltest::written(read.calendar)));
    const auto* reread = find<CICalendarVEvent>(again, "u:e");
    ASSERT_NE(nullptr, reread);
    ASSERT_EQ(2u, reread->getRecurrenceSet()->getDatePeriods().size());
    // Reread, the second period's end is 10:00 plus PT3H, which is 13:00.
    EXPECT_EQ("20240210T130000", reread->getRecurrenceSet()->getDatePeriods()[1].getEnd().getText());
}

// The first call, for the week of Jan 1, yields only the Jan 1 instance. The second call appends
// to out without clearing it, so Jan 1 appears twice. The all-day event on Jan 20 sorts first. The
// override moves Jan 8 to 12:00, and Jan 29 falls outside the period.
TEST(CalendarExpansion, NewInstancesAreSortedAllDayFirstWithThoseAlreadyInTheOutput) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(
        calendar, icaltest::calendarText({"BEGIN:VEVENT", "UID:w", "DTSTART:20240101T090000", "DTEND:20240101T100000",
                                          "RRULE:FREQ=WEEKLY", "END:VEVENT", "BEGIN:VEVENT", "UID:w",
                                          "RECURRENCE-ID:20240108T090000", "DTSTART:20240108T120000",
                                          "DTEND:20240108T130000", "END:VEVENT", "BEGIN:VEVENT", "UID:d",
                                          "DTSTART;VALUE=DATE:20240120", "DTEND;VALUE=DATE:20240121", "END:VEVENT"})));
    std::vector<iCal::CICalendarComponentExpandedShared> out;
    const iCal::CICalendarPeriod firstWeek(CICalendarDateTime(2024, 1, 1, 0, 0, 0),
                                           CICalendarDateTime(2024, 1, 8, 0, 0, 0));
    calendar.getExpandedVEvents(firstWeek, out);
    ASSERT_EQ(1u, out.size());
    const iCal::CICalendarPeriod period(CICalendarDateTime(2024, 1, 1, 0, 0, 0),
                                        CICalendarDateTime(2024, 1, 29, 0, 0, 0));
    calendar.getExpandedVEvents(period, out);
    std::vector<std::string> starts;
    for (const auto& instance : out) starts.push_back(instance->getInstanceStart().getText());
    // The instance already in the vector stays and is sorted with the new ones.
    EXPECT_EQ((std::vector<std::string>{"20240120", "20240101T090000", "20240101T090000", "20240108T120000",
                                        "20240115T090000", "20240122T090000"}),
              starts);
    // out[3] is the moved Jan 8 instance, and its component is the override itself, not the
    // master.
    EXPECT_EQ(find<CICalendarVEvent>(calendar, "r:w20240108T090000"), out[3]->getComponent());
}
