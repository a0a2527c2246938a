#include "sync/RepeatMapping.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include <boost/lexical_cast.hpp>

#include "api/CybozuDateText.hpp"
#include "app/StringUtil.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarTimezoneStore.hpp"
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

// UNTIL is an inclusive instant: the repeat ends on the Tokyo day of the last occurrence that
// does not start after it, which need not be UNTIL's own day in UTC. A series of dates ends on
// UNTIL's day, whatever its form: its days are the groupware's days.
std::string endDate(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& start) {
    if (start.isDateOnly()) return Entity::cybozuDateText(rule.getUntil());
    iCal::CICalendarDateTime last;
    if (!OrvyDTO::lastStartUpTo(rule, start, last)) last = rule.getUntil();
    return Entity::cybozuDateText(Entity::toTokyoWallTime(last));
}

std::string roundedTimeText(iCal::CICalendarDateTime value, int unit) {
    if (unit > 0) value.setMinutes(value.getMinutes() - value.getMinutes() % unit);
    return Entity::cybozuTimeText(value);
}

// An occurrence as the groupware shows it: its Tokyo day, or day and time of day in seconds.
int64_t slotOf(const iCal::CICalendarDateTime& wall, bool dates) {
    const int64_t day = OrvyDTO::dayNumber(wall);
    if (dates) return day;
    return day * 86400 + wall.getHours() * 3600 + wall.getMinutes() * 60 + wall.getSeconds();
}

template <typename T>
std::vector<T> sorted(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values;
}

// Every day of some weekdays is every week on those days.
int32_t frequencyOf(const iCal::CICalendarRecurrence& rule) {
    const bool weekdaysOnly = rule.getFreq() == iCal::CICalendarRecurrence::kDaily && rule.getInterval() == 1 &&
                              !rule.getByDay().empty() && !hasOtherByLists(rule);
    return weekdaysOnly ? static_cast<int32_t>(iCal::CICalendarRecurrence::kWeekly) : rule.getFreq();
}

// The weekdays a rule picks: its BYDAY, or a weekly rule without lists the start's weekday.
std::vector<iCal::CICalendarRecurrence::DayEntry> weekdaysOf(const iCal::CICalendarRecurrence& rule, int startWeekday) {
    if (rule.getByDay().empty() && rule.getFreq() == iCal::CICalendarRecurrence::kWeekly && !hasOtherByLists(rule))
        return {iCal::CICalendarRecurrence::DayEntry(0, startWeekday)};
    return sorted(rule.getByDay());
}

// Whether two rules repeat alike from one start (of that weekday), whatever ends them: the same
// frequency, interval and lists, as RFC 5545 3.3.10 reads them. The week's first day counts only
// where it moves occurrences: a weekly interval above 1, or weeks of the year.
bool repeatAlike(const iCal::CICalendarRecurrence& a, const iCal::CICalendarRecurrence& b, int startWeekday) {
    const bool weekStartCounts = a.getInterval() > 1 || !a.getByWeekNo().empty();
    return frequencyOf(a) == frequencyOf(b) && a.getInterval() == b.getInterval() && !a.getUseCount() &&
           !b.getUseCount() && a.getUseUntil() == b.getUseUntil() &&
           weekdaysOf(a, startWeekday) == weekdaysOf(b, startWeekday) &&
           sorted(a.getBySecond()) == sorted(b.getBySecond()) && sorted(a.getByMinute()) == sorted(b.getByMinute()) &&
           sorted(a.getByHour()) == sorted(b.getByHour()) && sorted(a.getByMonthDay()) == sorted(b.getByMonthDay()) &&
           sorted(a.getByYearDay()) == sorted(b.getByYearDay()) && sorted(a.getByWeekNo()) == sorted(b.getByWeekNo()) &&
           sorted(a.getByMonth()) == sorted(b.getByMonth()) && sorted(a.getBySetPos()) == sorted(b.getBySetPos()) &&
           (!weekStartCounts || a.getWeekStart() == b.getWeekStart());
}

