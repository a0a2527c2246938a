/*
 * Both functions ignore their argument and do nothing, so TimerResolution objects have no effect.
 */
#include "platform/TimerResolution.hpp"

namespace platform {

void requestTimerResolution(unsigned int) {}
void releaseTimerResolution(unsigned int) {}

}  // namespace platform
