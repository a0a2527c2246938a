/*
 * Tests that the response classes read SOAP answers through parseBody. After parsing, getResult()
 * reports "ok" or "ng", a fault exposes its code and an error message, and each subclass fills its
 * own getters such as getName, getSchedules or the profiles. Badly formed text, deep nesting and
 * document types make parseBody throw. Well-formed answers missing the element a reader looks for
 * give "ng" and a fixed error text in the apitest::sjis encoding. Each test creates an
 * apitest::ApiTestHome before parsing, and the administrator test passes its ADMINISTRATORS
 * setting through it.
 */
#include <Poco/Exception.h>
#include <gtest/gtest.h>
#include <boost/lexical_cast.hpp>

#include "api/CybozuAPIMessageEntryResponse.hpp"
#include "api/CybozuAPIScheduleDeleteResponse.hpp"
#include "api/CybozuAPIScheduleEntryResponse.hpp"
#include "api/CybozuAPIScheduleInfoResponse.hpp"
#include "api/CybozuAPIScheduleProfileResponse.hpp"
#include "api/CybozuAPIUserInfoResponse.hpp"
#include "api/support/ApiTestHome.hpp"

using namespace Orvy::API;

namespace {

// Wraps a payload in a SOAP 1.2 envelope with an XML declaration and binds the base, schedule and
// other prefixes. Readers find their answer element by prefix, so other lets a test put a known
// element name under the wrong prefix.
std::string envelope(const std::string& payload) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:base=\"urn:b\" xmlns:schedule=\"urn:s\" xmlns:other=\"urn:o\">"
           "<soap:Header/><soap:Body>" +
           payload + "</soap:Body></soap:Envelope>";
}

// Answer with one user whose name is a fixed UTF-8 byte sequence. loginName is pasted into the
// attribute without escaping, so callers must pass text that needs none.
std::string userAnswer(const std::string& loginName) {
    return envelope(
        "<base:BaseGetUsersByIdResponse><returns><user key=\"12\" name=\"\xE5\xA4\xAA\xE9\x83\x8E\""
        " login_name=\"" +
        loginName + "\"/></returns></base:BaseGetUsersByIdResponse>");
}

// Kept as written in this source; every comparison passes it through apitest::sjis first, because
// responses report errors in that encoding.
const std::string kParseFailed = "レスポンスXMLの解析に失敗しました";

}  // namespace

// The error message is the detail code, a colon and a space, then the diagnosis in the sjis
// encoding. The fault's Reason text does not appear in it.
TEST(CybozuAPIResponse, FaultCarriesCodeAndDiagnosisInCp932) {
    apitest::ApiTestHome home;
    CybozuAPIScheduleDeleteResponse response;
    response.parseBody(envelope(
        "<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code>"
        "<soap:Reason><soap:Text>other</soap:Text></soap:Reason>"
        "<soap:Detail><code>19108</code><diagnosis>パスワードが正しくありません。</diagnosis></soap:Detail></soap:Fault>"));
    EXPECT_EQ("ng", response.getResult());
    EXPECT_TRUE(response.isFault());
    EXPECT_EQ("19108", response.getFaultCode());
    EXPECT_EQ("19108: " + apitest::sjis("パスワードが正しくありません。"), response.getErrorMessage());
}

