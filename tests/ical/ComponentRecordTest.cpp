#include <gtest/gtest.h>

#include "ical/CICalendarComponentRecord.hpp"

using iCal::CICalendarComponentRecord;

TEST(ComponentRecordMerge, TableOfHeldAndIncomingActions) {
    struct Case {
        int32_t held, incoming;
        bool overriddenInstance;
        int32_t expected;
    };
    const Case cases[] = {
        {1, 1, false, 1}, {1, 2, false, 1}, {1, 4, false, 8}, {1, 4, true, 8}, {2, 1, false, 2}, {2, 2, false, 2},
        {2, 4, false, 4}, {2, 4, true, 4},  {4, 1, false, 4}, {4, 1, true, 2}, {4, 2, true, 4},  {4, 4, true, 4},
        {8, 1, false, 8}, {8, 1, true, 1},  {8, 2, true, 8},  {8, 4, true, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, CICalendarComponentRecord::mergeAction(c.held, c.incoming, c.overriddenInstance))
            << c.held << " + " << c.incoming << (c.overriddenInstance ? " (instance)" : "");
    }
}
