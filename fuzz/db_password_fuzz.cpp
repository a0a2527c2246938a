// Stored-password decoding of any bytes with any key string: a key shorter than 16 bytes is
// refused, anything else decodes to a text as long as the unescaped input, and counter mode
// is its own inverse.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "db/PasswordCodec.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string key = input.ConsumeRandomLengthString(40);
    const std::string stored = input.ConsumeRemainingBytesAsString();
    const std::string unescaped = Orvy::DB::unescapeNul(stored);
    check(unescaped.size() <= stored.size());

    std::string clear;
    try {
        clear = Orvy::DB::decodePassword(stored, key);
    } catch (const std::invalid_argument&) {
        check(key.size() < 16 && !stored.empty());
        return 0;
    }
    check(clear.size() == unescaped.size());
    // Enciphering again gives the unescaped text back unless the clear text itself holds a
    // backslash and "0", which the transform would read as an escaped NUL.
    if (clear.find(std::string("\\0")) == std::string::npos) check(Orvy::DB::cryptCtr(clear, key) == unescaped);
    return 0;
}
