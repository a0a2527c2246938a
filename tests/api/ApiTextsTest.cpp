// The call-frame lines of every operation, byte for byte, as the log readers know them.
#include <gtest/gtest.h>

#include "api/ApiTexts.hpp"
#include "api/support/ApiTestHome.hpp"

using Orvy::API::apiTexts;
using Orvy::API::OperationTexts;

TEST(ApiTexts, EveryOperationsFrameLines) {
    struct Case {
        const OperationTexts& texts;
        const char* begin;
        const char* end;
        const char* name;  // of the success and failure lines
    } cases[] = {
        {apiTexts().user, "▼ユーザ情報取得API問い合せ開始", "▲ユーザ情報取得API問い合せ終了",
         "ユーザ情報取得API問い合わせ"},
        {apiTexts().schedules, "▼個人スケジュール情報取得開始", "▲個人スケジュール情報取得終了",
         "個人スケジュール情報取得"},
        {apiTexts().add, "▼スケジュール情報登録API問い合わせ開始", "▲スケジュール情報登録API問い合わせ終了",
         "スケジュール情報登録API問い合わせ"},
        {apiTexts().modify, "▼スケジュール情報更新API問い合わせ開始", "▲スケジュール情報更新API問い合わせ終了",
         "スケジュール情報更新API問い合わせ"},
        {apiTexts().remove, "▼スケジュール情報削除API問い合わせ開始", "▲スケジュール情報削除API問い合わせ終了",
         "スケジュール情報削除API問い合わせ"},
        {apiTexts().leave, "▼スケジュール情報削除(離脱)API問い合わせ開始",
         "▲スケジュール情報削除(離脱)API問い合わせ終了", "スケジュール情報削除(離脱)API問い合わせ"},
        {apiTexts().message, "▼伝言登録API問い合わせ開始", "▲伝言登録API問い合わせ終了", "伝言登録API問い合わせ"},
        {apiTexts().systemProfile, "▼システム設定取得開始", "▲システム設定取得終了", "システム設定取得"},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        EXPECT_EQ(apitest::sjis(c.begin), c.texts.begin) << name;
        EXPECT_EQ(apitest::sjis(c.end), c.texts.end) << name;
        EXPECT_EQ(apitest::sjis(name + "が成功"), c.texts.success);
        EXPECT_EQ(apitest::sjis(name + "が失敗\n%s"), c.texts.failure);
        EXPECT_EQ(apitest::sjis(name + "が失敗\n%s(%d)"), c.texts.failureByException);
    }
    EXPECT_EQ("\x81\xA5", apiTexts().user.begin.substr(0, 2));  // ▼ in CP932
}
