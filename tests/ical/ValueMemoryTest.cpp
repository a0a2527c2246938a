// The memory that property values come from: what is live never overlaps, what is freed comes
// back for the same size, and sizes beyond the small ones still work.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "ical/ValueMemory.hpp"

namespace {

TEST(ValueMemory, LiveMemoryNeverOverlapsAcrossSizesAndBlocks) {
    // Enough of every size to fill several blocks; each piece is filled with a pattern of its
    // own and checked after all were made.
    std::vector<std::pair<unsigned char*, std::size_t>> live;
    for (int round = 0; round < 400; ++round) {
        for (std::size_t bytes : {1u, 8u, 24u, 56u, 104u, 136u, 256u, 257u, 1000u}) {
            auto* memory = static_cast<unsigned char*>(iCal::allocateValueMemory(bytes));
            ASSERT_NE(nullptr, memory);
            EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(memory) % alignof(std::int64_t));
            std::memset(memory, static_cast<int>(live.size() & 0xff), bytes);
            live.emplace_back(memory, bytes);
        }
    }
    for (std::size_t i = 0; i < live.size(); ++i) {
        for (std::size_t b = 0; b < live[i].second; ++b) ASSERT_EQ(i & 0xff, live[i].first[b]) << i;
    }
    for (const auto& piece : live) iCal::releaseValueMemory(piece.first, piece.second);
}

TEST(ValueMemory, FreedMemoryComesBackForTheSameSizeOnly) {
    void* first = iCal::allocateValueMemory(56);
    iCal::releaseValueMemory(first, 56);
    void* other = iCal::allocateValueMemory(104);
    EXPECT_NE(first, other);
    void* again = iCal::allocateValueMemory(56);
    EXPECT_EQ(first, again);
    void* fresh = iCal::allocateValueMemory(56);
    EXPECT_NE(again, fresh);
    std::set<void*> distinct{again, fresh, other};
    EXPECT_EQ(3u, distinct.size());
    iCal::releaseValueMemory(again, 56);
    iCal::releaseValueMemory(fresh, 56);
    iCal::releaseValueMemory(other, 104);
    iCal::releaseValueMemory(nullptr, 56);
}

}  // namespace
