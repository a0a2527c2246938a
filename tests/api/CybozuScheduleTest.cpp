/*
 * Checks the schedule record's round trip through the groupware's XML, its deep copy, its
 * field-by-field comparison, the date text converters it relies on, its excluded-day entries and
 * its log line. read() parses a text into an XmlTree and hands the root element to
 * CybozuSchedule::fromXml; write() has toXml build an element inside a fresh Poco document,
 * attaches it as the root and returns its text. Most tests start from the kFullSchedule fixture,
 * and each first builds an ApiTestHome, whose log() some of them search for trace and error lines.
 */
#include <functional>
#include <stdexcept>
#include <vector>

#include <boost/make_shared.hpp>

#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <gtest/gtest.h>

#include "api/CybozuDateText.hpp"
#include "api/CybozuSchedule.hpp"
#include "api/XmlTree.hpp"
#include "api/support/ApiTestHome.hpp"
#include "api/support/XmlText.hpp"
#include "app/Exception.hpp"
#include "ical/CICalendarDateTime.hpp"

using Orvy::Entity::CybozuSchedule;
using Orvy::Entity::CybozuSchedulePtr;

namespace {

CybozuSchedulePtr read(const std::string& xml) {
    const Orvy::API::XmlTree document(xml);
    return CybozuSchedule::fromXml(document.documentElement());
}

// toXml only creates the element inside the document; appending it as the root comes next, and
// toText serialises just that element.
std::string write(const CybozuSchedule& schedule) {
    Poco::AutoPtr<Poco::XML::Document> document = new Poco::XML::Document;
    auto element = CybozuSchedule::toXml(document, schedule);
    document->appendChild(element);
    return apitest::toText(element);
}

// Holds every block the reader knows: one member of each of three child kinds, a customer, a
// weekly condition with one real and one unknown exclusive entry, an all-day date, a floating and
// a UTC timed entry, and two follows, the second without a creator.
const char* const kFullSchedule =
    "<schedule_event id='12' event_type='repeat' version='1394000000' public_type='private' plan='会議'"
    " detail='定例' description='memo' timezone='Asia/Tokyo' allday='true' start_only='false'>"
    "<members><member><user id='7' order='1'/></member><member><facility id='3'/></member>"
    "<member><organization id='2' order='0'/></member></members>"
    "<customer name='c' zipcode='100' address='a' map='m' route='r' route_time='5' route_fare='9' phone='0'/>"
    "<repeat_info><condition type='week' start_date='2014-03-01' end_date='2014-06-30' start_time='09:00:00'"
    " end_time='10:00:00' day='' week='1'/><exclusive_datetimes>"
    "<exclusive_datetime start='2014-03-10T00:00:00' end='2014-03-11T00:00:00'/><other/>"
    "</exclusive_datetimes></repeat_info>"
    "<when><date start='2014-03-02' end='2014-03-02'/><datetime start='2014-03-01T09:00:00' end='2014-03-01T10:00:00'"
    " facility_id='3'/><datetime start='2014-03-03T09:00:00Z' end='2014-03-03T10:00:00Z'/></when>"
    "<follows><follow id='5' version='1' text='ok'><creator user_id='7' name='taro' date='2014-03-01T10:00:00'/>"
    "</follow><follow id='6' version='1' text='no creator'/></follows>"
    "</schedule_event>";

}  // namespace

TEST(CybozuScheduleXml, NewScheduleCarriesOnlyIdVersionAndFlags) {
    apitest::ApiTestHome home;
    CybozuSchedule schedule;
    // A fresh record writes only the two flags as false and id and version as -1, with attributes
    // in name order; its empty texts are all left out.
    EXPECT_EQ("<schedule_event allday=\"false\" id=\"-1\" start_only=\"false\" version=\"-1\"/>", write(schedule));
}

