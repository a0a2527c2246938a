#include <gtest/gtest.h>

#include "platform/HeapTuning.hpp"

// The setting is made where the C library has it: a test of which library it is that sees none
// would leave every run sweeping its freed blocks.
TEST(HeapTuning, TheSettingIsMadeWithGlibc) {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__MUSL__)
    EXPECT_TRUE(platform::mergeFreedBlocksAtOnce());
#else
    GTEST_SKIP() << "no glibc here";
#endif
}
