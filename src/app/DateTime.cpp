/*
 * Reads and writes date-time texts on a struct tm without any time-zone rule. parseDateTime cuts
 * the input by the format into per-letter texts, writes the named fields, then normalises.
 * addSeconds shares that normalisation, which carries through timegm and gmtime_r and puts the
 * caller's zone fields back. formatTime goes the other way through strftime.
 */
#include "app/DateTime.hpp"

#include <climits>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "app/LexicalCast.hpp"
#include "app/TokenMap.hpp"

namespace {

// Keeps derived year and month values in int range: a %Y of INT_MIN minus 1900 would otherwise
// overflow.
int clampToInt(long long value) {
    return value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : static_cast<int>(value));
}

// Carries overflowing fields and fills the days of the week and of the year, without any
// time-zone rule: the same arithmetic as local time in a zone without daylight saving. The
// record's zone fields stay as the caller had them.
void normalise(std::tm& record, long long seconds) {
    // The UTC round trip below would replace these three fields, so they are saved first and
    // restored on the result.
    const long offset = record.tm_gmtoff;
    const char* zone = record.tm_zone;
    const int isdst = record.tm_isdst;
    // Example: 2024-01-31 23:59:30 with seconds 45 gives 2024-02-01 00:00:15.
    const std::time_t t = ::timegm(&record) + static_cast<std::time_t>(seconds);
    std::tm result{};
    if (::gmtime_r(&t, &result) == nullptr) {
        return;
    }
    result.tm_gmtoff = offset;
    result.tm_zone = zone;
    result.tm_isdst = isdst;
    record = result;
}

bool monthFromName(const std::string& text, int& month) {
    std::istringstream in(text);
    in.imbue(std::locale());
    std::ios_base::iostate state = std::ios_base::goodbit;
    std::tm parsed{};
    std::use_facet<std::time_get<char>>(in.getloc())
        .get_monthname(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), in, state, &parsed);
    if (state & std::ios_base::failbit) {
        return false;
    }
    month = parsed.tm_mon;
    return true;
}

}  // namespace

namespace clx {

void parseDateTime(const char* format, const char* input, std::tm* record) {
    std::string pattern = format ? format : "";
    auto expandFirst = [&pattern](const std::string& from, const std::string& to) {
        const auto at = pattern.find(from);
        if (at != std::string::npos) {
            pattern.replace(at, from.size(), to);
        }
    };
    expandFirst("%F", "%Y-%m-%d");
    expandFirst("%T", "%H:%M:%S");

    basic_tokenmap tokens(format_separator(pattern, "aAbByYmdeHkMSjuw"));
    tokens.assign(input ? input : "");

    auto number = [&tokens](char letter) { return lexical_cast<int>(tokens[letter]); };
    std::tm& r = *record;
    if (tokens.exist('y')) {
        const int y = number('y');
        // Two-digit years below 70 fall in the 2000s: "05" gives tm_year 105 (2005), while "99"
        // stays 99 (1999).
        r.tm_year = y < 70 ? clampToInt(y + 100LL) : y;
    }
    // Checked after %y, so %Y wins when both appear; likewise %e wins over %d and %k over %H
    // below.
    if (tokens.exist('Y')) r.tm_year = clampToInt(number('Y') - 1900LL);
    if (tokens.exist('m')) r.tm_mon = clampToInt(number('m') - 1LL);
    if (tokens.exist('d')) r.tm_mday = number('d');
    if (tokens.exist('e')) r.tm_mday = number('e');
    if (tokens.exist('H')) r.tm_hour = number('H');
    if (tokens.exist('k')) r.tm_hour = number('k');
    if (tokens.exist('M')) r.tm_min = number('M');
    if (tokens.exist('S')) r.tm_sec = number('S');
    int month = 0;
    // %b is tried first, and when it is present but unreadable %B is not tried; a readable name
    // overrides %m.
    if (tokens.exist('b') ? monthFromName(tokens['b'], month)
                          : tokens.exist('B') && monthFromName(tokens['B'], month)) {
        r.tm_mon = month;
    }
    // Days of the year and of the week are recomputed below; their texts must still be numbers.
    for (char letter : {'j', 'u', 'w'}) {
        // The values are discarded: the call only lets a non-number throw.
        if (tokens.exist(letter)) number(letter);
    }
    normalise(r, 0);
}

}  // namespace clx

namespace Orvy {

void addSeconds(std::tm& record, int seconds) { normalise(record, seconds); }

std::string formatTime(const std::tm& record, const std::string& format) {
    char buffer[1024];
    const std::size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &record);
    // A format whose result is legitimately empty also lands here.
    if (length == 0) {
        throw std::runtime_error("temporary buffer is overflow");
    }
    return std::string(buffer, length);
}

}  // namespace Orvy