TEST(CybozuScheduleXml, ReadsEveryBlock) {
    apitest::ApiTestHome home;
    const CybozuSchedulePtr s = read(kFullSchedule);
    EXPECT_EQ("12", s->id);
    EXPECT_EQ("1394000000", s->version);
    EXPECT_EQ("会議", s->plan);  // kept as UTF-8
    EXPECT_TRUE(s->allday);
    EXPECT_FALSE(s->start_only);
    // Members keep the document's order; the asserts below show user as type 1, facility as 3 and
    // organization as 2.
    ASSERT_EQ(3u, s->members.size());
    EXPECT_EQ(1, s->members.front()->type);
    EXPECT_EQ("7", s->members.front()->id);
    EXPECT_EQ(3, (*std::next(s->members.begin()))->type);
    EXPECT_EQ(2, s->members.back()->type);
    ASSERT_TRUE(s->customer);
    EXPECT_EQ("9", s->customer->route_fare);
    ASSERT_TRUE(s->repeat_info && s->repeat_info->condition);
    // Date and time texts are stored in the compact form: end_date='2014-06-30' reads as 20140630
    // and start_time='09:00:00' as 090000.
    EXPECT_EQ("20140630", s->repeat_info->condition->getEndDate());
    EXPECT_EQ("090000", s->repeat_info->condition->getStartTime());
    ASSERT_EQ(1u, s->repeat_info->exclusiveDatetimes.size());  // <other/> is skipped
    ASSERT_EQ(2u, s->datetimes.size());
    EXPECT_EQ("20140301T090000", s->datetimes.front()->getStart());
    EXPECT_EQ("20140303T180000", s->datetimes.back()->getStart());  // UTC read as UTC+9
    EXPECT_EQ("3", s->datetimes.front()->facility_id);
    ASSERT_EQ(1u, s->dates.size());
    ASSERT_EQ(2u, s->follows.size());
    EXPECT_EQ("taro", s->follows.front()->name);
    EXPECT_EQ("20140301T100000", s->follows.front()->getDate());
    EXPECT_EQ("", s->follows.back()->user_id);  // no creator: empty fields
    EXPECT_TRUE(s->isRepeat());
    EXPECT_TRUE(s->repeat_info->condition->isWeekly());
    EXPECT_FALSE(s->repeat_info->condition->isMonthly());
}

// A missing id reads as an empty text, unlike the -1 a new record writes, and allday is true only
// for the exact text true; version, absent in every row, reads as empty.
TEST(CybozuScheduleXml, AMissingIdStaysEmptyAndOnlyLowerCaseTrueIsAllDay) {
    apitest::ApiTestHome home;
    struct Case {
        const char* xml;
        const char* id;
        bool allday;
    } cases[] = {
        {"<schedule_event allday='1'/>", "", false},  // no id: empty, not "-1"
        {"<schedule_event id='3' allday='TRUE'/>", "3", false},
        {"<schedule_event id='4' allday='true'/>", "4", true},
    };
    for (const auto& c : cases) {
        const CybozuSchedulePtr s = read(c.xml);
        EXPECT_EQ(c.id, s->id) << c.xml;
        EXPECT_EQ(c.allday, s->allday) << c.xml;
        EXPECT_EQ("", s->version) << c.xml;
    }
}

// A member whose child is none of user, facility or organization stops the whole read with a
// logic_error carrying the fixed message checked below.
TEST(CybozuScheduleXml, MemberWithoutKnownChildIsRefused) {
    apitest::ApiTestHome home;
    try {
        read("<schedule_event id='1'><members><member><group id='1'/></member></members></schedule_event>");
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(apitest::sjis("不正なノードが渡されました"), e.what());
    }
}

