/*
 * Tests the text forms of a calendar row: the record-action names, the record cache written to and
 * read from XML, and the loading and saving of a calendar's data text together with its cache.
 * Writing checks exact output and reading checks which records survive. The bad-input cases check
 * both the exception type and how much of the target map or calendar had already changed when it
 * was thrown.
 */
#include <gtest/gtest.h>

#include <boost/property_tree/exceptions.hpp>

#include "app/Exception.hpp"
#include "ical/CICalendar.hpp"
#include "sync/CalendarRowText.hpp"

using iCal::CICalendarComponentRecord;
using iCal::CICalendarComponentRecordMap;

namespace {

// Every written cache starts with this declaration, so the expected texts are built on it.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

}  // namespace

TEST(RecordActionText, EachActionHasItsTextAndAnyOtherTextReadsAsRemovedAdded) {
    EXPECT_EQ("added", Orvy::recordActionToText(1));
    EXPECT_EQ("changed", Orvy::recordActionToText(2));
    EXPECT_EQ("removed", Orvy::recordActionToText(4));
    EXPECT_EQ("removedAdded", Orvy::recordActionToText(8));
    // Action 3 is not one of the named values, so it has no text.
    EXPECT_EQ("", Orvy::recordActionToText(3));
    EXPECT_EQ(1, Orvy::recordActionFromText("added"));
    EXPECT_EQ(2, Orvy::recordActionFromText("changed"));
    EXPECT_EQ(4, Orvy::recordActionFromText("removed"));
    // Reading is the other way round: anything not exactly added, changed or removed gives 8,
    // including a change of case, empty text and removedAdded itself.
    for (const char* other : {"removedAdded", "", "Added", "deleted"}) {
        EXPECT_EQ(8, Orvy::recordActionFromText(other)) << other;
    }
}

TEST(RecordXml, EmptyMapWritesSelfClosingList) {
    // An empty map still writes both enclosing elements.
    EXPECT_EQ(kDeclaration + "<calendarCache><recordList/></calendarCache>", Orvy::writeRecordXml({}));
}

TEST(RecordXml, RecordsAreWrittenInKeyOrderWithAttributesInFixedOrder) {
    CICalendarComponentRecordMap records;
    records.emplace("u:B", CICalendarComponentRecord(4, "B", 12, "", "http://h/c/B.ics", "\"e&1\""));
    // Inserted second but written first, because the map orders its keys and r sorts before u;
    // action 3 comes out as an empty attribute, and the quotes and ampersand in the ETag are
    // escaped.
    records.emplace("r:A20240105T100000", CICalendarComponentRecord(3, "A", 3, "old", "", ""));
    EXPECT_EQ(kDeclaration +
                  "<calendarCache><recordList>"
                  "<record key=\"r:A20240105T100000\" action=\"\" uid=\"A\" seq=\"3\" rid=\"old\" rurl=\"\" etag=\"\"/>"
                  "<record key=\"u:B\" action=\"removed\" uid=\"B\" seq=\"12\" rid=\"\" rurl=\"http://h/c/B.ics\" "
                  "etag=\"&quot;e&amp;1&quot;\"/>"
                  "</recordList></calendarCache>",
              Orvy::writeRecordXml(records));
}

TEST(RecordXml, WrittenRecordsReadBack) {
    CICalendarComponentRecordMap records;
    records.emplace("u:x", CICalendarComponentRecord(8, "x", 3, "", "<u>", "'t'"));
    records.emplace("u:y", CICalendarComponentRecord(7, "y", -2, "r", "", "  "));
    CICalendarComponentRecordMap read;
    // The stale entry shows that reading replaces the map's contents instead of adding to them.
    read.emplace("u:stale", CICalendarComponentRecord());
    Orvy::readRecordXml(Orvy::writeRecordXml(records), read);
    ASSERT_EQ(2u, read.size());
    const CICalendarComponentRecord& x = read.at("u:x");
    EXPECT_EQ(8, x.getAction());
    EXPECT_EQ("x", x.getUID());
    EXPECT_EQ(3, x.getSeq());
    EXPECT_EQ("<u>", x.getRURL());
    EXPECT_EQ("'t'", x.getETag());
    const CICalendarComponentRecord& y = read.at("u:y");
    EXPECT_EQ(8, y.getAction());  // an action outside the table is written empty
    EXPECT_EQ(-2, y.getSeq());
    EXPECT_EQ("r", y.getRid());
    EXPECT_EQ("  ", y.getETag());
}

TEST(RecordXml, ReadTakesEveryChildElementAndKeepsTheFirstOfAKey) {
    CICalendarComponentRecordMap read;
    // Any child of recordList counts whatever its element name, and a comment and an attribute on
    // the list are passed over; the second entry for key k is dropped, so k keeps uid 1.
    Orvy::readRecordXml(kDeclaration +
                            "<calendarCache><recordList version=\"1\"><!-- written by hand -->\n"
                            "  <record key=\"k\" action=\"added\" uid=\"1\" seq=\"1\" rid=\"\" rurl=\"\" etag=\"\"/>\n"
                            "  <other key=\"k\" action=\"changed\" uid=\"2\" seq=\"2\" rid=\"\" rurl=\"\" etag=\"\"/>\n"
                            "  <other key=\"j\" action=\"bogus\" uid=\"3\" seq=\"3\" rid=\"\" rurl=\"\" etag=\"\"/>\n"
                            "</recordList></calendarCache>",
                        read);
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ("1", read.at("k").getUID());
    EXPECT_EQ(8, read.at("j").getAction());
}

