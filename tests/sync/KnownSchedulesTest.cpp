#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "sync/KnownSchedules.hpp"

using Orvy::KnownSchedules;
using Orvy::Entity::CybozuSchedule;
using Orvy::Entity::CybozuSchedulePtr;

namespace {

CybozuSchedulePtr timed(const std::string& id, const std::string& start, const std::string& end) {
    auto schedule = boost::make_shared<CybozuSchedule>();
    schedule->id = id;
    schedule->event_type = "normal";
    schedule->detail = "detail " + id;
    auto when = boost::make_shared<CybozuSchedule::DateTime>();
    when->start = start;
    when->end = end;
    schedule->datetimes.push_back(when);
    return schedule;
}

std::string idsOf(const std::vector<CybozuSchedulePtr>& schedules) {
    std::string ids;
    for (const auto& schedule : schedules) ids += (ids.empty() ? "" : ",") + schedule->id + "=" + schedule->detail;
    return ids;
}

const char kTen[] = "2026-12-01T10:00:00";
const char kEleven[] = "2026-12-01T11:00:00";
const char kNoon[] = "2026-12-01T12:00:00";

}  // namespace

// The schedules are known as they were fetched or stored, whatever the run does to its own objects
// later, and additions and removals count both before and after the first search.
TEST(KnownSchedules, CandidatesFollowTheFetchAndTheRunsOwnChangesBeforeAndAfterTheFirstSearch) {
    Orvy::Entity::CybozuSchedules fetched;
    const CybozuSchedulePtr first = timed("1", kTen, kEleven);
    fetched.add(first);
    fetched.add(timed("2", kTen, kEleven));
    fetched.add(timed("3", kEleven, kNoon));
    KnownSchedules known;
    known.reset(fetched);
    // Before the first search: the run's own object moves and is renamed, one more is stored, one
    // is deleted.
    first->datetimes.front()->start = kEleven;
    first->detail = "renamed";
    known.put(timed("10", kTen, kEleven));
    known.erase("2");
    const CybozuSchedulePtr target = timed("", kTen, kEleven);
    EXPECT_EQ(idsOf(known.candidates(*target)), "1=detail 1,10=detail 10");
    // After it.
    known.put(timed("4", kTen, kEleven));
    known.put(timed("10", kEleven, kNoon));
    known.erase("1");
    EXPECT_EQ(idsOf(known.candidates(*target)), "4=detail 4");
    EXPECT_EQ(idsOf(known.candidates(*timed("", kEleven, kNoon))), "10=detail 10,3=detail 3");
    EXPECT_EQ(known.size(), 3u);
    // A new fetch starts over.
    fetched.clear();
    fetched.add(timed("7", kTen, kEleven));
    known.reset(fetched);
    EXPECT_EQ(idsOf(known.candidates(*target)), "7=detail 7");
    EXPECT_EQ(idsOf(known.candidates(*timed("", kEleven, kNoon))), "");
}
