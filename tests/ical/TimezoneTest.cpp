#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendar.hpp"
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

// Each test uses TZIDs of its own: the store is process-wide and keeps the first VTIMEZONE.
std::string zoneText(const std::string& tzid, const std::string& standardOffset, const std::string& daylightOffset) {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\n";
    if (!daylightOffset.empty()) {
        text += "BEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
                "TZOFFSETFROM:" + standardOffset + "\r\nTZOFFSETTO:" + daylightOffset +
                "\r\nTZNAME:DST\r\nEND:DAYLIGHT\r\n";
    }
    text += "BEGIN:STANDARD\r\nDTSTART:20071104T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
            "TZOFFSETFROM:" + (daylightOffset.empty() ? standardOffset : daylightOffset) +
            "\r\nTZOFFSETTO:" + standardOffset + "\r\nTZNAME:STD\r\nEND:STANDARD\r\n";
    return text + "END:VTIMEZONE\r\nEND:VCALENDAR\r\n";
}

int32_t offsetAt(const std::string& tzid, const char* local) {
    CICalendarDateTime t;
    t.parse(local);
    t.setTimezoneID(tzid);
    return CICalendarTimezoneStore::getTimezoneOffset(tzid, t);
}

TEST(Timezone, DaylightSavingZone) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(calendar, zoneText("Test/Eastern", "-0500", "-0400")));
    EXPECT_EQ(offsetAt("Test/Eastern", "20130715T120000"), -4 * 3600);
    EXPECT_EQ(offsetAt("Test/Eastern", "20131215T120000"), -5 * 3600);
    // at the onset itself the previous observance is still in effect
    EXPECT_EQ(offsetAt("Test/Eastern", "20130310T020000"), -5 * 3600);
    EXPECT_EQ(offsetAt("Test/Eastern", "20130310T020001"), -4 * 3600);
    EXPECT_EQ(offsetAt("Test/Eastern", "20131103T020000"), -4 * 3600);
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

TEST(Timezone, ObservancesOnlyInAVTimezone) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(calendar, icaltest::calendarText({
        "BEGIN:VTIMEZONE", "TZID:Test/Mixed", "BEGIN:VALARM", "ACTION:DISPLAY", "END:VALARM",
        "BEGIN:STANDARD", "DTSTART:19700101T000000", "TZOFFSETTO:+0200", "END:STANDARD", "END:VTIMEZONE",
        "BEGIN:VEVENT", "UID:e", "DTSTART:20130101T000000", "BEGIN:STANDARD", "DTSTART:19700101T000000",
        "END:STANDARD", "END:VEVENT"})));
    auto* zone = icaltest::find<iCal::CICalendarVTimezone>(calendar, "Test/Mixed");
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->getEmbedded().size(), 1u);
    EXPECT_EQ(zone->getEmbedded()[0]->getComponentType(), iCal::CICalendarComponent::eSTANDARD);
    auto* event = icaltest::find<iCal::CICalendarVEvent>(calendar, "u:e");
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->getEmbedded().empty());
    EXPECT_EQ(offsetAt("Test/Mixed", "20130101T000000"), 7200);
}

TEST(Timezone, WrittenCalendarCarriesTheVTimezonesItNames) {
    CICalendar source;
    ASSERT_TRUE(icaltest::parseInto(source, zoneText("Test/Written", "+0300", "")));
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(calendar, icaltest::calendarText({
        "BEGIN:VEVENT", "UID:a", "DTSTART;TZID=Test/Written:20130401T100000", "END:VEVENT",
        "BEGIN:VEVENT", "UID:b", "DTSTART;TZID=Test/Unsupplied:20130401T100000", "END:VEVENT"})));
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
    ASSERT_TRUE(icaltest::parseInto(calendar, icaltest::calendarText({
        "BEGIN:VEVENT", "UID:t", "DTSTART;TZID=Asia/Tokyo:20130401T090000", "END:VEVENT"})));
    const std::string text = icaltest::written(calendar);
    EXPECT_NE(text.find("BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\n"), std::string::npos) << text;
    if (CICalendarTimezoneStore::getStore().getVTimezoneDB().findComponent("Asia/Tokyo") == nullptr) {
        // the built-in one: +0900 from 1900 on
        EXPECT_EQ(offsetAt("Asia/Tokyo", "18991231T000000"), 0);
        EXPECT_NE(text.find("BEGIN:STANDARD\r\nDTSTART:19000101T000000\r\nTZNAME:JST\r\n"
                            "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nEND:STANDARD\r\n"),
                  std::string::npos)
            << text;
    }
}

