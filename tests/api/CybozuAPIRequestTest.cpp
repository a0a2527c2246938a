/*
 * Tests that each request class builds the HTTP POST and SOAP envelope that the tests expect. That
 * covers the URI under the configured base path, the fixed headers, the credentials and timestamp
 * in the header, and the action and parameters chosen from the constructor's arguments. Each test
 * creates an apitest::ApiTestHome before any request, so settings such as BASE_PATH come from it.
 * Each test then constructs a request, calls build() and inspects getBody() through
 * apitest::parseXml. The helpers below give a fixed sender, a UTC instant for the clock and a
 * lookup of elements that occur exactly once.
 */
#include <ctime>

#include <boost/make_shared.hpp>

#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NodeList.h>
#include <gtest/gtest.h>

#include "api/CybozuAPIMessageEntryRequest.hpp"
#include "api/CybozuAPIScheduleDeleteRequest.hpp"
#include "api/CybozuAPIScheduleEntryRequest.hpp"
#include "api/CybozuAPIScheduleInfoRequest.hpp"
#include "api/CybozuAPIScheduleLeaveRequest.hpp"
#include "api/CybozuAPIScheduleProfileRequest.hpp"
#include "api/CybozuAPIUserInfoRequest.hpp"
#include "api/PasswordMask.hpp"
#include "api/support/ApiTestHome.hpp"
#include "api/support/XmlText.hpp"
#include "app/Clock.hpp"

using namespace Orvy::API;
using Orvy::Entity::CybozuSchedule;
using Orvy::Entity::DnNUser;

namespace {

// Fixed sender for every request. groupwareId "12" is the value later expected in user_id
// attributes. The login name goes through apitest::sjis so the tests can see the request re-encode
// it.
DnNUser user() {
    DnNUser u;
    u.usersId = 7;
    u.groupwareId = "12";
    u.loginName = apitest::sjis("太郎");
    u.password = "pw";
    return u;
}

// Builds a time_t from calendar fields read as UTC. timegm ignores the machine's time zone, so the
// expected timestamps hold anywhere. The zero-initialised tm leaves tm_isdst at 0. For example,
// utc(2014, 2, 28, 23, 59, 30) sets tm_year to 114 and tm_mon to 1.
std::time_t utc(int year, int month, int day, int hours, int minutes, int seconds) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hours;
    t.tm_min = minutes;
    t.tm_sec = seconds;
    return timegm(&t);
}

// Yields the element only when the tag occurs exactly once in the whole document; otherwise it
// yields null, so a duplicated element counts as absent just like a missing one. The NodeList is
// released by AutoPtr on return, while the element stays owned by the document.
const Poco::XML::Element* only(Poco::XML::Document* document, const std::string& name) {
    Poco::AutoPtr<Poco::XML::NodeList> list = document->getElementsByTagName(name);
    return list->length() == 1 ? static_cast<const Poco::XML::Element*>(list->item(0)) : nullptr;
}

}  // namespace

// The same checks run without BASE_PATH and with it set. Without it the URI starts with
// /scripts/cbag. With it, that prefix is replaced while ag.exe?page=PApiBase stays.
TEST(CybozuAPIRequest, EveryRequestIsAKeptAliveSoapPostUnderTheBasePath) {
    struct Case {
        const char* basePath;
        const char* uri;
    } cases[] = {{nullptr, "/scripts/cbag/ag.exe?page=PApiBase"},
                 {"/cgi-bin/cbag", "/cgi-bin/cbag/ag.exe?page=PApiBase"}};
    for (const auto& c : cases) {
        // The home lives only for one iteration, so a BASE_PATH line from one case cannot reach
        // the next.
        apitest::ApiTestHome home(c.basePath ? std::vector<std::string>{std::string("BASE_PATH=") + c.basePath}
                                             : std::vector<std::string>{});
        CybozuAPIUserInfoRequest request(user(), "12");
        request.build();
        EXPECT_EQ("POST", request.getMethod());
        EXPECT_EQ(c.uri, request.getURI());
        EXPECT_EQ("HTTP/1.1", request.getVersion());
        EXPECT_EQ("no-cache", request.get("Cache-Control"));
        EXPECT_EQ("application/soap+xml", request.get("Content-Type"));
        EXPECT_EQ("no-cache", request.get("Pragma"));
        EXPECT_EQ("brelvaro/1.0", request.get("User-Agent"));
        EXPECT_EQ("BaseGetUsersById", request.get("action"));
        EXPECT_EQ("utf-8", request.get("charset"));
        EXPECT_TRUE(request.getKeepAlive());
        // The declared Content-Length must match the built body byte for byte.
        EXPECT_EQ(static_cast<std::streamsize>(request.getBody().size()), request.getContentLength());
    }
}

