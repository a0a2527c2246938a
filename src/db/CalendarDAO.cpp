#include "db/CalendarDAO.hpp"

#include <boost/throw_exception.hpp>

#include "db/DaoExceptions.hpp"
#include "db/DbTexts.hpp"
#include "db/sqlitepp/FormatSql.hpp"

namespace Orvy {
namespace DB {
namespace {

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
    if (usersId < 1) throw SelectException(dbTexts().invalidArgument);
    auto statement = createStatement("SELECT * FROM calendar WHERE users_id=?");
    statement->bindInt(1, usersId);
    return readOnlyRow<Calendar>(*statement, dbTexts().moreThanOneRow, readCalendar);
}

void CalendarDAO::insert(const Calendar& calendar) {
    auto statement = createStatement(
        "INSERT INTO calendar (status,users_id,data,cache,register_datetime,update_datetime) "
        "VALUES(?,?,?,?,datetime('now','localtime'),datetime('now','localtime'))");
    statement->bindInt(1, calendar.status);
    statement->bindInt(2, calendar.users_id);
    statement->bindString(3, calendar.data);
    statement->bindString(4, calendar.cache);
    executeUpdate(*statement);
}

void CalendarDAO::update(const Calendar& calendar) {
    std::string condition = sqlitepp::formatSql("id=%d", calendar.id);
    if (calendar.id == 0 || !existsWhere(condition, tableName())) BOOST_THROW_EXCEPTION(UpdateException(""));
    auto statement = createStatement(
        "UPDATE calendar SET status=?,users_id=?,data=?,cache=?,update_datetime=datetime('now','localtime') WHERE " +
        condition);
    statement->bindInt(1, calendar.status);
    statement->bindInt(2, calendar.users_id);
    statement->bindString(3, calendar.data);
    statement->bindString(4, calendar.cache);
    executeUpdate(*statement);
}

}  // namespace DB
}  // namespace Orvy