bool sameFields(const iCal::CICalendarDateTime& a, const iCal::CICalendarDateTime& b) {
    return a.isDateOnly() == b.isDateOnly() && a.getYear() == b.getYear() && a.getMonth() == b.getMonth() &&
           a.getDay() == b.getDay() &&
           (a.isDateOnly() ||
            (a.getHours() == b.getHours() && a.getMinutes() == b.getMinutes() && a.getSeconds() == b.getSeconds()));
}

// The comparison, skipped where it cannot find a difference: the condition's own rule is the
// series' rule, run from the same first occurrence on the same day in Tokyo as in the series' zone,
// whose offset to Tokyo's stays (keepsTokyoTime, asked by the candidate), up to the same last day
// (the one the condition's end date was taken from).
bool sameByConstruction(const RepeatCondition& condition, const std::vector<iCal::CICalendarRecurrence>& rules,
                        const iCal::CICalendarDateTime& start) {
    if (rules.size() != 1) return false;
    const RepeatRule held = toRepeatRule(condition);
    const iCal::CICalendarDateTime wall = Entity::toTokyoWallTime(start);
    return held.known && repeatAlike(rules.front(), held.rule, wall.getDayOfWeek()) && sameFields(wall, held.start) &&
           OrvyDTO::dayNumber(wall) == OrvyDTO::dayNumber(start) &&
           (condition.end_date.empty() || condition.end_date >= condition.start_date);
}

// The condition a series' rules make, its times unrounded; none for a divided series.
std::optional<RepeatCondition> tokyoConditionOf(const std::vector<iCal::CICalendarRecurrence>& rules,
                                                const iCal::CICalendarDateTime& start,
                                                const iCal::CICalendarDateTime& end) {
    if (rules.empty()) return std::nullopt;
    // Days as they fall in Tokyo: 20:00 on a Monday in Berlin is a Tuesday there.
    const iCal::CICalendarDateTime tokyoStart = Entity::toTokyoWallTime(start);
    const iCal::CICalendarDateTime tokyoEnd = Entity::toTokyoWallTime(end);
    RepeatCondition condition;
    for (const auto& rule : rules) {
        const TokyoRepeat repeat = toTokyoRepeat(rule, start, tokyoStart);
        if (!repeat.expressible) return std::nullopt;
        condition.type = Entity::repeatTypeText(repeat.type);
        condition.day = repeat.day;
        condition.week = repeat.week;
        condition.end_date = rule.getUseUntil() ? endDate(rule, start) : std::string();
    }
    condition.start_date = Entity::cybozuDateText(tokyoStart);
    if (!tokyoStart.isDateOnly()) condition.start_time = Entity::cybozuTimeText(tokyoStart);
    if (!tokyoEnd.isDateOnly()) condition.end_time = Entity::cybozuTimeText(tokyoEnd);
    if (!sameByConstruction(condition, rules, start) && !yieldsExactly(condition, rules, start)) return std::nullopt;
    return condition;
}

std::string zonedText(const iCal::CICalendarDateTime& value) {
    return value.getText() + "/" + value.getTimezoneID() + (value.isDateOnly() ? "/D" : "/T");
}

// The most days an open series is checked over: more than six years hold every length of month,
// a 29 February, a 53rd week of the year and each change of a zone's offset.
constexpr int kCheckedDays = 6 * 366 + 14;

// The days a comparison covers: enough for every part of the rules to show. Weekdays and the
// frequency alone show within a year and a month (each length of month, each change of a zone's
// offset); days of the month or year, months, weeks of the year, times of day and positions in a
// set need more than six years (a 29 February, a 53rd week of the year).
int checkedDays(const std::vector<iCal::CICalendarRecurrence>& rules) {
    for (const auto& rule : rules)
        if (hasOtherByLists(rule)) return kCheckedDays;
    return 366 + 31;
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
    // Every day of some weekdays is every week on those days, as clients write a stand-up. Where
    // the days move to others in Tokyo the series stays divided, as homes already hold it.
    if (rule.getFreq() == iCal::CICalendarRecurrence::kDaily && !rule.getByDay().empty() && !hasOtherByLists(rule) &&
        dayShift(localStart, tokyoStart) == 0) {
        iCal::CICalendarRecurrence weekly = rule;
        weekly.setFreq(iCal::CICalendarRecurrence::kWeekly);
        return toTokyoRepeat(weekly, localStart, tokyoStart);
    }
    // A weekly rule picks its days by BYDAY alone.
    if (rule.getFreq() == iCal::CICalendarRecurrence::kWeekly && rule.getByDay().empty() && hasOtherByLists(rule))
        return TokyoRepeat();
    TokyoRepeat out = tokyoDays(rule, localStart, tokyoStart);
    if (out.expressible && !keepsTokyoTime(rule, localStart)) return TokyoRepeat();
    return out;
}

