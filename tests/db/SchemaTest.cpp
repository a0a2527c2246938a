/*
 * Checks each DAO's table name and its CREATE TABLE text, and checks that the table it makes on
 * disk is stored with that same text. One instance of every DAO is held through the common base,
 * so a single loop can drive them all. Each DAO is pointed at its own file in a temporary folder.
 * A raw connection then reads the schema text back from sqlite_master and compares it with the
 * DAO's text character for character, including spacing and column order, so any edit to a table
 * text fails here.
 */
#include <gtest/gtest.h>

#include <memory>

#include "db/AuthDAO.hpp"
#include "db/CalendarDAO.hpp"
#include "db/CalendarLinkDAO.hpp"
#include "db/DesknetsUserDAO.hpp"
#include "db/LogDAO.hpp"
#include "db/SessionDAO.hpp"
#include "db/SystemDAO.hpp"
#include "db/UserDAO.hpp"
#include "db/UsersDAO.hpp"
#include "support/DbTempFolder.hpp"

using namespace Orvy::DB;

namespace {

// Other programs share these files: the texts must stay exactly as they are.
TEST(Schema, EveryTableIsCreatedWithItsExactText) {
    struct Case {
        // Holding each DAO through AbstractBaseDAO lets the loop call tableName, createTableSql
        // and setPath on all of them alike.
        std::shared_ptr<AbstractBaseDAO> dao;
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {std::make_shared<SystemDAO>(), "system",
         "CREATE TABLE system(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 1, code TEXT UNIQUE, value "
         "TEXT, version_no INTEGER);"},
        {std::make_shared<UsersDAO>(), "users",
         "CREATE TABLE users (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, trigger INTEGER NOT NULL "
         "DEFAULT 0, dn_user_id INTEGER NOT NULL, register_datetime TEXT NOT NULL, update_datetime TEXT NOT NULL, "
         "version_no INTEGER DEFAULT 1)"},
        {std::make_shared<UserDAO>(), "user",
         "CREATE TABLE user(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id INTEGER NOT NULL, "
         "calendar_id TEXT, calendar_password TEXT, calendar_url TEXT, calendar_auth_type INTEGER NOT NULL DEFAULT 1, "
         "version_no INTEGER)"},
        {std::make_shared<AuthDAO>(), "auth",
         "CREATE TABLE auth(  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL, access_token TEXT, expires_in TEXT, "
         "refresh_token TEXT, token_type TEXT)"},
        {std::make_shared<DesknetsUserDAO>(), "cybozu_user",
         "CREATE TABLE cybozu_user (  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL DEFAULT 0, cb_user_id INTEGER "
         "NOT NULL DEFAULT 0, login_id TEXT, password TEXT, name TEXT, mail_address TEXT, rss_id TEXT, stoken TEXT, "
         "authority INTEGER)"},
        {std::make_shared<CalendarDAO>(), "calendar",
         "CREATE TABLE calendar(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id INTEGER NOT "
         "NULL, data TEXT, cache TEXT, register_datetime TEXT, update_datetime TEXT, version_no INTEGER)"},
        {std::make_shared<CalendarLinkDAO>(), "calendar_link",
         "CREATE TABLE calendar_link(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id INTEGER NOT "
         "NULL, link_id TEXT NOT NULL, link_type TEXT NOT NULL, pear_id TEXT NOT NULL, pear_type TEXT NOT NULL, "
         "update_tz TEXT, start_tz TEXT, end_tz TEXT, version_no INTEGER);"},
        {std::make_shared<LogDAO>(), "log",
         "CREATE TABLE log (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, user_id INTEGER, type INTEGER "
         "DEFAULT 0, level INTEGER DEFAULT 0, code TEXT, message TEXT, register_datetime TEXT NOT NULL, "
         "update_datetime TEXT NOT NULL, process TEXT, line INTEGER, file TEXT, function TEXT, version_no INTEGER "
         "DEFAULT 1)"},
        {std::make_shared<SessionDAO>(), "session",
         "CREATE TABLE session (  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL DEFAULT 0, session_id TEXT NOT "
         "NULL, contents TEXT)"},
    };
    dbtest::DbTempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table name must match the name used below to look the table up in sqlite_master.
        EXPECT_EQ(c.name, c.dao->tableName());
        EXPECT_EQ(c.sql, c.dao->createTableSql());
        // setPath alone leaves the table in the file: no query runs between this call and the raw
        // read below.
        c.dao->setPath(folder.file(c.name));
        dbtest::RawDb raw(folder.file(c.name));
        // sqlite_master keeps the CREATE statement as it was run, apart from the final semicolon.
        std::string stored = raw.text(std::string("SELECT sql FROM sqlite_master WHERE name='") + c.name + "'");
        std::string expected = c.sql;
        // SQLite does not store a trailing semicolon. Two texts, system and calendar_link, end in
        // one, so they are compared without it.
        if (expected.back() == ';') expected.pop_back();
        EXPECT_EQ(expected, stored);
    }
}

}  // namespace
