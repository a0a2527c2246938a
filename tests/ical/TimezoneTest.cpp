#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarRecurrence.hpp"
#include "ical/CICalendarTimezoneStore.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "ical/CICalendarVTimezone.hpp"
#include "ical/CICalendarVTimezoneElement.hpp"
#include "ical/CalendarTestText.hpp"

using iCal::CICalendar;
using iCal::CICalendarDateTime;
using iCal::CICalendarTimezoneStore;

namespace {

// Every test starts from an empty time-zone store (ZoneStorePerTest.cpp).
std::string zoneText(const std::string& tzid, const std::string& standardOffset, const std::string& daylightOffset) {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\n";
    if (!daylightOffset.empty()) {
        text +=
            "BEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
            "TZOFFSETFROM:" +
            standardOffset + "\r\nTZOFFSETTO:" + daylightOffset + "\r\nTZNAME:DST\r\nEND:DAYLIGHT\r\n";
    }
    text +=
        "BEGIN:STANDARD\r\nDTSTART:20071104T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
        "TZOFFSETFROM:" +
        (daylightOffset.empty() ? standardOffset : daylightOffset) + "\r\nTZOFFSETTO:" + standardOffset +
        "\r\nTZNAME:STD\r\nEND:STANDARD\r\n";
    return text + "END:VTIMEZONE\r\nEND:VCALENDAR\r\n";
}

int32_t offsetAt(const std::string& tzid, const char* local) {
    CICalendarDateTime t;
    t.parse(local);
    t.setTimezoneID(tzid);
    return CICalendarTimezoneStore::getTimezoneOffset(tzid, t);
}

TEST(Timezone, ADaylightSavingZoneGivesTheOffsetOfTheObservanceInEffect) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(calendar, zoneText("Test/Eastern", "-0500", "-0400")));
    EXPECT_EQ(offsetAt("Test/Eastern", "20130715T120000"), -4 * 3600);
    EXPECT_EQ(offsetAt("Test/Eastern", "20131215T120000"), -5 * 3600);
    // at the onset itself the previous observance is still in effect
    EXPECT_EQ(offsetAt("Test/Eastern", "20130310T020000"), -5 * 3600);
    // before every observance's DTSTART, and for a TZID that no calendar supplied: 0
    EXPECT_EQ(offsetAt("Test/Eastern", "20000101T000000"), 0);
    EXPECT_EQ(offsetAt("Test/Nowhere", "20130715T120000"), 0);
    // a UTC value and an Eastern one compare by epoch seconds
    CICalendarDateTime eastern(2013, 7, 15, 8, 0, 0);
    eastern.setTimezoneID("Test/Eastern");
    CICalendarDateTime utc(2013, 7, 15, 12, 0, 0);
    utc.setUTC(true);
    EXPECT_EQ(eastern.compare(utc), 0);
}

TEST(Timezone, SecondVTimezoneForTheSameTZIDIsIgnored) {
    CICalendar first, second;
    ASSERT_TRUE(icaltest::parseInto(first, zoneText("Test/Once", "+0100", "")));
    ASSERT_TRUE(icaltest::parseInto(second, zoneText("Test/Once", "+0500", "")));
    EXPECT_EQ(offsetAt("Test/Once", "20130715T120000"), 3600);
}

TEST(Timezone, ObservancesAreReadOnlyInsideAVTimezone) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar,
        icaltest::calendarText({"BEGIN:VTIMEZONE", "TZID:Test/Mixed", "BEGIN:VALARM", "ACTION:DISPLAY", "END:VALARM",
                                "BEGIN:STANDARD", "DTSTART:19700101T000000", "TZOFFSETTO:+0200", "END:STANDARD",
                                "END:VTIMEZONE", "BEGIN:VEVENT", "UID:e", "DTSTART:20130101T000000", "BEGIN:STANDARD",
                                "DTSTART:19700101T000000", "END:STANDARD", "END:VEVENT"})));
    auto* zone = icaltest::find<iCal::CICalendarVTimezone>(calendar, "Test/Mixed");
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->getEmbedded().size(), 1u);
    EXPECT_EQ(zone->getEmbedded()[0]->getComponentType(), iCal::CICalendarComponent::kStandard);
    auto* event = icaltest::find<iCal::CICalendarVEvent>(calendar, "u:e");
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->getEmbedded().empty());
    EXPECT_EQ(offsetAt("Test/Mixed", "20130101T000000"), 7200);
}