TEST(CybozuAPIRequest, TheEnvelopeCarriesUtf8CredentialsADayLongTimestampAndNoXmlDeclaration) {
    apitest::ApiTestHome home;
    // The clock is pinned at 23:59:30 on 28 February 2014, so adding one day crosses a month end
    // in a non-leap year and must land on 1 March, not 29 February.
    Orvy::ScopedClock clock(utc(2014, 2, 28, 23, 59, 30));
    CybozuAPIUserInfoRequest request(user(), "12");
    request.build();
    const std::string& body = request.getBody();
    EXPECT_EQ(0u, body.find("<soap:Envelope"));  // no XML declaration
    // user() stored the login name through apitest::sjis, yet the Username element must read as
    // the fixed UTF-8 bytes.
    auto document = apitest::parseXml(body);
    EXPECT_EQ("\xE5\xA4\xAA\xE9\x83\x8E", only(document, "Username")->innerText());  // UTF-8 on the wire
    EXPECT_EQ("pw", only(document, "Password")->innerText());
    EXPECT_EQ("2014-02-28T23:59:30Z", only(document, "Created")->innerText());
    // Expires is Created plus 86400 seconds: 2014-02-28T23:59:30Z becomes 2014-03-01T23:59:30Z.
    EXPECT_EQ("2014-03-01T23:59:30Z", only(document, "Expires")->innerText());
    EXPECT_EQ("BaseGetUsersById", only(document, "Action")->innerText());
    EXPECT_EQ("1", only(document, "Action")->getAttribute("soap:mustUnderstand"));
    EXPECT_EQ("http://schemas.xmlsoap.org/ws/2003/03/addressing", only(document, "Action")->getAttribute("xmlns"));
    EXPECT_EQ("http://schemas.xmlsoap.org/ws/2002/12/secext", only(document, "Security")->getAttribute("xmlns"));
    EXPECT_EQ("http://schemas.xmlsoap.org/ws/2002/07/utility", only(document, "Timestamp")->getAttribute("xmlns"));
    EXPECT_EQ("http://www.w3.org/2003/05/soap-envelope", document->documentElement()->getAttribute("xmlns:soap"));
    const Poco::XML::Element* operation = only(document, "BaseGetUsersById");
    ASSERT_NE(nullptr, operation);
    EXPECT_EQ("http://wsdl.groupware.example/base/2008", operation->getAttribute("xmlns"));
    const Poco::XML::Element* parameters = only(document, "parameters");
    ASSERT_NE(nullptr, parameters);
    // hasAttribute is needed because Poco's getAttribute also returns "" for a missing attribute.
    // The explicit empty xmlns resets the default namespace that the operation element would
    // otherwise pass down.
    EXPECT_TRUE(parameters->hasAttribute("xmlns"));
    EXPECT_EQ("", parameters->getAttribute("xmlns"));
    EXPECT_EQ("12", only(document, "user_id")->innerText());
    // No carriage return may appear anywhere in the body, so any line ends are bare newlines.
    EXPECT_EQ(std::string::npos, body.find('\r'));
}

