#include <gtest/gtest.h>

// Any header of the C library says whether it is glibc.
#include <cstddef>

#include "platform/HeapTuning.hpp"

// The setting is made where the C library has it: a test of which library it is that sees none
// would leave every run sweeping its freed blocks.
TEST(HeapTuning, TheSettingIsMadeWithGlibc) {
#if defined(__GLIBC__)
    EXPECT_TRUE(platform::mergeFreedBlocksAtOnce());
#else
    GTEST_SKIP() << "no glibc here";
#endif
}
