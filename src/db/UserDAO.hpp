#pragma once
// The user's own user table: the calendar-side configuration (the row with status 10).
#include <string>

#include "db/AbstractBaseDAO.hpp"
#include "db/Entities.hpp"

namespace Orvy {
namespace DB {

class UserDAO : public AbstractBaseDAO {
public:
    std::string tableName() const override;
    // Written by the operator's tools, never emptied by a run: an existing file without it is damaged.
    bool tableRequired() const override { return true; }
    std::string createTableSql() const override;

    // The first row with status 10; an empty entity when there is none.
    UserPtr findUser();
};

}  // namespace DB
}  // namespace Orvy
