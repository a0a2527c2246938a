// What was read is what is written: values that do not read keep their text and say so, rules
// without a usable FREQ or UNTIL add no instances, components without UID or of unknown kinds
// survive whole, and text whose framing is broken is not a calendar that was read.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CalendarTestText.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarDateTimeValue.hpp"
#include "ical/CICalendarMultiValue.hpp"
#include "ical/CICalendarProperty.hpp"
#include "ical/CICalendarVEvent.hpp"

using iCal::CICalendar;
using iCal::CICalendarComponentExpandedShared;
using iCal::CICalendarDateTime;
using iCal::CICalendarPeriod;
using iCal::CICalendarProperty;
using iCal::CICalendarVEvent;
using icaltest::calendarText;
using icaltest::crlf;
using icaltest::find;
using icaltest::parseInto;
using icaltest::written;

namespace {

std::string rewritten(const std::string& line, bool& usable) {
    CICalendarProperty property;
    EXPECT_TRUE(property.parse(line)) << line;
    usable = property.getValue()->isUsable();
    std::ostringstream out;
    property.writeTo(out);
    return out.str().substr(0, out.str().size() - 2);
}

CICalendarPeriod period(const char* from, const char* to) {
    CICalendarDateTime start, end;
    start.parse(from);
    end.parse(to);
    return CICalendarPeriod(start, end);
}

std::vector<std::string> instanceStarts(CICalendar& calendar, const CICalendarPeriod& p) {
    std::vector<CICalendarComponentExpandedShared> out;
    calendar.getExpandedVEvents(p, out);
    std::vector<std::string> starts;
    for (const auto& instance : out) starts.push_back(instance->getInstanceStart().getText());
    return starts;
}

// A VCALENDAR around the lines.
std::string wrapped(const std::vector<const char*>& lines) {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text + "END:VCALENDAR\r\n";
}

}  // namespace

// A date-time with a leading blank was written back as 19700101T000000, and a rule part or a
// status text the model had no place for vanished or changed its meaning.
TEST(FaithfulValues, TextThatDoesNotReadIsWrittenAsRead) {
    struct Case {
        const char* line;
        bool usable;
    };
    const Case cases[] = {
        {"DTEND: 20240812T223000Z", false},
        {"DTSTART;TZID=Europe/Berlin:2024-08-12T10:00", false},
        {"DTSTART;VALUE=DATE:2024-08-12", false},
        {"RDATE;VALUE=PERIOD:19970101T180000Z/PT5H30,19970102T180000Z/PT1H", false},
        {"RECURRENCE-ID:20240230T090000", false},
        // a date of nine digits, a time cut short or without seconds: not a date with junk after it
        {"DTSTAMP:202103206T200210Z", false},
        {"DTEND;VALUE=DATE-TIME:20031114T18300", false},
        {"DTSTAMP:19970324T1200Z", false},
        {"DTEND;TZID=Europe/Vienna:19970701T1300Z", false},
        {"DTSTART:20240812t090000", false},
        {"EXDATE:20240101T090000Z,20240102T0900Z", false},
        {"RDATE;VALUE=PERIOD:19970101T1800Z/PT5H", false},
        {"DURATION:1H", false},
        {"DURATION:PT", false},
        {"TRIGGER:-PT15", false},
        {"TZOFFSETFROM:+09a0", false},
        {"TZOFFSETTO:0900", false},
        {"SEQUENCE:none", false},
        {"FREEBUSY:19970308T160000Z/later", false},
        {"EXDATE:20240101T090000Z,soon", false},
        {"RRULE:", false},
        {"RRULE:FREQ=DAILY\\;COUNT=10", false},
        {"RRULE:COUNT=5;INTERVAL=2", false},
        {"RRULE:FREQ=DAILY;UNTIL=2024-01-31", false},
        // usable, but writing the model's form would change them
        {"REQUEST-STATUS:2.0;Success", true},
        {"REQUEST-STATUS:3.1;Invalid property value;DTSTART:96-Apr-01", true},
        {"RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=5;BYMONTHDAY=5", false},
        {"RRULE:RSCALE=gregorian;FREQ=YEARLY;BYMONTH=5;BYMONTHDAY=5", true},
        {"RRULE:FREQ=WEEKLY;X-EXTRA=1;BYDAY=MO", true},
        {"RRULE:FREQ=MONTHLY;COUNT=9;BYDAY=+3WE;BYMONTH=1,2,3,", true},
        {"SEQUENCE:5x", true},
        // blanks after a date-time: its time is known, and the blanks are the producer's
        {"DTSTART;TZID=US/Eastern:20020107T095000 ", true},
        {"EXDATE:20240101T090000Z ,20240102T090000Z", true},
        {"DURATION:PT10M ", true},
    };
    for (const Case& c : cases) {
        bool usable = !c.usable;
        EXPECT_EQ(c.line, rewritten(c.line, usable));
        EXPECT_EQ(c.usable, usable) << c.line;
    }
    // Values that read are still written in the model's own form.
    bool usable = false;
    EXPECT_EQ("RRULE:FREQ=MONTHLY;BYDAY=2TU", rewritten("RRULE:FREQ=MONTHLY;INTERVAL=1;BYDAY=+2TU;WKST=MO", usable));
    EXPECT_TRUE(usable);
    EXPECT_EQ("DURATION:PT1H", rewritten("DURATION:PT1H0M", usable));
    EXPECT_TRUE(usable);
}

