/*
 * Tests the component base: UID generation and seeding, initUID keeping the UID member, property
 * and map key in step, private RURL and ETag values moved out of the property list and written
 * back only on request, typed loaders that refuse a value of another class, timezone-ID
 * collection, and changed() with clearIdentity(). Components come from calendar texts parsed with
 * parseInto or are built directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>

#include "CalendarTestText.hpp"
#include "ical/CICalendarDateTimeValue.hpp"
#include "ical/CICalendarVEvent.hpp"

using iCal::CICalendar;
using iCal::CICalendarComponent;
using iCal::CICalendarVEvent;
using icaltest::calendarText;
using icaltest::parseInto;

TEST(ComponentUID, GeneratedUidsHaveTheFormatAndDiffer) {
    // Five hex groups of 8, 4, 4, 4 and 12 digits, then @ and the domain used when none is given.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}@quorvance");
    const std::string first = CICalendarComponent::generateUID("");
    const std::string second = CICalendarComponent::generateUID("");
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_NE(first, second);
    const std::string ours = CICalendarComponent::generateUID("example.org");
    // A given domain replaces the default; "@example.org" is the last 12 characters.
    EXPECT_EQ("@example.org", ours.substr(ours.size() - 12));
}

TEST(ComponentUID, SeedHoldsDomainAndPerProcessSalt) {
    // Two processes started in the same second share clock, time and counter: only the salt
    // tells their UIDs apart.
    const std::string a = CICalendarComponent::makeUIDSeed(15, 1700000000, 1, 111, "example.org");
    const std::string b = CICalendarComponent::makeUIDSeed(15, 1700000000, 1, 222, "example.org");
    EXPECT_EQ("15.1700000000.1.111example.org", a);
    EXPECT_NE(CICalendarComponent::uidFromSeed(a, "example.org"), CICalendarComponent::uidFromSeed(b, "example.org"));
    // uidFromSeed is deterministic: a fixed seed and domain give one fixed UID.
    EXPECT_EQ("90015098-3cd2-4fb0-d696-3f7d28e17f72@d", CICalendarComponent::uidFromSeed("abc", "d"));
}

TEST(ComponentUID, InitUidSetsMemberPropertyAndKey) {
    CICalendarVEvent event(0);
    event.initUID("given-1");
    EXPECT_EQ("given-1", event.getUID());
    EXPECT_EQ("u:given-1", event.getMapKey());
    std::string text;
    ASSERT_TRUE(event.loadText("UID", text));
    EXPECT_EQ("given-1", text);
    // The property list holds exactly one UID after initUID.
    EXPECT_EQ(1u, event.getProperties().count("UID"));
    event.setUidDomain("corp.example");
    // An empty UID makes initUID generate one under the domain set just before.
    event.initUID("");
    EXPECT_NE(std::string::npos, event.getUID().find("@corp.example"));
    // Regenerating replaces the UID property rather than adding a second.
    EXPECT_EQ(1u, event.getProperties().count("UID"));
    EXPECT_EQ("u:" + event.getUID(), event.getMapKey());
}

TEST(ComponentPrivate, RurlAndEtagTravelOnlyWithPrivate) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(
        calendar, calendarText({"BEGIN:VEVENT", "UID:p1", "X-MULBERRY-PRIVATE-ETAG:\"42\"", "DTSTART:20240101T100000Z",
                                "X-MULBERRY-PRIVATE-RURL:http://h/a.ics", "SUMMARY:S", "BEGIN:VALARM", "ACTION:DISPLAY",
                                "TRIGGER:-PT5M", "END:VALARM", "END:VEVENT"})));
    CICalendarComponent* event = calendar.findComponent("u:p1");
    ASSERT_NE(nullptr, event);
    // RURL and ETag are read out of the private X- properties into members and dropped from the
    // property list.
    EXPECT_EQ("http://h/a.ics", event->getRURL());
    EXPECT_EQ("\"42\"", event->getETag());
    EXPECT_FALSE(event->hasProperty("X-MULBERRY-PRIVATE-RURL"));
    EXPECT_FALSE(event->hasProperty("X-MULBERRY-PRIVATE-ETAG"));
    std::ostringstream with;
    event->writeTo(with, true);
    // With private output they come after the other properties, RURL before ETag, and before the
    // VALARM; the other properties are not in read order.
    EXPECT_EQ(icaltest::crlf({"BEGIN:VEVENT", "DTSTART:20240101T100000Z", "SUMMARY:S", "UID:p1",
                              "X-MULBERRY-PRIVATE-RURL:http://h/a.ics", "X-MULBERRY-PRIVATE-ETAG:\"42\"",
                              "BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER:-PT5M", "END:VALARM", "END:VEVENT"}),
              with.str());
    std::ostringstream without;
    event->writeTo(without, false);
    EXPECT_EQ(std::string::npos, without.str().find("X-MULBERRY-PRIVATE"));
}

TEST(ComponentLoaders, ValueClassMustMatch) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(calendar, calendarText({"BEGIN:VEVENT", "UID:l1", "SEQUENCE:7", "PRIORITY;VALUE=TEXT:high",
                                                  "DTSTART;VALUE=DATE:20240101", "END:VEVENT"})));
    const CICalendarComponent* event = calendar.findComponent("u:l1");
    ASSERT_NE(nullptr, event);
    int32_t number = -1;
    // The third argument names the value class required; a mismatch returns false.
    EXPECT_TRUE(event->loadInteger("SEQUENCE", number, iCal::CICalendarValue::kInteger));
    EXPECT_EQ(7, number);
    EXPECT_FALSE(event->loadInteger("SEQUENCE", number, iCal::CICalendarValue::kText));
    EXPECT_FALSE(event->loadInteger("SEQUENCE", number, iCal::CICalendarValue::kUtcOffset));
    // PRIORITY holds a TEXT value, so the integer loader refuses it and number keeps 7.
    EXPECT_FALSE(event->loadInteger("PRIORITY", number, iCal::CICalendarValue::kInteger));
    EXPECT_EQ(7, number);
    std::string text = "kept";
    // DTSTART holds a date value, not text, and LOCATION is absent; neither failure writes to
    // text.
    EXPECT_FALSE(event->loadText("DTSTART", text));
    EXPECT_FALSE(event->loadText("LOCATION", text));
    EXPECT_EQ("kept", text);
}

TEST(ComponentTimezones, CollectsLocalSingleValuesOnly) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(
        calendar,
        calendarText({"BEGIN:VEVENT", "UID:z1", "DTSTART;TZID=Europe/Oslo:20240101T100000",
                      "DTEND;TZID=Asia/Tokyo:20240101T110000", "RECURRENCE-ID;TZID=Zone/Date;VALUE=DATE:20240101",
                      "DTSTAMP:20240101T000000Z", "EXDATE;TZID=Zone/List:20240108T100000", "END:VEVENT"})));
    std::set<std::string> tzids;
    // The key joins UID z1 with the date-only RECURRENCE-ID 20240101.
    calendar.findComponent("r:z120240101")->collectTimezoneIds(tzids);
    // Only single local date-times with a TZID count: the date-valued RECURRENCE-ID, the UTC
    // DTSTAMP and the EXDATE list add nothing.
    EXPECT_EQ((std::set<std::string>{"Asia/Tokyo", "Europe/Oslo"}), tzids);
}

// A value given after reading, or a date made a date-time, names its zone as well.
TEST(ComponentTimezones, CollectsValuesSetOrChangedAfterReading) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(calendar, calendarText({"BEGIN:VEVENT", "UID:z2", "DTSTART;VALUE=DATE:20240101",
                                                  "X-LATER:text", "END:VEVENT"})));
    CICalendarComponent* event = calendar.findComponent("u:z2");
    // X-LATER gets a new zoned date-time value, while DTSTART's date value is overwritten in place
    // with a zoned date-time.
    for (iCal::CICalendarProperty& property : event->getProperties()) {
        iCal::CICalendarDateTime time;
        time.parse("20240101T100000");
        if (property.getName() == "X-LATER") {
            time.setTimezoneID("Zone/Given");
            property.setValue(std::make_unique<iCal::CICalendarDateTimeValue>(time));
        } else if (property.getName() == "DTSTART") {
            time.setTimezoneID("Zone/Changed");
            dynamic_cast<iCal::CICalendarDateTimeValue&>(*property.getValue()).getValue() = time;
        }
    }
    std::set<std::string> tzids;
    event->collectTimezoneIds(tzids);
    // Both zones appear, so collection reads the current values, not those seen while reading.
    EXPECT_EQ((std::set<std::string>{"Zone/Changed", "Zone/Given"}), tzids);
}

TEST(ComponentChanged, BumpsSequenceStampsAndRecords) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(calendar, calendarText({"BEGIN:VEVENT", "UID:c1", "SEQUENCE:4", "END:VEVENT"})));
    CICalendarComponent* event = calendar.findComponent("u:c1");
    // changed() raises SEQUENCE from 4 to 5, keeps 4 as the original, stamps LAST-MODIFIED and
    // records the change in the calendar.
    event->changed();
    EXPECT_EQ(5, event->getSequence());
    EXPECT_EQ(4, event->getOriginalSequence());
    EXPECT_TRUE(event->hasProperty("LAST-MODIFIED"));
    EXPECT_TRUE(calendar.isChanged());
    ASSERT_EQ(1u, calendar.getRecords().count("u:c1"));
    // The record under the component's key holds action 2 and the new SEQUENCE 5.
    EXPECT_EQ(2, calendar.getRecords().at("u:c1").getAction());
    EXPECT_EQ(5, calendar.getRecords().at("u:c1").getSeq());

    // clearIdentity drops UID and SEQUENCE both as members and as properties, leaving the sequence
    // at zero.
    event->clearIdentity();
    EXPECT_EQ("", event->getUID());
    EXPECT_EQ(0, event->getSequence());
    EXPECT_FALSE(event->hasProperty("UID"));
    EXPECT_FALSE(event->hasProperty("SEQUENCE"));
}
