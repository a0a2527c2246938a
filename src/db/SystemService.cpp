/*
 * Resolves a settings code from the system database first, then falls back to the settings file
 * for codes shaped SECTION.KEY.
 */
#include "db/SystemService.hpp"

#include <boost/algorithm/string/split.hpp>

#include <vector>

#include "app/Settings.hpp"
#include "db/Path.hpp"

namespace Orvy {
namespace Service {

std::string SystemService::getValue(const std::string& code) {
    systemDAO_.setPath(DB::Path::getPath(DB::kPathSystemDb));
    std::string value = systemDAO_.getValue(code);
    if (!value.empty() || code.empty()) return value;
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, code, [](char c) { return c == '.'; });
    // A code without a dot, such as "LOG", gives one piece and ends here empty; "LOG.LEVEL.X"
    // reads key LEVEL of section LOG.
    if (pieces.size() < 2) return value;
    return getIniValue(DB::Path::getPath(DB::kPathSettingsFile), pieces[0], pieces[1]);
}

}  // namespace Service
}  // namespace Orvy