TEST(Timezone, WrittenCalendarCarriesTheVTimezonesItNames) {
    CICalendar source;
    ASSERT_TRUE(icaltest::parseInto(source, zoneText("Test/Written", "+0300", "")));
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar, icaltest::calendarText({"BEGIN:VEVENT", "UID:a", "DTSTART;TZID=Test/Written:20130401T100000",
                                          "END:VEVENT", "BEGIN:VEVENT", "UID:b",
                                          "DTSTART;TZID=Test/Unsupplied:20130401T100000", "END:VEVENT"})));
    const std::string text = icaltest::written(calendar);
    EXPECT_NE(text.find("BEGIN:VTIMEZONE\r\nTZID:Test/Written\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("TZID:Test/Unsupplied\r\n"), std::string::npos) << text;
    EXPECT_NE(calendar.getVTimezoneDB().findComponent("Test/Written"), nullptr);
}

// Every date-time made from groupware texts carries TZID Asia/Tokyo. Without a VTIMEZONE for it
// Tokyo times counted as UTC: an UNTIL converted from Tokyo time dropped the last occurrence and
// written calendars named a TZID without its VTIMEZONE.
TEST(Timezone, TokyoIsBuiltIn) {
    EXPECT_EQ(offsetAt("Asia/Tokyo", "20130401T090000"), 9 * 3600);

    iCal::CICalendarRecurrence rule;
    rule.parse("FREQ=DAILY;UNTIL=20130403T000000Z");
    CICalendarDateTime start(2013, 4, 1, 9, 0, 0);
    start.setTimezoneID("Asia/Tokyo");
    CICalendarDateTime from(2013, 3, 1, 0, 0, 0), to(2013, 5, 1, 0, 0, 0);
    std::vector<CICalendarDateTime> out;
    rule.expand(start, iCal::CICalendarPeriod(from, to), out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out.back().getText(), "20130403T090000");

    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar,
        icaltest::calendarText({"BEGIN:VEVENT", "UID:t", "DTSTART;TZID=Asia/Tokyo:20130401T090000", "END:VEVENT"})));
    const std::string text = icaltest::written(calendar);
    EXPECT_NE(text.find("BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\n"), std::string::npos) << text;
    // the built-in one: +0900 from 1900 on
    EXPECT_EQ(offsetAt("Asia/Tokyo", "18991231T000000"), 0);
    EXPECT_NE(text.find("BEGIN:STANDARD\r\nDTSTART:19000101T000000\r\nTZNAME:JST\r\n"
                        "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nEND:STANDARD\r\n"),
              std::string::npos)
        << text;
}

// The built-in one stands in only until a parsed calendar supplies Asia/Tokyo.
TEST(Timezone, ParsedTokyoReplacesTheBuiltInOne) {
    CICalendar supplier;
    ASSERT_TRUE(icaltest::parseInto(
        supplier, icaltest::calendarText({"BEGIN:VTIMEZONE", "TZID:Asia/Tokyo", "BEGIN:STANDARD",
                                          "DTSTART:18880101T000000", "TZOFFSETFROM:+091859", "TZOFFSETTO:+0900",
                                          "TZNAME:JST-supplied", "END:STANDARD", "END:VTIMEZONE"})));
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar,
        icaltest::calendarText({"BEGIN:VEVENT", "UID:t", "DTSTART;TZID=Asia/Tokyo:20130401T090000", "END:VEVENT"})));
    const std::string text = icaltest::written(calendar);
    EXPECT_NE(text.find("TZNAME:JST-supplied"), std::string::npos) << text;
    EXPECT_EQ(offsetAt("Asia/Tokyo", "18991231T000000"), 9 * 3600);
}

