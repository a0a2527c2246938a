#pragma once
// File renames as the system expects them: an existing target is never replaced.
#include <string>

namespace platform {

// Renames `from` to `to`; fails (false) when `to` exists or the rename is impossible.
bool renameNoReplace(const std::string& from, const std::string& to);

}  // namespace platform
