/*
 * Maps the system table's rows to System entities by column position and looks a row up by its
 * code. The value lookup builds on the row lookup, so both share its handling of a missing row and
 * of a second row.
 */
#include "db/SystemDAO.hpp"

#include "db/DaoExceptions.hpp"
#include "db/DbTexts.hpp"

namespace Orvy {
namespace DB {
namespace {

// The column indexes follow the order in createTableSql (id, status, code, value, version_no),
// which SELECT * returns; a column added before version_no would shift every later read.
SystemPtr readSystem(const sqlitepp::SqliteCursor& cursor) {
    auto system = std::make_shared<System>();
    system->id = cursor.getInt(0);
    system->status = cursor.getInt(1);
    system->code = cursor.getString(2);
    system->value = cursor.getString(3);
    system->version_no = cursor.getInt(4);
    return system;
}

}  // namespace

std::string SystemDAO::tableName() const { return "system"; }

std::string SystemDAO::createTableSql() const {
    return "CREATE TABLE system(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 1, code TEXT UNIQUE, value "
           "TEXT, version_no INTEGER);";
}

SystemPtr SystemDAO::findByCode(const std::string& code) {
    auto statement = createStatement("SELECT * FROM system WHERE code=?");
    statement->bindString(1, code);
    return readOnlyRow<System>(*statement, dbTexts().moreThanOneRow, readSystem);
}

// Dereferences without a check because findByCode hands back an entity even when no row matches;
// that entity's value is what a missing code yields.
std::string SystemDAO::getValue(const std::string& code) { return findByCode(code)->value; }

}  // namespace DB
}  // namespace Orvy