// Answers that lack what the reader looks for: "ng" with the parse-failure text, never a crash.
TEST(CybozuAPIResponse, AnswersWithoutTheExpectedElementsAreFailures) {
    // A fault without a Detail still counts as a fault but has no code. A Detail with a code and
    // no diagnosis gives the message "10: " rather than the parse-failure text.
    apitest::ApiTestHome home;
    struct Case {
        const char* name;
        std::string body;
        bool fault;
        const char* faultCode;
        std::string message;
    } cases[] = {
        {"no envelope", "<answer/>", false, "", apitest::sjis(kParseFailed)},
        {"no body", "<soap:Envelope xmlns:soap=\"urn:x\"><soap:Header/></soap:Envelope>", false, "",
         apitest::sjis(kParseFailed)},
        {"fault without detail", envelope("<soap:Fault><soap:Reason>x</soap:Reason></soap:Fault>"), true, "",
         apitest::sjis(kParseFailed)},
        {"fault without diagnosis", envelope("<soap:Fault><soap:Detail><code>10</code></soap:Detail></soap:Fault>"),
         true, "10", "10: "},
        {"wrong prefix",
         envelope("<other:BaseGetUsersByIdResponse><returns><user name=\"a\"/></returns>"
                  "</other:BaseGetUsersByIdResponse>"),
         false, "", apitest::sjis(kParseFailed)},
        {"no user", envelope("<base:BaseGetUsersByIdResponse><returns/></base:BaseGetUsersByIdResponse>"), false, "",
         apitest::sjis(kParseFailed)},
    };
    for (const auto& c : cases) {
        CybozuAPIUserInfoResponse response;
        response.parseBody(c.body);
        EXPECT_EQ("ng", response.getResult()) << c.name;
        EXPECT_EQ(c.fault, response.isFault()) << c.name;
        EXPECT_EQ(c.faultCode, response.getFaultCode()) << c.name;
        EXPECT_EQ(c.message, response.getErrorMessage()) << c.name;
        // getBody keeps the raw text even when reading fails.
        EXPECT_EQ(c.body, response.getBody()) << c.name;
    }
}

TEST(CybozuAPIResponse, TextThatIsNotXmlRaises) {
    apitest::ApiTestHome home;
    // The last body is built with an explicit length of 8 so that the NUL byte stays inside it;
    // the one-argument char pointer constructor would stop at the NUL.
    const std::string bodies[] = {"",
                                  "<soap:Envelope",
                                  "not xml at all",
                                  "<a><b></a>",
                                  "<soap:Envelope><soap:Body/></soap:Envelope>" /* unbound prefix */,
                                  std::string("<a>\0</a>", 8)};
    for (const auto& body : bodies) {
        CybozuAPIScheduleDeleteResponse response;
        // Each body must throw a Poco::Exception and still leave the result at "ng".
        EXPECT_THROW(response.parseBody(body), Poco::Exception) << body;
        EXPECT_EQ("ng", response.getResult());
    }
}

TEST(CybozuAPIResponse, EntityDeclarationsAreNotFollowed) {
    apitest::ApiTestHome home;
    apitest::writeFile(home.path() + "/secret.txt", "top secret");
    // substr(39) removes exactly the 38-character XML declaration of envelope() plus its newline,
    // so the body has one declaration, then the DOCTYPE, then the envelope.
    const std::string body = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM \"file://" + home.path() +
                             "/secret.txt\">]>" +
                             envelope(
                                 "<base:BaseGetUsersByIdResponse><returns><user name=\"&x;\"/></returns>"
                                 "</base:BaseGetUsersByIdResponse>")
                                 .substr(39);
    CybozuAPIUserInfoResponse response;
    try {
        response.parseBody(body);
    } catch (const Poco::Exception&) {
        // Throwing or parsing without expanding the entity both pass; only the file's text
        // reaching the user name fails the test.
        return;  // refused outright: fine as well
    }
    EXPECT_EQ(std::string::npos, response.getName().find("top secret"));
}

