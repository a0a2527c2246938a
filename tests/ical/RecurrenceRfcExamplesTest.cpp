// The recurrence examples of RFC 5545 section 3.8.5.3, with DTSTART and UNTIL read against the
// New York VTIMEZONE of section 3.6.5.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"

using iCal::CICalendarDateTime;
using iCal::CICalendarPeriod;
using iCal::CICalendarRecurrence;
using iCal::CICalendarRecurrenceSet;

namespace {

const char kNewYork[] =
    "BEGIN:VCALENDAR\r\n"
    "VERSION:2.0\r\n"
    "BEGIN:VTIMEZONE\r\n"
    "TZID:America/New_York\r\n"
    "LAST-MODIFIED:20050809T050000Z\r\n"
    "BEGIN:DAYLIGHT\r\n"
    "DTSTART:19670430T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=-1SU;UNTIL=19730429T070000Z\r\n"
    "TZOFFSETFROM:-0500\r\n"
    "TZOFFSETTO:-0400\r\n"
    "TZNAME:EDT\r\n"
    "END:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\n"
    "DTSTART:19671029T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU;UNTIL=20061029T060000Z\r\n"
    "TZOFFSETFROM:-0400\r\n"
    "TZOFFSETTO:-0500\r\n"
    "TZNAME:EST\r\n"
    "END:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\n"
    "DTSTART:19740106T020000\r\n"
    "RDATE:19750223T020000\r\n"
    "TZOFFSETFROM:-0500\r\n"
    "TZOFFSETTO:-0400\r\n"
    "TZNAME:EDT\r\n"
    "END:DAYLIGHT\r\n"
    "BEGIN:DAYLIGHT\r\n"
    "DTSTART:19760425T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=-1SU;UNTIL=19860427T070000Z\r\n"
    "TZOFFSETFROM:-0500\r\n"
    "TZOFFSETTO:-0400\r\n"
    "TZNAME:EDT\r\n"
    "END:DAYLIGHT\r\n"
    "BEGIN:DAYLIGHT\r\n"
    "DTSTART:19870405T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU;UNTIL=20060402T070000Z\r\n"
    "TZOFFSETFROM:-0500\r\n"
    "TZOFFSETTO:-0400\r\n"
    "TZNAME:EDT\r\n"
    "END:DAYLIGHT\r\n"
    "BEGIN:DAYLIGHT\r\n"
    "DTSTART:20070311T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
    "TZOFFSETFROM:-0500\r\n"
    "TZOFFSETTO:-0400\r\n"
    "TZNAME:EDT\r\n"
    "END:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\n"
    "DTSTART:20071104T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
    "TZOFFSETFROM:-0400\r\n"
    "TZOFFSETTO:-0500\r\n"
    "TZNAME:EST\r\n"
    "END:STANDARD\r\n"
    "END:VTIMEZONE\r\n"
    "END:VCALENDAR\r\n";

class RecurrenceRfcExamples : public ::testing::Test {
protected:
    // Offers the VTIMEZONE to the time-zone store, which each test starts without.
    void SetUp() override {
        std::istringstream in(kNewYork);
        // ASSERT_TRUE in SetUp ends the test at once when the calendar fails to parse, so no
        // expansion runs against a zone that was never stored.
        ASSERT_TRUE(calendar_.parse(in));
    }

    // Date-only text such as "19970902" stays without a zone; any date-time gets the New York
    // zone, so "19970902T090000" is 09:00 EDT (13:00Z) and "19971223T090000" is 09:00 EST
    // (14:00Z).
    static CICalendarDateTime local(const std::string& text) {
        CICalendarDateTime t;
        t.parse(text);
        if (!t.isDateOnly()) t.setTimezoneID("America/New_York");
        return t;
    }

    // Instances from the start up to the end (default: far enough for every bounded rule).
    static std::vector<std::string> expand(const std::string& start, const std::string& rule,
                                           const std::string& end = "20100101T000000") {
        CICalendarRecurrence recurrence;
        recurrence.parse(rule);
        std::vector<CICalendarDateTime> out;
        // The period runs from 1990, before every example's start, to end, so only COUNT, UNTIL or
        // end limit the list; expand's return value is not checked here.
        recurrence.expand(local(start), CICalendarPeriod(local("19900101T000000"), local(end)), out);
        std::vector<std::string> texts;
        for (const auto& t : out) {
            const std::string text = t.getText();
            // Only a text whose part after the date is exactly "T090000" is cut to its eight date
            // digits, so "19970902T090000" becomes "19970902" while "19970902T120000" stays whole,
            // matching the compact expected lists.
            texts.push_back(text.substr(8) == "T090000" ? text.substr(0, 8) : text);
        }
        return texts;
    }