// The body holds a password escaped and in UTF-8; the masked copy must hold none of it.
TEST(CybozuAPIRequest, PasswordIsMaskedWhateverItHolds) {
    apitest::ApiTestHome home;
    // The cases cover a plain value, every XML special character, an sjis-converted value holding
    // an ampersand, a CDATA end marker followed by a closing Password tag, and an empty value.
    const std::string passwords[] = {"pw", "a&b<c>d\"e'f", apitest::sjis("パス&ワード"), "]]></Password>", ""};
    for (const auto& password : passwords) {
        DnNUser u = user();
        u.password = password;
        CybozuAPIScheduleProfileRequest request(u);
        request.build();
        const std::string masked = maskPasswords(request.getBody());
        // An empty password is written as an empty element, which holds nothing to hide.
        EXPECT_NE(std::string::npos, masked.find(password.empty() ? "<Password/>" : "<Password>********</Password>"))
            << password;
        EXPECT_NE(std::string::npos, masked.find("<Username>")) << password;
        EXPECT_NE(std::string::npos, masked.find("include_system_profile=\"true\"")) << password;
        // Every password here longer than two characters contains & or <, which escaping turns
        // into &amp; or &lt;. Finding either in the masked text would mean part of the password
        // survived.
        if (password.size() > 2) {
            EXPECT_EQ(std::string::npos, masked.find("&amp;")) << password;
            EXPECT_EQ(std::string::npos, masked.find("&lt;")) << password;
        }
        // Masking already masked text keeps its length, so the asterisks are not masked again into
        // something longer.
        EXPECT_EQ(masked.size(), maskPasswords(masked).size());
    }
    // A Password element that is never closed is masked through to the end of the text.
    EXPECT_EQ("x<Password>********", maskPasswords("x<Password>open to the end"));
    // Each Password element is masked, not only the first.
    EXPECT_EQ("<Password>********</Password><Password>********</Password>",
              maskPasswords("<Password>a</Password><Password>b</Password>"));
}

// Schedules that are not repeats use the plain actions and an event_id element. Repeats use the
// FromRepeatEvent actions and an operation element whose type comes from the code: 1 gives this, 2
// gives after, 3 gives all, and 5 gives an empty string. The date 20140315 becomes 2014-03-15, and
// an empty date stays empty.
TEST(CybozuAPIRequest, ARepeatIsDeletedOrLeftByOperationTypeAndDateAndAnyOtherScheduleById) {
    apitest::ApiTestHome home;
    struct Case {
        const char* eventType;
        const char* typeCode;
        const char* date;
        const char* deleteAction;
        const char* leaveAction;
        const char* type;  // null: no "operation" element
        const char* requestDate;
    } cases[] = {
        {"normal", "2", "20140315", "ScheduleRemoveEvents", "ScheduleLeaveEvents", nullptr, nullptr},
        {"banner", "3", "", "ScheduleRemoveEvents", "ScheduleLeaveEvents", nullptr, nullptr},
        {"repeat", "1", "20140315", "ScheduleRemoveEventsFromRepeatEvent", "ScheduleLeaveEventsFromRepeatEvent", "this",
         "2014-03-15"},
        {"repeat", "2", "20140315", "ScheduleRemoveEventsFromRepeatEvent", "ScheduleLeaveEventsFromRepeatEvent",
         "after", "2014-03-15"},
        {"repeat", "3", "", "ScheduleRemoveEventsFromRepeatEvent", "ScheduleLeaveEventsFromRepeatEvent", "all", ""},
        {"repeat", "5", "20140315", "ScheduleRemoveEventsFromRepeatEvent", "ScheduleLeaveEventsFromRepeatEvent", "",
         "2014-03-15"},
    };
    for (const auto& c : cases) {
        auto schedule = boost::make_shared<CybozuSchedule>();
        schedule->id = "41";
        schedule->event_type = c.eventType;
        CybozuAPIScheduleDeleteRequest remove(user(), schedule, c.typeCode, c.date);
        CybozuAPIScheduleLeaveRequest leave(user(), schedule, c.typeCode, c.date);
        // getAction is read before build(), so the action depends only on the constructor
        // arguments.
        EXPECT_EQ(c.deleteAction, remove.getAction());
        EXPECT_EQ(c.leaveAction, leave.getAction());
        // Both requests run the same checks through the base class pointer and share the
        // PApiSchedule URI.
        for (CybozuAPIBaseRequest* request :
             {static_cast<CybozuAPIBaseRequest*>(&remove), static_cast<CybozuAPIBaseRequest*>(&leave)}) {
            request->build();
            EXPECT_EQ("/scripts/cbag/ag.exe?page=PApiSchedule", request->getURI());
            auto document = apitest::parseXml(request->getBody());
            const Poco::XML::Element* operation = only(document, "operation");
            const Poco::XML::Element* eventId = only(document, "event_id");
            if (!c.type) {
                EXPECT_EQ(nullptr, operation);
                ASSERT_NE(nullptr, eventId);
                EXPECT_EQ("41", eventId->innerText());
                // continue moves on to the other request of the pair, which is still checked.
                continue;
            }
            EXPECT_EQ(nullptr, eventId);
            ASSERT_NE(nullptr, operation);
            EXPECT_EQ("41", operation->getAttribute("event_id"));
            // Both attributes must exist even when empty, since getAttribute alone cannot tell a
            // missing attribute from "".
            EXPECT_TRUE(operation->hasAttribute("type") && operation->hasAttribute("date"));
            EXPECT_EQ(c.type, operation->getAttribute("type")) << c.typeCode;
            EXPECT_EQ(c.requestDate, operation->getAttribute("date")) << c.typeCode;
        }
    }
}

