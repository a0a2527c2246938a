#pragma once
// Base of the services: each owns one process-private mutex.
#include "platform/Mutex.hpp"

namespace Orvy {
namespace Service {

class AbstractBaseService {
public:
    AbstractBaseService() = default;
    AbstractBaseService(const AbstractBaseService&) = delete;
    AbstractBaseService& operator=(const AbstractBaseService&) = delete;
    virtual ~AbstractBaseService() = default;

    // Callers that use an access object directly hold this around the call.
    clx::basic_mutex<-1>& getMutex() { return mutex_; }

private:
    clx::basic_mutex<-1> mutex_;
};

}  // namespace Service
}  // namespace Orvy