// A date with a "Z" after it, as some exporters write RDATEs: each item was taken as unusable, so
// the dates were missing from the series. It is that date, written back as read.
TEST(FaithfulValues, ADateWithATrailingZIsThatDateWrittenAsRead) {
    for (const char* line : {"RDATE:20131210Z", "RDATE:20131210Z,20121210T090000Z", "EXDATE:20131210Z",
                             "DTSTART:20131210Z", "DTEND;VALUE=DATE:20131210Z", "RECURRENCE-ID:20131210Z"}) {
        CICalendarProperty property;
        ASSERT_TRUE(property.parse(line)) << line;
        const iCal::CICalendarValue* value = property.getValue();
        if (const auto* list = dynamic_cast<const iCal::CICalendarMultiValue*>(value))
            value = list->getValues().front().get();
        const auto* date = dynamic_cast<const iCal::CICalendarDateTimeValue*>(value);
        ASSERT_NE(nullptr, date) << line;
        EXPECT_TRUE(date->isUsable()) << line;
        EXPECT_TRUE(date->getValue().isDateOnly()) << line;
        EXPECT_EQ("20131210", date->getValue().getText()) << line;
        bool usable = false;
        EXPECT_EQ(line, rewritten(line, usable));
        EXPECT_TRUE(usable) << line;
    }
    bool usable = true;
    EXPECT_EQ("RDATE:20131210ZZ", rewritten("RDATE:20131210ZZ", usable));
    EXPECT_FALSE(usable);

    CICalendar calendar;
    ASSERT_TRUE(parseInto(
        calendar, calendarText({"BEGIN:VEVENT", "UID:birthday", "SUMMARY:Birthday", "DTSTART;VALUE=DATE:20141210",
                                "DTEND;VALUE=DATE:20141211", "RRULE:FREQ=YEARLY;COUNT=1", "RDATE:20131210Z",
                                "RDATE:20121210Z", "EXDATE:20121210Z", "END:VEVENT", "BEGIN:VEVENT", "UID:birthday",
                                "SUMMARY:Party", "RECURRENCE-ID:20131210Z", "DTSTART;VALUE=DATE:20131211",
                                "DTEND;VALUE=DATE:20131212", "END:VEVENT"})));
    std::vector<CICalendarComponentExpandedShared> out;
    calendar.getExpandedVEvents(period("20100101T000000Z", "20200101T000000Z"), out);
    std::vector<std::string> seen;
    for (const auto& instance : out)
        seen.push_back(instance->getComponent()->getSummary() + "@" + instance->getInstanceStart().getText());
    EXPECT_EQ((std::vector<std::string>{"Party@20131211", "Birthday@20141210"}), seen);
    const std::string text = written(calendar);
    for (const char* line : {"RDATE:20131210Z", "RDATE:20121210Z", "EXDATE:20121210Z", "RECURRENCE-ID:20131210Z"})
        EXPECT_NE(std::string::npos, text.find(std::string("\r\n") + line + "\r\n")) << line;
}

