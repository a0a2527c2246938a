#pragma once
// Settings values: the system table first, then vesk.ini.
#include <string>

#include "db/AbstractBaseService.hpp"
#include "db/SystemDAO.hpp"

namespace Orvy {
namespace Service {

class SystemService : public AbstractBaseService {
public:
    // The code's value in the system table; when that is empty and the code reads "SECTION.KEY",
    // the value of that key in vesk.ini (empty when missing). Takes no lock.
    std::string getValue(const std::string& code);

private:
    DB::SystemDAO systemDAO_;
};

}  // namespace Service
}  // namespace Orvy
