#pragma once
// A monthly log file (one per user and month, "system" for rows without a user); the previous
// month's file of the same user is attached when the object switches to a file.
#include <string>
#include <vector>

#include "db/AbstractBaseDAO.hpp"
#include "db/Entities.hpp"

namespace Orvy {
namespace DB {

class LogDAO : public AbstractBaseDAO {
public:
    ~LogDAO() override;

    void setPath(const std::string& path) override;
    std::string tableName() const override;
    std::string createTableSql() const override;

    // user_id below 1, line below 1 and empty process, file and function are stored as NULL.
    void insert(const Log& log);
    // Attaches an existing file as as_<n> (n counting the attached files); a missing file is skipped.
    void attach(const std::string& path);

    const std::vector<std::string>& attachedFiles() const { return attached_; }

private:
    std::vector<std::string> attached_;
};

}  // namespace DB
}  // namespace Orvy