// Each comma-separated entry of ADMINISTRATORS must equal the login name exactly. Empty entries
// are harmless, a leading blank is kept, case matters, and a single entry needs no comma.
TEST(CybozuAPIResponse, AUserIsAnAdministratorOnlyByAnExactEntryOfTheList) {
    struct Case {
        const char* setting;  // null: no ADMINISTRATORS line
        const char* loginName;
        bool administrator;
    } cases[] = {
        {"admin,,taro", "taro", true},
        {"admin, taro", "taro", false},  // the blank stays part of the entry
        {nullptr, "taro", false},
        {"admin,Taro", "taro", false},
        {"taro", "taro", true},
        {"admin,\xE5\xA4\xAA\xE9\x83\x8E", "\xE5\xA4\xAA\xE9\x83\x8E", false},  // the setting is CP932
    };
    for (const auto& c : cases) {
        apitest::ApiTestHome home(c.setting ? std::vector<std::string>{std::string("ADMINISTRATORS=") + c.setting}
                                            : std::vector<std::string>{});
        CybozuAPIUserInfoResponse response;
        response.parseBody(userAnswer(c.loginName));
        EXPECT_EQ("ok", response.getResult());
        EXPECT_EQ("\xE5\xA4\xAA\xE9\x83\x8E", response.getName());
        EXPECT_EQ(c.administrator ? "1" : "0", response.getAdministrator()) << (c.setting ? c.setting : "none");
    }
    // An entry converted through apitest::sjis matches the UTF-8 login name, while the same name
    // written in UTF-8 in the setting did not.
    apitest::ApiTestHome home({"ADMINISTRATORS=admin," + apitest::sjis("太郎")});
    CybozuAPIUserInfoResponse response;
    response.parseBody(userAnswer("\xE5\xA4\xAA\xE9\x83\x8E"));
    EXPECT_EQ("1", response.getAdministrator());
}

// Booleans are true only for "1", so "true" reads as false. Numbers may be negative, and an empty
// number reads as 0.
TEST(CybozuAPIResponse, ProfilesCountOnlyOneAsTrueAndANumberThatDoesNotReadRaises) {
    apitest::ApiTestHome home;
    CybozuAPIScheduleProfileResponse response;
    response.parseBody(
        envelope("<schedule:ScheduleGetProfilesResponse><returns>"
                 "<personal_profile start_time_in_dayview=\"8\" end_time_in_dayview=\"-2\" show_sunday=\"1\" "
                 "show_end_time=\"true\" plan_menu=\"a\" notify_mail=\"0\" notify_mail_address=\"m@x\"/>"
                 "<system_profile event_reserve_unit=\"15\" event_repeat_max_time=\"\" show_holiday=\"true\" "
                 "show_memo=\"1\" plan_menu=\"p\"/></returns></schedule:ScheduleGetProfilesResponse>"));
    EXPECT_EQ("ok", response.getResult());
    const auto system = response.getSystemProfile();
    ASSERT_TRUE(system);
    EXPECT_EQ(15, system->event_reserve_unit);
    EXPECT_EQ(0, system->event_repeat_max_time);
    EXPECT_FALSE(system->show_holiday);  // only "1" is true
    EXPECT_TRUE(system->show_memo);
    EXPECT_EQ("p", system->plan_menu);
    const auto personal = response.getPersonalProfile();
    ASSERT_TRUE(personal);
    EXPECT_EQ(8, personal->start_time_in_dayview);
    EXPECT_EQ(-2, personal->end_time_in_dayview);
    EXPECT_TRUE(personal->show_sunday);
    EXPECT_FALSE(personal->show_end_time);
    EXPECT_EQ("m@x", personal->notify_mail_address);

    CybozuAPIScheduleProfileResponse bad;
    // A non-numeric value such as "15min" lets boost::bad_lexical_cast escape parseBody instead of
    // giving "ng".
    EXPECT_THROW(bad.parseBody(envelope("<schedule:ScheduleGetProfilesResponse><returns>"
                                        "<system_profile event_reserve_unit=\"15min\"/></returns>"
                                        "</schedule:ScheduleGetProfilesResponse>")),
                 boost::bad_lexical_cast);

    // An answer holding no profile element is still "ok", with no system profile.
    CybozuAPIScheduleProfileResponse none;
    none.parseBody(envelope("<x/>"));
    EXPECT_EQ("ok", none.getResult());
    EXPECT_FALSE(none.getSystemProfile());
}

// An answer containing no element this response reads is a success with no fault and an empty
// message.
TEST(CybozuAPIResponse, AnAnswerWithNothingToReadIsASuccess) {
    apitest::ApiTestHome home;
    CybozuAPIMessageEntryResponse message;
    message.parseBody(envelope("<anything/>"));
    EXPECT_EQ("ok", message.getResult());
    EXPECT_FALSE(message.isFault());
    EXPECT_EQ("", message.getErrorMessage());
}