// The single addressee is built by user() like the sender and is given a display name, so user_id
// is expected to be "12".
TEST(CybozuAPIRequest, ANoticeIsANewThreadToItsAddresseeWithEveryFlagFalse) {
    apitest::ApiTestHome home;
    auto message = boost::make_shared<Orvy::Entity::CybozuMessage>();
    DnNUser addressee = user();
    addressee.displayName = "\xE5\xA4\xAA\xE9\x83\x8E";
    message->addAddressee(addressee);
    CybozuAPIMessageEntryRequest request(user(), message);
    request.build();
    EXPECT_EQ("/scripts/cbag/ag.exe?page=PApiMessage", request.getURI());
    auto document = apitest::parseXml(request.getBody());
    EXPECT_EQ("http://wsdl.groupware.example/message/2008",
              only(document, "MessageCreateThreads")->getAttribute("xmlns"));
    const Poco::XML::Element* thread = only(document, "thread");
    ASSERT_NE(nullptr, thread);
    // The thread must sit directly under create_thread, not merely somewhere in the body.
    EXPECT_EQ("create_thread", thread->parentNode()->nodeName());
    EXPECT_EQ("-1", thread->getAttribute("id"));
    EXPECT_EQ("-1", thread->getAttribute("version"));
    EXPECT_TRUE(thread->hasAttribute("subject"));
    EXPECT_EQ("", thread->getAttribute("subject"));
    // Each flag is written as the literal text "false".
    for (const char* flag : {"confirm", "snapshot", "is_draft"}) EXPECT_EQ("false", thread->getAttribute(flag));
    const Poco::XML::Element* to = only(document, "addressee");
    ASSERT_NE(nullptr, to);
    EXPECT_EQ("12", to->getAttribute("user_id"));
    EXPECT_EQ(addressee.displayName, to->getAttribute("name"));
    EXPECT_EQ("false", to->getAttribute("deleted"));
    EXPECT_EQ("false", to->getAttribute("confirmed"));
    const Poco::XML::Element* content = only(document, "content");
    ASSERT_NE(nullptr, content);
    // Both content attributes must be present although nothing in this test sets message text.
    EXPECT_TRUE(content->hasAttribute("body") && content->hasAttribute("html_body"));
}

namespace {

// Minimal subclass whose kind 12 has no entry in the table the base class maps kinds through. Its
// action is a placeholder and it writes no parameters, so build() can fail only on the kind.
class UnknownKindRequest : public CybozuAPIBaseRequest {
public:
    UnknownKindRequest() : CybozuAPIBaseRequest(DnNUser()) {}
    int getApiKind() const override { return 12; }
    std::string getAction() const override { return "Nothing"; }
    void writeParameters(Poco::XML::Document*, Poco::XML::Element*) const override {}
};

}  // namespace

TEST(CybozuAPIRequest, KindOutsideTheTableIsRefused) {
    apitest::ApiTestHome home;
    UnknownKindRequest request;
    try {
        request.build();
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        // The exception text is compared after apitest::sjis, so it is expected in that encoding,
        // not UTF-8.
        EXPECT_EQ(apitest::sjis("不正な引数が指定されています"), e.what());
    }
}

