#include "platform/HeapTuning.hpp"

// Any header of the C library says whether it is glibc.
#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

bool mergeFreedBlocksAtOnce() {
#if defined(__GLIBC__)
    // No block is small enough for the "fast" bins that are only merged in a later sweep.
    mallopt(M_MXFAST, 0);
    return true;
#else
    return false;
#endif
}

}  // namespace platform
