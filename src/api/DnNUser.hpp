#pragma once
// The user a run works for: whose credentials sign every request and whose users row status the
// client may change.
#include <string>

namespace Orvy {
namespace Entity {

class DnNUser {
public:
    DnNUser() = default;
    DnNUser(const DnNUser&) = default;
    DnNUser& operator=(const DnNUser&) = default;
    virtual ~DnNUser() = default;

    // Whether the user's users row has that status; false (with an ERROR line) without a row.
    bool hasStatus(int status) const;
    // Stores the status in the user's users row; false (with an ERROR line) without a row.
    bool updateStatus(int status) const;

    std::string groupwareId;
    int usersId = -1;
    std::string password;   // CP932, clear text
    std::string loginName;  // CP932
    std::string rssId;
    std::string stoken;
    std::string displayName;  // UTF-8, as the groupware returns it
    std::string adminFlag;
};

}  // namespace Entity
}  // namespace Orvy