TEST(CybozuScheduleXml, WritesBackInItsOwnOrderWithoutFollows) {
    apitest::ApiTestHome home;
    // Reads the fixture and writes it straight back, so any difference comes from the writer's own
    // ordering and omissions.
    const std::string text = write(*read(kFullSchedule));
    // Timed entries come before all-day ones whatever the order read; follows stay behind.
    EXPECT_LT(text.find("<datetime "), text.find("<date "));
    EXPECT_EQ(std::string::npos, text.find("follow"));
    EXPECT_NE(std::string::npos, text.find("<member><facility id=\"3\"/></member>"));
    // The condition's end_date comes first among its attributes, as name order puts it.
    EXPECT_NE(std::string::npos, text.find("<condition end_date=\"2014-06-30\""));
    EXPECT_EQ(std::string::npos, text.find("day=\"\""));  // empty texts are left out
    EXPECT_NE(std::string::npos, text.find("allday=\"true\""));
}

// Type 4 matches none of the three member kinds, so writing refuses the record with a logic_error.
TEST(CybozuScheduleXml, MemberOfUnknownTypeIsRefused) {
    apitest::ApiTestHome home;
    CybozuSchedule schedule;
    auto member = boost::make_shared<CybozuSchedule::Member>();
    member->type = 4;
    schedule.members.push_back(member);
    try {
        write(schedule);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(apitest::sjis("'Member::type'に不正な値が設定されています"), e.what());
    }
}

TEST(CybozuScheduleXml, TraceLinesFollowTheBlockOrder) {
    apitest::ApiTestHome home;
    read(kFullSchedule);
    const std::string log = home.log();
    const std::vector<std::string> inOrder = {
        "parse schedule_event(12)",
        "parse schedule_event > members",
        "parse schedule_event > members > member(user:7)",
        "parse schedule_event > customer",
        "parse schedule_event > repeat_info > condition(type:week, day:, week:1, " +
            apitest::sjis("2014-03-01 → 2014-06-30[09:00:00 → 10:00:00])"),
        "parse schedule_event > when",
        apitest::sjis("parse schedule_event > when > date(2014-03-02 → 2014-03-02)"),
        "parse schedule_event > follows",
        "parse schedule_event > follow(5)"};
    // Each line is searched for from where the previous one was found, so the test fails if a line
    // is missing or comes before the one listed ahead of it.
    std::string::size_type at = 0;
    for (const auto& line : inOrder) {
        const auto found = log.find(line, at);
        ASSERT_NE(std::string::npos, found) << line;
        at = found;
    }
}

// Changes one record of every nested kind in the copy, then checks that the source still writes
// the same text as a fresh read of the fixture.
TEST(CybozuSchedule, CloneSharesNoRecord) {
    apitest::ApiTestHome home;
    const CybozuSchedulePtr source = read(kFullSchedule);
    const CybozuSchedulePtr copy = source->clone();
    copy->members.front()->id = "99";
    copy->customer->name = "x";
    copy->repeat_info->condition->type = "day";
    copy->repeat_info->exclusiveDatetimes.front()->start = "x";
    copy->datetimes.front()->start = "x";
    copy->dates.front()->start = "x";
    copy->follows.front()->text = "x";
    copy->plan = "x";
    EXPECT_EQ(write(*read(kFullSchedule)), write(*source));
    // Follows are never written, so the follow change in the copy is checked on the source's
    // fields directly.
    EXPECT_EQ("7", source->members.front()->id);
    EXPECT_EQ("ok", source->follows.front()->text);
}

