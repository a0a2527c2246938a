/*
 * Checks the password codec. cryptCtr enciphers and deciphers under a key, as the AES-128-CTR
 * vectors below show. unescapeNul turns each backslash-zero pair into a NUL byte. decodePassword
 * first unescapes the stored value and then deciphers it. The tests fix known stored values for
 * the default key, the exact escape rule, empty input, a second key, and the refusal of a key that
 * is too short.
 */
#include <gtest/gtest.h>

#include "db/PasswordCodec.hpp"

using namespace Orvy::DB;

namespace {

// Builds a string from raw byte values, so the enciphered inputs can hold any byte, including ones
// above 0x7f.
std::string bytes(std::initializer_list<unsigned char> list) { return std::string(list.begin(), list.end()); }

// Vectors made independently with a command-line AES-128-CTR over the default key string's first 16 bytes.
TEST(PasswordCodec, DecodesStoredValuesMadeWithTheDefaultKey) {
    EXPECT_EQ("secret", decodePassword(bytes({0x4e, 0xd2, 0x32, 0xd4, 0xee, 0xf6}), kDefaultPasswordKey));
    // Longer than one block: the counter moves on to the second block.
    EXPECT_EQ("pass-word_1234567890!",
              decodePassword(bytes({0x4d, 0xd6, 0x22, 0xd5, 0xa6, 0xf5, 0x03, 0xfe, 0xcb, 0x0f, 0x7d,
                                    0x52, 0x9e, 0xa4, 0xa2, 0x94, 0x63, 0x8c, 0x10, 0x1a, 0x1c}),
                             kDefaultPasswordKey));
}

TEST(PasswordCodec, EscapedNulIsUnescapedBeforeDeciphering) {
    // "=ecret" enciphers to a leading NUL byte, stored as backslash and "0".
    std::string stored = "\\0" + bytes({0xd2, 0x32, 0xd4, 0xee, 0xf6});
    EXPECT_EQ("=ecret", decodePassword(stored, kDefaultPasswordKey));
}

TEST(PasswordCodec, EveryBackslashZeroBecomesANulByteAndNothingElseChanges) {
    struct Case {
        std::string in, out;
    };
    // A doubled backslash is no escape: the three characters backslash, backslash, zero become a
    // backslash and a NUL, because the scan pairs the second backslash with the zero. A backslash
    // before any other character, or at the end, stays as it is.
    for (const Case& c :
         {Case{"", ""}, Case{"\\0", std::string(1, '\0')}, Case{"a\\0b", std::string("a\0b", 3)}, Case{"\\1", "\\1"},
          Case{"x\\", "x\\"}, Case{"\\\\0", std::string("\\\0", 2)}, Case{"\\0\\0", std::string(2, '\0')}}) {
        EXPECT_EQ(c.out, unescapeNul(c.in)) << c.in;
    }
}

// The short-key refusal tested below does not reach an empty value, so even an empty key gives an
// empty password here.
TEST(PasswordCodec, EmptyValueGivesEmptyPasswordWhateverTheKey) {
    EXPECT_EQ("", decodePassword("", kDefaultPasswordKey));
    EXPECT_EQ("", decodePassword("", ""));
}

TEST(PasswordCodec, AnotherKeyEnciphersToTheSameLengthAndBack) {
    const std::string key = "0123456789abcdefXYZ";
    // CTR keeps the length, so 11 input bytes give 11 enciphered bytes. The same key's keystream
    // applied a second time restores the text.
    std::string enciphered = cryptCtr("hello world", key);
    EXPECT_EQ(11u, enciphered.size());
    EXPECT_NE(enciphered, cryptCtr("hello world", kDefaultPasswordKey));
    EXPECT_EQ("hello world", cryptCtr(enciphered, key));
}

TEST(PasswordCodec, ShortKeyIsRefusedWithoutNamingIt) {
    try {
        decodePassword("abc", "tooshortkey");
        FAIL();
    } catch (const std::invalid_argument& e) {
        // The exception text must not contain the key, so the key cannot leak through e.what().
        EXPECT_EQ(std::string::npos, std::string(e.what()).find("tooshortkey"));
    }
}

}  // namespace
