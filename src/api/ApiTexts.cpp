/*
 * Holds the groupware client's log and message texts. build concatenates UTF-8 literals, converts
 * each text to CP932 and fills one ApiTexts. apiTexts keeps that object in a function-local
 * static, so the conversion runs once per process. The operation helper derives the begin, end,
 * success and failure lines of each call frame from one name. Texts whose fields end in Format
 * carry printf-style %s and %d placeholders.
 */
#include "api/ApiTexts.hpp"

#include "app/CodePage.hpp"

namespace Orvy {
namespace API {
namespace {

// One rule gives every call frame's lines from the operation's name, so they cannot drift apart;
// `frame` is for the one operation whose opening and closing lines spell its name differently.
OperationTexts operation(const std::string& name, const std::string& frame) {
    // The pieces are joined in UTF-8 and the whole line is converted at once. For example, a frame
    // "X" gives "▼X開始" and "▲X終了", while a name "X" gives "Xが成功".
    OperationTexts t;
    t.begin = utf8ToSjis("▼" + frame + "開始");
    t.end = utf8ToSjis("▲" + frame + "終了");
    t.success = utf8ToSjis(name + "が成功");
    // Both failure lines start with the same prefix. The second one adds "(%d)" after the message,
    // for a code.
    t.failure = utf8ToSjis(name + "が失敗\n%s");
    t.failureByException = utf8ToSjis(name + "が失敗\n%s(%d)");
    return t;
}

// Every operation except the user lookup uses this form, so its frame lines and result lines share
// one spelling.
OperationTexts operation(const std::string& name) { return operation(name, name); }

ApiTexts build() {
    ApiTexts t;
    t.badMemberType = utf8ToSjis("'Member::type'に不正な値が設定されています");
    t.badMemberNode = utf8ToSjis("不正なノードが渡されました");
    t.arrowPairFormat = utf8ToSjis("%s → %s");
    t.conditionTraceFormat =
        utf8ToSjis("parse schedule_event > repeat_info > condition(type:%s, day:%s, week:%s, %s[%s])");
    t.exclusiveTraceFormat =
        utf8ToSjis("parse schedule_event > repeat_info > exclusive_datetimes > exclusive_datetime(%s → %s)");
    t.datetimeTraceFormat = utf8ToSjis("parse schedule_event > when > datetime(%s → %s)");
    t.dateTraceFormat = utf8ToSjis("parse schedule_event > when > date(%s → %s)");

    t.badApiKind = utf8ToSjis("不正な引数が指定されています");
    t.responseParseFailed = utf8ToSjis("レスポンスXMLの解析に失敗しました");

    t.userRowMissingFormat = utf8ToSjis("USERSID[%d] ユーザアカウントの取得が失敗しました");
    t.userStatusUpdateFormat = utf8ToSjis("USERSID[%d] DB の users の status を更新");

    t.cgiNameMissing = utf8ToSjis("アクセス先のCGI名を正常に取得できませんでした。");
    t.cgiResponseMissing = utf8ToSjis("サイボウズ Office からレスポンスを正常に取得できませんでした。");

    t.accessFailedFormat = utf8ToSjis("USERSID[%d] アクセスできません status: %s, reason: %s");
    t.errorResponseFormat = utf8ToSjis("USERSID[%d] APIアクセス時にエラーレスポンスが返却されました。");
    t.statusUpdateFailedFormat = utf8ToSjis("USERSID[%d] ユーザのステータスの更新処理が失敗しました");
    t.noticeFailedFormat = utf8ToSjis("USERSID[%d] 通知処理が失敗しました");
    t.noticeBeforeInit = utf8ToSjis("USERSID[-1] ユーザ情報初期化前のため通知を送信できません");
    t.noAdministratorFormat = utf8ToSjis("USERSID[%d] 有効な管理者アカウントの取得が失敗しました");
    t.noticeSubject = utf8ToSjis("Brelvaro 設定画面にアクセスしてください");
    t.noticeBody = utf8ToSjis(
        "Brelvaro の同期処理で問題が発生しています。\n"
        "この問題は サイボウズ Office のアカウントのパスワードの有効期限切れ、またはパスワードの変更かログインIDの変更により起きた可能性があります。\n"
        "Brelvaro 設定画面にアクセスして、カレンダー同期設定の同期状態を「同期」に更新してください。");

    // The success and failure lines of this operation take the first spelling, and the begin and
    // end lines take the second.
    t.user = operation("ユーザ情報取得API問い合わせ", "ユーザ情報取得API問い合せ");
    t.schedules = operation("個人スケジュール情報取得");
    t.add = operation("スケジュール情報登録API問い合わせ");
    t.modify = operation("スケジュール情報更新API問い合わせ");
    t.remove = operation("スケジュール情報削除API問い合わせ");
    t.leave = operation("スケジュール情報削除(離脱)API問い合わせ");
    t.message = operation("伝言登録API問い合わせ");
    t.systemProfile = operation("システム設定取得");
    // The two cache variants are plain texts, not built by operation, so renaming an operation
    // does not change them.
    t.schedulesFromCache = utf8ToSjis("個人スケジュール情報取得が成功(キャッシュ)");
    t.systemProfileFromCache = utf8ToSjis("システム設定取得が成功(キャッシュ)");
    t.periodTraceFormat = utf8ToSjis("=> %s → %s");
    t.addOutsidePeriod = utf8ToSjis("同期範囲外のスケジュール登録です");
    t.modifyOutsidePeriod = utf8ToSjis("同期範囲外のスケジュール更新です");
    t.removeOutsidePeriod = utf8ToSjis("同期範囲外のスケジュール削除です");
    t.removePartOutsidePeriod = utf8ToSjis("同期範囲外のスケジュール一部削除です");
    t.leaveOutsidePeriod = utf8ToSjis("同期範囲外のスケジュール削除(離脱)です");
    return t;
}

}  // namespace

const ApiTexts& apiTexts() {
    // Built on the first call; C++11 makes the static's initialisation thread-safe, and every
    // later call returns the same object.
    static const ApiTexts texts = build();
    return texts;
}

}  // namespace API
}  // namespace Orvy
