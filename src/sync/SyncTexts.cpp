/*
 * Builds the run's log and message texts once, each passed through utf8ToSjis, and hands every
 * caller the same read-only set.
 */
#include "sync/SyncTexts.hpp"

#include "app/CodePage.hpp"

namespace Orvy {
namespace {

SyncTexts build() {
    SyncTexts t;
    // The four link-shape texts differ only in the c:d counts they carry.
    t.shapeAnyNone = utf8ToSjis("リンク情報不正(c:d=_:0)");
    t.shapeNoneOne = utf8ToSjis("リンク情報不正(c:d=0:1)");
    t.shapeNoneMany = utf8ToSjis("リンク情報不正(c:d=0:*)");
    t.shapeManyMany = utf8ToSjis("リンク情報不正(c:d=*:*)");
    t.initStart = utf8ToSjis("▼ユーザー同期処理初期化開始");
    t.initEnd = utf8ToSjis("▲ユーザー同期処理初期化終了");
    t.loginFailed = utf8ToSjis("サイボウズの認証に失敗しました。");
    t.logicStart = utf8ToSjis("▼同期処理ロジック開始");
    t.logicEnd = utf8ToSjis("▲同期処理ロジック終了");
    // Texts with %s markers are format strings; the markers pass through the conversion unchanged,
    // being plain ASCII.
    t.periodFormat = utf8ToSjis("同期対象期間 開始日:%s, 終了日:%s");
    t.eventGoneFormat = utf8ToSjis("mapKey[%s]が削除されたため、紐付くCybozuスケジュールを削除");
    t.calendarUpdated = utf8ToSjis("Calendar updated. [%s → %s]");
    t.bothCybozuNewer = utf8ToSjis("Both updated. (Cybozu is newer. [%s → %s])");
    t.bothCalendarNewer = utf8ToSjis("Both updated. (Calendar is newer. [%s → %s])");
    t.cybozuUpdated = utf8ToSjis("Cybozu updated. [%s → %s]");
    t.scheduleNotFoundInPeriod = utf8ToSjis("ERROR(スケジュールが見つかりませんでした。) withIn() SID[%s]");
    t.scheduleFetchFailed = utf8ToSjis("Cybozuのスケジュール取得に失敗 SID[%s]");
    t.modCalendarToDivided = utf8ToSjis("MOD CALENDAR c:d=1:1 → c:d=*:1");
    t.modCybozuToDivided = utf8ToSjis("MOD CYBOZU c:d=1:1 → c:d=1:*");
    t.executeModifyCalendar = utf8ToSjis("EXECUTE MODIFY CALENDAR [[[ SID[%s] → MAPKEY[%s] ]]]");
    t.executeModifyCybozu = utf8ToSjis("EXECUTE MODIFY CYBOZU [[[ MAPKEY[%s] → SID[%s] ]]]");
    t.eventTypeChanged = utf8ToSjis("EVENT TYPE CHANGED [%s → %s]");
    t.resyncObjectTrace = utf8ToSjis("[Cybozu → Calendar] CybozuOperation::getResyncObject()");
    t.inclusionObjectTrace = utf8ToSjis("[Cybozu → Calendar] CybozuOperation::getInclusionObject()");
    t.resultTrace = utf8ToSjis("[Cybozu → Calendar] ... %s");
    // Unlike every other field, this mark is stored as written, without utf8ToSjis, so it keeps
    // the source file's own encoding.
    t.tentativeMark = "[仮]";
    t.timingTrace = utf8ToSjis("    %s → %s");
    t.targetTimingTrace = utf8ToSjis("=> %s → %s");
    t.untilTrace = utf8ToSjis("... use until. [→ %s]");
    return t;
}

}  // namespace

const SyncTexts& syncTexts() {
    // A function-local static is built on the first call only, with thread-safe initialisation in
    // C++11; the returned reference stays valid until the program exits.
    static const SyncTexts texts = build();
    return texts;
}

}  // namespace Orvy
