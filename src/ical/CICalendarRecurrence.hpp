#pragma once
// One RRULE or EXRULE value: its text both ways and its expansion into instances, with a cache
// of the instances last computed for one start.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarPeriod.hpp"

namespace iCal {

class CICalendarRecurrence {
public:
    // The FREQ codes are the unit codes of CICalendarDateTime::offsetByUnit.
    enum Freq { kSecondly = 0, kMinutely = 1, kHourly = 2, kDaily = 3, kWeekly = 4, kMonthly = 5, kYearly = 6 };
    // BYDAY entry: nth (0 for every) and weekday (0 Sunday .. 6 Saturday).
    using DayEntry = std::pair<int32_t, int32_t>;

    // Bounds of one expansion: a rule that would need more stops there (its instances up to
    // that point are returned but not cached).
    static constexpr int64_t kMaxPeriods = 500000;
    static constexpr std::size_t kMaxInstances = 100000;
    // Candidates generated in all periods together (also those the BY lists later drop).
    static constexpr int64_t kMaxCandidates = 2000000;

    CICalendarRecurrence() { init(); }
    CICalendarRecurrence(const CICalendarRecurrence&) = default;
    CICalendarRecurrence& operator=(const CICalendarRecurrence&) = default;
    virtual ~CICalendarRecurrence() = default;

    void init();
    // False when some part of the text did not go into the rule (a part of another name, a
    // repeated or conflicting part, a value that does not read): writing the rule would not
    // give the text back.
    bool parse(const std::string& text);
    // False for a rule read without a FREQ of the table, with an UNTIL that does not read or with
    // a calendar scale (RSCALE) other than GREGORIAN: such a rule makes no instances.
    bool isUsable() const { return usable_; }
    void writeTo(std::ostream& out) const;
    std::string getText() const;

    // Appends every instance t with period start <= t < period end, ascending. The start is
    // always the first instance and counts toward COUNT. False when the bounds above cut the
    // result short: instances of the window may be missing.
    bool expand(const CICalendarDateTime& start, const CICalendarPeriod& period, std::vector<CICalendarDateTime>& out);

    int32_t getFreq() const { return freq_; }
    bool getUseUntil() const { return useUntil_; }
    const CICalendarDateTime& getUntil() const { return until_; }
    bool getUseCount() const { return useCount_; }
    int32_t getCount() const { return count_; }
    int32_t getInterval() const { return interval_; }
    const std::vector<int32_t>& getBySecond() const { return bySecond_; }
    const std::vector<int32_t>& getByMinute() const { return byMinute_; }
    const std::vector<int32_t>& getByHour() const { return byHour_; }
    const std::vector<DayEntry>& getByDay() const { return byDay_; }
    const std::vector<int32_t>& getByMonthDay() const { return byMonthDay_; }
    const std::vector<int32_t>& getByYearDay() const { return byYearDay_; }
    const std::vector<int32_t>& getByWeekNo() const { return byWeekNo_; }
    const std::vector<int32_t>& getByMonth() const { return byMonth_; }
    const std::vector<int32_t>& getBySetPos() const { return bySetPos_; }
    int32_t getWeekStart() const { return weekStart_; }

    // Setters drop the instance cache, which was computed from the old fields.
    void setFreq(int32_t freq);
    // Sets UNTIL and clears COUNT.
    void setUntil(const CICalendarDateTime& until);
    // Sets COUNT (at least 1) and clears UNTIL.
    void setCount(int32_t count);
    void clearEnd();
    void setInterval(int32_t interval);
    void setBySecond(const std::vector<int32_t>& values);
    void setByMinute(const std::vector<int32_t>& values);
    void setByHour(const std::vector<int32_t>& values);
    void setByDay(const std::vector<DayEntry>& values);
    void setByMonthDay(const std::vector<int32_t>& values);
    void setByYearDay(const std::vector<int32_t>& values);
    void setByWeekNo(const std::vector<int32_t>& values);
    void setByMonth(const std::vector<int32_t>& values);
    void setBySetPos(const std::vector<int32_t>& values);
    void setWeekStart(int32_t weekday);

private:
    void clearCache();

    int32_t freq_;
    bool useUntil_;
    CICalendarDateTime until_;
    bool useCount_;
    int32_t count_;
    int32_t interval_;
    std::vector<int32_t> bySecond_;
    std::vector<int32_t> byMinute_;
    std::vector<int32_t> byHour_;
    std::vector<DayEntry> byDay_;
    std::vector<int32_t> byMonthDay_;
    std::vector<int32_t> byYearDay_;
    std::vector<int32_t> byWeekNo_;
    std::vector<int32_t> byMonth_;
    std::vector<int32_t> bySetPos_;
    int32_t weekStart_;
    bool usable_;

    // Cache: the instances of the rule from cacheFloor_ (walked from period index cacheFrom_) up
    // to cacheEnd_, or all of them from cacheFloor_ on when fullyExpanded_, for the start
    // cacheStart_ (matched exactly).
    bool cached_;
    CICalendarDateTime cacheStart_;
    int64_t cacheFrom_;
    CICalendarDateTime cacheFloor_;
    CICalendarDateTime cacheEnd_;
    bool fullyExpanded_;
    std::vector<CICalendarDateTime> cacheItems_;
};

}  // namespace iCal