TEST(FaithfulValues, UnusableTimesAreNotLoadedAndTheEventSaysSo) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(calendar, calendarText({"BEGIN:VEVENT", "UID:crm", "DTSTART:20240812T213000Z",
                                                  "DTEND: 20240812T223000Z", "END:VEVENT", "BEGIN:VEVENT", "UID:fine",
                                                  "DTSTART:20240812T213000Z", "DURATION:PT1H", "END:VEVENT"})));
    auto* damaged = find<CICalendarVEvent>(calendar, "u:crm");
    ASSERT_NE(nullptr, damaged);
    EXPECT_TRUE(damaged->hasUnusableTiming());
    CICalendarDateTime end;
    EXPECT_FALSE(damaged->loadDateTime("DTEND", end));
    EXPECT_FALSE(damaged->hasEnd());
    EXPECT_FALSE(find<CICalendarVEvent>(calendar, "u:fine")->hasUnusableTiming());
    const std::string text = written(calendar);
    EXPECT_NE(std::string::npos, text.find("\r\nDTEND: 20240812T223000Z\r\n"));
    EXPECT_EQ(std::string::npos, text.find("1970"));
}

// "DTSTART;VALUE=DATE:Next Year" gave an instance on 1970-01-01 reaching to its DTEND, and a
// DTSTAMP or DTEND of a time without seconds was cut to its date.
TEST(FaithfulValues, EventWhoseTimesDoNotReadHasNoInstance) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(calendar, calendarText({"BEGIN:VEVENT",
                                                  "UID:next",
                                                  "DTSTAMP:202103206T200210Z",
                                                  "DTSTART;VALUE=DATE:Next Year",
                                                  "DTEND;VALUE=DATE:20111203",
                                                  "END:VEVENT",
                                                  "BEGIN:VEVENT",
                                                  "UID:cut",
                                                  "DTSTART:19970701T1100Z",
                                                  "DTEND:19970701T1300Z",
                                                  "RRULE:FREQ=YEARLY",
                                                  "END:VEVENT",
                                                  "BEGIN:VEVENT",
                                                  "UID:end",
                                                  "DTSTART:20240701T110000Z",
                                                  "DTEND:20240701T1300Z",
                                                  "END:VEVENT",
                                                  "BEGIN:VEVENT",
                                                  "UID:length",
                                                  "DTSTART:20240701T110000Z",
                                                  "DURATION:2H",
                                                  "END:VEVENT",
                                                  "BEGIN:VEVENT",
                                                  "UID:fine",
                                                  "DTSTAMP:19970324T1200Z",
                                                  "DTSTART:20240701T110000Z",
                                                  "END:VEVENT",
                                                  "BEGIN:VEVENT",
                                                  "UID:padded",
                                                  "DTSTART:20240702T110000Z ",
                                                  "END:VEVENT"})));
    const CICalendarPeriod window = period("20000101T000000Z", "20310101T000000Z");
    // a DTSTAMP that does not read leaves the times alone; blanks after a time leave it known
    EXPECT_EQ((std::vector<std::string>{"20240701T110000Z", "20240702T110000Z"}), instanceStarts(calendar, window));
    for (const char* key : {"u:next", "u:cut", "u:end", "u:length"}) {
        auto* event = find<CICalendarVEvent>(calendar, key);
        ASSERT_NE(nullptr, event) << key;
        EXPECT_TRUE(event->hasUnusableTiming()) << key;
        EXPECT_FALSE(event->isWithinPeriod(window)) << key;
        std::vector<CICalendarComponentExpandedShared> own;
        EXPECT_TRUE(event->expandInstances(window, own)) << key;
        EXPECT_TRUE(own.empty()) << key;
    }
    const std::string text = written(calendar);
    for (const char* line : {"DTSTAMP:202103206T200210Z", "DTSTART;VALUE=DATE:Next Year", "DTEND:19970701T1300Z",
                             "DTSTAMP:19970324T1200Z"})
        EXPECT_NE(std::string::npos, text.find(std::string("\r\n") + line + "\r\n")) << line;
}

