// Date-time parsing of arbitrary format and input texts: a number error may be thrown, nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/DateTime.hpp"
#include "app/LexicalCast.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    const auto split = all.find('\n');
    const std::string format = all.substr(0, split);
    const std::string input = split == std::string::npos ? std::string() : all.substr(split + 1);
    std::tm record{};
    record.tm_year = 114;
    record.tm_mday = 15;
    try {
        clx::parseDateTime(format.c_str(), input.c_str(), &record);
        Orvy::addSeconds(record, 32400);
    } catch (const clx::bad_lexical_cast&) {
    }
    return 0;
}
