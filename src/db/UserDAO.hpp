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
    std::string createTableSql() const override;

    // The first row with status 10; an empty entity when there is none.
    UserPtr findUser();
};

}  // namespace DB
}  // namespace Orvy