// An overridden instance whose RECURRENCE-ID does not read took the master's key and replaced it.
TEST(FaithfulValues, InstanceWithUnusableRecurrenceIdKeepsItsOwnPlace) {
    CICalendar calendar;
    ASSERT_TRUE(
        parseInto(calendar, calendarText({"BEGIN:VEVENT", "UID:s", "SEQUENCE:1", "DTSTART:20240101T090000Z",
                                          "RRULE:FREQ=DAILY", "END:VEVENT", "BEGIN:VEVENT", "UID:s", "SEQUENCE:2",
                                          "RECURRENCE-ID:2024-01-02", "DTSTART:20240102T100000Z", "END:VEVENT"})));
    auto* master = find<CICalendarVEvent>(calendar, "u:s");
    ASSERT_NE(nullptr, master);
    EXPECT_NE(nullptr, master->getRecurrenceSet());
    auto* instance = find<CICalendarVEvent>(calendar, "r:s2024-01-02");
    ASSERT_NE(nullptr, instance);
    EXPECT_TRUE(instance->hasUnusableTiming());
    EXPECT_NE(std::string::npos, written(calendar).find("RECURRENCE-ID:2024-01-02\r\n"));
}

// "RRULE:" turned one-off holidays into yearly series, and a rule whose UNTIL did not read
// became endless.
TEST(FaithfulRules, RuleWithoutUsableFreqOrUntilAddsNoInstances) {
    for (const char* rule : {"RRULE:", "RRULE:FREQ=DAILY\\;COUNT=10", "RRULE:INTERVAL=2", "RRULE:FREQ=FORTNIGHTLY",
                             "RRULE:FREQ=DAILY;UNTIL=20240105T09", "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=1"}) {
        CICalendar calendar;
        ASSERT_TRUE(parseInto(calendar, calendarText({"BEGIN:VEVENT", "UID:h", "DTSTART;VALUE=DATE:20240101",
                                                      "DTEND;VALUE=DATE:20240102", rule, "END:VEVENT"})))
            << rule;
        auto* event = find<CICalendarVEvent>(calendar, "u:h");
        ASSERT_NE(nullptr, event) << rule;
        EXPECT_EQ(nullptr, event->getRecurrenceSet()) << rule;
        EXPECT_EQ(std::vector<std::string>{"20240101"},
                  instanceStarts(calendar, period("20230101T000000", "20300101T000000")))
            << rule;
        EXPECT_NE(std::string::npos, written(calendar).find(std::string("\r\n") + rule + "\r\n")) << rule;
    }
    // Beside a usable rule, only the usable one makes instances; an unusable EXRULE removes none.
    CICalendar calendar;
    ASSERT_TRUE(
        parseInto(calendar, calendarText({"BEGIN:VEVENT", "UID:h", "DTSTART:20240101T090000",
                                          "RRULE:FREQ=DAILY;COUNT=2", "RRULE:", "EXRULE:FREQ=DAIL", "END:VEVENT"})));
    EXPECT_EQ((std::vector<std::string>{"20240101T090000", "20240102T090000"}),
              instanceStarts(calendar, period("20230101T000000", "20300101T000000")));
}

// Three events without UID became one.
TEST(FaithfulComponents, EventsWithoutUidEachGetOne) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(calendar, calendarText({"BEGIN:VEVENT", "SUMMARY:a", "DTSTART:20240101T090000Z", "END:VEVENT",
                                                  "BEGIN:VEVENT", "SUMMARY:b", "DTSTART:20240102T090000Z", "END:VEVENT",
                                                  "BEGIN:VEVENT", "UID:", "SUMMARY:c", "DTSTART:20240103T090000Z",
                                                  "END:VEVENT", "BEGIN:VTODO", "SUMMARY:t", "END:VTODO"})));
    std::set<std::string> summaries, uids;
    for (const auto& entry : calendar.getVEventDB()) {
        auto* event = dynamic_cast<CICalendarVEvent*>(entry.second);
        summaries.insert(event->getSummary());
        uids.insert(event->getUID());
        EXPECT_EQ("u:" + event->getUID(), entry.first);
        EXPECT_NE(std::string::npos, event->getUID().find("@quorvance")) << event->getUID();
    }
    EXPECT_EQ((std::set<std::string>{"a", "b", "c"}), summaries);
    EXPECT_EQ(3u, uids.size());
    EXPECT_EQ(1u, calendar.getStore(iCal::CICalendarComponent::kVTodo).size());
    // The UIDs are written, so the next reading finds the same events.
    const std::string once = written(calendar);
    CICalendar again;
    ASSERT_TRUE(parseInto(again, once));
    for (const std::string& uid : uids) EXPECT_NE(nullptr, again.findComponent("u:" + uid)) << uid;
    EXPECT_EQ(once, written(again));
}

