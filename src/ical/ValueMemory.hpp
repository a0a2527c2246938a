#pragma once
// Memory for property values: a calendar holds one value per property, hundreds of thousands of
// small objects of a few sizes, made in one go and freed in one go. They are carved from large
// blocks by size, without a header each, and kept for reuse when freed; blocks are never given
// back. Values may be made and freed on any threads; each thread reuses what it freed.
#include <cstddef>

// Under the address sanitizer values come from the general allocator, which it watches.
#if defined(__SANITIZE_ADDRESS__)
#define VESK_ICAL_VALUE_MEMORY 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_ICAL_VALUE_MEMORY 0
#endif
#endif
#ifndef VESK_ICAL_VALUE_MEMORY
#define VESK_ICAL_VALUE_MEMORY 1
#endif

namespace iCal {

void* allocateValueMemory(std::size_t bytes);
// bytes: as given when the memory was allocated.
void releaseValueMemory(void* memory, std::size_t bytes) noexcept;

}  // namespace iCal