// An observance that steps by seconds from 1970 costs a search near the asked time only.
TEST(Timezone, ObservanceStepsAreBounded) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar,
        icaltest::calendarText({"BEGIN:VTIMEZONE", "TZID:Test/Busy", "BEGIN:STANDARD", "DTSTART:19700101T000000",
                                "RRULE:FREQ=SECONDLY;INTERVAL=2", "TZOFFSETTO:+0100", "END:STANDARD", "BEGIN:DAYLIGHT",
                                "DTSTART:19700101T000001", "RRULE:FREQ=SECONDLY;INTERVAL=2", "TZOFFSETTO:+0200",
                                "END:DAYLIGHT", "END:VTIMEZONE"})));
    // an even second is a STANDARD onset, in effect from that second on
    EXPECT_EQ(offsetAt("Test/Busy", "20130401T090000"), 3600);
    EXPECT_EQ(offsetAt("Test/Busy", "20130401T090001"), 7200);
}

// An observance whose DTSTART names its own zone and whose UNTIL is in UTC: the onsets are read
// as local times, so looking up the offset does not ask the zone for itself without end.
TEST(Timezone, ObservanceNamingItsOwnZoneEnds) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar,
        icaltest::calendarText(
            {"BEGIN:VTIMEZONE", "TZID:Test/Self", "BEGIN:DAYLIGHT", "DTSTART;TZID=Test/Self:20000402T020000",
             "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU;UNTIL=20300101T000000Z", "RDATE;TZID=Test/Self:19990101T000000",
             "TZOFFSETTO:+0200", "END:DAYLIGHT", "BEGIN:STANDARD", "DTSTART;TZID=Test/Self:20001029T020000",
             "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU;UNTIL=20300101T000000Z", "TZOFFSETTO:+0100", "END:STANDARD",
             "END:VTIMEZONE"})));
    EXPECT_EQ(offsetAt("Test/Self", "20130715T120000"), 7200);
    EXPECT_EQ(offsetAt("Test/Self", "20131215T120000"), 3600);
}

// An observance's UNTIL is in UTC; the onsets are local times. East of UTC the last onset lies
// after UNTIL's fields, and comparing fields lost it: a season of the old rule got the other
// observance's offset.
TEST(Timezone, UtcUntilOfAZoneEastOfUtcKeepsTheLastOnset) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar, icaltest::calendarText({"BEGIN:VTIMEZONE",
                                          "TZID:Test/East",
                                          "BEGIN:STANDARD",
                                          "DTSTART:20000326T030000",
                                          "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;UNTIL=20070324T160000Z",
                                          "TZOFFSETFROM:+1100",
                                          "TZOFFSETTO:+1000",
                                          "END:STANDARD",
                                          "BEGIN:STANDARD",
                                          "DTSTART:20080406T030000",
                                          "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU",
                                          "TZOFFSETFROM:+1100",
                                          "TZOFFSETTO:+1000",
                                          "END:STANDARD",
                                          "BEGIN:DAYLIGHT",
                                          "DTSTART:20001029T020000",
                                          "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU;UNTIL=20061028T160000Z",
                                          "TZOFFSETFROM:+1000",
                                          "TZOFFSETTO:+1100",
                                          "END:DAYLIGHT",
                                          "BEGIN:DAYLIGHT",
                                          "DTSTART:20071007T020000",
                                          "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU",
                                          "TZOFFSETFROM:+1000",
                                          "TZOFFSETTO:+1100",
                                          "END:DAYLIGHT",
                                          "END:VTIMEZONE"})));
    const struct {
        const char* local;
        int32_t offset;
    } cases[] = {
        {"20061029T015959", 36000}, {"20061029T030000", 39600}, {"20061201T120000", 39600},
        {"20070325T025959", 39600}, {"20070325T030001", 36000}, {"20070501T120000", 36000},
        {"20071201T120000", 39600}, {"20050101T120000", 39600}, {"20050601T120000", 36000},
    };
    for (const auto& c : cases) EXPECT_EQ(offsetAt("Test/East", c.local), c.offset) << c.local;
}

