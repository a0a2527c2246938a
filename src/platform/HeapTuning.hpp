#pragma once
// How the heap allocator of the process is set up at start-up.

namespace platform {

// A run allocates and frees millions of small blocks among the hundreds of megabytes it keeps.
// Freed small blocks are merged with their neighbours at once, while they are still in the cache,
// instead of being gathered and swept later: every larger allocation swept them all, strewn
// across the whole heap. False, doing nothing, where the C library has no such setting.
bool mergeFreedBlocksAtOnce();

}  // namespace platform
