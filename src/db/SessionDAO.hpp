#pragma once
// The session table belongs to the home tree's layout; this program only defines it.
#include <string>

#include "db/AbstractBaseDAO.hpp"

namespace Orvy {
namespace DB {

class SessionDAO : public AbstractBaseDAO {
public:
    std::string tableName() const override { return "session"; }
    std::string createTableSql() const override {
        return "CREATE TABLE " + tableName() +
               " (  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL DEFAULT 0, session_id TEXT NOT NULL, contents "
               "TEXT)";
    }
};

}  // namespace DB
}  // namespace Orvy
