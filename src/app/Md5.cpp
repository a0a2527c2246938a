/*
 * Computes an MD5 digest of a byte block and gives it as hexadecimal text. encode resets the
 * object and passes the bytes to update, which gathers them into a 64-byte buffer and calls
 * transform on each full block to mix it into the four state words. finish then pads the message,
 * appends its bit length and writes the state as the 16-byte digest. count_ holds the byte total
 * as two 32-bit halves. toString reads digest_, so it shows all zeros until a finish has run.
 */
#include "app/Md5.hpp"

#include <cstring>

namespace clx {
namespace {

// The shifts used here range from 4 to 23, so neither shift is by 32.
inline std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Per-step shift amounts and sine-derived constants of the four rounds.
const int kShift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                        14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                        4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

const std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Least significant byte first: 0x12345678 is written as 78 56 34 12.
void putLittleEndian(std::uint32_t value, unsigned char* out) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

}  // namespace

md5::md5() { reset(); }

void md5::reset() {
    std::memset(digest_, 0, sizeof digest_);
    finished_ = false;
    count_[0] = count_[1] = 0;
    std::memset(buffer_, 0, sizeof buffer_);
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
}

md5& md5::encode(std::size_t length, const void* data) {
    reset();
    if (length > 0 && data != nullptr) {
        update(static_cast<const unsigned char*>(data), length);
    }
    finish();
    return *this;
}

void md5::update(const unsigned char* data, std::size_t length) {
    // The low word alone gives the buffer fill because 64 divides 2^32.
    std::size_t used = count_[0] % 64;
    const std::uint64_t total = ((std::uint64_t(count_[1]) << 32) | count_[0]) + length;
    count_[0] = static_cast<std::uint32_t>(total);
    count_[1] = static_cast<std::uint32_t>(total >> 32);
    while (length > 0) {
        // Example: with 60 bytes buffered and 10 arriving, 4 complete the block, which is
        // transformed, and 6 start the next.
        const std::size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(buffer_ + used, data, take);
        used += take;
        data += take;
        length -= take;
        if (used == 64) {
            transform(buffer_);
            used = 0;
        }
    }
}

void md5::finish() {
    // Taken before padding, since the padding updates below also raise the count.
    const std::uint64_t bits = ((std::uint64_t(count_[1]) << 32) | count_[0]) << 3;
    unsigned char tail[8];
    putLittleEndian(static_cast<std::uint32_t>(bits), tail);
    putLittleEndian(static_cast<std::uint32_t>(bits >> 32), tail + 4);
    static const unsigned char kPadding[64] = {0x80};
    const std::size_t used = count_[0] % 64;
    // Pads so that 8 bytes remain in the block: 3 buffered bytes take 53 bytes of padding (0x80
    // then zeros), while 60 buffered bytes take 60 and spill into a second block.
    update(kPadding, used < 56 ? 56 - used : 120 - used);
    update(tail, 8);
    for (int i = 0; i < 4; ++i) {
        putLittleEndian(state_[i], digest_ + 4 * i);
    }
    finished_ = true;
    std::memset(buffer_, 0, sizeof buffer_);
}

// Each of the 64 steps mixes three state words by the round's function, picks a message word by
// index g and rotates; the state words shift one place each step.
void md5::transform(const unsigned char block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = std::uint32_t(block[4 * i]) | (std::uint32_t(block[4 * i + 1]) << 8) |
               (std::uint32_t(block[4 * i + 2]) << 16) | (std::uint32_t(block[4 * i + 3]) << 24);
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const std::uint32_t next = b + rotl(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the state, not stored in place of it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

std::string md5::toString() const {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (unsigned char byte : digest_) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0f];
    }
    return text;
}

}  // namespace clx
