#pragma once
#include <string>

namespace Orvy {
namespace API {

// A copy of a request body with whatever stands between "<Password>" and "</Password>" replaced
// by "********": the body holds the password escaped and in UTF-8, so it cannot be searched for.
// An unclosed element is masked to the end of the text.
std::string maskPasswords(const std::string& body);

}  // namespace API
}  // namespace Orvy
