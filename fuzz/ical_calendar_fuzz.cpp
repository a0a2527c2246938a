// Any text through parse and writeTo: no crash, no exception, and the written text reads back to
// the same text. Expansion runs before and after every master leaves the store; series are
// taken apart as the executor does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarComponentRecur.hpp"
#include "ical/CICalendarPeriod.hpp"

namespace {

std::string roundOnce(const std::string& text, bool edit, bool& whole) {
    iCal::CICalendar calendar;
    std::istringstream in(text);
    whole = calendar.parse(in);
    std::ostringstream out;
    calendar.writeTo(out, true);
    if (edit) {
        const iCal::CICalendarPeriod year(iCal::CICalendarDateTime(2024, 1, 1, 0, 0, 0),
                                          iCal::CICalendarDateTime(2025, 1, 1, 0, 0, 0));
        std::vector<iCal::CICalendarComponentExpandedShared> instances;
        calendar.getExpandedVEvents(year, instances);
        std::vector<std::string> masters;
        for (const auto& entry : calendar.getVEventDB()) {
            if (entry.first.compare(0, 2, "u:") == 0) masters.push_back(entry.first);
        }
        for (const std::string& key : masters) calendar.removeComponentByKey(key);
        instances.clear();
        calendar.getExpandedVEvents(year, instances);
        for (const auto& instance : instances) {
            std::string summary;
            instance->getComponent()->loadText("SUMMARY", summary);
        }
    }
    return out.str();
}

// The executor's way with a series: each overridden instance is read and removed by its key,
// then the master is written alone and removed.
void editSeries(const std::string& text) {
    iCal::CICalendar calendar;
    std::istringstream in(text);
    calendar.parse(in);
    std::vector<std::string> masters;
    for (const auto& entry : calendar.getVEventDB()) {
        if (entry.first.compare(0, 2, "u:") == 0) masters.push_back(entry.first);
    }
    for (const std::string& key : masters) {
        iCal::CICalendarComponent* master = calendar.findComponent(key);
        if (master == nullptr) continue;
        std::vector<iCal::CICalendarComponent*> instances;
        calendar.getVEventDB().getOverriddenInstances(instances, master->getUID());
        for (iCal::CICalendarComponent* instance : instances) {
            std::string summary;
            instance->loadText("SUMMARY", summary);
            calendar.removeComponentByKey(instance->getMapKey());
        }
        std::ostringstream out;
        calendar.writeComponent(out, *master);
        calendar.removeComponent(master);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    editSeries(text);
    bool read = false;
    const std::string once = roundOnce(text, true, read);
    // A text that does not read as a whole is never stored back, so only a whole one must
    // survive its own writing.
    if (!read) return 0;
    bool whole = false;
    const std::string twice = roundOnce(once, false, whole);
    // A written calendar that no longer reads as a whole would stop every later run of its user.
    if (!whole) {
        std::fprintf(stderr, "written text does not read as a whole:\n%s\n", once.c_str());
        std::abort();
    }
    if (once != twice) {
        std::fprintf(stderr, "unstable text:\n%s\n---\n%s\n", once.c_str(), twice.c_str());
        std::abort();
    }
    return 0;
}