TEST(RecordXml, BadDocumentsThrow) {
    struct Case {
        std::string xml;
        bool recordsEmptied;
    };
    // recordsEmptied marks the cases that parse as XML: these empty the map before failing, while
    // text that does not parse at all leaves the held record in place.
    const Case cases[] = {
        {"<calendarCache><recordList>", false},
        {"not xml at all <", false},
        {"<calendarCache/>", true},
        {"<recordList/>", true},
        {"<calendarCache><recordList><record key=\"k\" action=\"added\" uid=\"u\" seq=\"1\" rid=\"\" rurl=\"\"/>"
         "</recordList></calendarCache>",
         true},
        {"<calendarCache><recordList><record key=\"k\" action=\"added\" uid=\"u\" seq=\"one\" rid=\"\" rurl=\"\" "
         "etag=\"\"/></recordList></calendarCache>",
         true},
        {"<calendarCache><recordList><record/></recordList></calendarCache>", true},
    };
    for (const Case& c : cases) {
        CICalendarComponentRecordMap records;
        records.emplace("u:held", CICalendarComponentRecord());
        EXPECT_THROW(Orvy::readRecordXml(c.xml, records), boost::property_tree::ptree_error) << c.xml;
        EXPECT_EQ(c.recordsEmptied ? 0u : 1u, records.size()) << c.xml;
    }
}

namespace {

const std::string kCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:A\r\n"
    "X-MULBERRY-PRIVATE-RURL:http://h/a.ics\r\nX-MULBERRY-PRIVATE-ETAG:\"7\"\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
const std::string kCache = kDeclaration +
                           "<calendarCache><recordList>"
                           "<record key=\"u:a\" action=\"changed\" uid=\"a\" seq=\"3\" rid=\"\" rurl=\"r\" etag=\"e\"/>"
                           "</recordList></calendarCache>";

}  // namespace

// With empty data the cache text is never read, so even a broken one raises nothing; saving then
// writes an empty record list and still puts a calendar header in the data.
TEST(CalendarRow, EmptyDataLoadsNothingAndLeavesCacheUnread) {
    iCal::CICalendar calendar;
    Orvy::loadCalendarCache("", "<broken", calendar);
    EXPECT_TRUE(calendar.getVEventDB().empty());
    std::string data, cache;
    Orvy::saveCalendarCache(calendar, data, cache);
    EXPECT_EQ(kDeclaration + "<calendarCache><recordList/></calendarCache>", cache);
    EXPECT_EQ(0u, data.find("BEGIN:VCALENDAR\r\n"));
}

TEST(CalendarRow, TextsGoRoundWithPrivateValuesAndRecords) {
    iCal::CICalendar calendar;
    Orvy::loadCalendarCache(kCalendar, kCache, calendar);
    ASSERT_NE(nullptr, calendar.findComponent("u:a"));
    ASSERT_EQ(1u, calendar.getRecords().size());
    EXPECT_EQ(3, calendar.getRecords().at("u:a").getSeq());
    std::string data, cache;
    Orvy::saveCalendarCache(calendar, data, cache);
    // Records loaded from the cache are written back unchanged, and the private RURL and ETag
    // lines stay in the data text.
    EXPECT_EQ(kCache, cache);
    EXPECT_NE(std::string::npos, data.find("X-MULBERRY-PRIVATE-RURL:http://h/a.ics\r\n"));
    EXPECT_NE(std::string::npos, data.find("X-MULBERRY-PRIVATE-ETAG:\"7\"\r\n"));

    iCal::CICalendar again;
    // Loading the data with an empty cache gives no records, yet the data saved again matches byte
    // for byte, so the private values travel in the data alone.
    Orvy::loadCalendarCache(data, "", again);
    EXPECT_TRUE(again.getRecords().empty());
    std::string data2, cache2;
    Orvy::saveCalendarCache(again, data2, cache2);
    EXPECT_EQ(data, data2);
}

// A stored calendar that does not read as a whole must stop the user's run before the row is
// written back, or the events that were not read would be lost.
TEST(CalendarRow, DataThatDoesNotReadAsAWholeCalendarThrows) {
    // Each case keeps a held record and passes a valid cache, so an unchanged map shows the data
    // was rejected before the cache was touched.
    const std::string cases[] = {
        "not a calendar",
        kCalendar.substr(0, kCalendar.size() - 15),  // END:VCALENDAR cut off
        kCalendar.substr(0, kCalendar.find("END:VEVENT")),
        "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nEND:VCALENDAR\r\n",
    };
    for (const std::string& data : cases) {
        iCal::CICalendar calendar;
        calendar.getRecords().emplace("u:held", CICalendarComponentRecord());
        try {
            Orvy::loadCalendarCache(data, kCache, calendar);
            ADD_FAILURE() << "no exception for: " << data;
        } catch (const Orvy::CalendarObjectException& e) {
            EXPECT_FALSE(e.message().empty());
        }
        EXPECT_EQ(1u, calendar.getRecords().count("u:held")) << data;  // the cache was not read
    }
}

TEST(CalendarRow, BadCacheRaisesThePropertyTreeError) {
    iCal::CICalendar calendar;
    // The data is read before the cache, so the event is already in the calendar when the cache
    // throws.
    EXPECT_THROW(Orvy::loadCalendarCache(kCalendar, "<calendarCache/>", calendar), boost::property_tree::ptree_error);
    EXPECT_NE(nullptr, calendar.findComponent("u:a"));
}
