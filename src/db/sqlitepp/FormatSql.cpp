/*
 * Wraps sqlite3_vmprintf into a std::string, copying SQLite's allocated text and freeing it before
 * returning.
 */
#include "db/sqlitepp/FormatSql.hpp"

#include <sqlite3.h>

#include <cstdarg>

#include "db/sqlitepp/SqliteException.hpp"

namespace sqlitepp {

std::string formatSql(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = sqlite3_vmprintf(format, args);
    va_end(args);
    // A null result from sqlite3_vmprintf means its allocation failed.
    if (!text) throw SqliteException("A malloc() failed");
    std::string result(text);
    sqlite3_free(text);
    return result;
}

}  // namespace sqlitepp
