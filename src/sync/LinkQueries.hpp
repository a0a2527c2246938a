#pragma once
// The paired-id queries of the link table, each under the user service's mutex for its own
// duration: the map keys paired with a SID, the SIDs paired with a map key.
#include <string>

#include "db/Entities.hpp"

namespace Orvy {

DB::IdList keysOfSid(int usersId, const std::string& sid);
DB::IdList sidsOfKey(int usersId, const std::string& mapKey);

}  // namespace Orvy
