#pragma once
// The user's cybozu_user table: groupware credentials, the password deciphered on reading.
#include <string>

#include "db/AbstractBaseDAO.hpp"
#include "db/Entities.hpp"

namespace Orvy {
namespace DB {

class DesknetsUserDAO : public AbstractBaseDAO {
public:
    DesknetsUserDAO();

    std::string tableName() const override;
    // Written by the operator's tools, never emptied by a run: an existing file without it is damaged.
    bool tableRequired() const override { return true; }
    std::string createTableSql() const override;

    // The key string the stored passwords are deciphered with.
    void setPasswordKey(const std::string& keyString) { passwordKey_ = keyString; }

    // The row with the lowest id for the users id; an id below 1 raises SelectException "ID IS NULL".
    DesknetsUserPtr findByUsersId(int usersId);

private:
    DesknetsUserPtr readDesknetsUser(const sqlitepp::SqliteCursor& cursor) const;

    std::string passwordKey_;
};

}  // namespace DB
}  // namespace Orvy
