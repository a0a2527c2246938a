/*
 * Checks the table by which CICalendarComponentRecord::mergeAction folds an action already
 * recorded for a component with an incoming one, with and without the overridden-instance flag.
 * Each row is compared by enumerator name, so a failure names the actions involved rather than
 * bare numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "ical/CICalendarComponentRecord.hpp"

using iCal::CICalendarComponentRecord;

namespace {

// The enumerator's name, so a failing case reads like its row of the table.
std::string actionName(int32_t action) {
    // The switch lists the four enumerators; any other value falls through to its number, so an
    // unexpected result still prints readably.
    switch (action) {
        case CICalendarComponentRecord::kAdded: return "kAdded";
        case CICalendarComponentRecord::kChanged: return "kChanged";
        case CICalendarComponentRecord::kRemoved: return "kRemoved";
        case CICalendarComponentRecord::kRemovedAdded: return "kRemovedAdded";
    }
    return std::to_string(action);
}

}  // namespace

TEST(ComponentRecordMerge, AHeldAndAnIncomingActionMergeIntoOne) {
    constexpr int32_t kAdded = CICalendarComponentRecord::kAdded;
    constexpr int32_t kChanged = CICalendarComponentRecord::kChanged;
    constexpr int32_t kRemoved = CICalendarComponentRecord::kRemoved;
    constexpr int32_t kRemovedAdded = CICalendarComponentRecord::kRemovedAdded;
    // held is the action already recorded and incoming the new one; overriddenInstance is passed
    // as mergeAction's third argument.
    struct Case {
        int32_t held, incoming;
        bool overriddenInstance;
        int32_t expected;
    };
    // For example, kRemoved then kAdded stays kRemoved for a plain component but becomes kChanged
    // for an overridden instance, and kRemovedAdded then kAdded gives kAdded only for an instance.
    const Case cases[] = {
        {kAdded, kAdded, false, kAdded},
        {kAdded, kChanged, false, kAdded},
        {kAdded, kRemoved, false, kRemovedAdded},
        {kAdded, kRemoved, true, kRemovedAdded},
        {kChanged, kAdded, false, kChanged},
        {kChanged, kChanged, false, kChanged},
        {kChanged, kRemoved, false, kRemoved},
        {kChanged, kRemoved, true, kRemoved},
        {kRemoved, kAdded, false, kRemoved},
        {kRemoved, kAdded, true, kChanged},
        {kRemoved, kChanged, true, kRemoved},
        {kRemoved, kRemoved, true, kRemoved},
        {kRemovedAdded, kAdded, false, kRemovedAdded},
        {kRemovedAdded, kAdded, true, kAdded},
        {kRemovedAdded, kChanged, true, kRemovedAdded},
        {kRemovedAdded, kRemoved, true, kRemovedAdded},
    };
    for (const Case& c : cases) {
        // The streamed message names the pair and the flag of the failing row.
        EXPECT_EQ(actionName(c.expected),
                  actionName(CICalendarComponentRecord::mergeAction(c.held, c.incoming, c.overriddenInstance)))
            << actionName(c.held) << " + " << actionName(c.incoming) << (c.overriddenInstance ? " (instance)" : "");
    }
}
