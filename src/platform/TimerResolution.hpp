#pragma once
// The 1 ms system timer resolution request made at start-up and released at exit.
// The scheduler here needs no such request, so both are no-ops kept for the call sites.

namespace platform {

void requestTimerResolution(unsigned int milliseconds);
void releaseTimerResolution(unsigned int milliseconds);

// Requests on construction and releases on destruction (one static instance lives in main).
class TimerResolution {
public:
    explicit TimerResolution(unsigned int milliseconds) : ms_(milliseconds) { requestTimerResolution(ms_); }
    ~TimerResolution() { releaseTimerResolution(ms_); }

private:
    unsigned int ms_;
};

}  // namespace platform
