#pragma once
// SQLite's printf: %q doubles single quotes, %Q adds them, %d as usual.
#include <string>

namespace sqlitepp {

std::string formatSql(const char* format, ...);

}  // namespace sqlitepp