// RFC 5545 3.3.5: a local time skipped by the spring change takes the offset before it; the
// hour repeated in autumn is its first (daylight) occurrence; the change's own local time in
// autumn exists once, after the change. The same for a zone defined by a VTIMEZONE and for one
// only named (system zone data).
TEST(Timezone, ShiftedLocalTimesFollowRfc5545) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(calendar, zoneText("Test/Shifted", "-0500", "-0400")));
    const struct {
        const char* tzid;
        const char* local;
        int32_t hours;
    } cases[] = {
        {"Test/Shifted", "20130310T015959", -5},    {"Test/Shifted", "20130310T020000", -5},
        {"Test/Shifted", "20130310T023000", -5},    {"Test/Shifted", "20130310T030000", -4},
        {"Test/Shifted", "20131103T010000", -4},    {"Test/Shifted", "20131103T015959", -4},
        {"Test/Shifted", "20131103T020000", -5},    {"Test/Shifted", "20131103T023000", -5},
        {"America/Toronto", "20250309T023000", -5}, {"America/Toronto", "20250309T030000", -4},
        {"America/Toronto", "20251102T013000", -4}, {"America/Toronto", "20251102T020000", -5},
    };
    for (const auto& c : cases) EXPECT_EQ(offsetAt(c.tzid, c.local), c.hours * 3600) << c.tzid << " " << c.local;
}

// Instances in UTC of the calendar's events within 2024 (the period's two ends are UTC).
std::vector<std::string> utcInstants(CICalendar& calendar) {
    CICalendarDateTime from(2024, 1, 1, 0, 0, 0), to(2025, 1, 1, 0, 0, 0);
    from.setUTC(true);
    to.setUTC(true);
    std::vector<iCal::CICalendarComponentExpandedShared> instances;
    calendar.getExpandedVEvents(iCal::CICalendarPeriod(from, to), instances);
    std::vector<std::string> out;
    for (const auto& instance : instances) {
        CICalendarDateTime start = instance->getInstanceStart(), end = instance->getInstanceEnd();
        start.adjustToUTC();
        end.adjustToUTC();
        out.push_back(start.getText() + "/" + end.getText());
    }
    return out;
}

std::string berlinZone(const std::string& tzid) {
    return "BEGIN:VTIMEZONE\r\nTZID:" + tzid +
           "\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
           "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
           "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
           "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
           "END:VTIMEZONE\r\n";
}

// Reading a file compared times of its own zone before its VTIMEZONEs were known (offset 0)
// and kept those values: an end in UTC before the zoned start moved the start, and an
// overridden instance without DTEND moved its master's first instance. The zone comes after
// the events here too.
TEST(Timezone, FilesOwnZonesCountFromTheStart) {
    const std::string events =
        "BEGIN:VEVENT\r\nUID:single\r\nDTSTART;TZID=Test/Berlin:20240701T100000\r\n"
        "DTEND:20240701T090000Z\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:series\r\nDTSTART;TZID=Test/Berlin:20240108T100000\r\n"
        "DTEND;TZID=Test/Berlin:20240108T110000\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:series\r\nRECURRENCE-ID:20240109T090000Z\r\n"
        "DTSTART;TZID=Test/Berlin:20240109T120000\r\nEND:VEVENT\r\n";
    const std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + berlinZone("Test/Berlin") + "END:VCALENDAR\r\n";
    const std::vector<std::string> expected = {"20240108T090000Z/20240108T100000Z", "20240109T110000Z/20240109T120000Z",
                                               "20240110T090000Z/20240110T100000Z",
                                               "20240701T080000Z/20240701T090000Z"};
    CICalendar first;
    ASSERT_TRUE(icaltest::parseInto(first, text));
    EXPECT_EQ(utcInstants(first), expected);
    CICalendar second;
    ASSERT_TRUE(icaltest::parseInto(second, text));
    EXPECT_EQ(utcInstants(second), expected);
}

