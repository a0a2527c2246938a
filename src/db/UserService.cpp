/*
 * Carries out the user service: operations that touch a file take the service mutex, point a
 * member access object at the user's file, and query it or write inside a transaction. Per-user
 * files come from the path resolver with the users id as text. The calendar and link objects
 * remember where they were last pointed, so repeated calls for the same user and home skip
 * resolving again. A synchronisation run attaches the calendar file to the link file's connection
 * and keeps one transaction open from beginRun until commitRun or abandonRun. The groupware
 * intents go to a separate file beside the link file.
 */
#include "db/UserService.hpp"

#include <boost/filesystem.hpp>

#include "app/Settings.hpp"
#include "app/StringUtil.hpp"
#include "db/LinkKinds.hpp"
#include "db/PasswordCodec.hpp"
#include "db/Path.hpp"

namespace Orvy {
namespace Service {
namespace {

// The id is formatted with "%d", so users id 42 asks the resolver for the file of that kind under
// "42".
std::string userPath(int code, int usersId) { return DB::Path::getUserPath(code, format("%d", usersId)); }

// The mark of a run in progress: a link row of a type of its own, which no link query asks for.
const char kRunType[] = "RUN";
const char kRunId[] = "run";
// The schema name of the calendar file on the link file's connection during a run.
const char kRunCalendar[] = "run_calendar";
// The file of a run's noted groupware changes, beside the link file.
const char kRunIntentSuffix[] = "_run";

// Both sides carry the run type and id, so the mark is found by findByLinkId(usersId, kRunType,
// kRunId) and removed by removeByLinkId with kRunId.
DB::CalendarLink runMark(int usersId) {
    DB::CalendarLink mark;
    mark.status = DB::kStatusInUse;
    mark.users_id = usersId;
    mark.link_id = mark.pear_id = kRunId;
    mark.link_type = mark.pear_type = kRunType;
    return mark;
}

// Read from the settings file's section on each call, falling back to DB::kDefaultPasswordKey when
// the setting is absent.
std::string passwordKey() {
    return readIniValue(DB::Path::getPath(DB::kPathSettingsFile), SettingsKey::SECTION,
                        UserService::kPasswordKeySetting, DB::kDefaultPasswordKey);
}

}  // namespace

DB::UsersListPtr UserService::getAllUsers() {
    clx::unique_lock lock(getMutex());
    usersDAO_.setPath(DB::Path::getPath(DB::kPathUsersDb));
    return usersDAO_.findAll();
}

DB::UsersPtr UserService::getUsers(int usersId) {
    clx::unique_lock lock(getMutex());
    usersDAO_.setPath(DB::Path::getPath(DB::kPathUsersDb));
    return usersDAO_.findById(usersId);
}

void UserService::saveUsers(const DB::Users& users) {
    clx::unique_lock lock(getMutex());
    usersDAO_.setPath(DB::Path::getPath(DB::kPathUsersDb));
    usersDAO_.inTransaction([&] {
        // An id below 1 means the row is not stored yet; the insert leaves the id to SQLite's
        // INTEGER PRIMARY KEY.
        if (users.id < 1)
            usersDAO_.insert(users);
        else
            usersDAO_.update(users);
    });
}

DB::UserPtr UserService::getUser(int usersId) {
    clx::unique_lock lock(getMutex());
    return getUserDAO(usersId).findUser();
}

DB::DesknetsUserPtr UserService::getDesknetsUser(int usersId) {
    clx::unique_lock lock(getMutex());
    DB::DesknetsUserDAO& dao = getDesknetsUserDAO(usersId);
    // The key must be set before the lookup, because the lookup is what deciphers the stored
    // password.
    dao.setPasswordKey(passwordKey());
    DB::DesknetsUserPtr user = dao.findByUsersId(usersId);
    // Fills in the asked users id so the empty entity still names its user.
    if (user->id == 0) user->users_id = usersId;
    return user;
}

DB::CalendarPtr UserService::getCalendar(int usersId) {
    clx::unique_lock lock(getMutex());
    return getCalendarDAO(usersId).findByUsersId(usersId);
}

void UserService::saveCalendar(const DB::Calendar& calendar) {
    clx::unique_lock lock(getMutex());
    if (calendar.users_id == 0) return;
    DB::CalendarDAO& dao = getCalendarDAO(calendar.users_id);
    dao.inTransaction([&] {
        if (calendar.id != 0)
            dao.update(calendar);
        else
            dao.insert(calendar);
    });
}

bool UserService::beginRun(int usersId) {
    clx::unique_lock lock(getMutex());
    // Touching the calendar connection first means the file exists before it is attached below.
    getCalendarDAO(usersId).getConnection();  // the calendar file exists and has its table
    DB::CalendarLinkDAO& dao = getCalendarLinkDAO(usersId);
    // A mark still standing means an earlier run never reached the commit that clears it.
    const bool unfinished = dao.findByLinkId(usersId, kRunType, kRunId)->id != 0;
    // The mark is committed on its own before the run's transaction opens, so it outlives a run
    // that dies midway.
    if (!unfinished) dao.inTransaction([&] { dao.insert(runMark(usersId)); });
    // SQLite refuses ATTACH inside a transaction, so the attachment precedes beginTransaction.
    auto attach = dao.createStatement(std::string("ATTACH DATABASE ? AS ") + kRunCalendar);
    attach->bindString(1, userPath(DB::kPathCalendarDb, usersId));
    dao.executeUpdate(*attach);
    // Set before the transaction so that commitRun, abandonRun and detachRunCalendar know the
    // run's user; detachRunCalendar resets it to 0.
    runUsersId_ = usersId;
    try {
        dao.beginTransaction();
        // The mark is removed inside the run's transaction, so only the commit clears it; a
        // rollback or a crash leaves it committed.
        dao.removeByLinkId(DB::IdList{kRunId}, usersId, kRunType);
    } catch (...) {
        // On failure the run is closed completely (rolled back, detached, runUsersId_ back to 0)
        // before the exception propagates.
        dao.rollbackTransaction();
        detachRunCalendar();
        throw;
    }
    return unfinished;
}

void UserService::commitRun(const DB::Calendar& calendar, bool notesKept) {
    clx::unique_lock lock(getMutex());
    // Relies on beginRun having set runUsersId_; the object is already pointed at that user's link
    // file.
    DB::CalendarLinkDAO& dao = getCalendarLinkDAO(runUsersId_);
    try {
        // Re-inserts the mark that beginRun removed in this same transaction, so after the commit
        // the next beginRun returns true.
        if (notesKept) dao.insert(runMark(runUsersId_));
        // Addresses the attached file's calendar table through the link connection, so this write
        // joins the run's transaction.
        const std::string table = std::string(kRunCalendar) + ".calendar";
        if (calendar.id != 0)
            DB::CalendarDAO::updateVia(dao, table, calendar);
        else
            DB::CalendarDAO::insertVia(dao, table, calendar);
        dao.endTransaction();
    } catch (...) {
        dao.rollbackTransaction();
        detachRunCalendar();
        throw;
    }
    // Detaching happens only after the commit or rollback has ended the transaction.
    detachRunCalendar();
}

void UserService::abandonRun() {
    clx::unique_lock lock(getMutex());
    if (runUsersId_ == 0) return;
    // Uses the member directly rather than getCalendarLinkDAO, so no path is resolved and no
    // folders are checked while undoing.
    calendarLinkDAO_.rollbackTransaction();
    detachRunCalendar();
}

DB::CalendarLinkDAO* UserService::runIntentDAO(int usersId, bool create) {
    // The intent file's path is the link file's path with "_run" appended.
    const std::string path = userPath(DB::kPathCalendarLinkDb, usersId) + kRunIntentSuffix;
    // Runs that change nothing in the groupware never make the file.
    if (!create && !boost::filesystem::exists(path)) return nullptr;
    runIntentDAO_.setPath(path);
    return &runIntentDAO_;
}

void UserService::noteRunIntent(int usersId, const std::string& kind, const std::string& id) {
    RunNote note;
    note.id = id;
    // An id-only note leaves stamp, sent, pearType and mapKey empty.
    noteRunIntent(usersId, kind, note);
}

void UserService::noteRunIntent(int usersId, const std::string& kind, const RunNote& note) {
    clx::unique_lock lock(getMutex());
    // create is true, so the first note makes the file.
    DB::CalendarLinkDAO& dao = *runIntentDAO(usersId, true);
    DB::CalendarLink row;
    row.status = DB::kStatusInUse;
    row.users_id = usersId;
    row.link_id = note.id;
    row.link_type = kRunType;
    // An empty map key is stored as kRunType, and getRunNotes turns that value back into an empty
    // string: "" is written as "RUN" and read back as "".
    row.pear_type = note.mapKey.empty() ? kRunType : note.mapKey;
    // The kind goes into pear_id so that findByPearId(usersId, kRunType, kind) selects a single
    // kind.
    row.pear_id = kind;
    row.update_tz = note.stamp;
    row.start_tz = note.sent;
    row.end_tz = note.pearType;
    // Each note commits in its own transaction, so it is on disk before the caller goes on.
    dao.inTransaction([&] { dao.insert(row); });
    // Lets clearRunIntents skip the file entirely when nothing was noted.
    intentsNoted_ = true;
}

DB::IdList UserService::getRunIntents(int usersId, const std::string& kind) {
    DB::IdList ids;
    for (const RunNote& note : getRunNotes(usersId, kind)) ids.push_back(note.id);
    return ids;
}

std::vector<UserService::RunNote> UserService::getRunNotes(int usersId, const std::string& kind) {
    clx::unique_lock lock(getMutex());
    std::vector<RunNote> notes;
    DB::CalendarLinkDAO* dao = runIntentDAO(usersId, false);
    // A missing file means no notes, and it is not created just to ask.
    if (dao == nullptr) return notes;
    const DB::CalendarLinkListPtr rows = dao->findByPearId(usersId, kRunType, kind);
    for (const auto& row : *rows)
        notes.push_back(RunNote{row->link_id, row->update_tz, row->start_tz, row->end_tz,
                                row->pear_type == kRunType ? std::string() : row->pear_type});
    // Notes found in a file left from before this instance existed also set the flag, so
    // clearRunIntents will empty them.
    intentsNoted_ = intentsNoted_ || !notes.empty();
    return notes;
}

void UserService::clearRunIntents(int usersId) {
    clx::unique_lock lock(getMutex());
    // Nothing noted or read since the last emptying: no file is opened and nothing is written.
    if (!intentsNoted_) return;
    DB::CalendarLinkDAO* dao = runIntentDAO(usersId, false);
    if (dao != nullptr)
        dao->inTransaction([&] {
            // All three kinds are removed in one transaction.
            dao->removeByPearId(DB::IdList{kIntentAdd, kIntentDelete, kIntentChange}, usersId, kRunType);
        });
    intentsNoted_ = false;
}

bool UserService::hasRunNotes(int usersId) {
    // Each getRunNotes call takes the lock on its own; the search stops at the first kind that has
    // notes.
    for (const char* kind : {kIntentAdd, kIntentDelete, kIntentChange})
        if (!getRunNotes(usersId, kind).empty()) return true;
    return false;
}

int UserService::discardRunNotes(int usersId) {
    clx::unique_lock lock(getMutex());
    DB::CalendarLinkDAO* dao = runIntentDAO(usersId, false);
    if (dao == nullptr) return 0;
    int discarded = 0;
    // Counting and removal share one transaction; with 2 ADD and 1 CHANGE rows it removes them and
    // returns 3.
    dao->inTransaction([&] {
        for (const char* kind : {kIntentAdd, kIntentDelete, kIntentChange})
            discarded += static_cast<int>(dao->findByPearId(usersId, kRunType, kind)->size());
        if (discarded > 0) dao->removeByPearId(DB::IdList{kIntentAdd, kIntentDelete, kIntentChange}, usersId, kRunType);
    });
    intentsNoted_ = false;
    return discarded;
}

void UserService::detachRunCalendar() {
    // Takes the current connection as it stands, without re-pointing the object.
    sqlitepp::SqliteConnection& connection = calendarLinkDAO_.currentConnection();
    // Cleared first, so the run counts as ended even when the connection is already closed or the
    // detach fails.
    runUsersId_ = 0;
    // A closed connection holds no attachment.
    if (!connection.isOpen()) return;
    try {
        connection.executeStatement(std::string("DETACH DATABASE ") + kRunCalendar);
    } catch (const sqlitepp::SqliteException&) {
        // Closing drops the attachment, so the next run can attach again.
        connection.close();
    }
}

bool UserService::hasLinks(int usersId) {
    clx::unique_lock lock(getMutex());
    DB::CalendarLinkDAO& dao = getCalendarLinkDAO(usersId);
    DB::IdList ids;
    // Checks the calendar side and then the cybozu side, returning as soon as one has link ids.
    for (const DB::LinkSide side : {DB::LinkSide::kCalendar, DB::LinkSide::kCybozu}) {
        dao.findLinkIds(DB::linkTypeText(side), usersId, ids);
        if (!ids.empty()) return true;
    }
    return false;
}

DB::CalendarLinkPtr UserService::getCalendarLinkByLinkId(int usersId, const std::string& type,
                                                         const std::string& linkId) {
    clx::unique_lock lock(getMutex());
    return getCalendarLinkDAO(usersId).findByLinkId(usersId, type, linkId);
}

DB::CalendarLinkListPtr UserService::getCalendarLinkByPearId(int usersId, const std::string& type,
                                                             const std::string& pearId) {
    clx::unique_lock lock(getMutex());
    return getCalendarLinkDAO(usersId).findByPearId(usersId, type, pearId);
}

void UserService::saveCalendarLink(const DB::CalendarLink& link) {
    clx::unique_lock lock(getMutex());
    // A link with users_id 0 is dropped before any path is resolved.
    if (link.users_id == 0) return;
    DB::CalendarLinkDAO& dao = getCalendarLinkDAO(link.users_id);
    dao.inTransaction([&] {
        if (link.id != 0)
            dao.update(link);
        else
            dao.insert(link);
    });
}

void UserService::removeCalendarLink(int usersId, int id) {
    clx::unique_lock lock(getMutex());
    DB::CalendarLinkDAO& dao = getCalendarLinkDAO(usersId);
    // The id is checked before any transaction opens.
    DB::CalendarLinkDAO::checkRowId(id);
    dao.inTransaction([&] { dao.remove(id); });
}

void UserService::removeCalendarLinkByLinkId(const std::string& linkId, int usersId, const std::string& type) {
    // Wraps the single id in a one-element list; the lock is taken by the list form.
    removeCalendarLinksByLinkIds(DB::IdList{linkId}, usersId, type);
}

void UserService::removeCalendarLinkByPearId(const std::string& pearId, int usersId, const std::string& type) {
    removeCalendarLinksByPearIds(DB::IdList{pearId}, usersId, type);
}

void UserService::removeCalendarLinksByLinkIds(const DB::IdList& linkIds, int usersId, const std::string& type) {
    clx::unique_lock lock(getMutex());
    DB::CalendarLinkDAO& dao = getCalendarLinkDAO(usersId);
    DB::CalendarLinkDAO::checkIds(linkIds);
    dao.inTransaction([&] { dao.removeByLinkId(linkIds, usersId, type); });
}

void UserService::removeCalendarLinksByPearIds(const DB::IdList& pearIds, int usersId, const std::string& type) {
    clx::unique_lock lock(getMutex());
    DB::CalendarLinkDAO& dao = getCalendarLinkDAO(usersId);
    DB::CalendarLinkDAO::checkIds(pearIds);
    dao.inTransaction([&] { dao.removeByPearId(pearIds, usersId, type); });
}

DB::UserDAO& UserService::getUserDAO(int usersId) {
    // Repointed on every call, unlike the calendar and link objects, which go through pointAt.
    userDAO_.setPath(userPath(DB::kPathUserDb, usersId));
    return userDAO_;
}

DB::DesknetsUserDAO& UserService::getDesknetsUserDAO(int usersId) {
    desknetsUserDAO_.setPath(userPath(DB::kPathCybozuUserDb, usersId));
    return desknetsUserDAO_;
}

template <class Dao, class Prepare>
Dao& UserService::pointAt(Dao& dao, PathMemo& memo, int code, int usersId, Prepare prepare) {
    // Read fresh on each call, so a home changed through the service manager fails the match
    // below.
    std::string home = DB::Path::getHomePath();
    // Reuse needs all four: an open connection, the same user, the same home, and the object still
    // on the memo's path; the last catches another caller having pointed it elsewhere.
    if (dao.currentConnection().isOpen() && memo.usersId == usersId && memo.home == home && dao.getPath() == memo.path)
        return dao;
    // prepare runs before the new path is resolved; for the link object it sets the table
    // requirement.
    prepare();
    memo.path = userPath(code, usersId);
    memo.home = std::move(home);
    memo.usersId = usersId;
    dao.setPath(memo.path);
    return dao;
}

DB::CalendarDAO& UserService::getCalendarDAO(int usersId) {
    return pointAt(calendarDAO_, calendarPath_, DB::kPathCalendarDb, usersId, [] {});
}

DB::CalendarLinkDAO& UserService::getCalendarLinkDAO(int usersId) {
    // The link table is marked required according to whether the user's calendar row is stored.
    return pointAt(calendarLinkDAO_, calendarLinkPath_, DB::kPathCalendarLinkDb, usersId,
                   [&] { calendarLinkDAO_.requireTable(calendarStored(usersId)); });
}

bool UserService::calendarStored(int usersId) {
    boost::system::error_code unknown;
    // The error_code overload turns a filesystem error into "not stored" instead of an exception.
    if (!boost::filesystem::exists(userPath(DB::kPathCalendarDb, usersId), unknown)) return false;
    // This may re-point calendarDAO_ and its memo while the link object is being prepared.
    return getCalendarDAO(usersId).existsWhere(format("users_id=%d", usersId), "calendar");
}

}  // namespace Service
}  // namespace Orvy
