#pragma once
// A hint that memory is about to be read: walking a large calendar in key order jumps across the
// heap, and each component, property list and value would otherwise be a wait on memory.
#include <cstddef>

namespace iCal {

inline void prefetchMemory(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Every cache line of the bytes.
inline void prefetchMemory(const void* address, std::size_t bytes) {
    const char* const begin = static_cast<const char*>(address);
    for (std::size_t offset = 0; offset < bytes; offset += 64) prefetchMemory(begin + offset);
}

}  // namespace iCal
