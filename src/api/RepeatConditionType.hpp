#pragma once
// The kinds of a groupware repeat condition and the numbers its "week" and "day" values use.
// Both directions of the repeat mapping and the schedule entity spell them from here only.
#include <string>

#include <optional>

namespace Orvy {
namespace Entity {

enum class RepeatType {
    kDay,        // every day
    kWeek,       // one weekday every week
    kWeekday,    // Monday to Friday
    kMonth,      // one day of every month ("day" 0: the month's last day)
    kFirstWeek,  // the nth weekday of every month ...
    kSecondWeek,
    kThirdWeek,
    kFourthWeek,
    kLastWeek,  // ... or its last one
};

// The condition's "type" text of each kind, as the groupware reads and writes it.
const char* repeatTypeText(RepeatType type);
// The kind a "type" text names; none for a text the groupware does not define.
std::optional<RepeatType> parseRepeatType(const std::string& text);

bool isWeeklyType(RepeatType type);   // Week, Weekday
bool isMonthlyType(RepeatType type);  // Month and the nth-week kinds

// Which weekday of the month an nth-week condition means, counted as BYDAY counts it: -1 the last.
enum WeekPosition { kFirstWeek = 1, kSecondWeek = 2, kThirdWeek = 3, kFourthWeek = 4, kLastWeek = -1 };
// The position of an nth-week kind; kLastWeek for any other kind.
WeekPosition weekPosition(RepeatType type);
// The nth-week kind of an RRULE BYDAY ordinal: 1 to 4 name their week, any other (0, -1, 5 ...)
// the last one.
RepeatType nthWeekType(int ordinal);

// "week" values: the groupware counts weekdays 0 Sunday to 6 Saturday.
constexpr int kSunday = 0;
constexpr int kSaturday = 6;
constexpr int kDaysInWeek = 7;
constexpr int kMondayToFridayDays = 5;
// "day" of a "month" condition that repeats on every month's last day.
constexpr int kMonthEndDay = 0;
// "day" of a "day" condition.
constexpr char kEveryDayText[] = "1";

}  // namespace Entity
}  // namespace Orvy
