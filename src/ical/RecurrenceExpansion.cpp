#include "ical/RecurrenceExpansion.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

#include "ical/CICalendarRecurrence.hpp"
#include "ical/CalendarTables.hpp"

namespace iCal {
namespace recurrence {
namespace {

using Rule = CICalendarRecurrence;

const int64_t kDay = 86400;
const int64_t kUnitSeconds[5] = {1, 60, 3600, kDay, 7 * kDay};
// Periods further than this from the start are never reached: it keeps the arithmetic in range.
const int64_t kMaxYears = 400000;
const int64_t kMaxSeconds = kMaxYears * 366 * kDay;

struct Fields {
    int64_t year;
    int32_t month, day, hour, minute, second;
};

bool operator<(const Fields& a, const Fields& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}
bool operator==(const Fields& a, const Fields& b) { return !(a < b) && !(b < a); }

using Set = std::vector<Fields>;

bool validDate(const Fields& f) {
    return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= daysInMonth(f.month, f.year);
}

int64_t dayNumber(const Fields& f) { return daysFromCivil(f.year, f.month, f.day); }
int32_t weekday(const Fields& f) { return weekdayOfDays(dayNumber(f)); }

void setDayNumber(Fields& f, int64_t days) {
    int64_t year = 0;
    civilFromDays(days, year, f.month, f.day);
    f.year = year;
}

Fields withDay(const Fields& f, int64_t days) {
    Fields out = f;
    setDayNumber(out, days);
    return out;
}

int64_t localSeconds(const Fields& f) {
    return dayNumber(f) * kDay + int64_t{f.hour} * 3600 + int64_t{f.minute} * 60 + f.second;
}

Fields fromLocalSeconds(int64_t seconds) {
    Fields f{};
    const int64_t days = floorDiv(seconds, kDay);
    const int64_t rest = seconds - days * kDay;
    setDayNumber(f, days);
    f.hour = static_cast<int32_t>(rest / 3600);
    f.minute = static_cast<int32_t>(rest / 60 % 60);
    f.second = static_cast<int32_t>(rest % 60);
    return f;
}

Fields fieldsOf(const CICalendarDateTime& t) {
    Fields f{t.getYear(), t.getMonth(), t.getDay(), t.getHours(), t.getMinutes(), t.getSeconds()};
    if (t.isDateOnly()) f.hour = f.minute = f.second = 0;
    return f;
}

CICalendarDateTime toDateTime(const CICalendarDateTime& start, const Fields& f) {
    CICalendarDateTime t(start);
    t.setYear(static_cast<int32_t>(f.year));
    t.setMonth(f.month);
    t.setDay(f.day);
    if (start.isDateOnly())
        t.setTime(0, 0, 0);
    else
        t.setTime(f.hour, f.minute, f.second);
    return t;
}

int32_t yearLength(int64_t year) { return isLeapYear(year) ? 366 : 365; }

// The BY lists of a rule with the values outside their range left out; `has` tells whether the
// rule names the list at all (a list of only bad values still limits to nothing).
struct Lists {
    std::vector<int32_t> months, weekNos, yearDays, monthDays, hours, minutes, seconds, setPos;
    // The week numbers a limit tests: counting from the year's end is for the YEARLY expansion.
    std::vector<int32_t> limitWeekNos;
    std::vector<Rule::DayEntry> days;
    // Weekday of the rule's start: without BYDAY the weeks of BYWEEKNO give that day.
    int32_t startWeekday = 0;
    bool hasMonths, hasWeekNos, hasYearDays, hasMonthDays, hasDays, hasHours, hasMinutes, hasSeconds, hasSetPos;
    int32_t weekStart;
};

std::vector<int32_t> inRange(const std::vector<int32_t>& values, int32_t low, int32_t high, bool signedToo) {
    std::vector<int32_t> out;
    for (int32_t v : values) {
        if ((v >= low && v <= high) || (signedToo && v <= -low && v >= -high)) out.push_back(v);
    }
    return out;
}

Lists listsOf(const Rule& rule) {
    Lists l;
    l.months = inRange(rule.getByMonth(), 1, 12, false);
    l.weekNos = inRange(rule.getByWeekNo(), 1, 53, true);
    l.limitWeekNos = inRange(rule.getByWeekNo(), 1, 53, false);
    l.yearDays = inRange(rule.getByYearDay(), 1, 366, true);
    l.monthDays = inRange(rule.getByMonthDay(), 1, 31, true);
    l.hours = inRange(rule.getByHour(), 0, 23, false);
    l.minutes = inRange(rule.getByMinute(), 0, 59, false);
    l.seconds = inRange(rule.getBySecond(), 0, 59, false);
    l.setPos = inRange(rule.getBySetPos(), 1, 366, true);
    for (const auto& d : rule.getByDay()) {
        if (d.second >= 0 && d.second <= 6 && d.first >= -53 && d.first <= 53) l.days.push_back(d);
    }
    l.hasMonths = !rule.getByMonth().empty();
    l.hasWeekNos = !rule.getByWeekNo().empty();
    l.hasYearDays = !rule.getByYearDay().empty();
    l.hasMonthDays = !rule.getByMonthDay().empty();
    l.hasDays = !rule.getByDay().empty();
    l.hasHours = !rule.getByHour().empty();
    l.hasMinutes = !rule.getByMinute().empty();
    l.hasSeconds = !rule.getBySecond().empty();
    l.hasSetPos = !rule.getBySetPos().empty();
    const int32_t wkst = rule.getWeekStart();
    l.weekStart = (wkst >= 0 && wkst <= 6) ? wkst : 1;
    return l;
}

bool contains(const std::vector<int32_t>& values, int32_t v) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

// Weeks per RFC 5545: they begin on WKST, and week 1 is the first week with at least four days
// in the year, i.e. whose fourth day lies in it.
int64_t weekStartOnOrBefore(int64_t days, int32_t wkst) { return days - floorMod(weekdayOfDays(days) - wkst, 7); }

int64_t firstWeekStart(int64_t year, int32_t wkst) {
    const int64_t jan1 = daysFromCivil(year, 1, 1);
    int64_t start = weekStartOnOrBefore(jan1, wkst);
    if (start + 3 < jan1) start += 7;
    return start;
}

// Whether the week that begins on weekBegin carries one of the numbers (negative: from the end
// of its week-numbering year).
bool weekMatches(int64_t weekBegin, int32_t wkst, const std::vector<int32_t>& weekNos) {
    Fields probe{};
    setDayNumber(probe, weekBegin + 3);
    const int64_t first = firstWeekStart(probe.year, wkst);
    const int64_t weeks = (firstWeekStart(probe.year + 1, wkst) - first) / 7;
    const int64_t n = (weekBegin - first) / 7 + 1;
    for (int32_t v : weekNos) {
        if (v == n || v == n - weeks - 1) return true;
    }
    return false;
}

bool dayMatches(const Fields& f, const Rule::DayEntry& entry) {
    if (weekday(f) != entry.second) return false;
    if (entry.first == 0) return true;
    if (entry.first > 0) return (f.day - 1) / 7 + 1 == entry.first;
    return (daysInMonth(f.month, f.year) - f.day) / 7 + 1 == -entry.first;
}

bool monthDayMatches(const Fields& f, int32_t v) {
    return v > 0 ? f.day == v : f.day == daysInMonth(f.month, f.year) + 1 + v;
}

template <typename Pred>
void limit(Set& set, Pred keep) {
    set.erase(std::remove_if(set.begin(), set.end(), [&](const Fields& f) { return !validDate(f) || !keep(f); }),
              set.end());
}

// Candidates one expansion may still generate: a rule whose BY lists multiply into a huge
// period must not build it whole.
struct Budget {
    int64_t left = Rule::kMaxCandidates;
    bool spent = false;
};

template <typename Make>
void expand(Set& set, Budget& budget, Make make) {
    Set out;
    for (const Fields& f : set) {
        if (static_cast<int64_t>(out.size()) > budget.left) break;
        make(f, out);
    }
    if (static_cast<int64_t>(out.size()) > budget.left) {
        budget.left = 0;
        budget.spent = true;
        out.clear();
    } else {
        budget.left -= static_cast<int64_t>(out.size());
    }
    set.swap(out);
}

// Days [first, last] with the entry's weekday: every one (nth 0) or the nth from either end.
void daysInRange(const Fields& f, int64_t first, int64_t last, const Rule::DayEntry& entry, Set& out) {
    const int64_t firstMatch = first + floorMod(entry.second - weekdayOfDays(first), 7);
    const int64_t lastMatch = last - floorMod(weekdayOfDays(last) - entry.second, 7);
    if (entry.first == 0) {
        for (int64_t d = firstMatch; d <= last; d += 7) out.push_back(withDay(f, d));
    } else if (entry.first > 0) {
        const int64_t d = firstMatch + 7 * int64_t{entry.first - 1};
        if (d <= last) out.push_back(withDay(f, d));
    } else {
        const int64_t d = lastMatch - 7 * int64_t{-entry.first - 1};
        if (d >= first) out.push_back(withDay(f, d));
    }
}

void expandWeekNo(Set& set, const Lists& l, Budget& budget) {
    expand(set, budget, [&](const Fields& f, Set& out) {
        const int64_t jan1 = daysFromCivil(f.year, 1, 1);
        const int64_t dec31 = daysFromCivil(f.year, 12, 31);
        for (int64_t w = weekStartOnOrBefore(jan1, l.weekStart); w <= dec31; w += 7) {
            if (!weekMatches(w, l.weekStart, l.weekNos)) continue;
            // With BYDAY the week's first day stands for the week (BYDAY then spreads it over
            // the week); without, the start's weekday (RFC 5545), once per week.
            const int64_t d = l.hasDays ? w : w + floorMod(l.startWeekday - l.weekStart, 7);
            out.push_back(withDay(f, d));
        }
    });
}

// Empty once the budget is spent (budget.spent): a part of a period is no answer.
Set candidates(const Fields& cursor, int32_t freq, const Lists& l, Budget& budget) {
    if (budget.spent || budget.left < 1) {
        budget.spent = true;
        return {};
    }
    --budget.left;
    Set set{cursor};
    const bool yearly = freq == Rule::kYearly;
    const bool monthly = freq == Rule::kMonthly;
    // Under WEEKLY the week's days come from BYDAY after these limits, and a week may straddle
    // a month or year: the limits then hold for the days themselves, not for the cursor.
    const bool limitDaysLater = freq == Rule::kWeekly && l.hasDays;
    // The month alone decides: under MONTHLY the cursor keeps the start's day, which the month
    // may lack (30 February), and BYMONTHDAY or BYDAY still give that month its days.
    auto monthLimit = [&] {
        set.erase(std::remove_if(set.begin(), set.end(), [&](const Fields& f) { return !contains(l.months, f.month); }),
                  set.end());
    };
    auto weekNoLimit = [&] {
        limit(set, [&](const Fields& f) {
            return weekMatches(weekStartOnOrBefore(dayNumber(f), l.weekStart), l.weekStart, l.limitWeekNos);
        });
    };
    if (l.hasMonths && !limitDaysLater) {
        if (yearly)
            expand(set, budget, [&](const Fields& f, Set& out) {
                for (int32_t m : l.months) {
                    Fields c = f;
                    c.month = m;
                    out.push_back(c);
                }
            });
        else
            monthLimit();
    }
    if (l.hasWeekNos && !monthly && !limitDaysLater) {
        if (yearly)
            expandWeekNo(set, l, budget);
        else
            weekNoLimit();
    }
    if (l.hasYearDays && yearly) {
        expand(set, budget, [&](const Fields& f, Set& out) {
            const int32_t length = yearLength(f.year);
            const int64_t jan1 = daysFromCivil(f.year, 1, 1);
            for (int32_t v : l.yearDays) {
                if (v > 0 && v <= length) out.push_back(withDay(f, jan1 + v - 1));
                if (v < 0 && -v <= length) out.push_back(withDay(f, jan1 + length + v));
            }
        });
    }
    if (l.hasMonthDays && freq != Rule::kWeekly) {
        if (yearly || monthly)
            expand(set, budget, [&](const Fields& f, Set& out) {
                for (int32_t v : l.monthDays) {
                    Fields c = f;
                    c.day = v > 0 ? v : daysInMonth(f.month, f.year) + 1 + v;
                    if (c.day >= 1) out.push_back(c);
                }
            });
        else
            limit(set, [&](const Fields& f) {
                return std::any_of(l.monthDays.begin(), l.monthDays.end(),
                                   [&](int32_t v) { return monthDayMatches(f, v); });
            });
    }
    if (l.hasDays) {
        const bool limits = (!yearly && !monthly && freq != Rule::kWeekly) ||
                            ((yearly || monthly) && (l.hasYearDays || l.hasMonthDays));
        if (limits) {
            limit(set, [&](const Fields& f) {
                return std::any_of(l.days.begin(), l.days.end(),
                                   [&](const Rule::DayEntry& e) { return dayMatches(f, e); });
            });
        } else if (freq == Rule::kWeekly || (yearly && l.hasWeekNos)) {
            expand(set, budget, [&](const Fields& f, Set& out) {
                const int64_t begin = weekStartOnOrBefore(dayNumber(f), l.weekStart);
                for (const auto& e : l.days) {
                    if (e.first == 0) out.push_back(withDay(f, begin + floorMod(e.second - l.weekStart, 7)));
                }
            });
        } else if (yearly && !l.hasMonths) {
            expand(set, budget, [&](const Fields& f, Set& out) {
                for (const auto& e : l.days) {
                    if (e.first >= -53 && e.first <= 53)
                        daysInRange(f, daysFromCivil(f.year, 1, 1), daysFromCivil(f.year, 12, 31), e, out);
                }
            });
        } else {
            expand(set, budget, [&](const Fields& f, Set& out) {
                for (const auto& e : l.days) {
                    if (e.first >= -5 && e.first <= 5)
                        daysInRange(f, daysFromCivil(f.year, f.month, 1),
                                    daysFromCivil(f.year, f.month, daysInMonth(f.month, f.year)), e, out);
                }
            });
        }
    }
    if (limitDaysLater) {
        if (l.hasMonths) monthLimit();
        if (l.hasWeekNos) weekNoLimit();
    }
    auto timeStep = [&](bool has, const std::vector<int32_t>& values, bool expands, int32_t Fields::*field) {
        if (!has) return;
        if (expands)
            expand(set, budget, [&](const Fields& f, Set& out) {
                for (int32_t v : values) {
                    Fields c = f;
                    c.*field = v;
                    out.push_back(c);
                }
            });
        else
            limit(set, [&](const Fields& f) { return contains(values, f.*field); });
    };
    timeStep(l.hasHours, l.hours, freq >= Rule::kDaily, &Fields::hour);
    timeStep(l.hasMinutes, l.minutes, freq >= Rule::kHourly, &Fields::minute);
    timeStep(l.hasSeconds, l.seconds, freq >= Rule::kMinutely, &Fields::second);

    set.erase(std::remove_if(
                  set.begin(), set.end(),
                  [&](const Fields& f) { return !validDate(f) || (yearly && l.hasWeekNos && f.year != cursor.year); }),
              set.end());
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    if (l.hasSetPos) {
        Set chosen;
        const int64_t size = static_cast<int64_t>(set.size());
        for (int32_t v : l.setPos) {
            if (v > 0 && v <= size) chosen.push_back(set[v - 1]);
            if (v < 0 && -v <= size) chosen.push_back(set[size + v]);
        }
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        set.swap(chosen);
    }
    return set;
}

// The walk of the rule's periods: period n begins at the start advanced by n * INTERVAL units.
// Month and year steps keep the start's day, also where the month lacks it (the period's
// candidates then come only from the BY lists).
class Periods {
public:
    Periods(const Rule& rule, const Fields& start)
        : freq_(std::min(std::max(rule.getFreq(), 0), 6)), interval_(std::max(rule.getInterval(), 1)), start_(start) {
        if (freq_ <= Rule::kWeekly) step_ = kUnitSeconds[freq_] * interval_;
    }

