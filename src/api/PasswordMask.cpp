/*
 * Builds the masked copy in one pass over the body, copying the text up to each opening tag and
 * then jumping ahead to its closing tag.
 */
#include "api/PasswordMask.hpp"

namespace Orvy {
namespace API {

std::string maskPasswords(const std::string& body) {
    static const std::string open = "<Password>";
    static const std::string close = "</Password>";
    static const std::string mask = "********";
    std::string result;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type start = body.find(open, from);
        if (start == std::string::npos) break;
        const std::string::size_type valueAt = start + open.size();
        const std::string::size_type end = body.find(close, valueAt);
        // Copies through the opening tag, and resuming at `end` keeps each closing tag, so
        // "a<Password>x</Password>b" becomes "a<Password>********</Password>b".
        result.append(body, from, valueAt - from);
        result.append(mask);
        if (end == std::string::npos) return result;
        from = end;
    }
    result.append(body, from, std::string::npos);
    return result;
}

}  // namespace API
}  // namespace Orvy