// A VAVAILABILITY or an X- component had its properties hoisted to the calendar.
TEST(FaithfulComponents, UnknownComponentsAreKeptWhole) {
    const std::string availability = crlf(
        {"BEGIN:VAVAILABILITY", "UID:av-1", "DTSTAMP:20240101T000000Z", "DTSTART:20240101T000000Z", "BEGIN:AVAILABLE",
         "UID:av-1-a", "DTSTART:20240101T090000Z", "DTEND:20240101T170000Z", "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR",
         "SUMMARY:Office\\, hours;a", "END:AVAILABLE", "END:VAVAILABILITY"});
    const std::string xComponent = crlf({"BEGIN:X-UNKNOWN", "X-VALUE;X-P=\"a:b\":1,2\\;3", "END:X-UNKNOWN"});
    const std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Work\r\n" + availability +
                             crlf({"BEGIN:VEVENT", "UID:e", "DTSTART:20240101T090000Z", "END:VEVENT"}) + xComponent +
                             "END:VCALENDAR\r\n";
    CICalendar calendar;
    ASSERT_TRUE(parseInto(calendar, text));
    ASSERT_EQ(2u, calendar.getUnknownComponents().size());
    EXPECT_EQ("VAVAILABILITY", calendar.getUnknownComponents()[0].getName());
    EXPECT_FALSE(calendar.hasProperty("UID"));
    EXPECT_FALSE(calendar.hasProperty("BEGIN"));
    EXPECT_NE(nullptr, calendar.findComponent("u:e"));
    const std::string once = written(calendar);
    EXPECT_NE(std::string::npos, once.find(availability + xComponent + "END:VCALENDAR\r\n"));
    CICalendar again;
    ASSERT_TRUE(parseInto(again, once));
    EXPECT_EQ(once, written(again));
}

// A row that lacked one END:VEVENT merged the next event into the one before, and the
// synchronisation took the swallowed event for deleted.
TEST(FaithfulFraming, BrokenFramingIsNotACalendarThatWasRead) {
    struct Case {
        const char* name;
        std::vector<const char*> lines;
    };
    const Case broken[] = {
        {"END:VEVENT missing before the next event", {"BEGIN:VEVENT", "UID:a", "BEGIN:VEVENT", "UID:b", "END:VEVENT"}},
        {"a VEVENT inside a VEVENT", {"BEGIN:VEVENT", "UID:a", "BEGIN:VEVENT", "UID:b", "END:VEVENT", "END:VEVENT"}},
        {"END of another kind", {"BEGIN:VEVENT", "UID:a", "END:VTODO"}},
        {"END:VEVENT without BEGIN", {"UID:a", "SUMMARY:lost", "END:VEVENT"}},
        {"alarm without END", {"BEGIN:VEVENT", "UID:a", "BEGIN:VALARM", "ACTION:DISPLAY", "END:VEVENT"}},
        {"alarm inside an alarm",
         {"BEGIN:VEVENT", "UID:a", "BEGIN:VALARM", "BEGIN:VALARM", "END:VALARM", "END:VALARM", "END:VEVENT"}},
        {"event inside an alarm",
         {"BEGIN:VEVENT", "UID:a", "BEGIN:VALARM", "BEGIN:VEVENT", "END:VEVENT", "END:VALARM", "END:VEVENT"}},
        {"nested component without END", {"BEGIN:VEVENT", "UID:a", "BEGIN:X-PART", "END:VEVENT"}},
        {"unknown component without END", {"BEGIN:X-THING", "X-A:1", "BEGIN:VEVENT", "UID:a", "END:VEVENT"}},
        {"unknown component closed by another", {"BEGIN:X-THING", "BEGIN:X-PART", "END:X-THING", "END:X-PART"}},
        {"calendar inside the calendar", {"BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:a", "END:VEVENT", "END:VCALENDAR"}},
    };
    for (const Case& c : broken) {
        CICalendar calendar;
        EXPECT_FALSE(parseInto(calendar, wrapped(c.lines))) << c.name;
        EXPECT_EQ(nullptr, calendar.findComponent("u:b")) << c.name;
    }
    const Case sound[] = {
        {"alarm in an event", {"BEGIN:VEVENT", "UID:a", "BEGIN:VALARM", "ACTION:DISPLAY", "END:VALARM", "END:VEVENT"}},
        {"nested component of another kind", {"BEGIN:VEVENT", "UID:a", "BEGIN:X-PART", "END:X-PART", "END:VEVENT"}},
        {"alarm at calendar level", {"BEGIN:VALARM", "ACTION:AUDIO", "END:VALARM"}},
    };
    for (const Case& c : sound) {
        CICalendar calendar;
        EXPECT_TRUE(parseInto(calendar, wrapped(c.lines))) << c.name;
    }
}

