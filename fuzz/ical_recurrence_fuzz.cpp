// Rule text and start from the input: parse, write back, re-parse and expand over a window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ical/CICalendarRecurrence.hpp"

namespace {

// Instances are whole seconds apart at least, and only as finely as the rule's smallest varying
// unit. A window of a few thousand such units bounds the work of one input whatever the rule,
// so that a flood of sub-daily instances cannot run into the time-out.
constexpr int64_t kWindowUnits = 5000;
constexpr int64_t kDaySeconds = 86400;
constexpr int64_t kLongestWindowDays = 440;
constexpr int64_t kMaxCandidates = 20000;

int64_t windowSeconds(const iCal::CICalendarRecurrence& rule) {
    int64_t unit = kDaySeconds;
    if (rule.getFreq() == iCal::CICalendarRecurrence::kHourly || !rule.getByHour().empty()) unit = 3600;
    if (rule.getFreq() == iCal::CICalendarRecurrence::kMinutely || !rule.getByMinute().empty()) unit = 60;
    if (rule.getFreq() == iCal::CICalendarRecurrence::kSecondly || !rule.getBySecond().empty()) unit = 1;
    const int64_t seconds = unit * kWindowUnits;
    return seconds < kLongestWindowDays * kDaySeconds ? seconds : kLongestWindowDays * kDaySeconds;
}

// A rough count of the candidates one FREQ period can hold: the days it spans times the times of
// day the rule lists. The expansion builds that set for every period it walks.
int64_t candidatesPerPeriod(const iCal::CICalendarRecurrence& rule) {
    int64_t days = 1;
    if (rule.getFreq() == iCal::CICalendarRecurrence::kWeekly) days = 7;
    if (rule.getFreq() == iCal::CICalendarRecurrence::kMonthly) days = 31;
    if (rule.getFreq() == iCal::CICalendarRecurrence::kYearly) days = 366;
    const auto count = [](std::size_t listed) { return listed ? static_cast<int64_t>(listed) : int64_t{1}; };
    return days * count(rule.getByHour().size()) * count(rule.getByMinute().size()) * count(rule.getBySecond().size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string::size_type newline = input.find('\n');
    const std::string startText =
        newline == std::string::npos ? std::string("20130401T090000") : input.substr(0, newline);
    const std::string ruleText = newline == std::string::npos ? input : input.substr(newline + 1);

    iCal::CICalendarDateTime start;
    start.parse(startText);
    iCal::CICalendarRecurrence rule;
    rule.parse(ruleText);
    const std::string written = rule.getText();
    iCal::CICalendarRecurrence again;
    again.parse(written);
    if (again.getText() != written) __builtin_trap();

    // Beyond this the cost lies in the candidates of each period, which no window bounds.
    if (candidatesPerPeriod(rule) > kMaxCandidates) return 0;
    // The window reaches a tenth of its length before the start, as 40 of 440 days do.
    const int64_t span = windowSeconds(rule);
    iCal::CICalendarDateTime from(start), to(start);
    from.offsetByUnit(iCal::CICalendarDateTime::kSeconds, static_cast<int32_t>(-span / 11));
    to.offsetByUnit(iCal::CICalendarDateTime::kSeconds, static_cast<int32_t>(span - span / 11));
    std::vector<iCal::CICalendarDateTime> out;
    rule.expand(start, iCal::CICalendarPeriod(from, to), out);
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i - 1].compare(out[i]) >= 0) __builtin_trap();  // ascending, no duplicates
    }
    if (out.size() > iCal::CICalendarRecurrence::kMaxInstances) __builtin_trap();

    // A later window, walked from near its start, gives the tail of the first one (when the first
    // walk stayed within the bounds: hourly steps and slower, below the instance bound).
    if (rule.getFreq() >= iCal::CICalendarRecurrence::kHourly &&
        out.size() < iCal::CICalendarRecurrence::kMaxInstances) {
        iCal::CICalendarDateTime mid(start);
        mid.offsetByUnit(iCal::CICalendarDateTime::kSeconds, static_cast<int32_t>(span / 2));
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
