#pragma once
// A signed DURATION: weeks alone, or days, hours, minutes and seconds; counts never negative.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace iCal {

class CICalendarDuration {
public:
    CICalendarDuration() = default;
    virtual ~CICalendarDuration() = default;

    bool isForward() const { return forward_; }
    int32_t getWeeks() const { return weeks_; }
    int32_t getDays() const { return days_; }
    int32_t getHours() const { return hours_; }
    int32_t getMinutes() const { return minutes_; }
    int32_t getSeconds() const { return seconds_; }
    void setForward(bool forward) { forward_ = forward; }
    void setWeeks(int32_t weeks) { weeks_ = weeks; }
    void setDays(int32_t days) { days_ = days; }
    void setHours(int32_t hours) { hours_ = hours; }
    void setMinutes(int32_t minutes) { minutes_ = minutes; }
    void setSeconds(int32_t seconds) { seconds_ = seconds; }

    int64_t getTotalSeconds() const;
    // Whole weeks as weeks, otherwise days (unbounded), hours, minutes, seconds; counts beyond
    // the 32-bit range are held at its limit.
    void setFromSeconds(int64_t seconds);

    // Reads a DURATION text; fields the text does not name keep their values.
    void parse(const std::string& text);
    void writeTo(std::ostream& out) const;
    // writeTo's text, appended.
    void appendText(std::string& out) const;
    std::string getText() const;

private:
    bool forward_ = true;
    int32_t weeks_ = 0;
    int32_t days_ = 0;
    int32_t hours_ = 0;
    int32_t minutes_ = 0;
    int32_t seconds_ = 0;
};

}  // namespace iCal
