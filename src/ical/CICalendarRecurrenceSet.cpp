#include "ical/CICalendarRecurrenceSet.hpp"

#include <algorithm>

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
    values.erase(std::unique(values.begin(), values.end(),
                             [](const CICalendarDateTime& a, const CICalendarDateTime& b) { return a.compare(b) == 0; }),
                 values.end());
}

void collect(const CICalendarDateTime& start, const CICalendarPeriod& period, std::vector<CICalendarRecurrence>& rules,
             const std::vector<CICalendarDateTime>& dates, const std::vector<CICalendarPeriod>& periods,
             std::vector<CICalendarDateTime>& out) {
    for (CICalendarRecurrence& rule : rules) rule.expand(start, period, out);
    for (const CICalendarDateTime& t : dates) {
        if (within(t, period)) out.push_back(t);
    }
    for (const CICalendarPeriod& p : periods) {
        if (overlaps(p, period)) out.push_back(p.getStart());
    }
    sortUnique(out);
}

}  // namespace

bool CICalendarRecurrenceSet::isEmpty() const {
    return rrules_.empty() && exrules_.empty() && rdates_.empty() && exdates_.empty() && rdatePeriods_.empty() &&
           exdatePeriods_.empty();
}

void CICalendarRecurrenceSet::expand(const CICalendarDateTime& start, const CICalendarPeriod& period,
                                     std::vector<CICalendarDateTime>& out) {
    std::vector<CICalendarDateTime> included;
    if (within(start, period)) included.push_back(start);
    collect(start, period, rrules_, rdates_, rdatePeriods_, included);
    std::vector<CICalendarDateTime> excluded;
    collect(start, period, exrules_, exdates_, exdatePeriods_, excluded);
    for (const CICalendarDateTime& t : included) {
        const auto at = std::lower_bound(excluded.begin(), excluded.end(), t,
                                         [](const CICalendarDateTime& x, const CICalendarDateTime& v) {
                                             return x.compare(v) < 0;
                                         });
        if (at == excluded.end() || at->compare(t) != 0) out.push_back(t);
    }
}

}  // namespace iCal
