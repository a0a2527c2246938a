#include <gtest/gtest.h>

#include <string>

#include "ical/CICalendarDateTime.hpp"
#include "sync/UpdateDirection.hpp"
#include "sync/support/DecisionPrinters.hpp"

using Orvy::UpdateDirection;

namespace {

// An empty text stands for a time not there: no LAST-MODIFIED, no time kept in the link row.
iCal::CICalendarDateTime at(const std::string& text) {
    iCal::CICalendarDateTime time;
    if (!text.empty()) {
        EXPECT_TRUE(time.parse(text)) << text;
    }
    return time;
}

}  // namespace

TEST(UpdateDirection, TheChangedSideGoesAndTheLaterOneWhenBothChanged) {
    struct Case {
        const char* calendar;
        const char* calendarLink;
        const char* cybozu;
        const char* cybozuLink;
        UpdateDirection direction;
    };
    const char* const kept = "20260301T000000Z";
    const char* const version = "20260301T010000Z";
    const Case cases[] = {
        {kept, kept, version, version, UpdateDirection::kUnchanged},
        {"", "", "", "", UpdateDirection::kUnchanged},
        {"20260302T000000Z", kept, version, version, UpdateDirection::kCalendarChanged},
        // An earlier stamp than the kept one (an event put back from a copy) is a change too.
        {"20260228T000000Z", kept, version, version, UpdateDirection::kCalendarChanged},
        {kept, "", version, version, UpdateDirection::kCalendarChanged},
        {kept, kept, "20260302T000000Z", version, UpdateDirection::kCybozuChanged},
        {"", "", "20260302T000000Z", version, UpdateDirection::kCybozuChanged},
        {"20260302T000000Z", kept, "20260302T000001Z", version, UpdateDirection::kBothCybozuNewer},
        // The calendar wins a tie.
        {"20260302T000000Z", kept, "20260302T000000Z", version, UpdateDirection::kBothCalendarNewer},
        {"20260302T000001Z", kept, "20260302T000000Z", version, UpdateDirection::kBothCalendarNewer},
        {"20260302T000000Z", kept, "20260228T000000Z", version, UpdateDirection::kBothCalendarNewer},
    };
    for (const Case& c : cases) {
        const UpdateDirection direction =
            Orvy::updateDirection(at(c.calendar), at(c.calendarLink), at(c.cybozu), at(c.cybozuLink));
        EXPECT_EQ(direction, c.direction)
            << c.calendar << " / " << c.calendarLink << " | " << c.cybozu << " / " << c.cybozuLink;
    }
}
