/*
 * Builds the frame texts once by converting UTF-8 literals to CP932, then hands out that same
 * instance on every later call.
 */
#include "app/AppTexts.hpp"

#include "app/CodePage.hpp"

namespace Orvy {
namespace {

AppTexts build() {
    AppTexts t;
    t.optionsCaption = utf8ToSjis("オプション");
    t.helpDescription = utf8ToSjis("ヘルプ表示");
    t.homeDescription = utf8ToSjis("サイボウズディレクトリを指定");
    t.usersIdDescription = utf8ToSjis("処理ユーザーIDを指定");
    t.mainStart = utf8ToSjis("▼メイン処理処理開始");
    t.mainEnd = utf8ToSjis("▲メイン処理処理終了");
    t.appInitStart = utf8ToSjis("▼VeskAppBatch::AppInit START");
    t.appInitEnd = utf8ToSjis("▲VeskAppBatch::AppInit END");
    t.appMainStart = utf8ToSjis("▼VeskAppBatch::AppMain START");
    t.appMainEnd = utf8ToSjis("▲VeskAppBatch::AppMain END");
    t.batchStart = utf8ToSjis("▼バッチ処理開始");
    t.batchEnd = utf8ToSjis("▲バッチ処理終了");
    t.userStartFormat = utf8ToSjis("USERSID[%d] ▼ユーザー処理開始");
    t.userEndFormat = utf8ToSjis("USERSID[%d] ▲ユーザー処理終了");
    return t;
}

}  // namespace

const AppTexts& appTexts() {
    // A function-local static is initialised on the first call only, and exactly once even with
    // concurrent first callers.
    static const AppTexts texts = build();
    return texts;
}

}  // namespace Orvy
