// The user's users-row status as the fault rule reads and sets it, and the schedule list.
#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "api/CybozuSchedules.hpp"
#include "api/DnNUser.hpp"
#include "api/support/ApiTestHome.hpp"
#include "api/support/ClientFixtures.hpp"
#include "db/Entities.hpp"

using Orvy::DB::Users;
using Orvy::Entity::DnNUser;

namespace {

// Only usersId is set; the status calls below find the users row by it.
DnNUser userOf(int usersId) {
    DnNUser user;
    user.usersId = usersId;
    return user;
}

// The error line written when no users row has the given id.
std::string missingRowLine(int usersId) {
    return apitest::sjis("[E][vesk_dn.exe] - USERSID[" + std::to_string(usersId) +
                         "] ユーザアカウントの取得が失敗しました");
}

}  // namespace

TEST(DnNUserStatus, TheStatusIsReadFromTheUsersOwnRowAndAMissingRowIsAnError) {
    apitest::ApiTestHome home;
    // addUsersRow returns the id of the row it adds, so the tests use ids known to exist and, five
    // past the last, one expected to be absent.
    const int stopped = apitest::addUsersRow(Users::kStatusStopped, 12);
    const int running = apitest::addUsersRow(Users::kStatusSynchronised, 13);
    EXPECT_TRUE(userOf(stopped).hasStatus(Users::kStatusStopped));
    EXPECT_FALSE(userOf(running).hasStatus(Users::kStatusStopped));
    EXPECT_TRUE(userOf(running).hasStatus(Users::kStatusSynchronised));
    EXPECT_EQ(std::string::npos, home.log().find("USERSID["));  // a found row writes nothing

    // A missing row answers false rather than throwing, and leaves the error line in the log.
    EXPECT_FALSE(userOf(running + 5).hasStatus(Users::kStatusStopped));
    EXPECT_NE(std::string::npos, home.log().find(missingRowLine(running + 5)));
}

TEST(DnNUserStatus, TheStatusIsWrittenIntoTheUsersOwnRowOnlyAndAMissingRowIsAnError) {
    apitest::ApiTestHome home;
    apitest::addUsersRow(Users::kStatusSynchronised, 12);
    const int usersId = apitest::addUsersRow(Users::kStatusSynchronised, 13);
    // The row added just before, taken to have the id one less.
    const int other = usersId - 1;
    EXPECT_TRUE(userOf(usersId).updateStatus(Users::kStatusStopped));
    EXPECT_EQ(Users::kStatusStopped, apitest::usersStatus(usersId));
    EXPECT_EQ(Users::kStatusSynchronised, apitest::usersStatus(other));
    EXPECT_NE(std::string::npos, home.log().find(apitest::sjis("[T][vesk_dn.exe] - USERSID[" + std::to_string(usersId) +
                                                               "] DB の users の status を更新")));

    // Updating a missing row returns false, logs the error and leaves the earlier update in place.
    EXPECT_FALSE(userOf(usersId + 5).updateStatus(Users::kStatusStopped));
    EXPECT_NE(std::string::npos, home.log().find(missingRowLine(usersId + 5)));
    EXPECT_EQ(Users::kStatusStopped, apitest::usersStatus(usersId));
}

// add keeps the first schedule given for an id and drops later ones; the map is keyed by id text,
// compared byte by byte.
TEST(CybozuSchedules, FirstScheduleOfAnIdStays) {
    Orvy::Entity::CybozuSchedules list;
    for (const char* detail : {"first", "second"}) {
        auto schedule = boost::make_shared<Orvy::Entity::CybozuSchedule>();
        schedule->id = "10";
        schedule->detail = detail;
        list.add(schedule);
    }
    auto other = boost::make_shared<Orvy::Entity::CybozuSchedule>();
    other->id = "9";
    list.add(other);
    ASSERT_EQ(2u, list.scheduleMap.size());
    EXPECT_EQ("first", list.scheduleMap["10"]->detail);
    EXPECT_EQ("10", list.scheduleMap.begin()->first);  // byte order of the id texts: "10" before "9"
}
