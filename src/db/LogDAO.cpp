/*
 * Stores log rows in one file and counts the files attached to it. setPath empties the attached
 * list before switching, so alias numbers start again for each file. attach then numbers aliases
 * by the list size. insert stamps both datetimes with SQLite's local time and turns placeholder
 * values into NULL.
 */
#include "db/LogDAO.hpp"

#include <boost/filesystem/operations.hpp>

namespace Orvy {
namespace DB {

LogDAO::~LogDAO() { attached_.clear(); }

void LogDAO::setPath(const std::string& path) {
    // Emptied first so that numbering restarts for the new file. After one attach and a switch,
    // the next attach is as_1 again, not as_2.
    attached_.clear();
    AbstractBaseDAO::setPath(path);
}

std::string LogDAO::tableName() const { return "log"; }

std::string LogDAO::createTableSql() const {
    return "CREATE TABLE log (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, user_id INTEGER, type "
           "INTEGER DEFAULT 0, level INTEGER DEFAULT 0, code TEXT, message TEXT, register_datetime TEXT NOT NULL, "
           "update_datetime TEXT NOT NULL, process TEXT, line INTEGER, file TEXT, function TEXT, version_no INTEGER "
           "DEFAULT 1)";
}

void LogDAO::insert(const Log& log) {
    auto statement = createStatement(
        "INSERT INTO log(status,user_id,type,level,code,message,register_datetime,update_datetime,process,line,file,"
        "function) VALUES(?,?,?,?,?,?,datetime('now','localtime'),datetime('now','localtime'),?,?,?,?)");
    // Only the optional texts go through this lambda. code and message are bound as given, even
    // when empty.
    auto bindText = [&](int index, const std::string& text) {
        if (text.empty())
            statement->bindNull(index);
        else
            statement->bindString(index, text);
    };
    statement->bindInt(1, log.status);
    // A user id of 0, used for the system file, is stored as NULL, and so is any negative id.
    if (log.user_id < 1)
        statement->bindNull(2);
    else
        statement->bindInt(2, log.user_id);
    statement->bindInt(3, log.type);
    statement->bindInt(4, log.level);
    statement->bindString(5, log.code);
    statement->bindString(6, log.message);
    bindText(7, log.process);
    // Line numbers of 0 or below count as unknown and become NULL.
    if (log.line < 1)
        statement->bindNull(8);
    else
        statement->bindInt(8, log.line);
    bindText(9, log.file);
    bindText(10, log.function);
    executeUpdate(*statement);
}

void LogDAO::attach(const std::string& path) {
    boost::system::error_code error;
    // The error_code overload reports false instead of throwing, so a missing or unreadable
    // previous-month file is skipped without an error.
    if (!boost::filesystem::is_regular_file(path, error)) return;
    // Pushed before ATTACH so the alias takes the new size: the first attached file becomes as_1.
    attached_.push_back(path);
    // The file name is bound; the alias is made of a fixed prefix and a count.
    auto statement = createStatement("ATTACH DATABASE ? AS as_" + std::to_string(attached_.size()));
    statement->bindString(1, path);
    executeUpdate(*statement);
}

}  // namespace DB
}  // namespace Orvy
