/*
 * Defines the process-wide manager, which serves as the path resolver's home-folder source from
 * its construction until its destruction.
 */
#include "db/ServiceManager.hpp"

#include "db/Path.hpp"

namespace Orvy {
namespace Service {

ServiceManager serviceManager;

ServiceManager::ServiceManager() {
    DB::Path::setHomeSource([this] { return getHomePath(); });
}

ServiceManager::~ServiceManager() { DB::Path::setHomeSource(nullptr); }

}  // namespace Service
}  // namespace Orvy
