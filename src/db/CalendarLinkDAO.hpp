#pragma once
// The user's calendar_link table: each synchronised pair is an ICALENDAR row and a CYBOZU row.
// Every id reaches SQLite as a bound value, never as statement text.
#include <string>

#include "db/AbstractBaseDAO.hpp"
#include "db/Entities.hpp"

namespace Orvy {
namespace DB {

class CalendarLinkDAO : public AbstractBaseDAO {
public:
    std::string tableName() const override;
    std::string createTableSql() const override;
    // The pair lookups go by link_id and by pear_id; without these every lookup reads the whole table.
    std::vector<std::string> createIndexSqls() const override;
    // Set by the owner before the file is opened: once the user's calendar row is stored, the
    // file holds that calendar's pairs, and without its table it lost them (damage, not a first run).
    void requireTable(bool required) { required_ = required; }
    bool tableRequired() const override { return required_; }

    void insert(const CalendarLink& link);
    // Raises UpdateException when the id is 0 or has no row.
    void update(const CalendarLink& link);
    void remove(int id);
    // Deletes the user's rows of that type whose link_id (pear_id) is in the list; an empty list raises.
    void removeByLinkId(const IdList& linkIds, int usersId, const std::string& type);
    void removeByPearId(const IdList& pearIds, int usersId, const std::string& type);

    // Empty entity when there is no row; a second row raises SelectException with an empty message.
    CalendarLinkPtr findByLinkId(int usersId, const std::string& type, const std::string& linkId);
    CalendarLinkListPtr findByPearId(int usersId, const std::string& type, const std::string& pearId);
    // Appends the distinct link ids of the user's rows of that type.
    void findLinkIds(const std::string& type, int usersId, IdList& ids);
    // Appends, without duplicates, the link_id of rows of the first type whose pear_id is the id
    // and the pear_id of rows of the second type whose link_id is the id.
    void findPairedIds(const std::string& id, IdList& ids, int usersId, const std::string& firstType,
                       const std::string& secondType);
    // True when one of the user's rows with one of the link ids has exactly that start text.
    bool existsByStartTz(const IdList& linkIds, const std::string& startTz, int usersId);

    // The argument checks of remove and of the removals by list, for callers that check before BEGIN.
    static void checkRowId(int id);
    static void checkIds(const IdList& ids);

private:
    void removeByColumn(const char* column, const IdList& ids, int usersId, const std::string& type);
    // "SELECT *" of the user's rows of that type whose column holds the id.
    std::unique_ptr<sqlitepp::SqliteStatement> selectByColumn(const char* column, int usersId, const std::string& type,
                                                              const std::string& id);
    void bindLinkColumns(sqlitepp::SqliteStatement& statement, const CalendarLink& link);

    bool required_ = false;
};

}  // namespace DB
}  // namespace Orvy
