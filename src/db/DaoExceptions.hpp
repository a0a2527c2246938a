#pragma once
// Failures of the table access layer. Both are SqliteExceptions, so database handlers catch them too.
#include <string>

#include "db/sqlitepp/SqliteException.hpp"

namespace Orvy {
namespace DB {

// A misused or ambiguous query.
class SelectException : public sqlitepp::SqliteException {
public:
    explicit SelectException(const std::string& message) : sqlitepp::SqliteException(message) {}
};

// A write whose precondition failed; thrown through BOOST_THROW_EXCEPTION.
class UpdateException : public sqlitepp::SqliteException {
public:
    explicit UpdateException(const std::string& message) : sqlitepp::SqliteException(message) {}
};

// A file that exists but does not hold what it must (emptied, or replaced by something else).
class DamagedFileException : public sqlitepp::SqliteException {
public:
    explicit DamagedFileException(const std::string& message) : sqlitepp::SqliteException(message) {}
};

}  // namespace DB
}  // namespace Orvy
