/*
 * Maps repeat kinds to and from their groupware texts through one table, scanned linearly in both
 * directions, and sorts kinds into the weekly and monthly groups and the nth-week positions.
 */
#include "api/RepeatConditionType.hpp"

namespace Orvy {
namespace Entity {
namespace {

struct TypeText {
    RepeatType type;
    const char* text;
};

// Each kind appears here once with a distinct text, so the first match either scan finds is the
// only one; a kind without a row reads as an empty text.
constexpr TypeText kTypeTexts[] = {
    {RepeatType::kDay, "day"},           {RepeatType::kWeek, "week"},          {RepeatType::kWeekday, "weekday"},
    {RepeatType::kMonth, "month"},       {RepeatType::kFirstWeek, "1stweek"},  {RepeatType::kSecondWeek, "2ndweek"},
    {RepeatType::kThirdWeek, "3rdweek"}, {RepeatType::kFourthWeek, "4thweek"}, {RepeatType::kLastWeek, "lastweek"},
};

}  // namespace

const char* repeatTypeText(RepeatType type) {
    for (const auto& entry : kTypeTexts)
        if (entry.type == type) return entry.text;
    return "";
}

std::optional<RepeatType> parseRepeatType(const std::string& text) {
    for (const auto& entry : kTypeTexts)
        if (text == entry.text) return entry.type;
    // The match is exact and case-sensitive, so "Day" or " day" gives none.
    return std::nullopt;
}

bool isWeeklyType(RepeatType type) { return type == RepeatType::kWeek || type == RepeatType::kWeekday; }

bool isMonthlyType(RepeatType type) {
    return type == RepeatType::kMonth || type == RepeatType::kFirstWeek || type == RepeatType::kSecondWeek ||
           type == RepeatType::kThirdWeek || type == RepeatType::kFourthWeek || type == RepeatType::kLastWeek;
}

WeekPosition weekPosition(RepeatType type) {
    switch (type) {
        case RepeatType::kFirstWeek: return kFirstWeek;
        case RepeatType::kSecondWeek: return kSecondWeek;
        case RepeatType::kThirdWeek: return kThirdWeek;
        case RepeatType::kFourthWeek: return kFourthWeek;
        // kLastWeek itself lands here too, as does every kind that is not an nth-week kind, such
        // as kDay.
        default: return kLastWeek;
    }
}

RepeatType nthWeekType(int ordinal) {
    switch (ordinal) {
        case 1: return RepeatType::kFirstWeek;
        case 2: return RepeatType::kSecondWeek;
        case 3: return RepeatType::kThirdWeek;
        case 4: return RepeatType::kFourthWeek;
        // So 5, 0 and -1 all give the last-week kind, while 2 gives kSecondWeek.
        default: return RepeatType::kLastWeek;
    }
}

}  // namespace Entity
}  // namespace Orvy
