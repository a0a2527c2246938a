#pragma once
// Every database failure of the system is a SqliteException, so one handler catches them all.
#include <exception>
#include <string>

namespace sqlitepp {

class SqliteException : public std::exception {
public:
    explicit SqliteException(const std::string& message) : message_(message) {}
    ~SqliteException() override = default;
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Opening a database file failed.
class ConnectionException : public SqliteException {
public:
    explicit ConnectionException(const std::string& message) : SqliteException(message) {}
};

// A statement failed; code is the SQLite result code (5 busy, 25 column out of range, ...).
class QueryException : public SqliteException {
public:
    QueryException(const std::string& message, int code) : SqliteException(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

}  // namespace sqlitepp
