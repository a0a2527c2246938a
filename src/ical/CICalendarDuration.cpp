/*
 * Holds an iCalendar DURATION as a sign plus unsigned counts and converts it to and from total
 * seconds and text. parse is lenient, filling only the fields the text names and leaving
 * validation to callers. writeTo and appendText emit the same text, either weeks alone or days
 * with a time part, and getText wraps writeTo. While no count is clamped, a duration set by
 * setFromSeconds gives the same total back from getTotalSeconds.
 */
#include "ical/CICalendarDuration.hpp"

#include <limits>
#include <ostream>
#include <sstream>

namespace iCal {
namespace {

const int64_t kWeek = 604800;
const int64_t kDay = 86400;

// Large magnitudes are held at the int32 maximum rather than wrapping; e.g. 2^63 seconds is far
// more than 2^31 days, so days becomes 2147483647.
int32_t clampCount(uint64_t count) {
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(count > limit ? limit : count);
}

// Reads an unsigned decimal number at pos (none gives 0); false when it does not fit a count.
bool readNumber(const std::string& text, std::string::size_type& pos, int32_t& number) {
    int64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        // Checked after each digit, so the 64-bit accumulator stays near ten times the int32
        // maximum at most; on failure pos stays on the offending digit.
        if (value > std::numeric_limits<int32_t>::max()) return false;
        ++pos;
    }
    number = static_cast<int32_t>(value);
    return true;
}

}  // namespace

int64_t CICalendarDuration::getTotalSeconds() const {
    const int64_t total = weeks_ * kWeek + days_ * kDay + hours_ * int64_t{3600} + minutes_ * int64_t{60} + seconds_;
    return forward_ ? total : -total;
}

void CICalendarDuration::setFromSeconds(int64_t seconds) {
    forward_ = seconds >= 0;
    // Magnitude in unsigned arithmetic, so that the lowest int64 has one too.
    const uint64_t a = forward_ ? static_cast<uint64_t>(seconds) : 0 - static_cast<uint64_t>(seconds);
    // Whole weeks are kept as weeks alone; e.g. 1209600 gives P2W, while 90061 falls through to 1
    // day, 1 hour, 1 minute and 1 second.
    if (a % kWeek == 0) {
        weeks_ = clampCount(a / kWeek);
        days_ = hours_ = minutes_ = seconds_ = 0;
        return;
    }
    weeks_ = 0;
    seconds_ = static_cast<int32_t>(a % 60);
    minutes_ = static_cast<int32_t>((a / 60) % 60);
    // Hours wrap at 24 because the rest goes into days, which are never regrouped into weeks.
    hours_ = static_cast<int32_t>((a / 3600) % 24);
    days_ = clampCount(a / kDay);
}

void CICalendarDuration::parse(const std::string& text) {
    std::string::size_type pos = 0;
    auto at = [&](char c) { return pos < text.size() && text[pos] == c; };
    // The sign resets on each parse, unlike the counts, which change only where the text names
    // them.
    forward_ = true;
    if (at('-')) {
        forward_ = false;
        ++pos;
    } else if (at('+')) {
        ++pos;
    }
    if (!at('P')) return;
    ++pos;
    int32_t number = 0;
    if (!at('T')) {
        if (!readNumber(text, pos, number)) return;
        if (at('W')) {
            weeks_ = number;
            return;
        }
        if (!at('D')) return;
        days_ = number;
        ++pos;
        if (!at('T')) return;
    }
    // Reached at a T, right after P or after the days; e.g. PT5M reads 5, finds no H, and stores
    // it as minutes.
    ++pos;
    if (!readNumber(text, pos, number)) return;
    if (at('H')) {
        hours_ = number;
        ++pos;
        if (pos >= text.size() || !readNumber(text, pos, number)) return;
    }
    if (at('M')) {
        minutes_ = number;
        ++pos;
        if (pos >= text.size() || !readNumber(text, pos, number)) return;
    }
    if (at('S')) seconds_ = number;
}

void CICalendarDuration::appendText(std::string& out) const {
    const auto number = [&out](int32_t value, char designator) {
        out += std::to_string(value);
        out += designator;
    };
    if (!forward_) out += '-';
    out += 'P';
    if (weeks_ != 0) {
        number(weeks_, 'W');
        return;
    }
    if (days_ != 0) number(days_, 'D');
    if (hours_ != 0 || minutes_ != 0 || seconds_ != 0) {
        out += 'T';
        if (hours_ != 0) number(hours_, 'H');
        // Minutes are written even when zero if hours and seconds are both set, since seconds may
        // only follow minutes; e.g. 1 h 5 s gives PT1H0M5S.
        if (minutes_ != 0 || (hours_ != 0 && seconds_ != 0)) number(minutes_, 'M');
        if (seconds_ != 0) number(seconds_, 'S');
    } else if (days_ == 0) {
        // "P" alone is no valid DURATION.
        out += "T0S";
    }
}

void CICalendarDuration::writeTo(std::ostream& out) const {
    if (!forward_) out << '-';
    out << 'P';
    if (weeks_ != 0) {
        out << weeks_ << 'W';
        return;
    }
    if (days_ != 0) out << days_ << 'D';
    if (hours_ != 0 || minutes_ != 0 || seconds_ != 0) {
        out << 'T';
        if (hours_ != 0) out << hours_ << 'H';
        if (minutes_ != 0 || (hours_ != 0 && seconds_ != 0)) out << minutes_ << 'M';
        if (seconds_ != 0) out << seconds_ << 'S';
    } else if (days_ == 0) {
        // "P" alone is no valid DURATION.
        out << "T0S";
    }
}

std::string CICalendarDuration::getText() const {
    std::ostringstream out;
    writeTo(out);
    return out.str();
}

}  // namespace iCal
