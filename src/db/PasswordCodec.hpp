#pragma once
// Stored groupware passwords: AES-128 in counter mode, key and initial counter block both the
// first 16 bytes of the key string, every NUL byte of the result written as backslash and "0".
#include <string>

namespace Orvy {
namespace DB {

// The key string used when the settings name none; passwords stored so far were made with it.
extern const char* const kDefaultPasswordKey;

// The clear password of a stored value. The key string must hold at least 16 bytes.
std::string decodePassword(const std::string& stored, const std::string& keyString);

// Unescapes, then applies the counter-mode transform (its own inverse).
std::string cryptCtr(const std::string& text, const std::string& keyString);

// Every backslash directly followed by "0" becomes, with that digit, one NUL byte.
std::string unescapeNul(const std::string& text);

}  // namespace DB
}  // namespace Orvy
