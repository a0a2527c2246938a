#include "sync/RepeatMapping.hpp"

#include <cctype>
#include <cstdint>
#include <utility>

#include <boost/lexical_cast.hpp>

#include "api/CybozuDateText.hpp"
#include "app/StringUtil.hpp"
#include "sync/OrvyDTO.hpp"

namespace Orvy {
namespace {

constexpr int kMonday = 1;
constexpr int kFriday = 5;

int dayShift(const iCal::CICalendarDateTime& local, const iCal::CICalendarDateTime& tokyo) {
    return static_cast<int>(OrvyDTO::dayNumber(tokyo) - OrvyDTO::dayNumber(local));
}

// A weekday code (0 Sunday) as the groupware's week number, which counts the same way.
std::string weekText(int weekday) {
    return toString(((weekday % Entity::kDaysInWeek) + Entity::kDaysInWeek) % Entity::kDaysInWeek);
}

bool hasOtherByLists(const iCal::CICalendarRecurrence& rule) {
    return !rule.getBySecond().empty() || !rule.getByMinute().empty() || !rule.getByHour().empty() ||
           !rule.getByMonthDay().empty() || !rule.getByYearDay().empty() || !rule.getByWeekNo().empty() ||
           !rule.getByMonth().empty() || !rule.getBySetPos().empty();
}

bool isMondayToFriday(const std::vector<iCal::CICalendarRecurrence::DayEntry>& byDay) {
    if (byDay.size() != Entity::kMondayToFridayDays) return false;
    for (int weekday = kMonday; weekday <= kFriday; ++weekday) {
        bool found = false;
        for (const auto& entry : byDay) found = found || (entry.first == 0 && entry.second == weekday);
        if (!found) return false;
    }
    return true;
}

// Whether `value` lies in Tokyo at the time of day of the first occurrence, `first`, with the
// same shift of days.
bool sameTokyoSlot(const iCal::CICalendarDateTime& value, int shift, const iCal::CICalendarDateTime& first) {
    const iCal::CICalendarDateTime wall = Entity::toTokyoWallTime(value);
    return dayShift(value, wall) == shift && wall.getHours() == first.getHours() &&
           wall.getMinutes() == first.getMinutes() && wall.getSeconds() == first.getSeconds();
}

// The condition the Tokyo days of the rule's occurrences follow, if any.
TokyoRepeat tokyoDays(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& localStart,
                      const iCal::CICalendarDateTime& tokyoStart) {
    TokyoRepeat out;
    const int shift = dayShift(localStart, tokyoStart);
    const auto& byDay = rule.getByDay();
    switch (rule.getFreq()) {
        case iCal::CICalendarRecurrence::kDaily:
            // Lists that pick days of the zone's own calendar pick other days in Tokyo.
            if (shift != 0 && (hasOtherByLists(rule) || !byDay.empty())) return out;
            out.type = Entity::RepeatType::kDay;
            out.day = Entity::kEveryDayText;
            break;
        case iCal::CICalendarRecurrence::kWeekly:
            if (byDay.size() == Entity::kMondayToFridayDays) {
                // Monday to Friday shifted by a day is no weekday condition.
                if (shift != 0 || !isMondayToFriday(byDay)) return out;
                out.type = Entity::RepeatType::kWeekday;
            } else if (byDay.size() <= 1) {
                out.type = Entity::RepeatType::kWeek;
                out.week = weekText(byDay.empty() ? tokyoStart.getDayOfWeek() : byDay.front().second + shift);
            } else {
                return out;
            }
            break;
        case iCal::CICalendarRecurrence::kMonthly:
            if (shift == 0) {
                if (byDay.empty()) {
                    out.type = Entity::RepeatType::kMonth;
                    out.day = toString(tokyoStart.getDay());
                } else {
                    // One weekday at a place the groupware names (first to fourth, or last): the
                    // fifth, the second to last, every one or several are no one condition.
                    const int nth = byDay.front().first;
                    if (byDay.size() != 1 || !((nth >= 1 && nth <= 4) || nth == -1)) return out;
                    out.type = Entity::nthWeekType(nth);
                    out.week = weekText(byDay.front().second);
                }
                break;
            }
            // The nth weekday moved by a day is not always the nth of the next weekday, and a day
            // of the month moved by a day changes month or meets a shorter month.
            if (!byDay.empty() || hasOtherByLists(rule) || tokyoStart.getMonth() != localStart.getMonth() ||
                tokyoStart.getDay() > 28 || localStart.getDay() > 28)
                return out;
            out.type = Entity::RepeatType::kMonth;
            out.day = toString(tokyoStart.getDay());
            break;
        default: return out;
    }
    out.expressible = true;
    return out;
}

// A groupware week value as a weekday code: both count 0 Sunday to 6 Saturday. Of the values
// outside the week, -6 to -1 count back from the next Sunday and any other is Sunday.
int toICalWeekday(int week) {
    if (week >= Entity::kSunday && week <= Entity::kSaturday) return week;
    if (week >= -Entity::kSaturday && week < 0) return week + Entity::kDaysInWeek;
    return Entity::kSunday;
}

// The nth (kLastWeek: the last) `weekday` of the date's month, as a date.
iCal::CICalendarDateTime nthWeekdayOfMonth(const iCal::CICalendarDateTime& date, Entity::WeekPosition n, int weekday) {
    iCal::CICalendarDateTime day = date;
    day.setDateOnly(true);
    if (n == Entity::kLastWeek) {
        day.setDay(1);
        day.setMonth(day.getMonth() + 1);
        day.normalise();
        day.setDay(day.getDay() - 1);
        day.normalise();
        while (day.getDayOfWeek() != weekday) {
            day.setDay(day.getDay() - 1);
            day.normalise();
        }
    } else {
        day.setDay(Entity::kDaysInWeek * (n - 1) + 1);
        day.normalise();
        while (day.getDayOfWeek() != weekday) {
            day.setDay(day.getDay() + 1);
            day.normalise();
        }
    }
    return day;
}

// The date, or the first later day whose weekday is one of the list.
iCal::CICalendarDateTime nextWeekdayIn(const iCal::CICalendarDateTime& date,
                                       const std::vector<iCal::CICalendarRecurrence::DayEntry>& days) {
    iCal::CICalendarDateTime day = date;
    for (int step = 0; step < Entity::kDaysInWeek; ++step) {
        for (const auto& entry : days)
            if (entry.second == day.getDayOfWeek()) return day;
        day.setDay(day.getDay() + 1);
        day.normalise();
    }
    return day;
}

// The UNTIL of a repeat with an end date. It takes the value type of DTSTART (RFC 5545 3.3.10):
// a series of dates ends with the repeat's last day as a date, which a time at midnight UTC would
// leave out; a timed one at the end time of that day, in UTC.
iCal::CICalendarDateTime untilOf(const Entity::CybozuSchedule::RepeatInfo::Condition& condition,
                                 const iCal::CICalendarDateTime& start, const iCal::CICalendarDateTime& end,
                                 bool allDay) {
    if (allDay || (start.isDateOnly() && end.isDateOnly())) {
        iCal::CICalendarDateTime until = OrvyDTO::toDateTime(condition.getEndDate());
        until.setDateOnly(true);
        until.setTimezoneID(std::string());
        return until;
    }
    iCal::CICalendarDateTime until = OrvyDTO::toDateTime(condition.getEndDate() + condition.getEndTime());
    until.setDateOnly(false);
    if (!start.isDateOnly() && end.isDateOnly())
        until.setTime(start.getHours(), start.getMinutes(), start.getSeconds());
    until.setTimezoneID(std::string());
    until.setUTC(true);
    if (!condition.end_time.empty()) Entity::shiftTokyoToUtc(until);
    return until;
}

// "HHMMSS" with its minutes rounded down to the unit.
std::string roundedTime(const std::string& hhmmss, int unit) {
    if (unit <= 0 || hhmmss.size() != 6 || !std::isdigit(static_cast<unsigned char>(hhmmss[2])) ||
        !std::isdigit(static_cast<unsigned char>(hhmmss[3])))
        return hhmmss;
    int minutes = (hhmmss[2] - '0') * 10 + (hhmmss[3] - '0');
    minutes -= minutes % unit;
    return hhmmss.substr(0, 2) + format("%02d", minutes) + hhmmss.substr(4);
}

// The Tokyo days of a condition's first and last occurrence; no last day for a repeat without end.
std::pair<std::string, std::string> firstAndLastDay(const Entity::CybozuSchedule::RepeatInfo::Condition& condition) {
    const RepeatRule repeat = toRepeatRule(condition);
    std::pair<std::string, std::string> days(Entity::cybozuDateText(repeat.start), std::string());
    iCal::CICalendarDateTime last;
    if (repeat.rule.getUseUntil())
        days.second = OrvyDTO::lastStartUpTo(repeat.rule, repeat.start, last) ? Entity::cybozuDateText(last) : "-";
    return days;
}

}  // namespace

RepeatRule toRepeatRule(const Entity::CybozuSchedule::RepeatInfo::Condition& condition, bool allDay) {
    using Entity::RepeatType;
    RepeatRule out;
    iCal::CICalendarDateTime start = OrvyDTO::toDateTime(condition.getStartDate() + condition.getStartTime());
    iCal::CICalendarDateTime end = OrvyDTO::toDateTime(condition.getStartDate() + condition.getEndTime());
    iCal::CICalendarRecurrence& rule = out.rule;
    auto takeDay = [&end](const iCal::CICalendarDateTime& day) {
        end.setYear(day.getYear());
        end.setMonth(day.getMonth());
        end.setDay(day.getDay());
        end.normalise();
    };
    const auto type = Entity::parseRepeatType(condition.type);
    if (type) {
        out.known = true;
        out.type = *type;
    }
    if (!type) {
        // Nothing to repeat by: the rule stays without a frequency.
    } else if (*type == RepeatType::kDay) {
        rule.setFreq(iCal::CICalendarRecurrence::kDaily);
    } else if (Entity::isWeeklyType(*type)) {
        rule.setFreq(iCal::CICalendarRecurrence::kWeekly);
        std::vector<iCal::CICalendarRecurrence::DayEntry> days;
        if (*type == RepeatType::kWeek) {
            days.emplace_back(0, toICalWeekday(boost::lexical_cast<int>(condition.week)));
        } else {
            for (int weekday = kMonday; weekday <= kFriday; ++weekday) days.emplace_back(0, weekday);
        }
        rule.setByDay(days);
        start = nextWeekdayIn(start, days);
        takeDay(start);
    } else if (*type != RepeatType::kMonth) {
        rule.setFreq(iCal::CICalendarRecurrence::kMonthly);
        const Entity::WeekPosition n = Entity::weekPosition(*type);
        const int w = toICalWeekday(boost::lexical_cast<int>(condition.week));
        auto withStartTime = [&start](iCal::CICalendarDateTime day) {
            if (!start.isDateOnly()) {
                day.setDateOnly(false);
                day.setTime(start.getHours(), start.getMinutes(), start.getSeconds());
            }
            day.setTimezone(start.getTimezone());
            return day;
        };
        iCal::CICalendarDateTime t = withStartTime(nthWeekdayOfMonth(start, n, w));
        if (t.compare(start) < 0) {
            t.setDay(1);
            t.setMonth(t.getMonth() + 1);
            t.normalise();
            t = withStartTime(nthWeekdayOfMonth(t, n, w));
        }
        start = t;
        takeDay(start);
        // The positions count as BYDAY does.
        rule.setByDay({iCal::CICalendarRecurrence::DayEntry(n, w)});
    } else {
        rule.setFreq(iCal::CICalendarRecurrence::kMonthly);
        const int d = boost::lexical_cast<int>(condition.day);
        if (d < start.getDay()) {
            start.setDay(1);
            start.setMonth(start.getMonth() + 1);
            start.normalise();
        }
        start.setDay(d);
        start.normalise();
        takeDay(start);
    }
    if (!condition.end_date.empty()) rule.setUntil(untilOf(condition, start, end, allDay));
    rule.setInterval(1);
    out.start = start;
    out.end = end;
    return out;
}

bool isMonthEndRepeat(const Entity::CybozuSchedule::RepeatInfo::Condition& condition) {
    return condition.type == Entity::repeatTypeText(Entity::RepeatType::kMonth) &&
           boost::lexical_cast<int>(condition.day) == Entity::kMonthEndDay;
}

TokyoRepeat toTokyoRepeat(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& localStart,
                          const iCal::CICalendarDateTime& tokyoStart) {
    if (rule.getUseCount() || rule.getInterval() > 1) return TokyoRepeat();
    // A weekly rule picks its days by BYDAY alone.
    if (rule.getFreq() == iCal::CICalendarRecurrence::kWeekly && rule.getByDay().empty() && hasOtherByLists(rule))
        return TokyoRepeat();
    TokyoRepeat out = tokyoDays(rule, localStart, tokyoStart);
    if (out.expressible && !keepsTokyoTime(rule, localStart)) return TokyoRepeat();
    return out;
}

bool keepsTokyoTime(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& start) {
    if (start.isDateOnly()) return true;
    const iCal::CICalendarTimezone& zone = start.getTimezone();
    if (zone.isFloating() || zone.isUTC() || zone.getTimezoneID() == OrvyDTO::kLocalZone) return true;
    const iCal::CICalendarDateTime first = Entity::toTokyoWallTime(start);
    const int shift = dayShift(start, first);
    // Offsets change at most a few times a year and stay for months: a look every week over
    // a year and more, and at each day of the last week, meets every change that an
    // occurrence can see.
    iCal::CICalendarDateTime limit = start;
    limit.offsetByUnit(iCal::CICalendarDateTime::kDays, 400);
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
        t.offsetByUnit(iCal::CICalendarDateTime::kDays, 7);
        t.normalise();
    }
    for (int day = 1; day < 7; ++day) {
        t = last;
        t.offsetByUnit(iCal::CICalendarDateTime::kDays, day);
        t.normalise();
        if (!inSeries(t)) break;
        if (!sameTokyoSlot(t, shift, first)) return false;
    }
    return true;
}