// Only schedule_event children of returns are read, in document order, and other elements are
// skipped. When both answer kinds are present, the first one wins. A wrong prefix or a missing
// returns gives "ng" and no schedules.
TEST(CybozuAPIResponse, ScheduleListsReadTheFirstAnswersSchedulesInTheirOrder) {
    apitest::ApiTestHome home;
    struct Case {
        const char* name;
        std::string payload;
        const char* result;
        std::vector<std::string> ids;
    } cases[] = {
        {"empty returns",
         "<schedule:ScheduleGetEventsResponse><returns/></schedule:ScheduleGetEventsResponse>",
         "ok",
         {}},
        {"by id, others skipped",
         "<schedule:ScheduleGetEventsByIdResponse><returns><schedule_event id=\"3\"/><note/>"
         "<schedule_event id=\"1\"/></returns></schedule:ScheduleGetEventsByIdResponse>",
         "ok",
         {"3", "1"}},
        {"period answer first",
         "<schedule:ScheduleGetEventsResponse><returns><schedule_event id=\"9\"/></returns>"
         "</schedule:ScheduleGetEventsResponse><schedule:ScheduleGetEventsByIdResponse><returns>"
         "<schedule_event id=\"8\"/></returns></schedule:ScheduleGetEventsByIdResponse>",
         "ok",
         {"9"}},
        {"wrong prefix",
         "<other:ScheduleGetEventsResponse><returns><schedule_event id=\"3\"/></returns>"
         "</other:ScheduleGetEventsResponse>",
         "ng",
         {}},
        {"no returns", "<schedule:ScheduleGetEventsResponse/>", "ng", {}},
    };
    for (const auto& c : cases) {
        CybozuAPIScheduleInfoResponse response;
        response.parseBody(envelope(c.payload));
        EXPECT_EQ(c.result, response.getResult()) << c.name;
        std::vector<std::string> ids;
        for (const auto& s : response.getSchedules()) ids.push_back(s->id);
        EXPECT_EQ(c.ids, ids) << c.name;
    }
    // A schedule holding an empty member element makes parseBody throw std::logic_error rather
    // than return "ng".
    CybozuAPIScheduleInfoResponse bad;
    EXPECT_THROW(bad.parseBody(envelope("<schedule:ScheduleGetEventsResponse><returns><schedule_event id=\"3\">"
                                        "<members><member/></members></schedule_event></returns>"
                                        "</schedule:ScheduleGetEventsResponse>")),
                 std::logic_error);
}

