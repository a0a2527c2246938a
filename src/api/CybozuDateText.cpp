#include "api/CybozuDateText.hpp"

#include <ctime>

#include "app/Clock.hpp"
#include "app/DateTime.hpp"
#include "ical/CICalendarDateTime.hpp"

namespace Orvy {
namespace Entity {
namespace {

std::string convert(const std::string& input, const char* parseForm, const char* outputForm, int shiftSeconds = 0) {
    if (input.empty()) return std::string();
    std::tm t = Clock::localNow();
    clx::parseDateTime(parseForm, input.c_str(), &t);
    if (shiftSeconds != 0) addSeconds(t, shiftSeconds);
    return formatTime(t, outputForm);
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string toCybozuDateTimeText(const std::string& text) {
    return convert(text, "%4Y%2m%2dT%2H%2M%2S", "%Y-%m-%dT%H:%M:%S");
}

std::string toCybozuDateText(const std::string& text) { return convert(text, "%4Y%2m%2d", "%Y-%m-%d"); }

std::string toCybozuTimeText(const std::string& text) { return convert(text, "%2H%2M%2S", "%H:%M:%S"); }

std::string toLocalDateTimeText(const std::string& text) {
    if (endsWith(text, "Z"))
        return convert(text, "%Y-%m-%dT%H:%M:%SZ", "%Y%m%dT%H%M%S", kTokyoUtcOffsetHours * 60 * 60);
    if (!endsWith(text, "+09:00")) return convert(text, "%Y-%m-%dT%H:%M:%S", "%Y%m%dT%H%M%S");
    return convert(text, "%Y-%m-%dT%H:%M:%S+09:00", "%Y%m%dT%H%M%S");
}

std::string toLocalDateText(const std::string& text) { return convert(text, "%Y-%m-%d", "%Y%m%d"); }

std::string toLocalTimeText(const std::string& text) { return convert(text, "%H:%M:%S", "%H%M%S"); }

void shiftUtcToTokyo(iCal::CICalendarDateTime& value) {
    value.setHours(value.getHours() + kTokyoUtcOffsetHours);
    value.normalise();
}

void shiftTokyoToUtc(iCal::CICalendarDateTime& value) {
    value.setHours(value.getHours() - kTokyoUtcOffsetHours);
    value.normalise();
}

}  // namespace Entity
}  // namespace Orvy