std::optional<RepeatCondition> toTokyoCondition(const std::vector<iCal::CICalendarRecurrence>& rules,
                                                const iCal::CICalendarDateTime& start,
                                                const iCal::CICalendarDateTime& end, int minuteUnit) {
    // Every pass asks again of the same series, and the check is the costly part: the answers are
    // kept by what they depend on, the zones the store knows included.
    static std::unordered_map<std::string, std::optional<RepeatCondition>> known;
    std::string key = toString(static_cast<int64_t>(iCal::CICalendarTimezoneStore::getGeneration())) + "|" +
                      zonedText(start) + "|" + zonedText(end);
    for (const auto& rule : rules) key += "|" + rule.getText();
    auto found = known.find(key);
    if (found == known.end()) {
        if (known.size() >= 4096) known.clear();
        found = known.emplace(std::move(key), tokyoConditionOf(rules, start, end)).first;
    }
    std::optional<RepeatCondition> condition = found->second;
    if (condition && minuteUnit > 0) {
        const iCal::CICalendarDateTime tokyoStart = Entity::toTokyoWallTime(start);
        const iCal::CICalendarDateTime tokyoEnd = Entity::toTokyoWallTime(end);
        if (!tokyoStart.isDateOnly()) condition->start_time = roundedTimeText(tokyoStart, minuteUnit);
        if (!tokyoEnd.isDateOnly()) condition->end_time = roundedTimeText(tokyoEnd, minuteUnit);
    }
    return condition;
}

bool yieldsExactly(const RepeatCondition& condition, const std::vector<iCal::CICalendarRecurrence>& rules,
                   const iCal::CICalendarDateTime& start) {
    const auto type = Entity::parseRepeatType(condition.type);
    if (!type || isMonthEndRepeat(condition)) return false;
    const RepeatRule held = toRepeatRule(condition);
    const bool dates = start.isDateOnly();
    const iCal::CICalendarDateTime first = Entity::toTokyoWallTime(start);
    const int days = checkedDays(rules);
    const int64_t limit = slotOf(OrvyDTO::daysAfter(first, days), dates);
    // Both expanded a little past the limit: a Tokyo day may lie a day off the zone's own.
    std::vector<int64_t> series;
    for (const auto& each : rules) {
        iCal::CICalendarRecurrence rule = each;
        std::vector<iCal::CICalendarDateTime> starts;
        if (!rule.expand(start, iCal::CICalendarPeriod(start, OrvyDTO::daysAfter(start, days + 2)), starts))
            return false;
        for (const auto& t : starts) series.push_back(slotOf(Entity::toTokyoWallTime(t), dates));
    }
    std::sort(series.begin(), series.end());
    series.erase(std::unique(series.begin(), series.end()), series.end());
    series.erase(std::lower_bound(series.begin(), series.end(), limit), series.end());
    std::vector<iCal::CICalendarDateTime> starts;
    iCal::CICalendarRecurrence rule = held.rule;
    if (!rule.expand(held.start, iCal::CICalendarPeriod(held.start, OrvyDTO::daysAfter(held.start, days + 3)), starts))
        return false;
    std::vector<int64_t> shown;
    for (const auto& t : starts) {
        const int64_t slot = slotOf(t, dates);
        if (slot < limit) shown.push_back(slot);
    }
    return shown == series;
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
