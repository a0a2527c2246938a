/*
 * Tests UserService, which reaches per-user SQLite files under the home tree through one DAO per
 * table and adds runs on top. beginRun starts a user's run and reports whether that user's
 * previous run ended early. The run's link changes and its calendar row are then committed
 * together by commitRun or dropped by abandonRun. Run notes are kept in a separate
 * calendar_link_run file. They are committed at once and outlive the service object and an early
 * end, until they are cleared or discarded. The fixture gives each test a fresh home tree, and
 * several tests also expect its pauses to stay empty.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/CodePage.hpp"
#include "db/DaoExceptions.hpp"
#include "db/UserService.hpp"
#include "support/HomeTreeFixture.hpp"

using namespace Orvy;
using Orvy::Service::UserService;

namespace {

class UserServiceCalls : public dbtest::HomeTreeFixture {
protected:
    // Builds a link row with status 10 and a fixed pear type. The id stays as constructed, so
    // saving the row inserts it.
    DB::CalendarLink link(int usersId, const std::string& type, const std::string& linkId, const std::string& pearId) {
        DB::CalendarLink l;
        l.status = 10;
        l.users_id = usersId;
        l.link_type = type;
        l.link_id = linkId;
        l.pear_type = "CYBOZU";
        l.pear_id = pearId;
        return l;
    }
    UserService service;
};

TEST_F(UserServiceCalls, SaveUsersInsertsForIdZeroAndUpdatesOtherwise) {
    DB::Users users;
    users.status = 20;
    users.dn_user_id = 3;
    service.saveUsers(users);
    // Id 0 means insert, and the first row gets id 1. Saving the row read back, with its id,
    // updates it in place, so the count stays at 1.
    auto saved = service.getUsers(1);
    EXPECT_EQ(20, saved->status);
    EXPECT_TRUE(std::filesystem::exists(veskFile("data/users/users")));

    saved->status = 11;
    saved->trigger = 2;
    service.saveUsers(*saved);
    EXPECT_EQ(11, service.getUsers(1)->status);
    EXPECT_EQ(2, service.getUsers(1)->trigger);
    EXPECT_EQ(1u, service.getAllUsers()->size());
    // An id without a row gives an object with id 0, while id 0 itself is refused as an argument.
    EXPECT_EQ(0, service.getUsers(7)->id);
    EXPECT_THROW(service.getUsers(0), DB::SelectException);
}

TEST_F(UserServiceCalls, PerUserFilesLieInTheUsersFolder) {
    // Reads for user 5 create that user's files under data/users/5, even when they find no rows.
    EXPECT_EQ(0, service.getUser(5)->id);
    EXPECT_EQ(0, service.getCalendar(5)->id);
    EXPECT_EQ(0, service.getCalendarLinkByLinkId(5, "ICALENDAR", "k")->id);
    for (const char* name : {"user", "calendar", "calendar_link"}) {
        EXPECT_TRUE(std::filesystem::exists(veskFile(std::string("data/users/5/") + name))) << name;
    }
}

// Once the user's calendar row is stored, the link file holds its pairs: an emptied one lost them
// and is damage. Before that, a link file without its table is only a first run's new file.
TEST_F(UserServiceCalls, AnEmptiedLinkFileIsDamageOnlyOnceTheCalendarRowIsStored) {
    // User 6 has a calendar row and user 7 has none. Both get a zero-length link file, which
    // SQLite opens as an empty database with no tables.
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "calendar row stored" : "no calendar row");
        const int usersId = stored ? 6 : 7;
        if (stored) {
            DB::Calendar calendar;
            calendar.users_id = usersId;
            calendar.status = 1;
            service.saveCalendar(calendar);
        }
        const std::string linkFile = veskFile("data/users/" + std::to_string(usersId) + "/calendar_link");
        std::filesystem::create_directories(std::filesystem::path(linkFile).parent_path());
        frametest::writeFile(linkFile, "");
        if (stored) {
            // With the calendar row stored, the missing table counts as damage. Without the row,
            // the read finds nothing and raises no error.
            EXPECT_THROW(service.getCalendarLinkByLinkId(usersId, "ICALENDAR", "k"), DB::DamagedFileException);
            EXPECT_EQ(0u, frametest::readFile(linkFile).size()) << "left as found";
        } else {
            EXPECT_EQ(0, service.getCalendarLinkByLinkId(usersId, "ICALENDAR", "k")->id);
        }
    }
}

TEST_F(UserServiceCalls, MissingCredentialsGiveIdZeroWithTheAskedUsersId) {
    // users_id is filled from the argument even when no row exists.
    auto user = service.getDesknetsUser(5);
    EXPECT_EQ(0, user->id);
    EXPECT_EQ(5, user->users_id);
}

TEST_F(UserServiceCalls, PasswordKeyComesFromTheSettingsWithTheBuiltInDefault) {
    service.getDesknetsUser(5);
    dbtest::RawDb raw(veskFile("data/users/5/cybozu_user"));
    // The stored password is raw enciphered bytes stored as text. With no settings file, the
    // built-in key deciphers it.
    raw.exec("INSERT INTO cybozu_user(users_id,login_id,password) VALUES(5,'u',CAST(X'4ed232d4eef6' AS TEXT))");
    EXPECT_EQ("secret", service.getDesknetsUser(5)->password);

    // PASSWORD_KEY is read despite the spaces around '=' and the CRLF line ends. It replaces the
    // default, so the same 6 bytes decipher to other text of the same length.
    writeIni("[SETTINGS]\r\nPASSWORD_KEY = 0123456789abcdefXYZ\r\n");
    std::string withOtherKey = service.getDesknetsUser(5)->password;
    EXPECT_NE("secret", withOtherKey);
    EXPECT_EQ(6u, withOtherKey.size());

    // An empty PASSWORD_KEY falls back to the built-in key.
    writeIni("[SETTINGS]\nPASSWORD_KEY =\n");
    EXPECT_EQ("secret", service.getDesknetsUser(5)->password);
}

TEST_F(UserServiceCalls, CalendarIsInsertedThenUpdatedAndIgnoredWithoutUsersId) {
    DB::Calendar calendar;
    calendar.status = 1;
    calendar.data = "BEGIN:VCALENDAR";
    service.saveCalendar(calendar);
    // Without users_id the save is skipped entirely, so not even the users folder exists
    // afterwards.
    EXPECT_FALSE(std::filesystem::exists(veskFile("data/users")));

    calendar.users_id = 5;
    service.saveCalendar(calendar);
    auto stored = service.getCalendar(5);
    // The first insert gets id 1. Saving the row read back updates cache and leaves data as it was
    // stored.
    EXPECT_EQ(1, stored->id);
    stored->cache = "<cache/>";
    service.saveCalendar(*stored);
    EXPECT_EQ("<cache/>", service.getCalendar(5)->cache);
    EXPECT_EQ("BEGIN:VCALENDAR", service.getCalendar(5)->data);
}

TEST_F(UserServiceCalls, TwoCalendarRowsRaiseTheJapaneseMessage) {
    // The first read creates the table, so the raw rows can be added to it.
    service.getCalendar(5);
    dbtest::RawDb raw(veskFile("data/users/5/calendar"));
    raw.exec("INSERT INTO calendar(users_id) VALUES(5)");
    raw.exec("INSERT INTO calendar(users_id) VALUES(5)");
    try {
        service.getCalendar(5);
        FAIL();
    } catch (const DB::SelectException& e) {
        EXPECT_EQ(utf8ToSjis("2つ以上のデータを取得しました"), e.what());
    }
    try {
        service.getCalendar(0);
        FAIL();
    } catch (const DB::SelectException& e) {
        EXPECT_EQ(utf8ToSjis("引数が不正です。"), e.what());
    }
}

TEST_F(UserServiceCalls, UpdateOfAVanishedCalendarRowIsRolledBackAndTheNextSaveWorks) {
    DB::Calendar calendar;
    calendar.users_id = 5;
    calendar.id = 9;
    try {
        service.saveCalendar(calendar);
        FAIL();
    } catch (const DB::UpdateException& e) {
        // Id 9 names no row, so the update raises UpdateException with an empty text. The
        // transaction it opened is rolled back, and the next insert gets id 1.
        EXPECT_STREQ("", e.what());
    }
    EXPECT_FALSE(service.getCalendarDAO(5).getConnection().inTransaction());
    calendar.id = 0;
    service.saveCalendar(calendar);
    EXPECT_EQ(1, service.getCalendar(5)->id);
    EXPECT_TRUE(pauses.empty());
}

TEST_F(UserServiceCalls, LinkRowsAreSavedFoundAndRemovedThroughTheService) {
    service.saveCalendarLink(link(0, "ICALENDAR", "ignored", "1"));
    service.saveCalendarLink(link(5, "ICALENDAR", "a", "1"));
    service.saveCalendarLink(link(5, "ICALENDAR", "b", "1"));
    service.saveCalendarLink(link(5, "ICALENDAR", "c", "2"));
    service.saveCalendarLink(link(5, "ICALENDAR", "d", "3"));
    auto a = service.getCalendarLinkByLinkId(5, "ICALENDAR", "a");
    a->start_tz = "20140201";
    service.saveCalendarLink(*a);
    EXPECT_EQ("20140201", service.getCalendarLinkByLinkId(5, "ICALENDAR", "a")->start_tz);
    // Pear id "1" belongs to links a and b, so two rows are found.
    EXPECT_EQ(2u, service.getCalendarLinkByPearId(5, "ICALENDAR", "1")->size());

    service.removeCalendarLinkByLinkId("a", 5, "ICALENDAR");
    service.removeCalendarLinkByPearId("2", 5, "ICALENDAR");
    service.removeCalendarLink(5, service.getCalendarLinkByLinkId(5, "ICALENDAR", "d")->id);
    DB::IdList left;
    service.getCalendarLinkDAO(5).findLinkIds("ICALENDAR", 5, left);
    // Removing a by link id, c by pear id 2 and d by row id leaves only b.
    EXPECT_EQ(DB::IdList{"b"}, left);
    // Removing by a list of pear ids takes b, the last row with pear id 1.
    service.removeCalendarLinksByPearIds({"1"}, 5, "ICALENDAR");
    left.clear();
    service.getCalendarLinkDAO(5).findLinkIds("ICALENDAR", 5, left);
    EXPECT_TRUE(left.empty());
}

// A run's link rows and its calendar row are stored together or not at all; a run that never
// committed is reported to the next one.
TEST_F(UserServiceCalls, RunCommitsLinkRowsAndCalendarRowTogetherOrNeither) {
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit);
        const int usersId = commit ? 5 : 6;
        // false means this user has no earlier run that ended early.
        EXPECT_FALSE(service.beginRun(usersId));
        service.saveCalendarLink(link(usersId, "ICALENDAR", "k", "s"));
        service.removeCalendarLinkByLinkId("k", usersId, "CYBOZU");
        {
            // The link saved above is still inside the run's open transaction, so a separate
            // reader does not see it.
            dbtest::RawDb other(veskFile("data/users/" + std::to_string(usersId) + "/calendar_link"));
            EXPECT_EQ(1, other.count("SELECT count(*) FROM calendar_link")) << "only the mark is committed yet";
        }
        DB::Calendar calendar;
        calendar.status = 1;
        calendar.users_id = usersId;
        calendar.data = "stored by the run";
        if (commit)
            service.commitRun(calendar, false);
        else
            service.abandonRun();
        const int expectedLinks = commit ? 1 : 0;
        // After a commit both the link and the calendar data are present. After abandonRun neither
        // is.
        EXPECT_EQ(expectedLinks, service.getCalendarLinkByLinkId(usersId, "ICALENDAR", "k")->id == 0 ? 0 : 1);
        EXPECT_EQ(commit ? "stored by the run" : "", service.getCalendar(usersId)->data);
        EXPECT_EQ(!commit, service.beginRun(usersId)) << "the next run learns whether this one ended early";
        DB::CalendarPtr row = service.getCalendar(usersId);
        row->users_id = usersId;
        // Committing ends the early-end state, so the following beginRun returns false. The
        // closing abandonRun ends that run, and the next pass uses another user id.
        service.commitRun(*row, false);
        EXPECT_FALSE(service.beginRun(usersId));
        service.abandonRun();
    }
}

// The groupware changes a run notes are committed before their requests go, while the run's own
// transaction holds the link file, and stay after a run that ended early until one has finished.
TEST_F(UserServiceCalls, RunIntentsAreCommittedAtOnceAndStayUntilCleared) {
    const std::string file = veskFile("data/users/5/calendar_link_run");
    EXPECT_FALSE(service.beginRun(5));
    EXPECT_TRUE(service.getRunIntents(5, UserService::kIntentAdd).empty());
    // Before any note is written, the run file does not exist.
    EXPECT_FALSE(std::filesystem::exists(file)) << "a run that changes nothing in the groupware makes no file";
    service.saveCalendarLink(link(5, "ICALENDAR", "k", "s"));
    // Notes are committed to the run file at once, apart from the link file's open transaction, so
    // a second connection sees all three as RUN rows.
    service.noteRunIntent(5, UserService::kIntentAdd, "u:b");
    service.noteRunIntent(5, UserService::kIntentDelete, "12");
    service.noteRunIntent(5, UserService::kIntentAdd, "u:a");
    {
        dbtest::RawDb other(file);
        EXPECT_EQ(3, other.count("SELECT count(*) FROM calendar_link WHERE link_type='RUN'"));
    }
    service.abandonRun();

    UserService next;
    // A new service instance finds both the notes and the early end on disk.
    EXPECT_TRUE(next.beginRun(5));
    // Notes of one kind come back in the order they were written, u:b before u:a, not sorted.
    EXPECT_EQ((DB::IdList{"u:b", "u:a"}), next.getRunIntents(5, UserService::kIntentAdd));
    EXPECT_EQ(DB::IdList{"12"}, next.getRunIntents(5, UserService::kIntentDelete));
    EXPECT_EQ(0, next.getCalendarLinkByLinkId(5, "RUN", "u:b")->id) << "the link file holds no note";
    DB::CalendarPtr row = next.getCalendar(5);
    row->users_id = 5;
    next.commitRun(*row, false);
    // clearRunIntents empties every kind, as the checks for both kinds show.
    next.clearRunIntents(5);
    EXPECT_TRUE(next.getRunIntents(5, UserService::kIntentAdd).empty());
    EXPECT_TRUE(next.getRunIntents(5, UserService::kIntentDelete).empty());
}

// A run that failed with its notes kept says so by its mark, as one that ended early; notes that
// no mark vouches for are emptied whole, of every kind.
TEST_F(UserServiceCalls, NotesKeptByAFailedRunKeepItsMarkAndStaleNotesAreDiscardedWhole) {
    EXPECT_FALSE(service.beginRun(5));
    EXPECT_FALSE(service.hasRunNotes(5));
    service.noteRunIntent(5, UserService::kIntentAdd, "u:a");
    service.noteRunIntent(5, UserService::kIntentDelete, "12");
    service.noteRunIntent(5, UserService::kIntentChange, "13");
    EXPECT_TRUE(service.hasRunNotes(5));
    DB::CalendarPtr row = service.getCalendar(5);
    row->users_id = 5;
    // true keeps the notes and leaves the mark, so the next beginRun reports an early end.
    service.commitRun(*row, true);
    EXPECT_TRUE(service.beginRun(5));
    // A normal commit clears the mark but leaves the three notes in place.
    service.commitRun(*row, false);

    UserService next;
    EXPECT_FALSE(next.beginRun(5));
    // This run begins with no early end, so no mark vouches for the notes. discardRunNotes removes
    // all three kinds and returns 3, and 0 when called again.
    EXPECT_EQ(3, next.discardRunNotes(5));
    EXPECT_FALSE(next.hasRunNotes(5));
    EXPECT_EQ(0, next.discardRunNotes(5));
    next.abandonRun();
}

// What an addition or a change sent stays with its note; a note written before these were kept
// (an older file's row) reads with them empty, and a change is cleared like the others.
TEST_F(UserServiceCalls, RunNotesKeepWhatWasSentAndOlderNotesReadWithoutIt) {
    EXPECT_FALSE(service.beginRun(5));
    // RunNote fields in order are id, stamp, sent, pear type and map key, as the reads below
    // confirm.
    service.noteRunIntent(5, UserService::kIntentAdd,
                          UserService::RunNote{"u:a", "20261201T000000Z", "0123abcd", "SINGLE_TO_MULTI", "u:a"});
    service.noteRunIntent(5, UserService::kIntentChange,
                          UserService::RunNote{"17", "20261202T000000Z", "ffff", "", "u:a"});
    service.abandonRun();
    {
        dbtest::RawDb older(veskFile("data/users/5/calendar_link_run"));
        // An older-layout row keeps its kind in pear_id ('ADD') and has no stamp, sent text or map
        // key, so these read back empty.
        older.exec(
            "INSERT INTO calendar_link (status,users_id,link_id,link_type,pear_id,pear_type) "
            "VALUES(10,5,'u:old','RUN','ADD','RUN')");
    }

    UserService next;
    EXPECT_TRUE(next.beginRun(5));
    const auto added = next.getRunNotes(5, UserService::kIntentAdd);
    ASSERT_EQ(2u, added.size());
    // Notes in the newer layout and the older row come back in insertion order.
    EXPECT_EQ("u:a", added[0].id);
    EXPECT_EQ("20261201T000000Z", added[0].stamp);
    EXPECT_EQ("0123abcd", added[0].sent);
    EXPECT_EQ("SINGLE_TO_MULTI", added[0].pearType);
    EXPECT_EQ("u:old", added[1].id);
    EXPECT_EQ("", added[1].stamp);
    EXPECT_EQ("", added[1].sent);
    EXPECT_EQ("", added[1].mapKey);
    const auto changed = next.getRunNotes(5, UserService::kIntentChange);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ("17", changed[0].id);
    EXPECT_EQ("ffff", changed[0].sent);
    EXPECT_EQ("u:a", changed[0].mapKey);
    DB::CalendarPtr row = next.getCalendar(5);
    row->users_id = 5;
    next.commitRun(*row, false);
    next.clearRunIntents(5);
    EXPECT_TRUE(next.getRunNotes(5, UserService::kIntentAdd).empty());
    EXPECT_TRUE(next.getRunNotes(5, UserService::kIntentChange).empty());
}

TEST_F(UserServiceCalls, ArgumentChecksFailBeforeBegin) {
    service.saveCalendarLink(link(5, "ICALENDAR", "a", "1"));
    // Empty id lists and row id 0 are refused with UpdateException. An update of the missing id 42
    // fails too and leaves no open transaction.
    EXPECT_THROW(service.removeCalendarLinksByLinkIds({}, 5, "ICALENDAR"), DB::UpdateException);
    EXPECT_THROW(service.removeCalendarLinksByPearIds({}, 5, "ICALENDAR"), DB::UpdateException);
    EXPECT_THROW(service.removeCalendarLink(5, 0), DB::UpdateException);
    DB::CalendarLink missing = link(5, "ICALENDAR", "x", "y");
    missing.id = 42;
    EXPECT_THROW(service.saveCalendarLink(missing), DB::UpdateException);
    EXPECT_FALSE(service.getCalendarLinkDAO(5).getConnection().inTransaction());
    service.saveCalendarLink(link(5, "ICALENDAR", "b", "2"));
    // b gets id 2, after a's 1: none of the refused calls added a row.
    EXPECT_EQ(2, service.getCalendarLinkByLinkId(5, "ICALENDAR", "b")->id);
    EXPECT_TRUE(pauses.empty());
}

TEST_F(UserServiceCalls, HolderOfTheMutexCanCallTheService) {
    // This thread holds the service's mutex while it calls the service, and the call must return
    // rather than block.
    clx::unique_lock held(service.getMutex());
    EXPECT_EQ(0, service.getCalendarLinkByLinkId(5, "ICALENDAR", "k")->id);
}

}  // namespace
