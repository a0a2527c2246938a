#pragma once
// The users table: one row per synchronised user.
#include <string>

#include "db/AbstractBaseDAO.hpp"
#include "db/Entities.hpp"

namespace Orvy {
namespace DB {

class UsersDAO : public AbstractBaseDAO {
public:
    std::string tableName() const override;
    // Written by the operator's tools, never emptied by a run: an existing file without it is damaged.
    bool tableRequired() const override { return true; }
    std::string createTableSql() const override;

    // An id below 1 raises SelectException "ID IS NULL" before touching the file.
    UsersPtr findById(int id);
    UsersListPtr findAll();
    void insert(const Users& users);
    // Writes status and trigger; dn_user_id is never changed.
    void update(const Users& users);
};

}  // namespace DB
}  // namespace Orvy