// Plain add and modify answers give the schedule_event. A repeat modification gives modified as
// the schedule and original as the original schedule. A missing original is still "ok", but a
// missing modified or a missing schedule_event gives "ng" with the parse-failure text.
TEST(CybozuAPIResponse, AnEntryAnswerGivesItsScheduleAndARepeatsChangeItsOriginal) {
    apitest::ApiTestHome home;
    struct Case {
        const char* name;
        std::string payload;
        const char* result;
        const char* schedule;  // id, or null for none
        const char* original;
    } cases[] = {
        {"add",
         "<schedule:ScheduleAddEventsResponse><returns><schedule_event id=\"21\" version=\"5\"/></returns>"
         "</schedule:ScheduleAddEventsResponse>",
         "ok", "21", nullptr},
        {"modify",
         "<schedule:ScheduleModifyEventsResponse><returns><schedule_event id=\"22\"/></returns>"
         "</schedule:ScheduleModifyEventsResponse>",
         "ok", "22", nullptr},
        {"modify repeat",
         "<schedule:ScheduleModifyRepeatEventsResponse><returns><result><original id=\"23\"/>"
         "<modified id=\"24\"/></result></returns></schedule:ScheduleModifyRepeatEventsResponse>",
         "ok", "24", "23"},
        {"modify repeat without original",
         "<schedule:ScheduleModifyRepeatEventsResponse><returns><result>"
         "<modified id=\"24\"/></result></returns>"
         "</schedule:ScheduleModifyRepeatEventsResponse>",
         "ok", "24", nullptr},
        {"modify repeat without modified",
         "<schedule:ScheduleModifyRepeatEventsResponse><returns><result>"
         "<original id=\"23\"/></result></returns>"
         "</schedule:ScheduleModifyRepeatEventsResponse>",
         "ng", nullptr, nullptr},
        {"add without schedule", "<schedule:ScheduleAddEventsResponse><returns/></schedule:ScheduleAddEventsResponse>",
         "ng", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        CybozuAPIScheduleEntryResponse response;
        response.parseBody(envelope(c.payload));
        EXPECT_EQ(c.result, response.getResult()) << c.name;
        EXPECT_EQ(c.schedule != nullptr, static_cast<bool>(response.getSchedule())) << c.name;
        if (c.schedule && response.getSchedule()) {
            EXPECT_EQ(c.schedule, response.getSchedule()->id) << c.name;
        }
        EXPECT_EQ(c.original != nullptr, static_cast<bool>(response.getOriginalSchedule())) << c.name;
        if (c.original && response.getOriginalSchedule()) {
            EXPECT_EQ(c.original, response.getOriginalSchedule()->id) << c.name;
        }
        if (std::string(c.result) == "ng") {
            EXPECT_EQ(apitest::sjis(kParseFailed), response.getErrorMessage()) << c.name;
        }
    }
}

// The DOM tree is built and released recursively: an answer nested deep enough crashed the batch.
TEST(CybozuAPIResponse, DeeplyNestedAnswersAreRefusedBeforeParsing) {
    apitest::ApiTestHome home;
    // Nests the open tag depth times and closes it depth times inside returns. At 200000 levels a
    // recursive build or release could exhaust the stack.
    auto nested = [](const std::string& open, const std::string& close, int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        for (int i = 0; i < depth; ++i) text += close;
        return envelope("<schedule:ScheduleGetEventsResponse><returns>" + text +
                        "</returns></schedule:ScheduleGetEventsResponse>");
    };
    // Tags hidden in quoted attributes, comments or CDATA must neither hide real depth nor add
    // false depth. A DOCTYPE is refused even at depth 1, and 200 levels with tricky markup still
    // parse.
    struct Case {
        const char* name;
        std::string body;
        bool refused;
    } cases[] = {
        {"deep", nested("<a>", "</a>", 200000), true},
        {"deep behind quoted markup", nested("<a x='/>' y=\"</a>\">", "</a>", 200000), true},
        {"deep between comments", nested("<!-- <b/> --><a><![CDATA[</a>]]>", "</a>", 200000), true},
        {"document type", "<!DOCTYPE x [<!ENTITY e \"<a/>\">]>" + nested("<a>", "</a>", 1), true},
        {"moderate", nested("<a x='/>'><!-- </a> --><?p </a> ?><![CDATA[<a>]]>", "</a><b/>", 200), false},
    };
    for (const auto& c : cases) {
        CybozuAPIScheduleInfoResponse response;
        if (c.refused) {
            EXPECT_THROW(response.parseBody(c.body), Poco::Exception) << c.name;
        } else {
            response.parseBody(c.body);
            EXPECT_EQ("ok", response.getResult()) << c.name;
        }
    }
}

// Each event adds 233 characters plus its id digits, about 4.75 million characters in all, and all
// 20000 schedules must come back.
TEST(CybozuAPIResponse, AnAnswerOfTwentyThousandSchedulesIsReadWhole) {
    apitest::ApiTestHome home;
    std::string events;
    for (int i = 0; i < 20000; ++i)
        events += "<schedule_event id=\"" + std::to_string(i) + "\" detail=\"" + std::string(200, 'x') + "\"/>";
    CybozuAPIScheduleInfoResponse response;
    response.parseBody(envelope("<schedule:ScheduleGetEventsResponse><returns>" + events +
                                "</returns></schedule:ScheduleGetEventsResponse>"));
    EXPECT_EQ("ok", response.getResult());
    EXPECT_EQ(20000u, response.getSchedules().size());
}
