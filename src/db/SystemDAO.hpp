#pragma once
// The system table: settings rows keyed "SECTION.KEY".
#include <string>

#include "db/AbstractBaseDAO.hpp"
#include "db/Entities.hpp"

namespace Orvy {
namespace DB {

class SystemDAO : public AbstractBaseDAO {
public:
    std::string tableName() const override;
    std::string createTableSql() const override;

    // An empty entity when there is no row; a second row raises SelectException.
    SystemPtr findByCode(const std::string& code);
    // The value of the code's row, empty when there is none.
    std::string getValue(const std::string& code);
};

}  // namespace DB
}  // namespace Orvy
