#pragma once
// The user's calendar table: one row holding the iCalendar text and its change records.
#include <string>

#include "db/AbstractBaseDAO.hpp"
#include "db/Entities.hpp"

namespace Orvy {
namespace DB {

class CalendarDAO : public AbstractBaseDAO {
public:
    std::string tableName() const override;
    std::string createTableSql() const override;

    // An empty entity when there is no row; a second row raises SelectException.
    CalendarPtr findByUsersId(int usersId);
    void insert(const Calendar& calendar);
    // Raises UpdateException with an empty message when the id is 0 or has no row.
    void update(const Calendar& calendar);

    // The same two writes through another access object's connection, to `table` as that
    // connection names it (an attached file's table), so they join that connection's transaction.
    static void insertVia(AbstractBaseDAO& on, const std::string& table, const Calendar& calendar);
    static void updateVia(AbstractBaseDAO& on, const std::string& table, const Calendar& calendar);
};

}  // namespace DB
}  // namespace Orvy