// An overridden instance read by an earlier parse takes its length from a master that a later
// text brings with its zone: worked out once that zone is known too.
TEST(Timezone, InstanceReadBeforeItsMasterAndZoneTakesTheirLength) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar, icaltest::calendarText({"BEGIN:VEVENT", "UID:later", "RECURRENCE-ID;TZID=Test/Later:20240109T100000",
                                          "DTSTART;TZID=Test/Later:20240109T120000", "END:VEVENT"})));
    ASSERT_TRUE(
        icaltest::parseInto(calendar, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + berlinZone("Test/Later") +
                                          "BEGIN:VEVENT\r\nUID:later\r\nDTSTART;TZID=Test/Later:20240108T100000\r\n"
                                          "DTEND:20240108T100000Z\r\nRRULE:FREQ=DAILY;COUNT=2\r\nEND:VEVENT\r\n"
                                          "END:VCALENDAR\r\n"));
    EXPECT_EQ(utcInstants(calendar),
              (std::vector<std::string>{"20240108T090000Z/20240108T100000Z", "20240109T110000Z/20240109T120000Z"}));
}

// A TZID that no VTIMEZONE defines takes the system's zone data (IANA and Windows names), so an
// EXDATE or RECURRENCE-ID in UTC meets its occurrence; a name neither knows counts as UTC.
TEST(Timezone, NamedZonesWithoutVTimezoneUseSystemZoneData) {
    const struct {
        const char* tzid;
        const char* local;
        int32_t offset;
    } cases[] = {
        {"America/Denver", "20240115T120000", -7 * 3600},   {"America/Denver", "20240715T120000", -6 * 3600},
        {"Europe/Berlin", "20240715T120000", 2 * 3600},     {"Tokyo Standard Time", "20240715T120000", 9 * 3600},
        {"Romance Standard Time", "20240115T120000", 3600}, {"Nowhere/Atlantis", "20240715T120000", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(offsetAt(c.tzid, c.local), c.offset) << c.tzid;

    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(
        calendar,
        icaltest::calendarText({"BEGIN:VEVENT", "UID:weekly", "DTSTART;TZID=America/Denver:20240702T090000",
                                "DTEND;TZID=America/Denver:20240702T100000", "RRULE:FREQ=WEEKLY;COUNT=4",
                                "EXDATE:20240709T150000Z", "END:VEVENT", "BEGIN:VEVENT", "UID:weekly",
                                "RECURRENCE-ID:20240716T150000Z", "DTSTART;TZID=America/Denver:20240716T150000",
                                "DTEND;TZID=America/Denver:20240716T160000", "END:VEVENT"})));
    EXPECT_EQ(utcInstants(calendar),
              (std::vector<std::string>{"20240702T150000Z/20240702T160000Z", "20240716T210000Z/20240716T220000Z",
                                        "20240723T150000Z/20240723T160000Z"}));
    // written as read: no VTIMEZONE is made up for a zone the file only names
    const std::string text = icaltest::written(calendar);
    EXPECT_EQ(text.find("BEGIN:VTIMEZONE"), std::string::npos) << text;
}

// The calendar's own VTIMEZONE wins over the system's zone data for the same name.
TEST(Timezone, OwnVTimezoneWinsOverSystemZoneData) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(calendar, zoneText("America/Phoenix", "+0300", "")));
    EXPECT_EQ(offsetAt("America/Phoenix", "20240715T120000"), 3 * 3600);
}

}  // namespace