    int32_t freq() const { return freq_; }

    // False when period n lies beyond the range the walk covers.
    bool at(int64_t n, Fields& cursor) const {
        if (freq_ <= Rule::kWeekly) {
            if (n > kMaxSeconds / step_) return false;
            cursor = fromLocalSeconds(localSeconds(start_) + n * step_);
            return true;
        }
        if (n > (freq_ == Rule::kMonthly ? 12 * kMaxYears : kMaxYears) / interval_) return false;
        cursor = start_;
        if (freq_ == Rule::kMonthly) {
            const int64_t index = start_.year * 12 + (start_.month - 1) + n * interval_;
            cursor.year = floorDiv(index, 12);
            cursor.month = static_cast<int32_t>(floorMod(index, 12) + 1);
        } else {
            cursor.year = start_.year + n * interval_;
        }
        return true;
    }

    // Index of a period shortly before the given local fields; its candidates and those of all
    // later periods up to there lie before them, whatever the zones of the two.
    int64_t before(const Fields& f) const {
        int64_t n = 0;
        if (freq_ <= Rule::kWeekly)
            n = floorDiv(localSeconds(f) - localSeconds(start_) - 2 * kDay, step_) - 1;
        else if (freq_ == Rule::kMonthly)
            n = floorDiv((f.year * 12 + f.month) - (start_.year * 12 + start_.month) - 2, interval_) - 1;
        else
            n = floorDiv(f.year - start_.year - 2, interval_) - 1;
        return std::max<int64_t>(n, 0);
    }

