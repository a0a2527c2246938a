// The client against the groupware emulator, through each of the three transports.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "api/CybozuAPIClient.hpp"
#include "api/support/ClientFixtures.hpp"
#include "api/support/FailureKindPrinter.hpp"
#include "api/support/GroupwarePeer.hpp"
#include "api/support/ScheduleFixtures.hpp"
#include "app/Exception.hpp"

using apitest::dayFromToday;
using apitest::Transport;
using Orvy::API::CybozuAPIClient;
using Orvy::Entity::CybozuSchedulePtr;

namespace {

using Failure = CybozuAPIClient::FailureKind;

// Counts the requests the emulator has recorded for one action name, which shows whether a call
// was sent once or not at all.
int requests(const apitest::GroupwarePeer& peer, const std::string& action) {
    return peer.emulator.requestCount(action);
}

// Parameterised by transport: the instantiation at the end runs every TEST_P below for LOCAL, HTTP
// and HTTPS.
class EmulatorClient : public ::testing::TestWithParam<Transport> {};

}  // namespace

// Takes one schedule through its whole life on a single peer, so the order of steps matters. Every
// later step uses the id that the add assigns, and the lookups at the end rely on the delete
// having run.
TEST_P(EmulatorClient, OperationsRoundTrip) {
    apitest::GroupwarePeer peer(GetParam());
    CybozuAPIClient client;
    auto& user = peer.user;

    // getCybozuUser fills in the user object it is given, so the display name and flag are read
    // from that same object.
    ASSERT_TRUE(client.getCybozuUser(user));
    EXPECT_EQ("\xE5\xA4\xAA\xE9\x83\x8E", user.displayName);
    EXPECT_EQ("0", user.adminFlag);

    // Seven days ahead lies inside the default period, which runs from one month back to three
    // months ahead, so the period query below must return it.
    CybozuSchedulePtr added = apitest::timedSchedule(dayFromToday(7), "\xE4\xBC\x9A\xE8\xAD\xB0");
    ASSERT_TRUE(client.addCybozuSchedule(user, added));
    // The add writes the groupware's id and version back into the object passed in, so `added` now
    // names the stored event.
    ASSERT_NE("-1", added->id);
    EXPECT_NE("-1", added->version);
    EXPECT_EQ(Failure::kNone, client.getLastFailureKind());

    Orvy::Entity::CybozuSchedules inPeriod;
    ASSERT_TRUE(client.getCybozuSchedules(user, client.periodBegin, client.periodEnd, inPeriod));
    ASSERT_EQ(1u, inPeriod.scheduleMap.count(added->id));
    EXPECT_EQ("\xE4\xBC\x9A\xE8\xAD\xB0", inPeriod.scheduleMap[added->id]->detail);

    // A clone is modified so that `added` keeps its original detail. The modify writes its result
    // into `changed` and must keep the same id.
    CybozuSchedulePtr changed = added->clone();
    changed->detail = "changed";
    ASSERT_TRUE(client.modifyCybozuSchedule(user, changed, ""));
    EXPECT_EQ(added->id, changed->id);
    EXPECT_EQ("changed", changed->detail);

    // The client keeps the profile: the second call returns the same pointer, and the emulator
    // records one request for both calls.
    auto profile = client.getCybozuSystemProfile(user);
    ASSERT_TRUE(profile);
    EXPECT_LT(0, profile->event_reserve_unit);
    EXPECT_EQ(profile, client.getCybozuSystemProfile(user));
    EXPECT_EQ(1, requests(peer, "ScheduleGetProfiles"));

    ASSERT_TRUE(client.deleteCybozuSchedule(user, changed, "", "3"));
    Orvy::Entity::CybozuSchedules byId;
    // This succeeds with an empty map. The single-id lookup below, by contrast, reaches the
    // groupware and gets a refusal.
    ASSERT_TRUE(client.getCybozuSchedulesById(user, {added->id}, byId));
    EXPECT_TRUE(byId.scheduleMap.empty());
    EXPECT_EQ(0, requests(peer, "ScheduleGetEventsById"));  // deleted in this run: not asked for

    // Asked by id, the groupware says it is not there: an answer, not a transport failure.
    CybozuSchedulePtr gone;
    EXPECT_FALSE(client.getCybozuScheduleById(user, added->id, gone));
    EXPECT_EQ(Failure::kAnswer, client.getLastFailureKind());
    EXPECT_FALSE(gone);

    // The user's password is searched for in raw and XML-escaped form, as it would stand in a
    // request body. Only the masked element may appear.
    const std::string log = peer.home.log();
    EXPECT_EQ(std::string::npos, log.find("s&c<r>")) << "password in the log";
    EXPECT_EQ(std::string::npos, log.find("s&amp;c")) << "password in the log";
    EXPECT_NE(std::string::npos, log.find("<Password>********</Password>"));
}

