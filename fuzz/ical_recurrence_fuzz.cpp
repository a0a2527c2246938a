// Rule text and start from the input: parse, write back, re-parse and expand over a window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ical/CICalendarRecurrence.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string::size_type newline = input.find('\n');
    const std::string startText = newline == std::string::npos ? std::string("20130401T090000") : input.substr(0, newline);
    const std::string ruleText = newline == std::string::npos ? input : input.substr(newline + 1);

    iCal::CICalendarDateTime start;
    start.parse(startText);
    iCal::CICalendarRecurrence rule;
    rule.parse(ruleText);
    const std::string written = rule.getText();
    iCal::CICalendarRecurrence again;
    again.parse(written);
    if (again.getText() != written) __builtin_trap();

    iCal::CICalendarDateTime from(start), to(start);
    from.offsetByUnit(iCal::CICalendarDateTime::DAYS, -40);
    to.offsetByUnit(iCal::CICalendarDateTime::DAYS, 400);
    std::vector<iCal::CICalendarDateTime> out;
    rule.expand(start, iCal::CICalendarPeriod(from, to), out);
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i - 1].compare(out[i]) >= 0) __builtin_trap();  // ascending, no duplicates
    }
    if (out.size() > iCal::CICalendarRecurrence::kMaxInstances) __builtin_trap();

    // A later window, walked from near its start, gives the tail of the first one (when the first
    // walk stayed within the bounds: hourly steps and slower, below the instance bound).
    if (rule.getFreq() >= iCal::CICalendarRecurrence::HOURLY && out.size() < iCal::CICalendarRecurrence::kMaxInstances) {
        iCal::CICalendarDateTime mid(start);
        mid.offsetByUnit(iCal::CICalendarDateTime::DAYS, 200);
        iCal::CICalendarRecurrence fresh;
        fresh.parse(written);
        std::vector<iCal::CICalendarDateTime> tail;
        fresh.expand(start, iCal::CICalendarPeriod(mid, to), tail);
        std::size_t first = 0;
        while (first < out.size() && out[first].compare(mid) < 0) ++first;
        if (tail.size() != out.size() - first) __builtin_trap();
        for (std::size_t i = 0; i < tail.size(); ++i) {
            if (tail[i].compare(out[first + i]) != 0) __builtin_trap();
        }
    }
    return 0;
}
