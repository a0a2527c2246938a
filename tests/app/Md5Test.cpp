/*
 * Checks clx::md5 against the digests of the RFC 1321 test suite and against runs of 'a' whose
 * lengths sit around MD5's padding and block edges. One object is reused for every case, so each
 * encode must start from a fresh state rather than continue from the last one.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Md5.hpp"

TEST(Md5, DigestsAreThoseOfTheRfc1321TestSuite) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    clx::md5 digest;
    for (const auto& c : cases) {
        EXPECT_EQ(digest.encode(c.first.size(), c.first.data()).toString(), c.second) << c.first;
    }
}

// 55 bytes, plus the 0x80 pad byte and the 8-byte length, fill one 64-byte block exactly; from 56
// bytes on, the padding spills into a second block.
TEST(Md5, LengthsAtTheBlockEdgesDigestRightAndEveryCallStartsAfresh) {
    // 55, 56, 63, 64 and 65 bytes straddle the padding and block edges.
    const std::pair<std::size_t, const char*> cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"},
    };
    clx::md5 digest;
    for (const auto& c : cases) {
        const std::string input(c.first, 'a');
        EXPECT_EQ(digest.encode(input.size(), input.data()).toString(), c.second) << c.first;
    }
    EXPECT_EQ(clx::md5().toString(), std::string(32, '0'));
    // After five long inputs, the same object still gives the suite's digest for "abc", which it
    // could not do if state carried over between calls.
    EXPECT_EQ(digest.encode(3, "abc").toString(), "900150983cd24fb0d6963f7d28e17f72");
}
