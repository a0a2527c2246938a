// The run-long schedule cache, the deleted ids and the period rule of the operations.
#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "api/CybozuAPIClient.hpp"
#include "api/support/GroupwarePeer.hpp"
#include "api/support/ScheduleFixtures.hpp"

using apitest::dayFromToday;
using apitest::Transport;
using Orvy::API::CybozuAPIClient;
using Orvy::Entity::CybozuSchedule;
using Orvy::Entity::CybozuSchedulePtr;

namespace {

// A schedule in the groupware whose content does not matter here.
CybozuSchedulePtr timed(const std::string& day) { return apitest::timedSchedule(day, "d"); }

// Builds a weekly repeat from 09:00 to 10:00 running from startDate to endDate. Its datetimes are
// cleared, so only the condition carries the dates, and an empty endDate leaves the series open.
CybozuSchedulePtr repeat(const std::string& startDate, const std::string& endDate) {
    auto s = timed(startDate);
    s->datetimes.clear();
    s->event_type = "repeat";
    s->repeat_info = boost::make_shared<CybozuSchedule::RepeatInfo>();
    auto c = boost::make_shared<CybozuSchedule::RepeatInfo::Condition>();
    c->type = "week";
    c->week = "1";
    c->start_date = startDate;
    c->end_date = endDate;
    c->start_time = "09:00:00";
    c->end_time = "10:00:00";
    s->repeat_info->condition = c;
    return s;
}

// Each test builds its own peer and client, so nothing cached by one test reaches another.
class ClientCache : public ::testing::Test {
protected:
    int requests(const std::string& action) const { return peer.emulator.requestCount(action); }
    // Adds through the client, which also puts the answer into the client's cache, and returns the
    // id the addition gave the schedule.
    std::string added(CybozuSchedulePtr schedule) {
        EXPECT_TRUE(client.addCybozuSchedule(peer.user, schedule));
        return schedule->id;
    }

    apitest::GroupwarePeer peer{Transport::HTTP};
    CybozuAPIClient client;
};

}  // namespace

TEST_F(ClientCache, LookupsAreAnsweredFromCopies) {
    const std::string id = added(timed(dayFromToday(3)));
    CybozuSchedulePtr first, second;
    ASSERT_TRUE(client.getCybozuScheduleById(peer.user, id, first));
    ASSERT_TRUE(client.getCybozuScheduleById(peer.user, id, second));
    EXPECT_EQ(0, requests("ScheduleGetEventsById"));  // the addition's answer is cached already
    // Each lookup hands out a copy of its own, so the caller's edits below must not show in the
    // third lookup.
    EXPECT_NE(first.get(), second.get());
    first->detail = "changed by a caller";
    first->datetimes.front()->start = "x";
    CybozuSchedulePtr third;
    ASSERT_TRUE(client.getCybozuScheduleById(peer.user, id, third));
    EXPECT_EQ("d", third->detail);
    EXPECT_NE("x", third->datetimes.front()->start);
    EXPECT_NE(std::string::npos, peer.home.log().find(apitest::sjis("個人スケジュール情報取得が成功(キャッシュ)")));

    // Ids known to the run need no request; unknown ones go in one request.
    const std::string other = peer.emulator.admin(
        "add-schedule",
        {"--json",
         "{\"event_type\": \"normal\", \"detail\": \"x\", \"members\": [{\"type\": \"user\", \"id\": \"12\"}],"
         " \"datetimes\": [{\"start\": \"" +
             dayFromToday(4) + "T10:00:00\", \"end\": \"" + dayFromToday(4) + "T11:00:00\"}]}"});
    // Added through the emulator's admin command, not the client, so this id is unknown to the
    // client's cache.
    const std::string otherId = apitest::jsonQuery(other, "data['id']");
    Orvy::Entity::CybozuSchedules some;
    ASSERT_TRUE(client.getCybozuSchedulesById(peer.user, {id, otherId, "99999"}, some));
    // id comes from the cache and otherId from the request. 99999 exists nowhere and yields no
    // entry, so two of the three ids come back.
    EXPECT_EQ(2u, some.scheduleMap.size());
    EXPECT_EQ(1, requests("ScheduleGetEventsById"));
    // The one request carries only the two ids the cache lacks, in their given order.
    EXPECT_EQ("[['" + otherId + "', '99999']]",
              apitest::jsonQuery(peer.requestLog("ScheduleGetEventsById"), "[e['params']['event_id'] for e in data]"));
    Orvy::Entity::CybozuSchedules again;
    ASSERT_TRUE(client.getCybozuSchedulesById(peer.user, {id, otherId}, again));
    // otherId was cached by the previous batch, so this batch adds no request.
    EXPECT_EQ(1, requests("ScheduleGetEventsById"));
}

