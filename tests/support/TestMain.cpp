// Shared test entry: tests find the source and build trees through the environment, whether
// they run under CTest or by hand.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("VESK_SOURCE_DIR", VESK_SOURCE_DIR_DEFAULT, 0);
    setenv("VESK_BINARY_DIR", VESK_BINARY_DIR_DEFAULT, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
