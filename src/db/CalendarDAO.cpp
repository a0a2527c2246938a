/*
 * Reads and writes the calendar table. Lookups by user go through readOnlyRow, with readCalendar
 * mapping the row. The two writes are static so they can run on another access object's connection
 * and table name; insert and update pass this object and its own table. Values are bound by
 * position, both datetimes come from SQLite's local clock, and an update proves its effect
 * afterwards by the connection's change count.
 */
#include "db/CalendarDAO.hpp"

#include <sqlite3.h>

#include <boost/throw_exception.hpp>

#include "db/DaoExceptions.hpp"
#include "db/DbTexts.hpp"

namespace Orvy {
namespace DB {
namespace {

// Maps a row by column position, so it relies on SELECT * returning the columns in
// createTableSql's order; a change to that order must change these indexes too.
CalendarPtr readCalendar(const sqlitepp::SqliteCursor& cursor) {
    auto calendar = std::make_shared<Calendar>();
    calendar->id = cursor.getInt(0);
    calendar->status = cursor.getInt(1);
    calendar->users_id = cursor.getInt(2);
    calendar->data = cursor.getString(3);
    calendar->cache = cursor.getString(4);
    calendar->register_datetime = cursor.getString(5);
    calendar->update_datetime = cursor.getString(6);
    calendar->version_no = cursor.getInt(7);
    return calendar;
}

}  // namespace

std::string CalendarDAO::tableName() const { return "calendar"; }

std::string CalendarDAO::createTableSql() const {
    return "CREATE TABLE calendar(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id INTEGER NOT "
           "NULL, data TEXT, cache TEXT, register_datetime TEXT, update_datetime TEXT, version_no INTEGER)";
}

CalendarPtr CalendarDAO::findByUsersId(int usersId) {
    // Ids start at 1 here: 0 or a negative id fails before any statement is made.
    if (usersId < 1) throw SelectException(dbTexts().invalidArgument);
    auto statement = createStatement("SELECT * FROM calendar WHERE users_id=?");
    statement->bindInt(1, usersId);
    return readOnlyRow<Calendar>(*statement, dbTexts().moreThanOneRow, readCalendar);
}

void CalendarDAO::insert(const Calendar& calendar) { insertVia(*this, tableName(), calendar); }

void CalendarDAO::update(const Calendar& calendar) { updateVia(*this, tableName(), calendar); }

void CalendarDAO::insertVia(AbstractBaseDAO& on, const std::string& table, const Calendar& calendar) {
    // id is left to the INTEGER PRIMARY KEY and version_no is not written; both datetimes are set
    // by SQLite when the row is written.
    auto statement = on.createStatement("INSERT INTO " + table +
                                        " (status,users_id,data,cache,register_datetime,update_datetime) "
                                        "VALUES(?,?,?,?,datetime('now','localtime'),datetime('now','localtime'))");
    statement->bindInt(1, calendar.status);
    statement->bindInt(2, calendar.users_id);
    statement->bindString(3, calendar.data);
    statement->bindString(4, calendar.cache);
    on.executeUpdate(*statement);
}

void CalendarDAO::updateVia(AbstractBaseDAO& on, const std::string& table, const Calendar& calendar) {
    // Only an id of 0 is refused before the write; any other id without a row is caught by the
    // change count after it.
    if (calendar.id == 0) BOOST_THROW_EXCEPTION(UpdateException(""));
    // Written first and checked after: a read first would hold the file's shared lock while the
    // write waits, and a writer of another process waiting for that lock would wait on us in turn.
    auto statement = on.createStatement(
        "UPDATE " + table +
        " SET status=?,users_id=?,data=?,cache=?,update_datetime=datetime('now','localtime') WHERE id=?");
    statement->bindInt(1, calendar.status);
    statement->bindInt(2, calendar.users_id);
    statement->bindString(3, calendar.data);
    statement->bindString(4, calendar.cache);
    statement->bindInt(5, calendar.id);
    on.executeUpdate(*statement);
    // No row of that id: the caller's transaction is rolled back, so nothing stays written.
    if (sqlite3_changes(on.getConnection().handle()) != 1) BOOST_THROW_EXCEPTION(UpdateException(""));
}

}  // namespace DB
}  // namespace Orvy