// The cache keeps its copy of a schedule read again only when nothing in it differs: one
// differing field anywhere must tell them apart.
TEST(CybozuSchedule, SameAsSeesEveryField) {
    apitest::ApiTestHome home;
    const CybozuSchedulePtr source = read(kFullSchedule);
    EXPECT_TRUE(source->sameAs(*source->clone()));
    // Each change touches one field, drops a nested record or reorders entries; reversing the
    // timed entries keeps the same records, so order itself must count.
    const std::vector<std::function<void(CybozuSchedule&)>> changes = {
        [](CybozuSchedule& s) { s.id = "13"; },
        [](CybozuSchedule& s) { s.event_type = "normal"; },
        [](CybozuSchedule& s) { s.version = "2"; },
        [](CybozuSchedule& s) { s.public_type = "public"; },
        [](CybozuSchedule& s) { s.plan = "x"; },
        [](CybozuSchedule& s) { s.detail = "x"; },
        [](CybozuSchedule& s) { s.description = "x"; },
        [](CybozuSchedule& s) { s.timezone = "UTC"; },
        [](CybozuSchedule& s) { s.allday = false; },
        [](CybozuSchedule& s) { s.start_only = true; },
        [](CybozuSchedule& s) { s.members.front()->type = CybozuSchedule::Member::kFacility; },
        [](CybozuSchedule& s) { s.members.back()->order = "5"; },
        [](CybozuSchedule& s) { s.members.pop_back(); },
        [](CybozuSchedule& s) { s.customer->phone = "1"; },
        [](CybozuSchedule& s) { s.customer.reset(); },
        [](CybozuSchedule& s) { s.repeat_info->condition->week = "2"; },
        [](CybozuSchedule& s) { s.repeat_info->condition.reset(); },
        [](CybozuSchedule& s) { s.repeat_info->exclusiveDatetimes.front()->end = "x"; },
        [](CybozuSchedule& s) { s.repeat_info->exclusiveDatetimes.clear(); },
        [](CybozuSchedule& s) { s.repeat_info.reset(); },
        [](CybozuSchedule& s) { s.datetimes.back()->facility_id = "4"; },
        [](CybozuSchedule& s) { s.datetimes.reverse(); },
        [](CybozuSchedule& s) { s.dates.front()->end = "x"; },
        [](CybozuSchedule& s) { s.follows.back()->date = "x"; },
        [](CybozuSchedule& s) { s.follows.front()->user_id = "8"; },
        [](CybozuSchedule& s) { s.follows.clear(); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // A fresh clone per change keeps the changes from adding up, and checking both directions
        // catches a comparison that only walks one side's entries.
        const CybozuSchedulePtr changed = source->clone();
        changes[i](*changed);
        EXPECT_FALSE(source->sameAs(*changed)) << "change " << i;
        EXPECT_FALSE(changed->sameAs(*source)) << "change " << i;
    }
}

TEST(CybozuDateText, TextsConvertBetweenTheGroupwaresFormAndCompactTokyoTimes) {
    apitest::ApiTestHome home;
    using namespace Orvy::Entity;
    // A Z time gains nine hours and crosses the day: 15:00 UTC on 2014-01-01 is midnight of 01-02;
    // an explicit +09:00 or no offset at all keeps the wall time.
    EXPECT_EQ("20140102T000000", toLocalDateTimeText("2014-01-01T15:00:00Z"));
    EXPECT_EQ("20140101T150000", toLocalDateTimeText("2014-01-01T15:00:00+09:00"));
    EXPECT_EQ("20140101T150000", toLocalDateTimeText("2014-01-01T15:00:00"));
    // 2014 is no leap year, so nine hours past 15:00 on February 28 lands on March 1.
    EXPECT_EQ("20140301T000000", toLocalDateTimeText("2014-02-28T15:00:00Z"));
    EXPECT_EQ("", toLocalDateTimeText(""));
    EXPECT_EQ("2014-03-15T09:05:00", toCybozuDateTimeText("20140315T090500"));
    EXPECT_EQ("2014-03-15", toCybozuDateText("20140315"));
    EXPECT_EQ("09:05:07", toCybozuTimeText("090507"));
    // Single-digit month fields are accepted and padded to two digits.
    EXPECT_EQ("20140315", toLocalDateText("2014-3-15"));
    EXPECT_EQ("090507", toLocalTimeText("09:05:07"));
    EXPECT_EQ("", toCybozuDateText(""));
    // The condition's setters take the compact form and store the groupware's form in the public
    // fields.
    CybozuSchedule::RepeatInfo::Condition c;
    c.setEndDate("20141231");
    c.setStartTime("083000");
    EXPECT_EQ("2014-12-31", c.end_date);
    EXPECT_EQ("08:30:00", c.start_time);
}

TEST(CybozuDateText, FieldThatIsNoNumberRaises) {
    apitest::ApiTestHome home;
    // Letters where the date fields should be surface as std::bad_cast, not as an empty or partial
    // text.
    EXPECT_THROW(Orvy::Entity::toLocalDateText("abcd-ef-gh"), std::bad_cast);
}

TEST(CybozuScheduleRepeat, AnExcludedDayIsTheWholeTokyoDayAndAFloatingTimeIsRefused) {
    apitest::ApiTestHome home;
    CybozuSchedule::RepeatInfo info;
    iCal::CICalendarDateTime utc(2014, 3, 10, 20, 0, 0);
    utc.setUTC(true);
    // 20:00 UTC is 05:00 on the next Tokyo day, so the excluded span is all of 2014-03-11, from
    // its midnight to the next.
    info.addExclusiveDay(utc);
    iCal::CICalendarDateTime date(2014, 3, 31, 0, 0, 0);
    date.setDateOnly(true);
    // A date-only value is taken as its own date; the span's end crosses the month into April.
    info.addExclusiveDay(date);
    ASSERT_EQ(2u, info.exclusiveDatetimes.size());
    EXPECT_EQ("2014-03-11T00:00:00", info.exclusiveDatetimes.front()->start);
    EXPECT_EQ("2014-03-12T00:00:00", info.exclusiveDatetimes.front()->end);
    EXPECT_EQ("2014-03-31T00:00:00", info.exclusiveDatetimes.back()->start);
    EXPECT_EQ("2014-04-01T00:00:00", info.exclusiveDatetimes.back()->end);

    // A value with neither a zone id nor the UTC flag is refused with the message below, and the
    // two earlier entries stay as they were.
    iCal::CICalendarDateTime floating(2014, 3, 10, 20, 0, 0);
    try {
        info.addExclusiveDay(floating);
        FAIL() << "no exception";
    } catch (const Orvy::CalendarObjectException& e) {
        EXPECT_EQ("EXDATE AjustToUTC ERROR: TimezoneID is Empty", e.message());
    }
    EXPECT_EQ(2u, info.exclusiveDatetimes.size());
}

TEST(CybozuSchedule, TheLogLineNamesTypeTimesAndRepeatAndTheTextsOnlyWhenAsked) {
    apitest::ApiTestHome home;
    CybozuSchedule plain;
    plain.event_type = "normal";
    // Without times the log line shows -- for start and end.
    EXPECT_EQ("TYPE[normal] START[--] END[--]", plain.toLogLine(false));
    const CybozuSchedulePtr repeat = read(kFullSchedule);
    // For a repeat, START comes from the first timed entry, END joins the condition's end date
    // with its end time, REPEAT is the condition type and DELDATE the number of excluded entries.
    EXPECT_EQ("TYPE[repeat] START[20140301T090000] END[20140630T100000] REPEAT[week] DELDATE[1]",
              repeat->toLogLine(false));
    // Passing true adds the id, plan and detail texts.
    EXPECT_EQ(apitest::sjis("ID[12] TYPE[repeat] PLAN[会議] DETAIL[定例] START[20140301T090000] END[20140630T100000]"
                            " REPEAT[week] DELDATE[1]"),
              repeat->toLogLine(true));
    // Repeat information without a condition reads like no repeat information.
    repeat->repeat_info->condition.reset();
    // END is then 20140301T100000, the first timed entry's own end, and REPEAT and DELDATE are
    // gone.
    EXPECT_EQ("TYPE[repeat] START[20140301T090000] END[20140301T100000]", repeat->toLogLine(false));
}