TokyoRepeat ownZoneDays(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& tokyoStart) {
    TokyoRepeat out;
    const auto& byDay = rule.getByDay();
    switch (rule.getFreq()) {
        case iCal::CICalendarRecurrence::kDaily:
            out.type = Entity::RepeatType::kDay;
            out.day = Entity::kEveryDayText;
            break;
        case iCal::CICalendarRecurrence::kWeekly:
            if (byDay.size() == Entity::kMondayToFridayDays) {
                out.type = Entity::RepeatType::kWeekday;
            } else {
                out.type = Entity::RepeatType::kWeek;
                out.week = weekText(byDay.empty() ? tokyoStart.getDayOfWeek() : byDay.front().second);
            }
            break;
        case iCal::CICalendarRecurrence::kMonthly:
            if (byDay.empty()) {
                out.type = Entity::RepeatType::kMonth;
                out.day = toString(tokyoStart.getDay());
            } else {
                out.type = Entity::nthWeekType(byDay.front().first);
                out.week = weekText(byDay.front().second);
            }
            break;
        default: return out;
    }
    out.expressible = true;
    return out;
}

bool namesDays(const Entity::CybozuSchedule::RepeatInfo::Condition& held, const TokyoRepeat& days) {
    const auto type = Entity::parseRepeatType(held.type);
    if (!days.expressible || !type || *type != days.type) return false;
    if (*type == Entity::RepeatType::kMonth) return held.day == days.day;
    if (*type == Entity::RepeatType::kDay || *type == Entity::RepeatType::kWeekday) return true;
    return held.week == days.week;
}

