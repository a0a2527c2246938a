/*
 * Turns an RRULE or EXRULE value into the rule's fields, writes those fields back in a fixed
 * order, and expands the rule into instances through the recurrence helpers. parse starts from
 * init, splits the text into parts, looks up FREQ first and then reads the remaining parts into
 * the fields, marking the rule unusable where reading it would invent or lose instances. expand
 * keeps one cache of computed instances, keyed by the exact start and the window walked. Every
 * setter clamps its value where needed and drops that cache, so later expansions never reuse
 * instances computed from older fields.
 */
#include "ical/CICalendarRecurrence.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <sstream>

#include "ical/CICalendarDateTimeValue.hpp"
#include "ical/RecurrenceExpansion.hpp"
#include "ical/Tokens.hpp"

namespace iCal {
namespace {

// The index of each name is the code stored for it: a FREQ index becomes freq_ and so must match
// the Freq codes.
const std::vector<std::string> kFreqNames = {"SECONDLY", "MINUTELY", "HOURLY", "DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
// Must stay in the same order as enum Part, because the index found here is the case taken in
// parse's switch.
const std::vector<std::string> kPartNames = {
    "UNTIL=",      "COUNT=",     "INTERVAL=", "BYSECOND=", "BYMINUTE=", "BYHOUR=", "BYDAY=",
    "BYMONTHDAY=", "BYYEARDAY=", "BYWEEKNO=", "BYMONTH=",  "BYSETPOS=", "WKST="};
// Index 0 is Sunday, matching the weekday of DayEntry; weekStart_ 1 is Monday.
const std::vector<std::string> kDayNames = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
const std::vector<std::string> kFreqPart = {"FREQ="};
const std::vector<std::string> kScalePart = {"RSCALE="};
const std::vector<std::string> kGregorian = {"GREGORIAN"};

enum Part {
    UNTIL,
    COUNT,
    INTERVAL,
    BYSECOND,
    BYMINUTE,
    BYHOUR,
    BYDAY,
    BYMONTHDAY,
    BYYEARDAY,
    BYWEEKNO,
    BYMONTH,
    BYSETPOS,
    WKST
};

// Reads a signed decimal number at pos (no digits: 0). False when it does not fit 32 bits.
bool readNumber(const std::string& text, std::string::size_type& pos, int32_t& value) {
    const char* begin = text.c_str() + pos;
    char* end = nullptr;
    errno = 0;
    // strtoll skips leading blanks and takes a sign. With no digits, end equals begin, so pos does
    // not move and n is 0. Example: "12,3" at pos 0 gives value 12 and pos 2.
    const long long n = std::strtoll(begin, &end, 10);
    // pos moves past the digits even when the number is out of range, but value is then left as it
    // was.
    pos += static_cast<std::string::size_type>(end - begin);
    if (errno == ERANGE || n > std::numeric_limits<int32_t>::max() || n < std::numeric_limits<int32_t>::min())
        return false;
    value = static_cast<int32_t>(n);
    return true;
}

// COUNT and INTERVAL are at least 1. A value too large to fit becomes the int32 maximum unless it
// holds a '-', in which case it becomes 1. Text that does not read gives 0, and so 1.
int32_t atLeastOne(const std::string& text) {
    std::string::size_type pos = 0;
    int32_t value = 0;
    if (!readNumber(text, pos, value))
        value = text.find('-') == std::string::npos ? std::numeric_limits<int32_t>::max() : 1;
    return value < 1 ? 1 : value;
}

// True when the whole value went into the list, every element with a digit.
bool readNumbers(const std::string& text, std::vector<int32_t>& values) {
    std::string::size_type pos = 0;
    bool whole = true;
    for (;;) {
        const std::string::size_type begin = pos;
        int32_t value = 0;
        if (!readNumber(text, pos, value)) return false;
        values.push_back(value);
        // An element without digits still adds 0 to the list, but it marks the value as not whole.
        // Example "1,,2": the second element reads 0 at pos 2 while the first digit from there is
        // at 3, so the list becomes 1,0,2 and the result is false.
        if (text.find_first_of("0123456789", begin) >= pos) whole = false;
        if (pos >= text.size()) return whole;
        // Any character other than ',' after a number stops reading; the numbers already pushed
        // stay in the list.
        if (text[pos] != ',') return false;
        ++pos;
    }
}

// True when the whole value went into the list.
bool readDays(const std::string& text, std::vector<CICalendarRecurrence::DayEntry>& values) {
    std::string::size_type pos = 0;
    for (;;) {
        int32_t nth = 0;
        if (pos < text.size() &&
            (std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '+' || text[pos] == '-')) {
            if (!readNumber(text, pos, nth)) return false;
        }
        // The weekday is the two characters after the optional ordinal. Example "-1FR,MO" gives
        // (-1,5) and (0,1). A bad entry stops reading and keeps the entries before it.
        const int day = text.size() - pos >= 2 ? findName(kDayNames, text.substr(pos, 2)) : -1;
        if (day < 0) return false;
        values.emplace_back(nth, day);
        pos += 2;
        if (pos >= text.size()) return true;
        if (text[pos] != ',') return false;
        ++pos;
    }
}

// Reads the part in double quotes at cursor (a backslash takes the next character as it is) and
// moves past its closing quote. False when the quote has no end.
bool readQuoted(const std::string& text, std::string::size_type& cursor, std::string& part) {
    // cursor starts on the opening quote, and part receives the text with its escapes taken out.
    for (++cursor; cursor < text.size(); ++cursor) {
        char c = text[cursor];
        if (c == '"') {
            ++cursor;
            return true;
        }
        if (c == '\\' && cursor + 1 < text.size()) c = text[++cursor];
        part += c;
    }
    return false;
}

// The parts of a rule value, split at ";" (a part in double quotes may hold ";"). Reading
// stops at an empty part or an unterminated quote; `whole` tells whether it reached the end.
std::vector<std::string> splitParts(const std::string& text, bool& whole) {
    std::vector<std::string> parts;
    std::string::size_type cursor = 0;
    whole = false;
    while (cursor < text.size()) {
        std::string part;
        while (cursor < text.size() && text[cursor] == ' ') ++cursor;
        // A quoted part may hold ';'. For a quoted part, anything between the closing quote and
        // the next ';' is passed over by the find below.
        if (cursor < text.size() && text[cursor] == '"') {
            if (!readQuoted(text, cursor, part)) return parts;
        } else if (!nextToken(text, cursor, ";", part)) {
            return parts;
        }
        // An empty part stops reading and leaves whole false.
        if (part.empty()) return parts;
        parts.push_back(part);
        const std::string::size_type next = text.find(';', cursor);
        if (next == std::string::npos) break;
        cursor = next + 1;
    }
    // Empty text, or text of only blanks, gives no parts and counts as not whole.
    whole = !parts.empty();
    return parts;
}

void writeList(std::ostream& out, const char* name, const std::vector<int32_t>& values) {
    // An empty list writes nothing; name already carries its '='.
    if (values.empty()) return;
    out << ';' << name;
    for (std::size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << values[i];
}

// Compares fields rather than using compare, because compare treats the same instant in two zones
// as equal while their instances differ.
bool sameStart(const CICalendarDateTime& a, const CICalendarDateTime& b) {
    return a.getYear() == b.getYear() && a.getMonth() == b.getMonth() && a.getDay() == b.getDay() &&
           a.getHours() == b.getHours() && a.getMinutes() == b.getMinutes() && a.getSeconds() == b.getSeconds() &&
           a.isDateOnly() == b.isDateOnly() && a.isUTC() == b.isUTC() && a.hasTimezoneID() == b.hasTimezoneID() &&
           a.getTimezoneID() == b.getTimezoneID();
}

}  // namespace

void CICalendarRecurrence::init() {
    // The defaults are YEARLY, INTERVAL 1, no end, and a week starting Monday.
    freq_ = kYearly;
    useUntil_ = false;
    useCount_ = false;
    count_ = 0;
    interval_ = 1;
    bySecond_.clear();
    byMinute_.clear();
    byHour_.clear();
    byDay_.clear();
    byMonthDay_.clear();
    byYearDay_.clear();
    byWeekNo_.clear();
    byMonth_.clear();
    bySetPos_.clear();
    weekStart_ = 1;
    usable_ = true;
    clearCache();
}

void CICalendarRecurrence::clearCache() {
    cached_ = false;
    fullyExpanded_ = false;
    cacheFrom_ = 0;
    cacheItems_.clear();
}

// RFC 5545 lets the parts come in any order and in any case: FREQ is looked for among all of
// them, and parts of other names (X- names, RSCALE, ...) are passed over. A repeated or
// conflicting part ends the reading; what came before it stays.
bool CICalendarRecurrence::parse(const std::string& text) {
    // Fields from an earlier rule never survive: a parse that fails keeps only what it read before
    // stopping.
    init();
    bool whole = false;
    const std::vector<std::string> parts = splitParts(text, whole);
    int freq = -1;
    for (const std::string& part : parts) {
        // Only the first FREQ part counts. If its value is not in the table, freq stays -1 and the
        // rule is unusable even when a later FREQ part would read.
        if (findNamePrefix(kFreqPart, part) == 0) {
            freq = findName(kFreqNames, part.substr(5));
            break;
        }
    }
    if (freq < 0) {
        usable_ = false;
        return false;
    }
    freq_ = freq;
    bool freqSeen = false;
    for (const std::string& part : parts) {
        if (findNamePrefix(kFreqPart, part) == 0) {
            // A second FREQ is a part the rule does not take.
            if (freqSeen) whole = false;
            freqSeen = true;
            continue;
        }
        const int name = findNamePrefix(kPartNames, part);
        if (name < 0) {
            // Instances in another calendar scale are not Gregorian dates: reading them as such
            // would invent instances.
            if (findNamePrefix(kScalePart, part) == 0 && findName(kGregorian, part.substr(7)) != 0) usable_ = false;
            whole = false;
            continue;
        }
        // The value is everything after the first '='.
        const std::string value = part.substr(part.find('=') + 1);
        std::vector<int32_t>* list = nullptr;
        switch (name) {
            case UNTIL: {
                // UNTIL together with COUNT ends reading with false but leaves usable_ unchanged.
                if (useCount_) return false;
                CICalendarDateTime until;
                if (!isDateTimeText(value) || !until.parse(value)) {
                    // Dropping it would make a bounded series endless.
                    usable_ = false;
                    return false;
                }
                until_ = until;
                useUntil_ = true;
                continue;
            }
            case COUNT:
                if (useUntil_) return false;
                useCount_ = true;
                count_ = atLeastOne(value);
                continue;
            case INTERVAL: interval_ = atLeastOne(value); continue;
            case BYDAY:
                // A second BYDAY ends reading; the entries of the first one stay.
                if (!byDay_.empty()) return false;
                if (!readDays(value, byDay_)) whole = false;
                continue;
            case WKST: {
                const int day = findName(kDayNames, value);
                if (day < 0) return false;
                weekStart_ = day;
                continue;
            }
            case BYSECOND: list = &bySecond_; break;
            case BYMINUTE: list = &byMinute_; break;
            case BYHOUR: list = &byHour_; break;
            case BYMONTHDAY: list = &byMonthDay_; break;
            case BYYEARDAY: list = &byYearDay_; break;
            case BYWEEKNO: list = &byWeekNo_; break;
            case BYMONTH: list = &byMonth_; break;
            case BYSETPOS: list = &bySetPos_; break;
            default: continue;
        }
        // A repeated list part ends reading with false, keeping the first list.
        if (!list->empty()) return false;
        if (!readNumbers(value, *list)) whole = false;
    }
    return whole && usable_;
}

void CICalendarRecurrence::writeTo(std::ostream& out) const {
    // An out-of-range freq_ is written as YEARLY. COUNT is written in preference to UNTIL.
    out << "FREQ=" << kFreqNames[(freq_ >= 0 && freq_ <= kYearly) ? freq_ : kYearly];
    if (useCount_)
        out << ";COUNT=" << count_;
    else if (useUntil_)
        out << ";UNTIL=" << until_.getText();
    // INTERVAL=1 and WKST=MO are the defaults, so they are left out.
    if (interval_ > 1) out << ";INTERVAL=" << interval_;
    writeList(out, "BYSECOND=", bySecond_);
    writeList(out, "BYMINUTE=", byMinute_);
    writeList(out, "BYHOUR=", byHour_);
    if (!byDay_.empty()) {
        out << ";BYDAY=";
        for (std::size_t i = 0; i < byDay_.size(); ++i) {
            out << (i ? "," : "");
            // An ordinal of 0 is written as the bare day, so (-1,5) becomes "-1FR" and (0,1)
            // becomes "MO".
            if (byDay_[i].first != 0) out << byDay_[i].first;
            const int32_t day = byDay_[i].second;
            out << ((day >= 0 && day <= 6) ? kDayNames[day] : kDayNames[0]);
        }
    }
    writeList(out, "BYMONTHDAY=", byMonthDay_);
    writeList(out, "BYYEARDAY=", byYearDay_);
    writeList(out, "BYWEEKNO=", byWeekNo_);
    writeList(out, "BYMONTH=", byMonth_);
    writeList(out, "BYSETPOS=", bySetPos_);
    if (weekStart_ != 1 && weekStart_ >= 0 && weekStart_ <= 6) out << ";WKST=" << kDayNames[weekStart_];
}

std::string CICalendarRecurrence::getText() const {
    std::ostringstream out;
    writeTo(out);
    return out.str();
}

// The cache holds the instances from the window start on for one exact start (fields, date-only
// flag and zone: two starts that compare equal across zones still give different instances).
// A rule without COUNT is walked from a period shortly before the window, so an old start does
// not cost a walk over every earlier instance.
bool CICalendarRecurrence::expand(const CICalendarDateTime& start, const CICalendarPeriod& period,
                                  std::vector<CICalendarDateTime>& out) {
    const CICalendarDateTime& periodStart = period.getStart();
    const CICalendarDateTime& periodEnd = period.getEnd();
    // from is the index of the period the walk begins at, chosen from the window start.
    const int64_t from = recurrence::firstUsefulPeriod(*this, start, periodStart);
    // A hit needs four things: the exact same start, a cached walk that began no later, a window
    // that begins at or after the cached floor, and a window that ends within the cached end
    // unless the series was fully expanded. Example: with Jan–Mar cached, Feb–Mar hits, but
    // Feb–Apr misses.
    const bool hit = cached_ && sameStart(cacheStart_, start) && from >= cacheFrom_ &&
                     periodStart.compare(cacheFloor_) >= 0 && (fullyExpanded_ || periodEnd.compare(cacheEnd_) <= 0);
    const std::vector<CICalendarDateTime>* items = &cacheItems_;
    std::vector<CICalendarDateTime> uncached;
    bool complete = true;
    if (!hit) {
        std::vector<CICalendarDateTime> computed;
        const recurrence::Outcome outcome =
            recurrence::expandFrom(*this, start, from, periodStart, periodEnd, computed);
        // Capped results are returned but not cached, and the old cache is dropped, so the next
        // call computes again.
        if (outcome.capped) {
            complete = false;
            clearCache();
            uncached.swap(computed);
            items = &uncached;
        } else {
            cacheItems_.swap(computed);
            cached_ = true;
            cacheStart_ = start;
            cacheFrom_ = from;
            cacheFloor_ = periodStart;
            cacheEnd_ = periodEnd;
            fullyExpanded_ = outcome.ended;
        }
    }
    // The cache may cover a wider window than this one, so every item is filtered again here.
    for (const CICalendarDateTime& t : *items) {
        if (t.compare(periodStart) >= 0 && t.compare(periodEnd) < 0) out.push_back(t);
    }
    return complete;
}

void CICalendarRecurrence::setFreq(int32_t freq) {
    // Codes outside SECONDLY..YEARLY become YEARLY.
    freq_ = (freq >= kSecondly && freq <= kYearly) ? freq : kYearly;
    clearCache();
}

void CICalendarRecurrence::setUntil(const CICalendarDateTime& until) {
    until_ = until;
    useUntil_ = true;
    useCount_ = false;
    clearCache();
}

void CICalendarRecurrence::setCount(int32_t count) {
    count_ = count < 1 ? 1 : count;
    useCount_ = true;
    useUntil_ = false;
    clearCache();
}

void CICalendarRecurrence::clearEnd() {
    useCount_ = false;
    useUntil_ = false;
    clearCache();
}

void CICalendarRecurrence::setInterval(int32_t interval) {
    interval_ = interval < 1 ? 1 : interval;
    clearCache();
}

// List setters copy the values as given, without checking them, and drop the cache.
#define VESK_LIST_SETTER(Name, member, Type)                           \
    void CICalendarRecurrence::Name(const std::vector<Type>& values) { \
        member = values;                                               \
        clearCache();                                                  \
    }
VESK_LIST_SETTER(setBySecond, bySecond_, int32_t)
VESK_LIST_SETTER(setByMinute, byMinute_, int32_t)
VESK_LIST_SETTER(setByHour, byHour_, int32_t)
VESK_LIST_SETTER(setByDay, byDay_, DayEntry)
VESK_LIST_SETTER(setByMonthDay, byMonthDay_, int32_t)
VESK_LIST_SETTER(setByYearDay, byYearDay_, int32_t)
VESK_LIST_SETTER(setByWeekNo, byWeekNo_, int32_t)
VESK_LIST_SETTER(setByMonth, byMonth_, int32_t)
VESK_LIST_SETTER(setBySetPos, bySetPos_, int32_t)
#undef VESK_LIST_SETTER

void CICalendarRecurrence::setWeekStart(int32_t weekday) {
    // A weekday outside 0..6 becomes Monday, the default.
    weekStart_ = (weekday >= 0 && weekday <= 6) ? weekday : 1;
    clearCache();
}

}  // namespace iCal
