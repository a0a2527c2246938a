#include "sync/TokyoRepeat.hpp"

#include <cstdint>

#include "app/StringUtil.hpp"
#include "sync/OrvyDTO.hpp"

namespace Orvy {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t civilDays(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t dayNumber(const iCal::CICalendarDateTime& value) {
    return civilDays(value.getYear(), value.getMonth(), value.getDay());
}

int dayShift(const iCal::CICalendarDateTime& local, const iCal::CICalendarDateTime& tokyo) {
    return static_cast<int>(dayNumber(tokyo) - dayNumber(local));
}

// A weekday code (0 Sunday) as the groupware's week number, which counts the same way.
std::string weekText(int weekday) { return toString(((weekday % 7) + 7) % 7); }

bool hasOtherByLists(const iCal::CICalendarRecurrence& rule) {
    return !rule.getBySecond().empty() || !rule.getByMinute().empty() || !rule.getByHour().empty() ||
           !rule.getByMonthDay().empty() || !rule.getByYearDay().empty() || !rule.getByWeekNo().empty() ||
           !rule.getByMonth().empty() || !rule.getBySetPos().empty();
}

bool isMondayToFriday(const std::vector<iCal::CICalendarRecurrence::DayEntry>& byDay) {
    if (byDay.size() != 5) return false;
    for (int weekday = 1; weekday <= 5; ++weekday) {
        bool found = false;
        for (const auto& entry : byDay) found = found || (entry.first == 0 && entry.second == weekday);
        if (!found) return false;
    }
    return true;
}

// Whether `value` lies in Tokyo at the time of day of the first occurrence, `first`, with the
// same shift of days.
bool sameTokyoSlot(const iCal::CICalendarDateTime& value, int shift, const iCal::CICalendarDateTime& first) {
    const iCal::CICalendarDateTime wall = OrvyDTO::toTokyoWallTime(value);
    return dayShift(value, wall) == shift && wall.getHours() == first.getHours() &&
           wall.getMinutes() == first.getMinutes() && wall.getSeconds() == first.getSeconds();
}

}  // namespace

TokyoRepeat toTokyoRepeat(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& localStart,
                          const iCal::CICalendarDateTime& tokyoStart) {
    TokyoRepeat out;
    const int shift = dayShift(localStart, tokyoStart);
    const auto& byDay = rule.getByDay();
    switch (rule.getFreq()) {
        case iCal::CICalendarRecurrence::DAILY:
            // Lists that pick days of the zone's own calendar pick other days in Tokyo.
            if (shift != 0 && (hasOtherByLists(rule) || !byDay.empty())) return out;
            out.type = "day";
            out.day = "1";
            break;
        case iCal::CICalendarRecurrence::WEEKLY:
            if (byDay.size() == 5) {
                // Monday to Friday shifted by a day is no weekday condition.
                if (shift != 0 || !isMondayToFriday(byDay)) return out;
                out.type = "weekday";
            } else if (byDay.size() <= 1) {
                out.type = "week";
                out.week = weekText(byDay.empty() ? tokyoStart.getDayOfWeek() : byDay.front().second + shift);
            } else {
                return out;
            }
            break;
        case iCal::CICalendarRecurrence::MONTHLY:
            if (shift == 0) {
                if (byDay.empty()) {
                    out.type = "month";
                    out.day = toString(tokyoStart.getDay());
                } else {
                    static const char* const nth[] = {"1stweek", "2ndweek", "3rdweek", "4thweek"};
                    const int n = byDay.front().first;
                    out.type = (n >= 1 && n <= 4) ? nth[n - 1] : "lastweek";
                    out.week = weekText(byDay.front().second);
                }
                break;
            }
            // The nth weekday moved by a day is not always the nth of the next weekday, and a day
            // of the month moved by a day changes month or meets a shorter month.
            if (!byDay.empty() || hasOtherByLists(rule) || tokyoStart.getMonth() != localStart.getMonth() ||
                tokyoStart.getDay() > 28 || localStart.getDay() > 28)
                return out;
            out.type = "month";
            out.day = toString(tokyoStart.getDay());
            break;
        default: return out;
    }
    out.expressible = true;
    return out;
}

bool keepsTokyoTime(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& start) {
    if (start.isDateOnly()) return true;
    const iCal::CICalendarTimezone& zone = start.getTimezone();
    if (zone.isFloating() || zone.isUTC() || zone.getTimezoneID() == OrvyDTO::kLocalZone) return true;
    const iCal::CICalendarDateTime first = OrvyDTO::toTokyoWallTime(start);
    const int shift = dayShift(start, first);
    // Offsets change at most a few times a year and stay for months: a look every week over
    // a year and more, and at each day of the last week, meets every change that an
    // occurrence can see.
    iCal::CICalendarDateTime limit = start;
    limit.offsetByUnit(iCal::CICalendarDateTime::DAYS, 400);
    limit.normalise();
    const bool bounded = rule.getUseUntil() && rule.getUntil().compare(limit) < 0;
    auto inSeries = [&](const iCal::CICalendarDateTime& t) {
        return bounded ? t.compare(rule.getUntil()) <= 0 : t.compare(limit) <= 0;
    };
    iCal::CICalendarDateTime t = start;
    iCal::CICalendarDateTime last = start;
    while (inSeries(t)) {
        if (!sameTokyoSlot(t, shift, first)) return false;
        last = t;
        t.offsetByUnit(iCal::CICalendarDateTime::DAYS, 7);
        t.normalise();
    }
    for (int day = 1; day < 7; ++day) {
        t = last;
        t.offsetByUnit(iCal::CICalendarDateTime::DAYS, day);
        t.normalise();
        if (!inSeries(t)) break;
        if (!sameTokyoSlot(t, shift, first)) return false;
    }
    return true;
}

}  // namespace Orvy