TEST_F(ClientCache, ScheduleReadAgainReplacesTheCopyOnlyWhenChanged) {
    const std::string id = added(timed(dayFromToday(3)));
    const auto cachedDetail = [&] {
        CybozuSchedulePtr cached;
        EXPECT_TRUE(client.getCybozuScheduleById(peer.user, id, cached));
        return cached->detail;
    };
    const auto readPeriod = [&] {
        Orvy::Entity::CybozuSchedules fetched;
        EXPECT_TRUE(client.getCybozuSchedules(peer.user, client.periodBegin, client.periodEnd, fetched));
        ASSERT_EQ(1u, fetched.scheduleMap.count(id));
        // What a caller does with its list stays out of the cache.
        fetched.scheduleMap[id]->detail = "changed by a caller";
    };
    // The first period read finds the schedule unchanged since its addition. The cached copy keeps
    // detail "d" even though the caller edited its list.
    readPeriod();
    EXPECT_EQ("d", cachedDetail());
    peer.emulator.admin("modify-schedule", {"--id", id, "--json", "{\"detail\": \"changed there\"}"});
    readPeriod();
    // After the change made in the groupware, the period read replaces the cached copy, still
    // without any lookup by id.
    EXPECT_EQ("changed there", cachedDetail());
    EXPECT_EQ(0, requests("ScheduleGetEventsById"));
}

TEST_F(ClientCache, OnlyWholeDeletionsMarkAnIdDeleted) {
    const std::string partly = added(timed(dayFromToday(3)));
    const std::string whole = added(timed(dayFromToday(5)));
    CybozuSchedulePtr schedule;
    ASSERT_TRUE(client.getCybozuScheduleById(peer.user, partly, schedule));
    // The deletion with a date removes part of the schedule and leaves the id unmarked. The one
    // below, without a date, deletes the whole schedule and marks its id.
    ASSERT_TRUE(client.deleteCybozuSchedule(peer.user, schedule, dayFromToday(3, "%Y%m%d"), "1"));
    ASSERT_TRUE(client.getCybozuScheduleById(peer.user, whole, schedule));
    ASSERT_TRUE(client.deleteCybozuSchedule(peer.user, schedule, "", "3"));

    Orvy::Entity::CybozuSchedules some;
    ASSERT_TRUE(client.getCybozuSchedulesById(peer.user, {partly, whole}, some));
    // The batch requests only the partly deleted id and drops the wholly deleted one.
    EXPECT_EQ("[['" + partly + "']]",
              apitest::jsonQuery(peer.requestLog("ScheduleGetEventsById"), "[e['params']['event_id'] for e in data]"));
    // A single lookup still asks the groupware, deleted or not.
    EXPECT_FALSE(client.getCybozuScheduleById(peer.user, whole, schedule));
    // One request comes from the batch, the other from the single lookup.
    EXPECT_EQ(2, requests("ScheduleGetEventsById"));
}

TEST_F(ClientCache, ARepeatIsModifiedWholeAndOnceLeftIsNotAskedForAgain) {
    const std::string id = added(repeat(dayFromToday(1), dayFromToday(40)));
    CybozuSchedulePtr schedule;
    ASSERT_TRUE(client.getCybozuScheduleById(peer.user, id, schedule));
    schedule->detail = "weekly";
    ASSERT_TRUE(client.modifyCybozuSchedule(peer.user, schedule, ""));
    EXPECT_EQ("weekly", schedule->detail);
    // The modification of a repeat sends the operation type "all", covering the whole series.
    EXPECT_EQ("all", apitest::jsonQuery(peer.requestLog("ScheduleModifyRepeatEvents"),
                                        "data[0]['params']['operation'][0]['type']"));
    CybozuSchedulePtr cached;
    ASSERT_TRUE(client.getCybozuScheduleById(peer.user, id, cached));
    EXPECT_EQ("weekly", cached->detail);

    // Leaving the whole series marks the id as gone for this run.
    ASSERT_TRUE(client.leaveCybozuSchedule(peer.user, cached, "3", ""));
    EXPECT_EQ("ok", apitest::jsonQuery(peer.requestLog("ScheduleLeaveEventsFromRepeatEvent"), "data[0]['outcome']"));
    Orvy::Entity::CybozuSchedules some;
    ASSERT_TRUE(client.getCybozuSchedulesById(peer.user, {id}, some));
    EXPECT_EQ(0, requests("ScheduleGetEventsById"));  // left as a whole in this run
}

