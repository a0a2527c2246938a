// The lines each groupware operation writes around its exchange, as operators find them in the
// log: the opening and closing lines of its call frame and the line telling how it went, in
// CP932 behind the user's prefix.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <boost/make_shared.hpp>

#include "api/CybozuAPIClient.hpp"
#include "api/CybozuMessage.hpp"
#include "api/support/GroupwarePeer.hpp"
#include "api/support/ScheduleFixtures.hpp"

using apitest::dayFromToday;
using apitest::sjis;
using apitest::Transport;
using Orvy::API::CybozuAPIClient;
using Orvy::Entity::CybozuSchedulePtr;

namespace {

// Where the DEBUG line of the user's text starts in the log; npos when it is not there.
std::string::size_type debugLine(const std::string& log, int usersId, const std::string& text) {
    return log.find("[D][vesk_dn.exe] - USERSID[" + std::to_string(usersId) + "] " + text);
}

}  // namespace

TEST(ApiTexts, EveryOperationFramesItsExchangeInTheLog) {
    apitest::GroupwarePeer peer(Transport::HTTP);
    CybozuAPIClient client;
    auto& user = peer.user;
    ASSERT_TRUE(client.getCybozuUser(user));
    CybozuSchedulePtr kept = apitest::timedSchedule(dayFromToday(7), "kept");
    CybozuSchedulePtr left = apitest::timedSchedule(dayFromToday(8), "left");
    ASSERT_TRUE(client.addCybozuSchedule(user, left));
    auto message = boost::make_shared<Orvy::Entity::CybozuMessage>();
    message->subject = "subject";
    message->content->body = "body";
    message->addAddressee(user);

    // The log readers read CP932.
    ASSERT_EQ("\x81\xA5\x81\xA3", sjis("▼▲"));

    struct Case {
        const char* frame;  // of the opening and closing lines
        const char* name;   // of the outcome's line
        std::function<bool()> perform;
    } cases[] = {
        // The one operation whose frame spells its name otherwise: log readers search for both.
        {"ユーザ情報取得API問い合せ", "ユーザ情報取得API問い合わせ", [&] { return client.getCybozuUser(user); }},
        {"スケジュール情報登録API問い合わせ", "スケジュール情報登録API問い合わせ",
         [&] { return client.addCybozuSchedule(user, kept); }},
        {"個人スケジュール情報取得", "個人スケジュール情報取得",
         [&] {
             Orvy::Entity::CybozuSchedules schedules;
             return client.getCybozuSchedules(user, client.periodBegin, client.periodEnd, schedules);
         }},
        {"スケジュール情報更新API問い合わせ", "スケジュール情報更新API問い合わせ",
         [&] {
             kept->detail = "changed";
             return client.modifyCybozuSchedule(user, kept, "");
         }},
        {"スケジュール情報削除(離脱)API問い合わせ", "スケジュール情報削除(離脱)API問い合わせ",
         [&] { return client.leaveCybozuSchedule(user, left, "3", ""); }},
        {"スケジュール情報削除API問い合わせ", "スケジュール情報削除API問い合わせ",
         [&] { return client.deleteCybozuSchedule(user, kept, "", "3"); }},
        {"伝言登録API問い合わせ", "伝言登録API問い合わせ", [&] { return client.createCybozuMessage(user, message); }},
        {"システム設定取得", "システム設定取得", [&] { return client.getCybozuSystemProfile(user) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.home.clearLog();
        ASSERT_TRUE(c.perform());
        const std::string log = peer.home.log();
        const auto begin = debugLine(log, user.usersId, sjis(std::string("▼") + c.frame + "開始\r\n"));
        const auto success = debugLine(log, user.usersId, sjis(std::string(c.name) + "が成功\r\n"));
        const auto end = debugLine(log, user.usersId, sjis(std::string("▲") + c.frame + "終了 ("));
        ASSERT_NE(std::string::npos, begin) << log;
        ASSERT_NE(std::string::npos, success) << log;
        ASSERT_NE(std::string::npos, end) << log;
        EXPECT_LT(begin, success);
        EXPECT_LT(success, end);
    }
}

// A failure names the operation and carries what went wrong on the next line: the answer's
// message for a refusal, the exception's message and code for an exchange that broke off.
TEST(ApiTexts, FailuresNameTheOperationAndWhatWentWrong) {
    apitest::GroupwarePeer peer(Transport::HTTP);
    CybozuAPIClient client;
    auto& user = peer.user;
    const std::string prefix = "[E][vesk_dn.exe] - USERSID[" + std::to_string(user.usersId) + "] ";

    peer.emulator.admin("inject", {"--action", "BaseGetUsersById", "--kind", "soap_fault", "--value", "10099"});
    EXPECT_FALSE(client.getCybozuUser(user));
    std::string log = peer.home.log();
    const auto refused = log.find(prefix + sjis("ユーザ情報取得API問い合わせが失敗\n"));
    ASSERT_NE(std::string::npos, refused) << log;
    EXPECT_NE(log.find("\n", refused) + 1, log.find("\r\n", refused)) << "no message";

    peer.home.clearLog();
    peer.emulator.admin("inject", {"--action", "ScheduleGetProfiles", "--kind", "close"});
    EXPECT_EQ(nullptr, client.getCybozuSystemProfile(user));
    log = peer.home.log();
    const auto broken = log.find(prefix + sjis("システム設定取得が失敗\n"));
    ASSERT_NE(std::string::npos, broken) << log;
    const auto lineEnd = log.find("\r\n", broken);
    ASSERT_NE(std::string::npos, lineEnd);
    // "...(code)" closes the line: the exception's code, a number.
    const std::string line = log.substr(broken, lineEnd - broken);
    ASSERT_EQ(')', line.back()) << line;
    const auto open = line.rfind('(');
    ASSERT_NE(std::string::npos, open) << line;
    EXPECT_LT(open + 1, line.size() - 1) << line;
    EXPECT_EQ(line.size() - 1, line.find_first_not_of("0123456789", open + 1)) << line;
}