// Blocks of a kind that cannot stand at calendar level were kept as BEGIN and END properties,
// which the writer put in name order: the written calendar no longer read, and every later run
// of its user stopped on it.
TEST(FaithfulFraming, MisplacedBlocksAtCalendarLevelAreKeptWhole) {
    const std::vector<const char*> cases[] = {
        {"BEGIN:STANDARD", "X-A:1", "END:STANDARD", "BEGIN:DAYLIGHT", "X-B:2", "END:DAYLIGHT"},
        {"BEGIN:VALARM", "ACTION:AUDIO", "END:VALARM", "BEGIN:STANDARD", "END:STANDARD"},
    };
    for (const auto& lines : cases) {
        const std::string text = wrapped(lines);
        CICalendar calendar;
        ASSERT_TRUE(parseInto(calendar, text)) << text;
        const std::string once = written(calendar);
        std::string block;
        for (const char* line : lines) block += std::string(line) + "\r\n";
        EXPECT_NE(std::string::npos, once.find(block)) << once;
        CICalendar again;
        EXPECT_TRUE(parseInto(again, once)) << once;
        EXPECT_EQ(once, written(again));
    }
}

// Blocks of kinds the model has no place for inside an event were read as the event's
// properties and written in name order: two of them came out unbalanced and the written
// calendar no longer read, which stopped every later run of its user.
TEST(FaithfulComponents, NestedBlocksAreKeptWholeByTheirComponent) {
    const std::string alarmBlock = crlf({"BEGIN:X-ALARM-PART", "X-C:3", "END:X-ALARM-PART"});
    const std::string one = crlf({"BEGIN:X-ONE", "X-A:1", "BEGIN:X-INNER", "X-B:2", "END:X-INNER", "END:X-ONE"});
    const std::string two = crlf({"BEGIN:X-TWO", "X-A:9", "END:X-TWO"});
    const std::string text =
        crlf({"BEGIN:VCALENDAR", "CALSCALE:GREGORIAN", "PRODID:-//vesk.quorvance.example//Brelvaro//EN", "VERSION:2.0",
              "BEGIN:VEVENT", "DTSTART:20240101T090000Z", "SUMMARY:S", "UID:e", "BEGIN:VALARM", "ACTION:DISPLAY",
              "TRIGGER:-PT5M"}) +
        alarmBlock + crlf({"END:VALARM"}) + one + two + crlf({"END:VEVENT", "END:VCALENDAR"});
    CICalendar calendar;
    ASSERT_TRUE(parseInto(calendar, text));
    auto* event = find<CICalendarVEvent>(calendar, "u:e");
    ASSERT_NE(nullptr, event);
    for (const char* name : {"BEGIN", "END", "X-A", "X-B"}) EXPECT_FALSE(event->hasProperty(name)) << name;
    ASSERT_EQ(2u, event->getUnknownComponents().size());
    EXPECT_EQ("X-TWO", event->getUnknownComponents()[1].getName());
    ASSERT_EQ(1u, event->getEmbedded().size());
    EXPECT_FALSE(event->getEmbedded()[0]->hasProperty("X-C"));
    const std::string once = written(calendar);
    EXPECT_EQ(text, once);
    CICalendar again;
    ASSERT_TRUE(parseInto(again, once));
    EXPECT_EQ(text, written(again));
    // A copy, as the synchronisation makes one, carries the blocks.
    std::unique_ptr<iCal::CICalendarComponent> copy = event->clone();
    std::ostringstream out;
    copy->writeTo(out, true);
    EXPECT_NE(std::string::npos, out.str().find(alarmBlock + "END:VALARM\r\n" + one + two + "END:VEVENT\r\n"));
}

