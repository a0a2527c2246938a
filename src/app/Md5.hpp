#pragma once
// MD5 message digest (RFC 1321) of a byte buffer, as 32 lower-case hexadecimal digits.
#include <cstddef>
#include <cstdint>
#include <string>

namespace clx {

class md5 {
public:
    md5();
    virtual ~md5() = default;

    // Starts afresh, digests `length` bytes at `data` and finalises.
    md5& encode(std::size_t length, const void* data);
    std::string toString() const;

private:
    void reset();
    void update(const unsigned char* data, std::size_t length);
    void finish();
    void transform(const unsigned char block[64]);

    unsigned char digest_[16];
    bool finished_;
    std::uint32_t state_[4];
    std::uint32_t count_[2];  // bytes digested: low, high
    unsigned char buffer_[64];
};

}  // namespace clx
