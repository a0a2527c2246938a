/*
 * Checks three table readers against throwaway SQLite files: the users reader (insert, lookup,
 * update, listing), the user reader that picks one row, and the credentials reader that deciphers
 * a stored password. Each test gets a fresh temporary folder from the fixture. Rows are placed
 * either through the reader under test or with raw SQL, so that column positions and stored values
 * are under the test's control. A reader is pointed at its file with setPath before any lookup
 * that should reach a database.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "db/DaoExceptions.hpp"
#include "db/DesknetsUserDAO.hpp"
#include "db/UserDAO.hpp"
#include "db/UsersDAO.hpp"
#include "platform/Sleeper.hpp"
#include "support/DbTempFolder.hpp"

using namespace Orvy::DB;

namespace {

// Members are initialized in declaration order, so pauses exists before the sleeper's callback,
// which captures this and appends each requested pause in milliseconds to it.
class UserTables : public ::testing::Test {
protected:
    dbtest::DbTempFolder folder;
    std::vector<unsigned int> pauses;
    platform::ScopedSleeper sleeper{[this](unsigned int ms) { pauses.push_back(ms); }};
};

TEST_F(UserTables, FindByIdBelowOneRaisesWithoutTouchingAFile) {
    UsersDAO dao;
    // Both ids are below one, and no path has been set on the reader.
    for (int id : {0, -3}) {
        try {
            dao.findById(id);
            FAIL();
        } catch (const SelectException& e) {
            // The exception text is compared exactly.
            EXPECT_STREQ("ID IS NULL", e.what());
        }
    }
    // The rejected lookups leave the folder empty, so no database file was created.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(UserTables, UsersInsertFindAndUpdateKeepsDnUserId) {
    UsersDAO dao;
    dao.setPath(folder.file("users"));
    // An empty table yields a non-null object with id 0 rather than an exception.
    EXPECT_EQ(0, dao.findById(1)->id);
    Users users;
    users.status = 20;
    users.trigger = 4;  // not written by an insert
    users.dn_user_id = 77;
    dao.insert(users);
    auto found = dao.findById(1);
    EXPECT_EQ(1, found->id);
    EXPECT_EQ(20, found->status);
    // Insert leaves trigger at 0 even though the object carried 4.
    EXPECT_EQ(0, found->trigger);
    EXPECT_EQ(77, found->dn_user_id);
    // A new row starts at version 1, and both timestamps are 19 characters long and equal.
    EXPECT_EQ(1, found->version_no);
    EXPECT_EQ(19u, found->register_datetime.size());
    EXPECT_EQ(found->register_datetime, found->update_datetime);

    found->status = 11;
    found->trigger = 3;
    found->dn_user_id = 99;
    dao.update(*found);
    auto updated = dao.findById(1);
    EXPECT_EQ(11, updated->status);
    EXPECT_EQ(3, updated->trigger);
    // Update writes status and trigger but keeps the dn_user_id stored by the insert (77, not 99).
    EXPECT_EQ(77, updated->dn_user_id);

    dao.insert(users);
    dbtest::RawDb raw(folder.file("users"));
    // The second insert got id 2; giving it status -1 directly keeps it out of findAll, which then
    // lists only row 1.
    raw.exec("UPDATE users SET status=-1 WHERE id=2");
    auto all = dao.findAll();
    ASSERT_EQ(1u, all->size());
    EXPECT_EQ(1, (*all)[0]->id);
}

// The reader maps columns by position: id, status, users_id, calendar_id, calendar_password,
// calendar_url, calendar_auth_type, version_no.
TEST_F(UserTables, UserRowIsTheFirstWithStatusTenMappedByColumnPosition) {
    UserDAO dao;
    dao.setPath(folder.file("user"));
    // An empty table yields an object with id 0 and an empty URL.
    auto none = dao.findUser();
    EXPECT_EQ(0, none->id);
    EXPECT_EQ("", none->calendar_url);
    dbtest::RawDb raw(folder.file("user"));
    // Row 1 has status 9 and is skipped; row 3 also has status 10 but comes after row 2, so row 2
    // is the one returned.
    raw.exec("INSERT INTO user VALUES(1,9,5,'old','pw0','http://old',1,NULL)");
    raw.exec("INSERT INTO user VALUES(2,10,5,'cid','cpw','http://cal',2,3)");
    raw.exec("INSERT INTO user VALUES(3,10,5,'later','x','http://later',1,NULL)");
    auto user = dao.findUser();
    EXPECT_EQ(2, user->id);
    EXPECT_EQ(10, user->status);
    EXPECT_EQ(5, user->users_id);
    EXPECT_EQ("cid", user->calendar_id);
    EXPECT_EQ("cpw", user->calendar_password);
    EXPECT_EQ("http://cal", user->calendar_url);
    EXPECT_EQ(2, user->calendar_auth_type);
    EXPECT_EQ(3, user->version_no);
}

TEST_F(UserTables, TheCredentialsRowWithTheLowestIdIsReadWithItsPasswordDeciphered) {
    DesknetsUserDAO dao;
    // With no path set and id 0, the lookup raises.
    EXPECT_THROW(dao.findByUsersId(0), SelectException);
    dao.setPath(folder.file("cybozu_user"));
    // No row for users_id 5 yet, so the result has id 0.
    EXPECT_EQ(0, dao.findByUsersId(5)->id);
    dbtest::RawDb raw(folder.file("cybozu_user"));
    // This row is inserted first, but row 2 has the lower id and wins; row 3 belongs to users_id 6
    // and is ignored.
    raw.exec("INSERT INTO cybozu_user VALUES(4,5,30,'later','','n2','m2','r2','s2',0)");
    // The password is stored as bytes cast to text; with the reader's default key it must decipher
    // to the expected plain text.
    raw.exec(
        "INSERT INTO cybozu_user VALUES(2,5,31,'login',CAST(X'4ed232d4eef6' AS TEXT),'name','mail','rss','stoken',"
        "1)");
    raw.exec("INSERT INTO cybozu_user VALUES(3,6,32,'other','','n','m','r','s',0)");
    auto user = dao.findByUsersId(5);
    EXPECT_EQ(2, user->id);
    EXPECT_EQ(5, user->users_id);
    EXPECT_EQ(31, user->cb_user_id);
    EXPECT_EQ("login", user->login_id);
    EXPECT_EQ("secret", user->password);
    EXPECT_EQ("name", user->name);
    EXPECT_EQ("mail", user->mail_address);
    EXPECT_EQ("rss", user->rss_id);
    EXPECT_EQ("stoken", user->stoken);
    EXPECT_EQ(1, user->authority);

    // Changing the key changes the deciphered result, so each read uses the key currently set.
    dao.setPasswordKey("another key of 16+ bytes");
    EXPECT_NE("secret", dao.findByUsersId(5)->password);
}

TEST_F(UserTables, NullCredentialColumnsReadAsEmpty) {
    DesknetsUserDAO dao;
    dao.setPath(folder.file("cybozu_user"));
    dbtest::RawDb raw(folder.file("cybozu_user"));
    // Only users_id is given, so the id is assigned as 1 and the other columns are NULL, which
    // read as an empty string and 0.
    raw.exec("INSERT INTO cybozu_user(users_id) VALUES(5)");
    auto user = dao.findByUsersId(5);
    EXPECT_EQ(1, user->id);
    EXPECT_EQ("", user->password);
    EXPECT_EQ(0, user->authority);
}

}  // namespace
