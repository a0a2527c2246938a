#include <gtest/gtest.h>

#include <boost/property_tree/exceptions.hpp>

#include "sync/CalendarRowText.hpp"

using iCal::CICalendarComponentRecord;
using iCal::CICalendarComponentRecordMap;

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

}  // namespace

TEST(RecordActionText, BothDirections) {
    EXPECT_EQ("added", Orvy::recordActionToText(1));
    EXPECT_EQ("changed", Orvy::recordActionToText(2));
    EXPECT_EQ("removed", Orvy::recordActionToText(4));
    EXPECT_EQ("removedAdded", Orvy::recordActionToText(8));
    EXPECT_EQ("", Orvy::recordActionToText(3));
    EXPECT_EQ(1, Orvy::recordActionFromText("added"));
    EXPECT_EQ(2, Orvy::recordActionFromText("changed"));
    EXPECT_EQ(4, Orvy::recordActionFromText("removed"));
    for (const char* other : {"removedAdded", "", "Added", "deleted"}) {
        EXPECT_EQ(8, Orvy::recordActionFromText(other)) << other;
    }
}

TEST(RecordXml, EmptyMapWritesSelfClosingList) {
    EXPECT_EQ(kDeclaration + "<calendarCache><recordList/></calendarCache>", Orvy::writeRecordXml({}));
}

TEST(RecordXml, RecordsInKeyOrderWithAttributesInFixedOrder) {
    CICalendarComponentRecordMap records;
    records.emplace("u:B", CICalendarComponentRecord(4, "B", 12, "", "http://h/c/B.ics", "\"e&1\""));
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
    Orvy::readRecordXml(kDeclaration +
                            "<calendarCache><recordList>\n"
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
