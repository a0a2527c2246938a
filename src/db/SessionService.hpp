#pragma once
// Holds the session table's access object; no operation of its own.
#include "db/AbstractBaseService.hpp"
#include "db/SessionDAO.hpp"

namespace Orvy {
namespace Service {

class SessionService : public AbstractBaseService {
private:
    DB::SessionDAO sessionDAO_;
};

}  // namespace Service
}  // namespace Orvy
