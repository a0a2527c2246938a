#include "db/SystemDAO.hpp"

#include "db/DaoExceptions.hpp"
#include "db/DbTexts.hpp"

namespace Orvy {
namespace DB {

std::string SystemDAO::tableName() const { return "system"; }

std::string SystemDAO::createTableSql() const {
    return "CREATE TABLE system(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 1, code TEXT UNIQUE, value "
           "TEXT, version_no INTEGER);";
}

SystemPtr SystemDAO::findByCode(const std::string& code) {
    auto system = std::make_shared<System>();
    auto statement = createStatement("SELECT * FROM system WHERE code=?");
    statement->bindString(1, code);
    auto cursor = createCursor(*statement);
    while (cursor->next()) {
        if (cursor->getRowCount() > 1) throw SelectException(dbTexts().moreThanOneRow);
        system->id = cursor->getInt(0);
        system->status = cursor->getInt(1);
        system->code = cursor->getString(2);
        system->value = cursor->getString(3);
        system->version_no = cursor->getInt(4);
    }
    return system;
}

std::string SystemDAO::getValue(const std::string& code) { return findByCode(code)->value; }

}  // namespace DB
}  // namespace Orvy