    // Breaks a comma list into items in order; std::getline yields no item for an empty string, so
    // that gives an empty vector.
    static std::vector<std::string> split(const std::string& list) {
        std::vector<std::string> out;
        std::istringstream in(list);
        std::string item;
        while (std::getline(in, item, ',')) out.push_back(item);
        return out;
    }

    // Google Test builds a new fixture for each test, so every test gets its own calendar and
    // SetUp parses the zone again.
    iCal::CICalendar calendar_;
};

// One RFC example: the start and rule as text, an optional exclusive window end (nullptr takes the
// default), and the instances the rule must give.
struct Example {
    const char* start;
    const char* rule;
    const char* end;
    const char* expected;  // days at 09:00 as YYYYMMDD, other times in full
};

TEST_F(RecurrenceRfcExamples, EachExampleGivesItsListedInstances) {
    // Each UNTIL with Z is compared with New York local instances: in the TU,TH row,
    // 19971007T000000Z is 6 October 20:00 EDT, so Thursday 2 October 09:00 is the last instance
    // and Tuesday 7 October is cut off.
    const Example examples[] = {
        {"19970902T090000", "FREQ=DAILY;COUNT=10", nullptr,
         "19970902,19970903,19970904,19970905,19970906,19970907,19970908,19970909,19970910,19970911"},
        {"19970902T090000", "FREQ=DAILY;INTERVAL=2", "19971010T000000",
         "19970902,19970904,19970906,19970908,19970910,19970912,19970914,19970916,19970918,19970920,19970922,"
         "19970924,19970926,19970928,19970930,19971002,19971004,19971006,19971008"},
        {"19970902T090000", "FREQ=DAILY;INTERVAL=10;COUNT=5", nullptr, "19970902,19970912,19970922,19971002,19971012"},
        {"19970902T090000", "FREQ=WEEKLY;COUNT=10", nullptr,
         "19970902,19970909,19970916,19970923,19970930,19971007,19971014,19971021,19971028,19971104"},
        {"19970902T090000", "FREQ=WEEKLY;INTERVAL=2;WKST=SU", "19980201T000000",
         "19970902,19970916,19970930,19971014,19971028,19971111,19971125,19971209,19971223,19980106,19980120"},
        {"19970902T090000", "FREQ=WEEKLY;UNTIL=19971007T000000Z;WKST=SU;BYDAY=TU,TH", nullptr,
         "19970902,19970904,19970909,19970911,19970916,19970918,19970923,19970925,19970930,19971002"},
        {"19970902T090000", "FREQ=WEEKLY;COUNT=10;WKST=SU;BYDAY=TU,TH", nullptr,
         "19970902,19970904,19970909,19970911,19970916,19970918,19970923,19970925,19970930,19971002"},
        {"19970901T090000", "FREQ=WEEKLY;INTERVAL=2;UNTIL=19971224T000000Z;WKST=SU;BYDAY=MO,WE,FR", nullptr,
         "19970901,19970903,19970905,19970915,19970917,19970919,19970929,19971001,19971003,19971013,19971015,"
         "19971017,19971027,19971029,19971031,19971110,19971112,19971114,19971124,19971126,19971128,19971208,"
         "19971210,19971212,19971222"},
        {"19970902T090000", "FREQ=WEEKLY;INTERVAL=2;COUNT=8;WKST=SU;BYDAY=TU,TH", nullptr,
         "19970902,19970904,19970916,19970918,19970930,19971002,19971014,19971016"},
        {"19970905T090000", "FREQ=MONTHLY;COUNT=10;BYDAY=1FR", nullptr,
         "19970905,19971003,19971107,19971205,19980102,19980206,19980306,19980403,19980501,19980605"},
        {"19970905T090000", "FREQ=MONTHLY;UNTIL=19971224T000000Z;BYDAY=1FR", nullptr,
         "19970905,19971003,19971107,19971205"},
        {"19970907T090000", "FREQ=MONTHLY;INTERVAL=2;COUNT=10;BYDAY=1SU,-1SU", nullptr,
         "19970907,19970928,19971102,19971130,19980104,19980125,19980301,19980329,19980503,19980531"},
        {"19970922T090000", "FREQ=MONTHLY;COUNT=6;BYDAY=-2MO", nullptr,
         "19970922,19971020,19971117,19971222,19980119,19980216"},
        {"19970928T090000", "FREQ=MONTHLY;BYMONTHDAY=-3", "19980301T000000",
         "19970928,19971029,19971128,19971229,19980129,19980226"},
        {"19970902T090000", "FREQ=MONTHLY;COUNT=10;BYMONTHDAY=2,15", nullptr,
         "19970902,19970915,19971002,19971015,19971102,19971115,19971202,19971215,19980102,19980115"},
        {"19970930T090000", "FREQ=MONTHLY;COUNT=10;BYMONTHDAY=1,-1", nullptr,
         "19970930,19971001,19971031,19971101,19971130,19971201,19971231,19980101,19980131,19980201"},
        {"19970910T090000", "FREQ=MONTHLY;INTERVAL=18;COUNT=10;BYMONTHDAY=10,11,12,13,14,15", nullptr,
         "19970910,19970911,19970912,19970913,19970914,19970915,19990310,19990311,19990312,19990313"},
        {"19970902T090000", "FREQ=MONTHLY;INTERVAL=2;BYDAY=TU", "19980401T000000",
         "19970902,19970909,19970916,19970923,19970930,19971104,19971111,19971118,19971125,19980106,19980113,"
         "19980120,19980127,19980303,19980310,19980317,19980324,19980331"},
        {"19970610T090000", "FREQ=YEARLY;COUNT=10;BYMONTH=6,7", nullptr,
         "19970610,19970710,19980610,19980710,19990610,19990710,20000610,20000710,20010610,20010710"},
        {"19970310T090000", "FREQ=YEARLY;INTERVAL=2;COUNT=10;BYMONTH=1,2,3", nullptr,
         "19970310,19990110,19990210,19990310,20010110,20010210,20010310,20030110,20030210,20030310"},
        {"19970101T090000", "FREQ=YEARLY;INTERVAL=3;COUNT=10;BYYEARDAY=1,100,200", nullptr,
         "19970101,19970410,19970719,20000101,20000409,20000718,20030101,20030410,20030719,20060101"},
        {"19970519T090000", "FREQ=YEARLY;BYDAY=20MO", "20000101T000000", "19970519,19980518,19990517"},
        {"19970512T090000", "FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO", "20000101T000000", "19970512,19980511,19990517"},
        {"19970313T090000", "FREQ=YEARLY;BYMONTH=3;BYDAY=TH", "20000101T000000",
         "19970313,19970320,19970327,19980305,19980312,19980319,19980326,19990304,19990311,19990318,19990325"},
        {"19970605T090000", "FREQ=YEARLY;BYDAY=TH;BYMONTH=6,7,8", "19990101T000000",
         "19970605,19970612,19970619,19970626,19970703,19970710,19970717,19970724,19970731,19970807,19970814,"
         "19970821,19970828,19980604,19980611,19980618,19980625,19980702,19980709,19980716,19980723,19980730,"
         "19980806,19980813,19980820,19980827"},
        {"19970913T090000", "FREQ=MONTHLY;BYDAY=SA;BYMONTHDAY=7,8,9,10,11,12,13", "19980701T000000",
         "19970913,19971011,19971108,19971213,19980110,19980207,19980307,19980411,19980509,19980613"},
        {"19961105T090000", "FREQ=YEARLY;INTERVAL=4;BYMONTH=11;BYDAY=TU;BYMONTHDAY=2,3,4,5,6,7,8", "20050101T000000",
         "19961105,20001107,20041102"},
        {"19970904T090000", "FREQ=MONTHLY;COUNT=3;BYDAY=TU,WE,TH;BYSETPOS=3", nullptr, "19970904,19971007,19971106"},
        {"19970929T090000", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-2", "19980401T000000",
         "19970929,19971030,19971127,19971230,19980129,19980226,19980330"},
        // RFC 5545 lists 15:00 as well, but 15:00 EDT is 19:00Z, after UNTIL (a known erratum).
        {"19970902T090000", "FREQ=HOURLY;INTERVAL=3;UNTIL=19970902T170000Z", nullptr, "19970902,19970902T120000"},
        {"19970902T090000", "FREQ=MINUTELY;INTERVAL=15;COUNT=6", nullptr,
         "19970902,19970902T091500,19970902T093000,19970902T094500,19970902T100000,19970902T101500"},
        {"19970902T090000", "FREQ=MINUTELY;INTERVAL=90;COUNT=4", nullptr,
         "19970902,19970902T103000,19970902T120000,19970902T133000"},
        {"19970805T090000", "FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=MO", nullptr,
         "19970805,19970810,19970819,19970824"},
        {"19970805T090000", "FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=SU", nullptr,
         "19970805,19970817,19970819,19970831"},
        {"20070115T090000", "FREQ=MONTHLY;BYMONTHDAY=15,30;COUNT=5", nullptr,
         "20070115,20070130,20070215,20070315,20070330"},
    };
    // A null end is swapped for the default text because a std::string cannot be built from a null
    // pointer.
    for (const auto& e : examples) {
        // Streaming the rule names the failing row, since every row shares this one assertion.
        EXPECT_EQ(expand(e.start, e.rule, e.end ? e.end : "20100101T000000"), split(e.expected)) << e.rule;
    }
}

// Both rules must give the same 24 times, 8 hours (9 to 16) by minutes 0, 20 and 40, ending at
// 16:40 because hour 17 is not listed; the end 19970903T000000 keeps the list to one day.
TEST_F(RecurrenceRfcExamples, BothRulesForEveryTwentyMinutesFromNineToFiveGiveTheSameDay) {
    std::vector<std::string> day;
    // The loops build "19970902T090000", "19970902T092000" and so on up to "19970902T164000", in
    // the order the expansion yields them.
    for (int h = 9; h <= 16; ++h) {
        for (int m = 0; m < 60; m += 20) {
            char text[32];
            std::snprintf(text, sizeof text, "19970902T%02d%02d00", h, m);
            day.push_back(text);
        }
    }
    // The first entry is shortened because expand() cuts every 09:00 instance to its date.
    day.front() = "19970902";
    EXPECT_EQ(expand("19970902T090000", "FREQ=DAILY;BYHOUR=9,10,11,12,13,14,15,16;BYMINUTE=0,20,40", "19970903T000000"),
              day);
    EXPECT_EQ(expand("19970902T090000", "FREQ=MINUTELY;INTERVAL=20;BYHOUR=9,10,11,12,13,14,15,16", "19970903T000000"),
              day);
}

// UNTIL in UTC against New York local times on both sides of the change of offset.
TEST_F(RecurrenceRfcExamples, AUtcUntilEndsTheSeriesAtItsLastInstanceAcrossAnOffsetChange) {
    // UNTIL 24 December 00:00Z is 23 December 19:00 EST, so the last instance is 23 December 09:00
    // (14:00Z); 2 to 30 September (29), October (31), November (30) and 1 to 23 December (23) make
    // 113 days, and the series passes from EDT to EST on the way.
    const auto daily = expand("19970902T090000", "FREQ=DAILY;UNTIL=19971224T000000Z");
    ASSERT_EQ(daily.size(), 113u);
    EXPECT_EQ(daily.back(), "19971223");
    // Tuesdays from 2 September: 16 weeks later is 23 December, so 17 instances.
    const auto weekly = expand("19970902T090000", "FREQ=WEEKLY;UNTIL=19971224T000000Z");
    ASSERT_EQ(weekly.size(), 17u);
    EXPECT_EQ(weekly.back(), "19971223");
    // 31 January 2000 09:00 EST is 14:00Z: the last instance
    for (const char* rule : {"FREQ=YEARLY;UNTIL=20000131T140000Z;BYMONTH=1;BYDAY=SU,MO,TU,WE,TH,FR,SA",
                             "FREQ=DAILY;UNTIL=20000131T140000Z;BYMONTH=1"}) {
        // January 1998, 1999 and 2000 give 31 days each, 93 in all; index 31 is the first day of
        // 1999, and the UNTIL equal to the last instance's UTC time keeps that instance.
        const auto january = expand("19980101T090000", rule);
        ASSERT_EQ(january.size(), 93u) << rule;
        EXPECT_EQ(january[31], "19990101") << rule;
        EXPECT_EQ(january.back(), "20000131") << rule;
    }
}

// Friday the 13th, DTSTART excluded through EXDATE.
TEST_F(RecurrenceRfcExamples, EveryFridayThe13thComesWithoutTheExcludedStart) {
    // The set holds one rule and one EXDATE equal to the start, so the start that expand would
    // otherwise give first is removed from the result.
    CICalendarRecurrenceSet set;
    set.getRules().emplace_back();
    set.getRules().back().parse("FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13");
    set.getExdates().push_back(local("19970902T090000"));
    std::vector<CICalendarDateTime> out;
    // The window from 1997 to 31 December 2000 holds every Friday the 13th the rule yields after
    // the start, the last being 13 October 2000.
    set.expand(local("19970902T090000"), CICalendarPeriod(local("19970101T000000"), local("20001231T000000")), out);
    std::string texts;
    // Only each instance's date digits are kept, each followed by a space, so the expected text
    // ends with a space.
    for (const auto& t : out) texts += t.getText().substr(0, 8) + " ";
    EXPECT_EQ(texts, "19980213 19980313 19981113 19990813 20001013 ");
}

}  // namespace
