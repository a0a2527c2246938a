#pragma once
// Writes rows into a home tree's files the way other programs of the installation would, beside
// the services under test.
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "db/PasswordCodec.hpp"

namespace dbtest {

// One statement with bound text values on one file.
inline void runBound(const std::string& file, const std::string& sql, const std::vector<std::string>& values) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + file);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(message + " in " + sql);
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                          SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (rc != SQLITE_DONE) throw std::runtime_error("cannot run " + sql);
}

// The stored form of a groupware password under the default key: the counter-mode transform
// with every NUL byte written as "\0".
inline std::string storedPassword(const std::string& clear) {
    const std::string cipher = Orvy::DB::cryptCtr(clear, Orvy::DB::kDefaultPasswordKey);
    std::string stored;
    for (char c : cipher) stored += c == '\0' ? std::string("\\0") : std::string(1, c);
    if (Orvy::DB::decodePassword(stored, Orvy::DB::kDefaultPasswordKey) != clear)
        throw std::runtime_error("choose another test password");
    return stored;
}

}  // namespace dbtest
