#include "platform/HeapTuning.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void mergeFreedBlocksAtOnce() {
#if defined(__GLIBC__)
    // No block is small enough for the "fast" bins that are only merged in a later sweep.
    mallopt(M_MXFAST, 0);
#endif
}

}  // namespace platform
