/*
 * Reads the user answer: the user element gives the name, and the administrator flag comes from
 * matching its login name against the comma-separated ADMINISTRATORS value in the settings file.
 */
#include "api/CybozuAPIUserInfoResponse.hpp"

#include <vector>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include "api/XmlPath.hpp"
#include "app/CodePage.hpp"
#include "app/Settings.hpp"
#include "db/Path.hpp"

namespace Orvy {
namespace API {

bool CybozuAPIUserInfoResponse::readResult(const XmlElement* soapBody) {
    const XmlElement* user = findElement(soapBody, "base:BaseGetUsersByIdResponse/returns/user");
    if (!user) return false;
    name = user->getAttribute("name");
    // Kept as the text "1" or "0", not a bool.
    administrator = isAdministrator(user) ? "1" : "0";
    return true;
}

bool CybozuAPIUserInfoResponse::isAdministrator(const XmlElement* user) const {
    const std::string list =
        getIniValue(DB::Path::getPath(DB::kPathSettingsFile), SettingsKey::SECTION, SettingsKey::ADMINISTRATORS);
    // An empty or absent setting means no administrators.
    if (list.empty()) return false;
    std::vector<std::string> names;
    // token_compress_on merges adjacent commas, so "a,,b" gives a and b; spaces are not trimmed,
    // so "a, b" never matches b.
    boost::split(names, list, boost::is_any_of(","), boost::token_compress_on);
    // The login name passes through utf8ToSjis before comparison, so the setting is matched in
    // that function's output encoding.
    const std::string loginName = utf8ToSjis(user->getAttribute("login_name"));
    for (const auto& n : names) {
        if (n == loginName) return true;
    }
    return false;
}

}  // namespace API
}  // namespace Orvy
