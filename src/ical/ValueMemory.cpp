#include "ical/ValueMemory.hpp"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "ical/Prefetch.hpp"

namespace iCal {
namespace {

// Sizes above this go to the general allocator.
constexpr std::size_t kLargest = 256;
constexpr std::size_t kGrain = alignof(std::max_align_t) < 8 ? alignof(std::max_align_t) : 8;
constexpr std::size_t kBlock = 1 << 16;

struct FreeItem {
    FreeItem* next;
};

// Trivial, so a thread's pool needs no construction guard.
struct Pool {
    FreeItem* freed[kLargest / kGrain + 1];
    char* next;
    char* end;
};

thread_local Pool pool;

char* newBlock() {
    static std::mutex lock;
    // Never destroyed: values of static calendars may be freed after any destructor ran.
    static auto* blocks = new std::vector<char*>();
    char* block = static_cast<char*>(::operator new(kBlock));
    const std::lock_guard<std::mutex> hold(lock);
    blocks->push_back(block);
    return block;
}

}  // namespace

void* allocateValueMemory(std::size_t bytes) {
    if (bytes > kLargest) return ::operator new(bytes);
    const std::size_t slot = (bytes + kGrain - 1) / kGrain;
    Pool& own = pool;
    if (FreeItem* item = own.freed[slot]) {
        // Freed memory lies anywhere and is cold by now: the item after this one is asked for
        // ahead, so that a run of allocations does not wait on memory once for each.
        own.freed[slot] = item->next;
        if (item->next != nullptr) prefetchMemory(item->next);
        return item;
    }
    const std::size_t size = slot * kGrain;
    if (own.next == nullptr || static_cast<std::size_t>(own.end - own.next) < size) {
        // The rest of the old block stays unused: at most one value's size per block.
        own.next = newBlock();
        own.end = own.next + kBlock;
    }
    void* memory = own.next;
    own.next += size;
    return memory;
}

void releaseValueMemory(void* memory, std::size_t bytes) noexcept {
    if (memory == nullptr) return;
    if (bytes > kLargest) {
        ::operator delete(memory);
        return;
    }
    const std::size_t slot = (bytes + kGrain - 1) / kGrain;
    auto* item = static_cast<FreeItem*>(memory);
    item->next = pool.freed[slot];
    pool.freed[slot] = item;
}

}  // namespace iCal
