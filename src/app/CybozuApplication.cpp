#include "app/CybozuApplication.hpp"

#include <stdexcept>

#include "app/AppTexts.hpp"
#include "app/Logger.hpp"

namespace Orvy {

void CybozuApplication::run() {
    Logger::debug(appTexts().batchStart);
    // The users lookup, the groupware client and the per-user step need the data store, which
    // this build does not contain yet; stopping here takes the entry point's failure path.
    (void)usersId_;
    throw std::runtime_error("USERS SERVICE NOT AVAILABLE");
}

}  // namespace Orvy