bool sameRepeat(const Entity::CybozuSchedule::RepeatInfo::Condition& held,
                const Entity::CybozuSchedule::RepeatInfo::Condition& sent, int minuteUnit) {
    TokyoRepeat days;
    const auto type = Entity::parseRepeatType(sent.type);
    if (!type) return false;
    days.expressible = true;
    days.type = *type;
    days.day = sent.day;
    days.week = sent.week;
    if (!namesDays(held, days)) return false;
    const std::string heldStart = roundedTime(held.getStartTime(), minuteUnit);
    const std::string heldEnd = held.getEndTime().empty() ? heldStart : roundedTime(held.getEndTime(), minuteUnit);
    const std::string sentEnd = sent.getEndTime().empty() ? sent.getStartTime() : sent.getEndTime();
    if (heldStart != sent.getStartTime() || heldEnd != sentEnd) return false;
    if (held.getEndDate().empty() != sent.getEndDate().empty()) return false;
    if (held.getStartDate() == sent.getStartDate() && held.getEndDate() == sent.getEndDate()) return true;
    // The same days and times from another start date: the week or month walk finds the first
    // occurrence, and the last is the last one up to the end date. (The days being equal, so are
    // the numbers the walk reads.)
    return firstAndLastDay(held) == firstAndLastDay(sent);
}

}  // namespace Orvy