TEST_F(ClientCache, WritesOfSchedulesOutsideThePeriodAreSkippedWithALine) {
    struct Case {
        const char* name;
        CybozuSchedulePtr schedule;
        bool inside;
    } cases[] = {
        {"ends before the period", timed(dayFromToday(-100)), false},
        {"starts after the period", timed(dayFromToday(200)), false},
        {"open repeat that began long ago", repeat(dayFromToday(-400), ""), true},
        {"repeat that ended before the period", repeat(dayFromToday(-400), dayFromToday(-100)), false},
        {"no entries at all", boost::make_shared<CybozuSchedule>(), false},
    };
    int inside = 0;
    for (auto& c : cases) {
        // isInSyncPeriod gives the expected verdict on its own, before any write.
        EXPECT_EQ(c.inside, client.isInSyncPeriod(*c.schedule)) << c.name;
        CybozuSchedulePtr schedule = c.schedule;
        EXPECT_TRUE(client.addCybozuSchedule(peer.user, schedule)) << c.name;
        // A skipped addition still reports success but leaves the id at -1.
        EXPECT_EQ(c.inside, schedule->id != "-1") << c.name;
        inside += c.inside ? 1 : 0;
    }
    // Only the inside cases reach the groupware, one addition request each.
    EXPECT_EQ(inside, requests("ScheduleAddEvents"));
    EXPECT_NE(std::string::npos, peer.home.log().find(apitest::sjis("同期範囲外のスケジュール登録です")));

    CybozuSchedulePtr schedule = timed(dayFromToday(3));
    schedule->id = "1";
    // A partial deletion of a day 200 days ahead lies outside the period, so nothing is sent even
    // though the call succeeds.
    EXPECT_TRUE(client.deleteCybozuSchedule(peer.user, schedule, dayFromToday(200, "%Y%m%d"), "1"));
    CybozuSchedulePtr old = timed(dayFromToday(-100));
    old->id = "2";
    // Leaving a schedule that ended 100 days ago is skipped the same way, even with a date inside
    // the period.
    EXPECT_TRUE(client.leaveCybozuSchedule(peer.user, old, "1", dayFromToday(3, "%Y%m%d")));
    EXPECT_EQ(0, requests("ScheduleRemoveEvents"));
    EXPECT_EQ(0, requests("ScheduleLeaveEvents"));
    EXPECT_NE(std::string::npos, peer.home.log().find(apitest::sjis("同期範囲外のスケジュール一部削除です")));
    EXPECT_NE(std::string::npos, peer.home.log().find(apitest::sjis("同期範囲外のスケジュール削除(離脱)です")));
    // A date that is no number is a conversion error, not an answer.
    EXPECT_THROW(client.deleteCybozuSchedule(peer.user, schedule, "", "1"), std::bad_cast);
}

// However the groupware writes its times, the schedule hands out Tokyo wall time.
TEST_F(ClientCache, LocalUtcAndOffsetTimesOfTheAnswersAllGiveTokyoWallTime) {
    const std::string day = dayFromToday(3);
    const std::string compact = dayFromToday(3, "%Y%m%d");
    const std::string id = added(timed(day));
    // The same schedule is read once under each of the emulator's three styles of writing times.
    for (const char* style : {"local", "utc", "offset"}) {
        peer.emulator.admin("set", {"datetime_style", style});
        Orvy::Entity::CybozuSchedules all;
        ASSERT_TRUE(client.getCybozuSchedules(peer.user, client.periodBegin, client.periodEnd, all)) << style;
        const CybozuSchedulePtr s = all.scheduleMap.at(id);
        // Whatever the style, getStart and getEnd give the compact Tokyo form, 10:00 to 11:00 on
        // the added day. The raw start is printed so a failure shows what the answer held.
        EXPECT_EQ(compact + "T100000", s->datetimes.front()->getStart()) << style << " " << s->datetimes.front()->start;
        EXPECT_EQ(compact + "T110000", s->datetimes.front()->getEnd()) << style;
    }
}
