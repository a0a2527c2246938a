#pragma once
// The kinds a calendar_link row keeps as text: the side its link_id names, and whether its pair is
// one event with one schedule or one event divided into several schedules. The texts are stored.
namespace Orvy {
namespace DB {

enum class LinkSide { kCalendar, kCybozu };
enum class PearKind { kSingleToSingle, kSingleToMulti };

constexpr const char* linkTypeText(LinkSide side) { return side == LinkSide::kCalendar ? "ICALENDAR" : "CYBOZU"; }
constexpr const char* pearTypeText(PearKind kind) {
    return kind == PearKind::kSingleToSingle ? "SINGLE_TO_SINGLE" : "SINGLE_TO_MULTI";
}
constexpr LinkSide otherSide(LinkSide side) {
    return side == LinkSide::kCalendar ? LinkSide::kCybozu : LinkSide::kCalendar;
}

}  // namespace DB
}  // namespace Orvy