// The stored password stops working when the groupware's copy changes between two calls. The
// refused user's row goes from 20 to 21, the administrator's row keeps 20, and one notice goes out
// through the administrator's account.
TEST_P(EmulatorClient, ExpiredPasswordStopsTheUserAndNotifiesOnce) {
    apitest::GroupwarePeer peer(GetParam());
    peer.emulator.addUser("99", "admin", "adminpw", "admin");
    const int adminRow = apitest::addUsersRow(20, 99);
    apitest::addCredentials(adminRow, "admin", "adminpw", 2);
    const int plainRow = apitest::addUsersRow(30, 98);
    apitest::addCredentials(plainRow, "plain", "plainpw", 1);  // no administrator: not chosen
    CybozuAPIClient client;
    ASSERT_TRUE(client.getCybozuUser(peer.user));
    // Changes the password only on the groupware side; the client still sends the stored one.
    peer.emulator.admin("set-password", {"--login", "taro", "--password", "new"});

    EXPECT_FALSE(client.getCybozuUser(peer.user));
    EXPECT_EQ(Failure::kAnswer, client.getLastFailureKind());
    EXPECT_EQ("19108", client.getLastFaultCode());
    EXPECT_EQ(21, apitest::usersStatus(peer.user.usersId));
    EXPECT_EQ(20, apitest::usersStatus(adminRow));

    CybozuSchedulePtr schedule;
    // A further call for the marked user again ends as an answer failure, and the dump below shows
    // it raises no second notice.
    EXPECT_FALSE(client.getCybozuScheduleById(peer.user, "1", schedule));
    EXPECT_EQ(Failure::kAnswer, client.getLastFailureKind());

    const std::string dump = peer.emulator.admin("dump");
    const std::string subject = "Brelvaro 設定画面にアクセスしてください";
    // The search restarts just past the first subject, so a second stored copy of the notice would
    // be found.
    const auto first = dump.find(subject);
    ASSERT_NE(std::string::npos, first) << dump;
    EXPECT_EQ(std::string::npos, dump.find(subject, first + 1)) << "a second notice";
    EXPECT_EQ(1, requests(peer, "MessageCreateThreads"));
    // The notice is sent under the administrator's login, and that account's password must stay
    // out of the log too.
    EXPECT_NE(std::string::npos, peer.requestLog("MessageCreateThreads").find("\"login\": \"admin\""));
    EXPECT_EQ(std::string::npos, peer.home.log().find("adminpw"));
}

// When the administrator's stored password is refused as well, both rows end at 21. The notice
// request is still made once, and its failure is logged under the user's id.
TEST_P(EmulatorClient, WhenTheAdministratorIsRefusedTooBothAreStoppedAndTheNoticeFails) {
    apitest::GroupwarePeer peer(GetParam());
    const int adminRow = apitest::addUsersRow(20, 99);
    apitest::addCredentials(adminRow, "admin", "wrong", 2);  // the groupware does not know it
    peer.emulator.admin("set-password", {"--login", "taro", "--password", "new"});
    CybozuAPIClient client;
    EXPECT_FALSE(client.getCybozuUser(peer.user));
    EXPECT_EQ(21, apitest::usersStatus(peer.user.usersId));
    EXPECT_EQ(21, apitest::usersStatus(adminRow));
    EXPECT_EQ(1, requests(peer, "MessageCreateThreads"));
    EXPECT_NE(std::string::npos, peer.home.log().find(apitest::sjis("USERSID[" + std::to_string(peer.user.usersId) +
                                                                    "] 通知処理が失敗しました")));
}

// A stored password that decodes to bytes no request can carry (a damaged value, a wrong key) is
// never sent: the user is handled as if the groupware had refused it.
TEST(EmulatorFaultRule, UnusableStoredPasswordIsRefusedWithoutSendingIt) {
    // The first literal is split after \x01 because a hex escape takes every hex digit that
    // follows, so "ab\x01cd" would be one escape. The length 4 keeps the embedded NUL, where the
    // plain pointer constructor would stop at "pw".
    const std::string cases[] = {std::string("ab\x01"
                                             "cd"),
                                 std::string("pw\0x", 4), std::string("\x81"), std::string("\x81\x20"),
                                 std::string("tab\tkey")};
    for (const std::string& password : cases) {
        SCOPED_TRACE(::testing::PrintToString(password));
        // A fresh peer for each case, so the counts, the rows and the log start empty.
        apitest::GroupwarePeer peer(Transport::LOCAL);
        peer.emulator.addUser("99", "admin", "adminpw", "admin");
        apitest::addCredentials(apitest::addUsersRow(20, 99), "admin", "adminpw", 2);
        peer.user.password = password;
        CybozuAPIClient client;
        EXPECT_FALSE(client.getCybozuUser(peer.user));
        // The failure kind is kTransport even though the user is marked and notified: no
        // BaseGetUsersById request was made.
        EXPECT_EQ(Failure::kTransport, client.getLastFailureKind());
        EXPECT_EQ(21, apitest::usersStatus(peer.user.usersId));
        EXPECT_EQ(0, requests(peer, "BaseGetUsersById")) << "sent";
        EXPECT_EQ(1, requests(peer, "MessageCreateThreads"));
        EXPECT_NE(std::string::npos, peer.home.log().find("USERSID[" + std::to_string(peer.user.usersId) +
                                                          "] the stored groupware password cannot be sent"));
    }
}