// The built-in one stands in only until a parsed calendar supplies Asia/Tokyo.
TEST(Timezone, ParsedTokyoReplacesTheBuiltInOne) {
    if (CICalendarTimezoneStore::getStore().getVTimezoneDB().findComponent("Asia/Tokyo") != nullptr)
        GTEST_SKIP() << "an earlier test of this process supplied Asia/Tokyo";
    CICalendar supplier;
    ASSERT_TRUE(icaltest::parseInto(supplier, icaltest::calendarText({
        "BEGIN:VTIMEZONE", "TZID:Asia/Tokyo", "BEGIN:STANDARD", "DTSTART:18880101T000000", "TZOFFSETFROM:+091859",
        "TZOFFSETTO:+0900", "TZNAME:JST-supplied", "END:STANDARD", "END:VTIMEZONE"})));
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(calendar, icaltest::calendarText({
        "BEGIN:VEVENT", "UID:t", "DTSTART;TZID=Asia/Tokyo:20130401T090000", "END:VEVENT"})));
    const std::string text = icaltest::written(calendar);
    EXPECT_NE(text.find("TZNAME:JST-supplied"), std::string::npos) << text;
    EXPECT_EQ(offsetAt("Asia/Tokyo", "18991231T000000"), 9 * 3600);
}

// An observance that steps by seconds from 1970 costs a search near the asked time only.
TEST(Timezone, ObservanceStepsAreBounded) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(calendar, icaltest::calendarText({
        "BEGIN:VTIMEZONE", "TZID:Test/Busy",
        "BEGIN:STANDARD", "DTSTART:19700101T000000", "RRULE:FREQ=SECONDLY;INTERVAL=2", "TZOFFSETTO:+0100",
        "END:STANDARD",
        "BEGIN:DAYLIGHT", "DTSTART:19700101T000001", "RRULE:FREQ=SECONDLY;INTERVAL=2", "TZOFFSETTO:+0200",
        "END:DAYLIGHT", "END:VTIMEZONE"})));
    // an even second is a STANDARD onset (not yet in effect), so DAYLIGHT's onset a second
    // earlier is the latest
    EXPECT_EQ(offsetAt("Test/Busy", "20130401T090000"), 7200);
    EXPECT_EQ(offsetAt("Test/Busy", "20130401T090001"), 3600);
}

// An observance whose DTSTART names its own zone and whose UNTIL is in UTC: the onsets are read
// as local times, so looking up the offset does not ask the zone for itself without end.
TEST(Timezone, ObservanceNamingItsOwnZoneEnds) {
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(calendar, icaltest::calendarText({
        "BEGIN:VTIMEZONE", "TZID:Test/Self",
        "BEGIN:DAYLIGHT", "DTSTART;TZID=Test/Self:20000402T020000",
        "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU;UNTIL=20300101T000000Z", "RDATE;TZID=Test/Self:19990101T000000",
        "TZOFFSETTO:+0200", "END:DAYLIGHT",
        "BEGIN:STANDARD", "DTSTART;TZID=Test/Self:20001029T020000",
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
    ASSERT_TRUE(icaltest::parseInto(calendar, icaltest::calendarText({
        "BEGIN:VTIMEZONE", "TZID:Test/East",
        "BEGIN:STANDARD", "DTSTART:20000326T030000",
        "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;UNTIL=20070324T160000Z", "TZOFFSETFROM:+1100", "TZOFFSETTO:+1000",
        "END:STANDARD",
        "BEGIN:STANDARD", "DTSTART:20080406T030000", "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU", "TZOFFSETFROM:+1100",
        "TZOFFSETTO:+1000", "END:STANDARD",
        "BEGIN:DAYLIGHT", "DTSTART:20001029T020000",
        "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU;UNTIL=20061028T160000Z", "TZOFFSETFROM:+1000", "TZOFFSETTO:+1100",
        "END:DAYLIGHT",
        "BEGIN:DAYLIGHT", "DTSTART:20071007T020000", "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU", "TZOFFSETFROM:+1000",
        "TZOFFSETTO:+1100", "END:DAYLIGHT", "END:VTIMEZONE"})));
    const struct {
        const char* local;
        int32_t offset;
    } cases[] = {
        {"20061029T015959", 36000}, {"20061029T020001", 39600}, {"20061201T120000", 39600},
        {"20070325T025959", 39600}, {"20070325T030001", 36000}, {"20070501T120000", 36000},
        {"20071201T120000", 39600}, {"20050101T120000", 39600}, {"20050601T120000", 36000},
    };
    for (const auto& c : cases) EXPECT_EQ(offsetAt("Test/East", c.local), c.offset) << c.local;
}

}  // namespace
