#pragma once
// The auth table belongs to the home tree's layout; this program only defines it.
#include <string>

#include "db/AbstractBaseDAO.hpp"

namespace Orvy {
namespace DB {

class AuthDAO : public AbstractBaseDAO {
public:
    std::string tableName() const override { return "auth"; }
    std::string createTableSql() const override {
        return "CREATE TABLE auth(  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL, access_token TEXT, expires_in "
               "TEXT, refresh_token TEXT, token_type TEXT)";
    }
};

}  // namespace DB
}  // namespace Orvy