// The fault rule leaves a user alone whose row is already stopped (0) or marked (21), and
// without an administrator account the row is still marked but no notice goes out.
TEST(EmulatorFaultRule, AStoppedUserIsLeftAloneAndWithoutAnAdministratorNoNoticeGoesOut) {
    // Each case holds the row's starting status, whether an administrator exists, the expected
    // status afterwards, and whether the two missing-administrator log lines appear. Traced: 0
    // stays 0 and 21 stays 21 with no lines; 20 without an administrator becomes 21 with both
    // lines.
    struct Case {
        int status;
        bool administrator;
        int statusAfter;
        bool noAdministratorLines;
    } cases[] = {{0, true, 0, false}, {21, true, 21, false}, {20, false, 21, true}};
    for (const auto& c : cases) {
        apitest::GroupwarePeer peer(Transport::LOCAL);
        if (c.administrator) {
            peer.emulator.addUser("99", "admin", "adminpw", "admin");
            apitest::addCredentials(apitest::addUsersRow(20, 99), "admin", "adminpw", 2);
        }
        ASSERT_TRUE(peer.user.updateStatus(c.status));
        peer.emulator.admin("set-password", {"--login", "taro", "--password", "new"});
        CybozuAPIClient client;
        EXPECT_FALSE(client.getCybozuUser(peer.user));
        EXPECT_EQ("19108", client.getLastFaultCode());
        EXPECT_EQ(c.statusAfter, apitest::usersStatus(peer.user.usersId)) << c.status;
        // No case sends a notice. The first two are left alone, and the third has no account to
        // send from.
        EXPECT_EQ(0, requests(peer, "MessageCreateThreads")) << c.status;
        const std::string prefix = "[E][vesk_dn.exe] - USERSID[" + std::to_string(peer.user.usersId) + "] ";
        const std::string log = peer.home.log();
        const auto missing = log.find(apitest::sjis(prefix + "有効な管理者アカウントの取得が失敗しました"));
        const auto failed = log.find(apitest::sjis(prefix + "通知処理が失敗しました"));
        EXPECT_EQ(c.noAdministratorLines, missing != std::string::npos) << c.status;
        EXPECT_EQ(c.noAdministratorLines, failed != std::string::npos) << c.status;
        if (c.noAdministratorLines) {
            // The missing-administrator line is written before the notice-failure line.
            EXPECT_LT(missing, failed);
        }
    }
}

// After an error status the answer's body must not stay on the kept-alive connection.
TEST_P(EmulatorClient, ErrorStatusThenTheNextRequestSucceeds) {
    apitest::GroupwarePeer peer(GetParam());
    CybozuAPIClient client;
    ASSERT_TRUE(client.getCybozuUser(peer.user));
    // The injected 500 affects only the next BaseGetUsersById, since the later calls succeed.
    peer.emulator.admin("inject", {"--action", "BaseGetUsersById", "--kind", "http_status", "--value", "500"});
    // An error status surfaces as a thrown Orvy::Exception rather than a false return, yet the
    // failure kind is still recorded.
    EXPECT_THROW(client.getCybozuUser(peer.user), Orvy::Exception);
    EXPECT_EQ(Failure::kTransport, client.getLastFailureKind());
    EXPECT_NE(std::string::npos, peer.home.log().find(apitest::sjis("アクセスできません status: 500")));
    // The first success shows the next answer is read intact, and the second shows the connection
    // stays usable after it.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(client.getCybozuUser(peer.user)) << i;
        EXPECT_EQ(Failure::kNone, client.getLastFailureKind());
    }
}

// A body that cannot be parsed counts as kTransport. A well-formed SOAP fault counts as kAnswer
// and keeps its code, and a later call for another action still succeeds.
TEST_P(EmulatorClient, UnreadableAnswerIsATransportFailure) {
    apitest::GroupwarePeer peer(GetParam());
    CybozuAPIClient client;
    peer.emulator.admin("inject", {"--action", "ScheduleGetEventsById", "--kind", "malformed"});
    CybozuSchedulePtr schedule;
    EXPECT_FALSE(client.getCybozuScheduleById(peer.user, "1", schedule));
    EXPECT_EQ(Failure::kTransport, client.getLastFailureKind());
    peer.emulator.admin("inject", {"--action", "ScheduleGetEventsById", "--kind", "soap_fault", "--value", "10006"});
    EXPECT_FALSE(client.getCybozuScheduleById(peer.user, "1", schedule));
    EXPECT_EQ(Failure::kAnswer, client.getLastFailureKind());
    EXPECT_EQ("10006", client.getLastFaultCode());
    EXPECT_TRUE(client.getCybozuUser(peer.user));
}

// The transport's name, with its first letter upper-cased, becomes the test-name suffix. The cast
// to unsigned char keeps std::toupper defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Transports, EmulatorClient,
                         ::testing::Values(Transport::LOCAL, Transport::HTTP, Transport::HTTPS),
                         [](const ::testing::TestParamInfo<Transport>& c) {
                             std::string name = apitest::transportName(c.param);
                             name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
                             return name;
                         });