    // First period after n that begins at or after the local second `boundary` (sub-daily rules).
    int64_t firstFrom(int64_t n, int64_t boundary) const {
        const int64_t next = floorDiv(boundary - localSeconds(start_) + step_ - 1, step_);
        return std::max(n + 1, next);
    }

private:
    int32_t freq_;
    int64_t interval_;
    int64_t step_ = 0;
    Fields start_;
};

// For the sub-daily frequencies every candidate shares the cursor's date (and hour, minute as
// far as they are not expanded): when those fail a limit, the walk moves on to the next day,
// hour or minute at once instead of period by period.
int64_t skipTo(int64_t n, const Fields& cursor, const Periods& periods, const Lists& l) {
    const int32_t freq = periods.freq();
    if (freq >= Rule::kDaily) return n;
    const bool dayFails =
        (l.hasMonths && !contains(l.months, cursor.month)) ||
        (l.hasWeekNos &&
         !weekMatches(weekStartOnOrBefore(dayNumber(cursor), l.weekStart), l.weekStart, l.limitWeekNos)) ||
        (l.hasMonthDays &&
         !std::any_of(l.monthDays.begin(), l.monthDays.end(), [&](int32_t v) { return monthDayMatches(cursor, v); })) ||
        (l.hasDays &&
         !std::any_of(l.days.begin(), l.days.end(), [&](const Rule::DayEntry& e) { return dayMatches(cursor, e); }));
    const int64_t dayStart = dayNumber(cursor) * kDay;
    if (dayFails) return periods.firstFrom(n, dayStart + kDay);
    const int64_t hourStart = dayStart + int64_t{cursor.hour} * 3600;
    if (freq <= Rule::kMinutely && l.hasHours && !contains(l.hours, cursor.hour))
        return periods.firstFrom(n, hourStart + 3600);
    if (freq == Rule::kSecondly && l.hasMinutes && !contains(l.minutes, cursor.minute))
        return periods.firstFrom(n, hourStart + int64_t{cursor.minute} * 60 + 60);
    return n;
}

bool usableStart(const Fields& f) { return f.year > -kMaxYears && f.year < kMaxYears; }

// Without BY lists a rule of fixed steps has exactly one instance per period (a date-only start
// steps by whole days at least). So has one whose only lists give times of the period's own day
// (BYSECOND under MINUTELY, BYHOUR under DAILY, ...): each period then has the same number of
// instances, and COUNT can skip the periods before the window too. 0 for any other rule.
int64_t instancesPerPeriod(const Rule& rule, const CICalendarDateTime& start) {
    const int32_t freq = rule.getFreq();
    if (freq > Rule::kWeekly || !rule.getByDay().empty() || !rule.getByMonthDay().empty() ||
        !rule.getByYearDay().empty() || !rule.getByWeekNo().empty() || !rule.getByMonth().empty() ||
        !rule.getBySetPos().empty())
        return 0;
    const bool timeLists = !rule.getBySecond().empty() || !rule.getByMinute().empty() || !rule.getByHour().empty();
    if (!timeLists) return freq >= Rule::kDaily || !start.isDateOnly() ? 1 : 0;
    if (start.isDateOnly()) return 0;
    int64_t product = 1;
    auto factor = [&](const std::vector<int32_t>& values, int32_t high, bool expands) {
        if (values.empty()) return true;
        if (!expands) return false;
        std::vector<int32_t> valid = inRange(values, 0, high, false);
        std::sort(valid.begin(), valid.end());
        valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
        product *= static_cast<int64_t>(valid.size());
        return true;
    };
    if (!factor(rule.getByHour(), 23, freq >= Rule::kDaily) || !factor(rule.getByMinute(), 59, freq >= Rule::kHourly) ||
        !factor(rule.getBySecond(), 59, freq >= Rule::kMinutely))
        return 0;
    return product;
}

// Instances of the periods before period n (n >= 1) of a rule with a fixed number per period:
// the start, the first period's others after it, and the whole later periods.
int64_t instancesBefore(int64_t n, int64_t perPeriod, const Fields& start, int32_t freq, const Lists& lists,
                        Budget& budget) {
    int64_t first = 0;
    for (const Fields& c : candidates(start, freq, lists, budget)) {
        if (start < c) ++first;
    }
    const int64_t later = n - 1;
    const int64_t most = std::numeric_limits<int64_t>::max() / 2;
    return 1 + first + (later > most / perPeriod ? most : later * perPeriod);
}

}  // namespace

int64_t firstUsefulPeriod(const Rule& rule, const CICalendarDateTime& start, const CICalendarDateTime& periodStart) {
    if (rule.getUseCount() && instancesPerPeriod(rule, start) == 0) return 0;
    const Fields s = fieldsOf(start);
    const Fields p = fieldsOf(periodStart);
    if (!usableStart(s) || !usableStart(p)) return 0;
    return Periods(rule, s).before(p);
}

Outcome expandFrom(const Rule& rule, const CICalendarDateTime& start, int64_t fromPeriod,
                   const CICalendarDateTime& floor, const CICalendarDateTime& periodEnd,
                   std::vector<CICalendarDateTime>& out) {
    Outcome outcome;
    const Fields s = fieldsOf(start);
    Lists lists = listsOf(rule);
    lists.startWeekday = weekday(s);
    // Walked from a later period, a rule with COUNT has a fixed number of instances per period.
    int64_t emitted = 0;
    Budget budget;
    if (rule.getUseCount() && fromPeriod > 0) {
        emitted = instancesBefore(fromPeriod, std::max<int64_t>(instancesPerPeriod(rule, start), 1), s,
                                  std::min(std::max(rule.getFreq(), 0), 6), lists, budget);
        if (budget.spent) {
            outcome.capped = true;
            return outcome;
        }
        if (emitted >= rule.getCount()) {
            outcome.ended = true;
            return outcome;
        }
    }
    bool haveLast = false;
    CICalendarDateTime last;
    auto emit = [&](const CICalendarDateTime& t) {
        if (t.compare(floor) >= 0) out.push_back(t);
        last = t;
        haveLast = true;
        ++emitted;
    };
    if (fromPeriod == 0) {
        emit(start);
        if (rule.getUseCount() && rule.getCount() <= 1) {
            outcome.ended = true;
            return outcome;
        }
    }
    if (!usableStart(s)) return outcome;
    const Periods periods(rule, s);
    int64_t walked = 0;
    for (int64_t n = fromPeriod;;) {
        if (++walked > Rule::kMaxPeriods) {
            outcome.capped = true;
            return outcome;
        }
        Fields cursor{};
        if (!periods.at(n, cursor)) return outcome;
        const int64_t skip = skipTo(n, cursor, periods, lists);
        if (skip == n) {
            const Set found = candidates(cursor, periods.freq(), lists, budget);
            if (budget.spent) {
                outcome.capped = true;
                return outcome;
            }
            for (const Fields& c : found) {
                const CICalendarDateTime t = toDateTime(start, c);
                if (t.compare(start) < 0) continue;
                if (t.compare(periodEnd) >= 0) return outcome;
                if (rule.getUseUntil() && t.compare(rule.getUntil()) > 0) {
                    outcome.ended = true;
                    return outcome;
                }
                if (t.compare(start) == 0 || (haveLast && t.compare(last) <= 0)) continue;
                emit(t);
                if (rule.getUseCount() && emitted >= rule.getCount()) {
                    outcome.ended = true;
                    return outcome;
                }
                if (out.size() >= Rule::kMaxInstances) {
                    outcome.capped = true;
                    return outcome;
                }
            }
        }
        Fields probe = cursor;
        if (!validDate(probe)) setDayNumber(probe, dayNumber(probe));
        if (toDateTime(start, probe).compare(periodEnd) >= 0) return outcome;
        n = skip == n ? n + 1 : skip;
    }
}

}  // namespace recurrence
}  // namespace iCal
