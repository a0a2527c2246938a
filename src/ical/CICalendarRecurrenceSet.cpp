#include "ical/CICalendarRecurrenceSet.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>

#include "ical/CalendarTables.hpp"

namespace iCal {
namespace {

bool within(const CICalendarDateTime& t, const CICalendarPeriod& period) {
    return t.compare(period.getStart()) >= 0 && t.compare(period.getEnd()) < 0;
}

bool overlaps(const CICalendarPeriod& p, const CICalendarPeriod& period) {
    return p.getStart().compare(period.getEnd()) < 0 && p.getEnd().compare(period.getStart()) > 0;
}

// Ascending by compare, equal values once. compare does not order values of different zones
// transitively; the stable sort keeps such values in their given order.
void sortUnique(std::vector<CICalendarDateTime>& values) {
    std::stable_sort(values.begin(), values.end(),
                     [](const CICalendarDateTime& a, const CICalendarDateTime& b) { return a.compare(b) < 0; });
    values.erase(
        std::unique(values.begin(), values.end(),
                    [](const CICalendarDateTime& a, const CICalendarDateTime& b) { return a.compare(b) == 0; }),
        values.end());
}

bool collect(const CICalendarDateTime& start, const CICalendarPeriod& period, std::vector<CICalendarRecurrence>& rules,
             const std::vector<CICalendarDateTime>& dates, const std::vector<CICalendarPeriod>& periods,
             std::vector<CICalendarDateTime>& out) {
    bool complete = true;
    for (CICalendarRecurrence& rule : rules) complete = rule.expand(start, period, out) && complete;
    for (const CICalendarDateTime& t : dates) {
        if (within(t, period)) out.push_back(t);
    }
    for (const CICalendarPeriod& p : periods) {
        if (overlaps(p, period)) out.push_back(p.getStart());
    }
    return complete;
}

using Day = std::tuple<int32_t, int32_t, int32_t>;

Day dayOf(const CICalendarDateTime& t) { return Day(t.getYear(), t.getMonth(), t.getDay()); }

// The excluded values, matched by compare. A date-only value equals every value of its day, so
// equality is not transitive across the two kinds: a DATE exclusion and a timed one of the same
// day are both kept (dropping either as a duplicate of the other would let instances through).
class Exclusions {
public:
    explicit Exclusions(const std::vector<CICalendarDateTime>& values) {
        for (const CICalendarDateTime& x : values) {
            allDays_.insert(dayOf(x));
            if (x.isDateOnly())
                dateOnlyDays_.insert(dayOf(x));
            else
                timed_.push_back(x);
        }
        sortUnique(timed_);
        for (const CICalendarDateTime& x : timed_) byDay_.emplace(dayNumber(x), &x);
    }
    // byDay_ points into timed_.
    Exclusions(const Exclusions&) = delete;
    Exclusions& operator=(const Exclusions&) = delete;

    bool excludes(const CICalendarDateTime& t) const {
        if (t.isDateOnly()) return allDays_.count(dayOf(t)) != 0;
        if (dateOnlyDays_.count(dayOf(t)) != 0) return true;
        const auto at =
            std::lower_bound(timed_.begin(), timed_.end(), t,
                             [](const CICalendarDateTime& x, const CICalendarDateTime& v) { return x.compare(v) < 0; });
        if (at != timed_.end() && at->compare(t) == 0) return true;
        // An instance in an hour a change of offset skips may be excluded at the wall time clients
        // show it at: only exclusions of its day and the next can name it.
        const int64_t day = dayNumber(t);
        const auto from = byDay_.lower_bound(day);
        const auto to = byDay_.upper_bound(day + 1);
        return std::any_of(from, to, [&](const auto& x) { return x.second->isSameInstance(t); });
    }

private:
    static int64_t dayNumber(const CICalendarDateTime& t) { return daysFromCivil(t.getYear(), t.getMonth(), t.getDay()); }

    std::set<Day> allDays_;
    std::set<Day> dateOnlyDays_;
    std::vector<CICalendarDateTime> timed_;
    std::multimap<int64_t, const CICalendarDateTime*> byDay_;
};

}  // namespace

bool CICalendarRecurrenceSet::isEmpty() const {
    return rrules_.empty() && exrules_.empty() && rdates_.empty() && exdates_.empty() && rdatePeriods_.empty() &&
           exdatePeriods_.empty();
}

bool CICalendarRecurrenceSet::expand(const CICalendarDateTime& start, const CICalendarPeriod& period,
                                     std::vector<CICalendarDateTime>& out) {
    std::vector<CICalendarDateTime> included;
    if (within(start, period)) included.push_back(start);
    bool complete = collect(start, period, rrules_, rdates_, rdatePeriods_, included);
    sortUnique(included);
    std::vector<CICalendarDateTime> excluded;
    complete = collect(start, period, exrules_, exdates_, exdatePeriods_, excluded) && complete;
    const Exclusions exclusions(excluded);
    for (const CICalendarDateTime& t : included) {
        if (!exclusions.excludes(t)) out.push_back(t);
    }
    return complete;
}

}  // namespace iCal
