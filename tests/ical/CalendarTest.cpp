/*
 * Tests reading text into a CICalendar and writing it back: when parsing fails and what it keeps,
 * how damaged or odd lines survive a second read, the order of properties, parameters and
 * components in the output, and writing one component as a calendar of its own. It also covers the
 * change records that adding, removing and re-reading components leave behind, and the registry
 * that maps a calendar's reference number to the calendar. Components are found by map key: u:
 * plus the UID for a main component, and r: plus the UID and the recurrence id for an instance.
 * Text is built with CRLF line ends by the calendarText and crlf helpers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "CalendarTestText.hpp"
#include "ical/CICalendarVEvent.hpp"

using iCal::CICalendar;
using iCal::CICalendarComponent;
using iCal::CICalendarVEvent;
using icaltest::calendarText;
using icaltest::crlf;
using icaltest::find;
using icaltest::parseInto;
using icaltest::written;

namespace {

// The writer puts this product id in place of whatever PRODID was read.
const char kProdid[] = "PRODID:-//vesk.quorvance.example//Brelvaro//EN";

// Sums the sizes of the stores numbered 0 to 4 to count the components read.
size_t componentCount(CICalendar& calendar) {
    size_t count = 0;
    for (int32_t kind = 0; kind <= 4; ++kind) count += calendar.getStore(kind).size();
    return count;
}

}  // namespace

TEST(CalendarParse, NoCalendarMeansFalseAndNoChange) {
    // Empty text, a bare event without a calendar, and a lower-case begin line are all refused.
    for (const std::string& text : {std::string(), std::string("BEGIN:VEVENT\r\nUID:x\r\nEND:VEVENT\r\n"),
                                    std::string("begin:vcalendar\r\nEND:VCALENDAR\r\n")}) {
        CICalendar calendar;
        EXPECT_FALSE(parseInto(calendar, text));
        // A refused text leaves the calendar with its three default properties and no components.
        EXPECT_EQ(3u, calendar.getProperties().size());
        EXPECT_EQ(0u, componentCount(calendar));
    }
}

TEST(CalendarParse, RefusedVersionOrCalscaleStopsAndKeepsWhatWasRead) {
    // A VERSION other than 2.0, a CALSCALE other than GREGORIAN, or a VERSION carrying a parameter
    // stops the parse at that line.
    for (const char* refused : {"VERSION:1.0", "CALSCALE:JULIAN", "VERSION;VALUE=INTEGER:2"}) {
        CICalendar calendar;
        const std::string text = "BEGIN:VCALENDAR\r\nX-BEFORE:1\r\nBEGIN:VEVENT\r\nUID:kept\r\nEND:VEVENT\r\n" +
                                 std::string(refused) +
                                 "\r\nBEGIN:VEVENT\r\nUID:after\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        EXPECT_FALSE(parseInto(calendar, text)) << refused;
        // The event and the property read before the refused line are kept, and the event after it
        // is never read.
        EXPECT_NE(nullptr, calendar.findComponent("u:kept")) << refused;
        EXPECT_EQ(nullptr, calendar.findComponent("u:after")) << refused;
        EXPECT_TRUE(calendar.hasProperty("X-BEFORE"));
    }
}

// Text cut short must not count as a calendar that was read.
TEST(CalendarParse, IncompleteTextIsAFailureKeepingWhatWasRead) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:whole\r\nEND:VEVENT\r\n";
    // Each case cuts the text at a different depth after one complete event.
    const Case cases[] = {
        {"no END:VCALENDAR", head},
        {"ends inside a component", head + "BEGIN:VEVENT\r\nUID:cut\r\nSUMMARY:Cut"},
        {"ends inside an alarm", head + "BEGIN:VEVENT\r\nUID:cut\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"},
        {"second calendar cut", head + "END:VCALENDAR\r\nBEGIN:VCALENDAR\r\n"},
    };
    for (const Case& c : cases) {
        CICalendar calendar;
        EXPECT_FALSE(parseInto(calendar, c.text)) << c.name;
        // The complete event is kept while the unfinished one is discarded, yet the parse still
        // reports failure.
        EXPECT_NE(nullptr, calendar.findComponent("u:whole")) << c.name;
        EXPECT_EQ(nullptr, calendar.findComponent("u:cut")) << c.name;
    }
    CICalendar complete;
    // A final END line without a line end still counts as complete.
    EXPECT_TRUE(parseInto(complete, head + "END:VCALENDAR"));  // no final line end
}

TEST(CalendarParse, TheProductIdIsOursAndABeginThatNamesNoComponentIsKeptAsAProperty) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(
        calendar, crlf({"BEGIN:VCALENDAR", "PRODID:-//Other//EN", "VERSION:2.0", "CALSCALE:GREGORIAN",
                        "X-WR-CALNAME:Home", "BEGIN:VEVENT ", "UID:nope", "not a property line", "END:VCALENDAR"})));
    // The VERSION and CALSCALE read replace the defaults rather than adding a second copy.
    EXPECT_EQ(1u, calendar.getProperties().count("VERSION"));
    EXPECT_EQ(1u, calendar.getProperties().count("CALSCALE"));
    EXPECT_EQ("Home", calendar.getCalName());
    EXPECT_EQ(0u, componentCount(calendar));
    std::string begin;
    ASSERT_TRUE(calendar.loadText("BEGIN", begin));
    EXPECT_EQ("VEVENT ", begin);
    const std::string text = written(calendar);
    // The written PRODID is kProdid, and the one read is gone.
    EXPECT_NE(std::string::npos, text.find(std::string(kProdid) + "\r\n"));
    EXPECT_EQ(std::string::npos, text.find("Other"));
}

// A line that looks like a boundary but is none is a property; written back, it must not become
// a boundary, or the calendar written would no longer read.
TEST(CalendarWrite, DamagedBoundaryLinesReadBackAsTheyWereWritten) {
    // Each damaged line appears at calendar level and inside the event, and a second read of the
    // written text must give the same text.
    for (const char* line : {"END:V\\VENT", "BEGIN:V\\EVENT", "END:VEVENT\\n", "BEGIN;X=1:VEVENT"}) {
        SCOPED_TRACE(line);
        CICalendar calendar;
        ASSERT_TRUE(parseInto(calendar, calendarText({line, "BEGIN:VEVENT", "UID:a", line, "END:VEVENT"})));
        const std::string text = written(calendar);
        CICalendar again;
        ASSERT_TRUE(parseInto(again, text)) << text;
        EXPECT_EQ(text, written(again));
        EXPECT_NE(nullptr, again.findComponent("u:a"));
    }
}

TEST(CalendarParse, SeveralCalendarsReadIntoOne) {
    CICalendar calendar;
    // Properties and events from both calendars accumulate in the one object.
    EXPECT_TRUE(parseInto(calendar, calendarText({"X-A:1", "BEGIN:VEVENT", "UID:1", "END:VEVENT"}) +
                                        calendarText({"X-A:2", "BEGIN:VEVENT", "UID:2", "END:VEVENT"})));
    EXPECT_EQ(2u, calendar.getProperties().count("X-A"));
    EXPECT_EQ(2u, calendar.getVEventDB().size());
}

TEST(CalendarWrite, PropertiesComeInNameOrderThenEventsTodosJournalsAndFreeBusyWithCrlf) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(
        calendar, calendarText({"X-B:b", "BEGIN:VFREEBUSY", "UID:fb", "END:VFREEBUSY", "BEGIN:VJOURNAL", "UID:j",
                                "END:VJOURNAL", "BEGIN:VTODO", "UID:t", "END:VTODO", "BEGIN:VEVENT", "UID:e2",
                                "END:VEVENT", "BEGIN:VEVENT", "UID:e1", "END:VEVENT", "METHOD:PUBLISH"})));
    EXPECT_EQ(crlf({"BEGIN:VCALENDAR", "CALSCALE:GREGORIAN",
                    "METHOD:PUBLISH",  kProdid,
                    "VERSION:2.0",     "X-B:b",
                    "BEGIN:VEVENT",    "UID:e1",
                    "END:VEVENT",      "BEGIN:VEVENT",
                    "UID:e2",          "END:VEVENT",
                    "BEGIN:VTODO",     "UID:t",
                    "END:VTODO",       "BEGIN:VJOURNAL",
                    "UID:j",           "END:VJOURNAL",
                    "BEGIN:VFREEBUSY", "UID:fb",
                    "END:VFREEBUSY",   "END:VCALENDAR"}),
              written(calendar));
}

// Properties come out by name in byte order, those of one name in the order read or added, and
// parameters likewise, however many there are and in whatever order they were read.
TEST(CalendarWrite, PropertiesAndParametersOfAnyCountAreWrittenInNameOrder) {
    // Names are zero-padded to three digits, so byte order matches numeric order up to 300.
    for (int count : {3, 40, 300}) {
        std::string event = "BEGIN:VEVENT\r\nUID:u\r\n";
        std::string expected;
        std::string parameters, sortedParameters;
        // Names are generated in descending order, so the reader sees them reversed.
        for (int i = count; i >= 1; --i) {
            char name[16];
            std::snprintf(name, sizeof name, "X-P%03d", i);
            event += std::string(name) + ":first\r\n";
            parameters += std::string(";") + name + "=a";
        }
        for (int i = count; i >= 1; --i) {
            char name[16];
            std::snprintf(name, sizeof name, "X-P%03d", i);
            event += std::string(name) + ":second\r\n";
            parameters += std::string(";") + name + "=b";
        }
        // Expected output is ascending, with each name's first value before its second.
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "X-P%03d", i);
            expected += std::string(name) + ":first\r\n" + name + ":second\r\n";
            sortedParameters += std::string(";") + name + "=a;" + name + "=b";
        }
        // X-LIST carries all 2 * count parameters, in the same reversed order.
        event += "X-LIST" + parameters + ":v\r\nEND:VEVENT\r\n";
        CICalendar calendar;
        ASSERT_TRUE(parseInto(calendar, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + event + "END:VCALENDAR\r\n")) << count;
        auto* read = find<CICalendarVEvent>(calendar, "u:u");
        ASSERT_NE(nullptr, read) << count;
        // 2 * count X-P properties plus UID and X-LIST, e.g. 8 for count 3.
        EXPECT_EQ(static_cast<size_t>(2 * count + 2), read->getProperties().size()) << count;
        EXPECT_EQ(2u, read->getProperties().count("X-P002")) << count;
        // Added after reading: placed by its name, after those of the same name.
        read->addProperty(iCal::CICalendarProperty("X-P002", "third", iCal::CICalendarValue::kText));
        std::ostringstream out;
        read->writeTo(out, false);
        std::string unfolded = out.str();
        // Unfolding removes each CRLF followed by a blank, so long lines compare as single lines.
        for (std::string::size_type fold; (fold = unfolded.find("\r\n ")) != std::string::npos;)
            unfolded.erase(fold, 3);
        std::string want =
            "BEGIN:VEVENT\r\nUID:u\r\nX-LIST" + sortedParameters + ":v\r\n" + expected + "END:VEVENT\r\n";
        // The added value goes right after X-P002:second.
        want.insert(want.find("X-P002:second\r\n") + std::string("X-P002:second\r\n").size(), "X-P002:third\r\n");
        EXPECT_EQ(want, unfolded) << count;
    }
}

TEST(CalendarWrite, OneComponentIsWrittenAsACalendarWithItsInstancesAndWithoutPrivateValues) {
    CICalendar calendar;
    // The private ETAG line is not written; the instance sharing UID m is included, while the
    // event with another UID is left out.
    ASSERT_TRUE(parseInto(calendar, calendarText({"BEGIN:VEVENT", "UID:m", "X-MULBERRY-PRIVATE-ETAG:e", "END:VEVENT",
                                                  "BEGIN:VEVENT", "UID:m", "RECURRENCE-ID:20240101T000000",
                                                  "END:VEVENT", "BEGIN:VEVENT", "UID:other", "END:VEVENT"})));
    std::ostringstream out;
    calendar.writeComponent(out, *calendar.findComponent("u:m"));
    // Within the instance, RECURRENCE-ID is written before UID because properties are sorted by
    // name.
    EXPECT_EQ(
        crlf({"BEGIN:VCALENDAR", "CALSCALE:GREGORIAN", kProdid, "VERSION:2.0", "BEGIN:VEVENT", "UID:m", "END:VEVENT",
              "BEGIN:VEVENT", "RECURRENCE-ID:20240101T000000", "UID:m", "END:VEVENT", "END:VCALENDAR"}),
        out.str());
}

TEST(CalendarEditing, AnAddedEventIsFoundByItsKeyAndItsRemovalIsRecorded) {
    CICalendar calendar;
    // A new event is created against this calendar's reference number.
    auto made = CICalendarVEvent::create(calendar.getRef());
    made->setUidDomain("example.org");
    CICalendarComponent* added = made.get();
    // Adding marks the calendar changed, gives the event a DTSTAMP, and records action 1 under its
    // key.
    calendar.addNewComponent(std::move(made));
    EXPECT_TRUE(calendar.isChanged());
    const std::string key = added->getMapKey();
    EXPECT_EQ("u:" + added->getUID(), key);
    EXPECT_TRUE(added->hasProperty("DTSTAMP"));
    EXPECT_EQ(added, calendar.findComponent(key));
    EXPECT_EQ(1, calendar.getRecords().at(key).getAction());

    calendar.removeComponent(added);
    EXPECT_EQ(nullptr, calendar.findComponent(key));
    // Removing a component that was added records action 8 under the same key.
    EXPECT_EQ(8, calendar.getRecords().at(key).getAction());  // added, then removed

    // An unknown key returns false and creates no record.
    EXPECT_FALSE(calendar.removeComponentByKey("u:nobody"));
    EXPECT_EQ(1u, calendar.getRecords().size());
}

TEST(CalendarEditing, RemovedThenReAddedInstanceCountsAsChanged) {
    CICalendar calendar;
    const std::string instance =
        calendarText({"BEGIN:VEVENT", "UID:r", "SEQUENCE:6", "X-MULBERRY-PRIVATE-RURL:http://h/r.ics",
                      "X-MULBERRY-PRIVATE-ETAG:t1", "RECURRENCE-ID:20240105T100000Z", "END:VEVENT"});
    ASSERT_TRUE(parseInto(calendar, instance));
    const std::string key = "r:r20240105T100000Z";
    // Removing a component that was read records action 4.
    calendar.removeComponent(calendar.findComponent(key));
    EXPECT_EQ(4, calendar.getRecords().at(key).getAction());
    ASSERT_TRUE(parseInto(calendar, instance));
    CICalendarComponent* again = calendar.findComponent(key);
    again->setSequence(9);
    // Recording a change for the re-read instance turns the earlier removal record into action 2.
    calendar.recordChange(*again, 1);
    const auto& record = calendar.getRecords().at(key);
    EXPECT_EQ(2, record.getAction());
    // The record keeps what the component carried when the record was made.
    EXPECT_EQ(6, record.getSeq());
    EXPECT_EQ("http://h/r.ics", record.getRURL());
    EXPECT_EQ("t1", record.getETag());
    EXPECT_EQ("r", record.getUID());
    EXPECT_EQ("", record.getRid());
    // r:r matches no key, since the instance's key includes the recurrence id.
    EXPECT_FALSE(calendar.removeComponentByKey("r:r"));
    EXPECT_TRUE(calendar.removeComponentByKey(key));
    // Removing by key leaves the existing record's action as it was.
    EXPECT_EQ(2, calendar.getRecords().at(key).getAction());  // removal by key records nothing
}

TEST(CalendarRegistry, ComponentsFindTheirCalendarByReference) {
    auto calendar = std::make_unique<CICalendar>();
    const int32_t ref = calendar->getRef();
    // Each calendar is found by its own reference number while it exists.
    EXPECT_EQ(calendar.get(), CICalendar::getCalendar(ref));
    CICalendar second;
    EXPECT_NE(ref, second.getRef());
    calendar.reset();
    // Once the calendar is destroyed, its reference number finds nothing.
    EXPECT_EQ(nullptr, CICalendar::getCalendar(ref));
}

// Found by fuzzing: such a line would be written back as a fold of the line before it.
TEST(CalendarParse, LineStartingWithABlankAfterAnEmptyLineIsSkipped) {
    CICalendar calendar;
    // Lines that start with a tab, a form feed or a blank and follow an empty line are dropped,
    // both at calendar level and inside the event.
    ASSERT_TRUE(parseInto(calendar,
                          "BEGIN:VCALENDAR\r\nX-A:1\r\n\r\n\tX-B:2\r\n\r\n\fX-D:4\r\nBEGIN:VEVENT\r\nUID:u\r\n\r\n "
                          "X-C:3\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
    EXPECT_EQ(1u, calendar.getProperties().count("X-A"));
    // X-A plus the three default properties; the skipped lines add nothing.
    EXPECT_EQ(4u, calendar.getProperties().size());
    EXPECT_EQ(1u, calendar.findComponent("u:u")->getProperties().size());
    const std::string once = written(calendar);
    CICalendar again;
    ASSERT_TRUE(parseInto(again, once));
    // Writing, reading and writing again must give the same text, so no skipped line comes back as
    // a fold.
    EXPECT_EQ(once, written(again));
}
