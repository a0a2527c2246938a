/*
 * Builds the launcher's message-box texts from UTF-8 literals converted to CP932. setupTexts keeps
 * the result in a function-local static, so the conversion runs on the first call and later calls
 * return the same object.
 */
#include "setup/SetupTexts.hpp"

#include "app/CodePage.hpp"

namespace setup {

namespace {

// Each literal is converted separately, and the line breaks inside the literals are CRLF.
SetupTexts convertTexts() {
    SetupTexts texts;
    texts.caption = Orvy::utf8ToSjis("Brelvaro");
    texts.serviceRunning = Orvy::utf8ToSjis(
        "すでにインストール済みの Brelvaro をアップデートする場合は\r\n"
        "[コントールパネル] - [管理ツール] - [サービス] - [Brelvaro service] \r\n"
        "を停止したのち、アップデートを行ってください。");
    texts.firstPackageInstalled = Orvy::utf8ToSjis(
        "Brelvaro をインストール頂きまして、ありがとうございます。\r\n"
        "引き続き Brelvaro で利用する画像ファイルをインストール致します。");
    texts.doneRestartService = Orvy::utf8ToSjis(
        "これでインストールは完了です。\r\n"
        "停止した Brelvaro service を開始してください。");
    texts.doneInitialSettings = Orvy::utf8ToSjis(
        "これでインストールは完了です。\r\n"
        "引き続き Brelvaro の初期設定及びサービスの登録、起動を行ってください。\r\n"
        "\r\n"
        "詳細は「管理者マニュアル」の「3.1.1.2 初期設定」「3.1.1.3 サービスのインストール」をご覧ください。");
    return texts;
}

}  // namespace

const SetupTexts& setupTexts() {
    // A function-local static is initialised once, on first use, and C++11 makes that
    // initialisation thread-safe.
    static const SetupTexts texts = convertTexts();
    return texts;
}

}  // namespace setup
