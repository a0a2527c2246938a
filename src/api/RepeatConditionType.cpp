#include "api/RepeatConditionType.hpp"

namespace Orvy {
namespace Entity {
namespace {

struct TypeText {
    RepeatType type;
    const char* text;
};

constexpr TypeText kTypeTexts[] = {
    {RepeatType::Day, "day"},           {RepeatType::Week, "week"},          {RepeatType::Weekday, "weekday"},
    {RepeatType::Month, "month"},       {RepeatType::FirstWeek, "1stweek"},  {RepeatType::SecondWeek, "2ndweek"},
    {RepeatType::ThirdWeek, "3rdweek"}, {RepeatType::FourthWeek, "4thweek"}, {RepeatType::LastWeek, "lastweek"},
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
    return std::nullopt;
}

bool isWeeklyType(RepeatType type) { return type == RepeatType::Week || type == RepeatType::Weekday; }

bool isMonthlyType(RepeatType type) {
    return type == RepeatType::Month || type == RepeatType::FirstWeek || type == RepeatType::SecondWeek ||
           type == RepeatType::ThirdWeek || type == RepeatType::FourthWeek || type == RepeatType::LastWeek;
}

WeekPosition weekPosition(RepeatType type) {
    switch (type) {
        case RepeatType::FirstWeek: return kFirstWeek;
        case RepeatType::SecondWeek: return kSecondWeek;
        case RepeatType::ThirdWeek: return kThirdWeek;
        case RepeatType::FourthWeek: return kFourthWeek;
        default: return kLastWeek;
    }
}

RepeatType nthWeekType(int ordinal) {
    switch (ordinal) {
        case 1: return RepeatType::FirstWeek;
        case 2: return RepeatType::SecondWeek;
        case 3: return RepeatType::ThirdWeek;
        case 4: return RepeatType::FourthWeek;
        default: return RepeatType::LastWeek;
    }
}

}  // namespace Entity
}  // namespace Orvy
