// Any text through parse and writeTo: no crash, no exception, and the written text reads back to
// the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ical/CICalendar.hpp"

namespace {

std::string roundOnce(const std::string& text) {
    iCal::CICalendar calendar;
    std::istringstream in(text);
    calendar.parse(in);
    std::ostringstream out;
    calendar.writeTo(out, true);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string once = roundOnce(text);
    const std::string twice = roundOnce(once);
    if (once != twice) {
        std::fprintf(stderr, "unstable text:\n%s\n---\n%s\n", once.c_str(), twice.c_str());
        std::abort();
    }
    return 0;
}
