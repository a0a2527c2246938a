/*
 * Keeps the calendar_link table, where each row ties a link_id to a pear_id for a user under a
 * link_type, with optional timezone texts. Lookups by one column share selectByColumn, and insert
 * and update share bindLinkColumns. The list-taking removals and checks cut their id lists into
 * slices with forEachSlice, so each statement stays within the bound-value limit. Ids are bound as
 * text, and the two indexes serve lookups by link_id and pear_id.
 */
#include "db/CalendarLinkDAO.hpp"

#include <boost/throw_exception.hpp>

#include <algorithm>

#include "db/DaoExceptions.hpp"
#include "db/sqlitepp/FormatSql.hpp"

namespace Orvy {
namespace DB {
namespace {

// Message of every UpdateException raised here, whether for a bad single id or an empty id list.
const char* const kInvalidId = "remove invalid argment [id is null]";

// Well below SQLite's limit on bound values per statement.
constexpr std::size_t kIdsPerStatement = 500;

// Column positions follow createTableSql's order, which is the order the SELECT * queries return
// them in.
CalendarLinkPtr readLink(const sqlitepp::SqliteCursor& cursor) {
    auto link = std::make_shared<CalendarLink>();
    link->id = cursor.getInt(0);
    link->status = cursor.getInt(1);
    link->users_id = cursor.getInt(2);
    link->link_id = cursor.getString(3);
    link->link_type = cursor.getString(4);
    link->pear_id = cursor.getString(5);
    link->pear_type = cursor.getString(6);
    link->update_tz = cursor.getString(7);
    link->start_tz = cursor.getString(8);
    link->end_tz = cursor.getString(9);
    link->version_no = cursor.getInt(10);
    return link;
}

// Calls work(first, last) for consecutive slices of the list.
template <class Work>
void forEachSlice(const IdList& ids, Work work) {
    // Example: 1201 ids give the slices [0,500), [500,1000) and [1000,1201); an empty list gives
    // no call at all.
    for (std::size_t begin = 0; begin < ids.size(); begin += kIdsPerStatement) {
        std::size_t end = std::min(ids.size(), begin + kIdsPerStatement);
        work(ids.begin() + begin, ids.begin() + end);
    }
}

}  // namespace

std::string CalendarLinkDAO::tableName() const { return "calendar_link"; }

std::string CalendarLinkDAO::createTableSql() const {
    return "CREATE TABLE calendar_link(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, "
           "users_id INTEGER NOT NULL, link_id TEXT NOT NULL, link_type TEXT NOT NULL, pear_id TEXT NOT NULL, "
           "pear_type TEXT NOT NULL, update_tz TEXT, start_tz TEXT, end_tz TEXT, version_no INTEGER);";
}

// One index for each id column that the lookups and removals filter on, besides users_id and
// link_type.
std::vector<std::string> CalendarLinkDAO::createIndexSqls() const {
    return {"CREATE INDEX IF NOT EXISTS calendar_link_link_id ON calendar_link(link_id)",
            "CREATE INDEX IF NOT EXISTS calendar_link_pear_id ON calendar_link(pear_id)"};
}

// Binds parameters 1 to 9 in the column order shared by insert's column list and update's SET
// list; id and version_no are never bound here.
void CalendarLinkDAO::bindLinkColumns(sqlitepp::SqliteStatement& statement, const CalendarLink& link) {
    statement.bindInt(1, link.status);
    statement.bindInt(2, link.users_id);
    statement.bindString(3, link.link_id);
    statement.bindString(4, link.link_type);
    statement.bindString(5, link.pear_id);
    statement.bindString(6, link.pear_type);
    statement.bindString(7, link.update_tz);
    statement.bindString(8, link.start_tz);
    statement.bindString(9, link.end_tz);
}

void CalendarLinkDAO::insert(const CalendarLink& link) {
    auto statement = createStatement(
        "INSERT INTO calendar_link (status,users_id,link_id,link_type,pear_id,pear_type,update_tz,start_tz,end_tz) "
        "VALUES(?,?,?,?,?,?,?,?,?)");
    bindLinkColumns(*statement, link);
    executeUpdate(*statement);
}

void CalendarLinkDAO::update(const CalendarLink& link) {
    // Formatted from the id alone and reused as the UPDATE's WHERE, so the check and the write
    // name the same row.
    std::string condition = sqlitepp::formatSql("id=%d", link.id);
    // An id of 0 short-circuits before any query; any other id without a row raises here instead
    // of running an update that changes nothing.
    if (link.id == 0 || !existsWhere(condition, tableName())) {
        BOOST_THROW_EXCEPTION(UpdateException(kInvalidId));
    }
    auto statement = createStatement(
        "UPDATE calendar_link SET status=?,users_id=?,link_id=?,link_type=?,pear_id=?,pear_type=?,update_tz=?,"
        "start_tz=?,end_tz=? WHERE " +
        condition);
    bindLinkColumns(*statement, link);
    executeUpdate(*statement);
}

void CalendarLinkDAO::checkRowId(int id) {
    if (id < 1) BOOST_THROW_EXCEPTION(UpdateException(kInvalidId));
}

// An empty list is an error for the removals, whereas existsByStartTz accepts one and answers
// false.
void CalendarLinkDAO::checkIds(const IdList& ids) {
    if (ids.empty()) BOOST_THROW_EXCEPTION(UpdateException(kInvalidId));
}

void CalendarLinkDAO::remove(int id) {
    checkRowId(id);
    auto statement = createStatement("DELETE FROM " + tableName() + " WHERE id=?");
    statement->bindInt(1, id);
    // A positive id without a row steps to SQLITE_DONE, so nothing is deleted and nothing is
    // raised.
    executeUpdate(*statement);
}

void CalendarLinkDAO::removeByLinkId(const IdList& linkIds, int usersId, const std::string& type) {
    removeByColumn("link_id", linkIds, usersId, type);
}

void CalendarLinkDAO::removeByPearId(const IdList& pearIds, int usersId, const std::string& type) {
    removeByColumn("pear_id", pearIds, usersId, type);
}

// The column name goes into the SQL text and comes only from the two fixed names above; type is
// compared with link_type for either column. Each slice is its own DELETE, so without an enclosing
// transaction a failing later slice leaves the earlier slices deleted.
void CalendarLinkDAO::removeByColumn(const char* column, const IdList& ids, int usersId, const std::string& type) {
    checkIds(ids);
    forEachSlice(ids, [&](IdList::const_iterator first, IdList::const_iterator last) {
        auto statement = createStatement("DELETE FROM " + tableName() + " WHERE users_id=? AND link_type=? AND " +
                                         column + " IN (" + placeholderList(last - first) + ")");
        statement->bindInt(1, usersId);
        statement->bindString(2, type);
        // Ids follow the two fixed parameters, so a full slice binds parameters 3 to 502.
        int index = 3;
        for (auto id = first; id != last; ++id) statement->bindString(index++, *id);
        executeUpdate(*statement);
    });
}

CalendarLinkPtr CalendarLinkDAO::findByLinkId(int usersId, const std::string& type, const std::string& linkId) {
    auto statement = selectByColumn("link_id", usersId, type, linkId);
    // No row gives an empty CalendarLink; a second row raises SelectException with an empty
    // message.
    return readOnlyRow<CalendarLink>(*statement, "", readLink);
}

CalendarLinkListPtr CalendarLinkDAO::findByPearId(int usersId, const std::string& type, const std::string& pearId) {
    auto links = std::make_shared<CalendarLinkList>();
    auto statement = selectByColumn("pear_id", usersId, type, pearId);
    // Every matching row is kept; no match gives an empty list, never null.
    auto cursor = createCursor(*statement);
    while (cursor->next()) links->push_back(readLink(*cursor));
    return links;
}

// Returns the statement bound but not yet stepped, for the caller to read through a cursor.
std::unique_ptr<sqlitepp::SqliteStatement> CalendarLinkDAO::selectByColumn(const char* column, int usersId,
                                                                           const std::string& type,
                                                                           const std::string& id) {
    auto statement =
        createStatement("SELECT * FROM " + tableName() + " WHERE users_id=? AND link_type=? AND " + column + "=?");
    statement->bindInt(1, usersId);
    statement->bindString(2, type);
    statement->bindString(3, id);
    return statement;
}

// Appends to ids without clearing it first; DISTINCT keeps one entry per link_id.
void CalendarLinkDAO::findLinkIds(const std::string& type, int usersId, IdList& ids) {
    auto statement =
        createStatement("SELECT DISTINCT link_id FROM " + tableName() + " WHERE users_id=? AND link_type=?");
    statement->bindInt(1, usersId);
    statement->bindString(2, type);
    auto cursor = createCursor(*statement);
    while (cursor->next()) ids.push_back(cursor->getString(0));
}

// Collects the other side of each pair touching id: link_ids whose pear is id under firstType, and
// pear_ids whose link is id under secondType, with UNION dropping duplicates. Example: rows A–B
// (firstType) and B–C (secondType) give A and C for id B.
void CalendarLinkDAO::findPairedIds(const std::string& id, IdList& ids, int usersId, const std::string& firstType,
                                    const std::string& secondType) {
    auto statement = createStatement("SELECT DISTINCT link_id AS id FROM " + tableName() +
                                     " WHERE users_id=? AND link_type=? AND pear_id=?" + " UNION " +
                                     "SELECT DISTINCT pear_id AS id FROM " + tableName() +
                                     " WHERE users_id=? AND link_type=? AND link_id=?");
    statement->bindInt(1, usersId);
    statement->bindString(2, firstType);
    statement->bindString(3, id);
    statement->bindInt(4, usersId);
    statement->bindString(5, secondType);
    statement->bindString(6, id);
    auto cursor = createCursor(*statement);
    while (cursor->next()) ids.push_back(cursor->getString(0));
}

// Once a slice finds a match, the remaining slices return without a query; an empty list makes no
// query and gives false.
bool CalendarLinkDAO::existsByStartTz(const IdList& linkIds, const std::string& startTz, int usersId) {
    bool found = false;
    forEachSlice(linkIds, [&](IdList::const_iterator first, IdList::const_iterator last) {
        if (found) return;
        auto statement =
            createStatement("SELECT count(*) FROM " + tableName() +
                            " WHERE users_id=? AND start_tz=? AND link_id IN (" + placeholderList(last - first) + ")");
        statement->bindInt(1, usersId);
        statement->bindString(2, startTz);
        int index = 3;
        for (auto id = first; id != last; ++id) statement->bindString(index++, *id);
        auto cursor = createCursor(*statement);
        found = cursor->next() && cursor->getInt(0) >= 1;
    });
    return found;
}

}  // namespace DB
}  // namespace Orvy