// "TZID= 1" was read as TZID 1 and no longer named its zone, and the rest of an Apple title
// whose value ended in a backslash lost its blank and moved ahead of the other parameters.
TEST(FaithfulParameters, NamesAndValuesAreWrittenAsRead) {
    const char* lines[] = {
        "DTSTART;TZID= 1:20240108T110000",
        "ATTENDEE;CN= Jane Roe;ROLE=REQ-PARTICIPANT:mailto:jane@example.com",
        "ATTENDEE;CN=\" Roe, Jane\":mailto:jane@example.com",
        "ORGANIZER;CN=Max ;SENT-BY=\"mailto:desk@example.com\":mailto:max@example.com",
        "X-APPLE-STRUCTURED-LOCATION;VALUE=URI;X-APPLE-REFERENCEFRAME=1;X-TITLE=Ringstra\xc3\x9f"
        "e 7\\; 8010 Graz;X-APPLE-RADIUS=49.5:geo:47.07,15.43",
        "DTSTART;TZID=:20150826T090000",
    };
    for (const char* line : lines) {
        bool usable = false;
        std::string text = rewritten(line, usable);
        for (std::string::size_type fold; (fold = text.find("\r\n ")) != std::string::npos;) text.erase(fold, 3);
        EXPECT_EQ(line, text);
    }
    CICalendarProperty start;
    ASSERT_TRUE(start.parse("DTSTART;TZID= 1:20240108T110000"));
    EXPECT_EQ(" 1", start.getParameterValue("TZID"));
    CICalendarProperty location;
    ASSERT_TRUE(location.parse(lines[4]));
    EXPECT_EQ(
        "Ringstra\xc3\x9f"
        "e 7\\",
        location.getParameterValue("X-TITLE"));
    EXPECT_EQ("1", location.getParameterValue("X-APPLE-REFERENCEFRAME"));
    EXPECT_EQ("URI", location.getParameterValue("VALUE"));
    // Names that are names still go in name order, as they always did.
    bool usable = false;
    EXPECT_EQ("ATTENDEE;CN=A;ROLE=CHAIR:mailto:a@example.com",
              rewritten("ATTENDEE;ROLE=CHAIR;CN=A:mailto:a@example.com", usable));
    // An order kept as read still finds, replaces and removes by name.
    location.removeParameters("X-APPLE-REFERENCEFRAME");
    location.addParameter(iCal::CICalendarAttribute("X-APPLE-REFERENCEFRAME", "2"));
    EXPECT_FALSE(location.hasParameter("X-TITLEX"));
    EXPECT_EQ("2", location.getParameterValue("X-APPLE-REFERENCEFRAME"));
    std::ostringstream out;
    location.writeTo(out);
    std::string text = out.str();
    for (std::string::size_type fold; (fold = text.find("\r\n ")) != std::string::npos;) text.erase(fold, 3);
    EXPECT_EQ(std::string::npos, text.find("FRAME=1"));
    EXPECT_NE(std::string::npos, text.find("RADIUS=49.5;X-APPLE-REFERENCEFRAME=2:geo"));
}