namespace {

// A calendar whose one zone (fixed offset) is named by tzidLine and whose one event by the TZID
// parameter text; the event's start and end as instants in UTC.
std::string instantOfZonedEvent(const std::string& tzidLine, const std::string& parameter, const std::string& offset,
                                std::string* writtenText = nullptr) {
    const std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\n" + tzidLine +
                             "\r\nBEGIN:STANDARD\r\nDTSTART:16010101T000000\r\nTZOFFSETFROM:" + offset +
                             "\r\nTZOFFSETTO:" + offset +
                             "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:zoned\r\nDTSTART;" + parameter +
                             ":20240108T110000\r\nDTEND;" + parameter +
                             ":20240108T120000\r\nEND:VEVENT\r\n"
                             "END:VCALENDAR\r\n";
    CICalendar calendar;
    EXPECT_TRUE(icaltest::parseInto(calendar, text));
    CICalendarDateTime from(2024, 1, 1, 0, 0, 0), to(2025, 1, 1, 0, 0, 0);
    from.setUTC(true);
    to.setUTC(true);
    std::vector<iCal::CICalendarComponentExpandedShared> instances;
    calendar.getExpandedVEvents(iCal::CICalendarPeriod(from, to), instances);
    if (writtenText != nullptr) *writtenText = icaltest::written(calendar);
    if (instances.size() != 1) return "instances: " + std::to_string(instances.size());
    CICalendarDateTime start = instances[0]->getInstanceStart(), end = instances[0]->getInstanceEnd();
    if (start.getTimezone().isFloating()) return "floating " + start.getText();
    start.adjustToUTC();
    end.adjustToUTC();
    return start.getText() + "/" + end.getText();
}

}  // namespace

// An Exchange zone "TZID: 1" named by "TZID= 1" was looked up as "1", found nowhere and taken as
// UTC: the event came an hour late.
TEST(Timezone, TzidParameterNamesTheZoneOfTheSameText) {
    std::string text;
    EXPECT_EQ("20240108T100000Z/20240108T110000Z", instantOfZonedEvent("TZID: 1", "TZID= 1", "+0100", &text));
    EXPECT_NE(std::string::npos, text.find("\r\nTZID: 1\r\n"));
    EXPECT_NE(std::string::npos, text.find("\r\nDTSTART;TZID= 1:20240108T110000\r\n"));
    // the same text only: "TZID=1" names no zone of this calendar (nor of the system)
    EXPECT_EQ("20240108T110000Z/20240108T120000Z", instantOfZonedEvent("TZID: 2", "TZID=2", "+0100"));
}

// "TZID:" was refused as a zone without a name and dropped on writing, and "TZID=" read as
// floating time.
TEST(Timezone, EmptyTzidNamesTheZoneWhoseTzidIsEmpty) {
    std::string text;
    EXPECT_EQ("20240108T080000Z/20240108T090000Z", instantOfZonedEvent("TZID:", "TZID=", "+0300", &text));
    EXPECT_NE(std::string::npos, text.find("BEGIN:VTIMEZONE\r\nTZID:\r\n"));
    EXPECT_NE(std::string::npos, text.find("\r\nDTSTART;TZID=:20240108T110000\r\n"));
    CICalendar again;
    ASSERT_TRUE(icaltest::parseInto(again, text));
    EXPECT_EQ(text, icaltest::written(again));
    // A value given the zone by the model keeps naming it when written.
    CICalendarDateTime t(2024, 1, 8, 11, 0, 0);
    t.setNamedTimezoneID("");
    EXPECT_FALSE(t.getTimezone().isFloating());
    // the store learnt the zone from the calendar above; a floating value counts as UTC
    EXPECT_EQ(3 * 3600, CICalendarDateTime(2024, 1, 8, 11, 0, 0).getEpochSeconds() - t.getEpochSeconds());
}