// Id "-1" marks a new schedule, which is always added whatever its event type. An existing normal
// schedule is modified. An existing repeat uses ScheduleModifyRepeatEvents, with schedule_event
// wrapped in an operation of type all and an empty date, matching type code "3" and the empty date
// given to the constructor.
TEST(CybozuAPIRequest, ANewScheduleIsAddedAndAChangedRepeatIsModifiedWhole) {
    apitest::ApiTestHome home;
    struct Case {
        const char* id;
        const char* eventType;
        const char* action;
        bool operation;
    } cases[] = {
        {"-1", "repeat", "ScheduleAddEvents", false},
        {"-1", "normal", "ScheduleAddEvents", false},
        {"8", "normal", "ScheduleModifyEvents", false},
        {"8", "repeat", "ScheduleModifyRepeatEvents", true},
    };
    for (const auto& c : cases) {
        auto schedule = boost::make_shared<CybozuSchedule>();
        schedule->id = c.id;
        schedule->event_type = c.eventType;
        CybozuAPIScheduleEntryRequest request(user(), schedule, "3", "");
        request.build();
        EXPECT_EQ(c.action, request.getAction());
        auto document = apitest::parseXml(request.getBody());
        const Poco::XML::Element* event = only(document, "schedule_event");
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(c.id, event->getAttribute("id"));
        const Poco::XML::Element* operation = only(document, "operation");
        if (!c.operation) {
            EXPECT_EQ(nullptr, operation);
            EXPECT_EQ("parameters", event->parentNode()->nodeName());
            continue;
        }
        ASSERT_NE(nullptr, operation);
        // Pointer equality proves schedule_event is the operation's direct child.
        EXPECT_EQ(operation, event->parentNode());
        EXPECT_EQ("all", operation->getAttribute("type"));
        EXPECT_TRUE(operation->hasAttribute("date"));
        EXPECT_EQ("", operation->getAttribute("date"));
    }
}

TEST(CybozuAPIRequest, SchedulesAreAskedForByPeriodOrByIdsAndNoIdsAskForAnEmptyPeriod) {
    apitest::ApiTestHome home;
    // Date-only values are written as midnight UTC, so 2014-03-01 becomes 2014-03-01T00:00:00Z.
    iCal::CICalendarDateTime begin(2014, 3, 1), end(2014, 6, 1);
    begin.setDateOnly(true);
    end.setDateOnly(true);
    CybozuAPIScheduleInfoRequest period(user(), begin, end);
    CybozuAPIScheduleInfoRequest one(user(), std::string("5"));
    // std::set orders the ids as strings, so "100" < "30" < "4", and the body keeps that order.
    CybozuAPIScheduleInfoRequest some(user(), std::set<std::string>{"30", "4", "100"});
    // An empty id set falls back to a period query with both bounds at the epoch.
    CybozuAPIScheduleInfoRequest none(user(), std::set<std::string>{});
    struct Case {
        CybozuAPIScheduleInfoRequest* request;
        const char* action;
        const char* start;
        const char* end;
        std::vector<std::string> ids;
    } cases[] = {
        {&period, "ScheduleGetEvents", "2014-03-01T00:00:00Z", "2014-06-01T00:00:00Z", {}},
        {&one, "ScheduleGetEventsById", "", "", {"5"}},
        {&some, "ScheduleGetEventsById", "", "", {"100", "30", "4"}},
        {&none, "ScheduleGetEvents", "1970-01-01T00:00:00Z", "1970-01-01T00:00:00Z", {}},
    };
    for (const auto& c : cases) {
        c.request->build();
        EXPECT_EQ(c.action, c.request->getAction());
        // The action header carries the same text as the SOAP action.
        EXPECT_EQ(c.action, c.request->get("action"));
        auto document = apitest::parseXml(c.request->getBody());
        const Poco::XML::Element* parameters = only(document, "parameters");
        // The id cases expect "" for start and end, which covers both an absent attribute and an
        // empty one.
        EXPECT_EQ(c.start, parameters->getAttribute("start"));
        EXPECT_EQ(c.end, parameters->getAttribute("end"));
        std::vector<std::string> ids;
        Poco::AutoPtr<Poco::XML::NodeList> list = document->getElementsByTagName("event_id");
        for (unsigned long i = 0; i < list->length(); ++i) ids.push_back(list->item(i)->innerText());
        EXPECT_EQ(c.ids, ids);
    }
}
