// End to end: two runs of one user started at the same moment (cron while an operator runs it by
// hand) must give what one run gives. Each would otherwise write back its own older view of the
// user's calendar and links, undoing the other's work on both sides.
#include <gtest/gtest.h>

#include <algorithm>

#include "ical/CICalendarVEvent.hpp"
#include "support/FrameFixtures.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

std::vector<std::string> calendarSummaries(const SyncHome& home) {
    auto calendar = home.calendar();
    std::vector<std::string> summaries;
    for (auto* event : events(*calendar)) summaries.push_back(event->getSummary());
    std::sort(summaries.begin(), summaries.end());
    return summaries;
}

TEST(SyncRunLock, TwoRunsOfOneUserStartedTogetherKeepEveryGroupwareChange) {
    // The second run waits for the first however slow the machine is.
    SyncHome home({"RUN_LOCK_WAIT=600"});
    const std::string kept = home.addSchedule(timedScheduleJson("Kept", 1, "09:00:00", "10:00:00"));
    const std::string renamed = home.addSchedule(timedScheduleJson("Before", 2, "09:00:00", "10:00:00"));
    const std::string deleted = home.addSchedule(timedScheduleJson("Deleted", 3, "09:00:00", "10:00:00"));
    home.putCalendarEvents(VEventText("c@client")
                               .start(tokyoAt(4, "130000"))
                               .end(tokyoAt(4, "140000"))
                               .summary("From the calendar")
                               .text());
    home.sync();
    ASSERT_EQ(calendarSummaries(home), (std::vector<std::string>{"Before", "Deleted", "From the calendar", "Kept"}));

    // The user's edits in the groupware, then two runs at once.
    const std::string added = home.addSchedule(timedScheduleJson("Added", 5, "09:00:00", "10:00:00"));
    home.emulator({"modify-schedule", "--id", renamed, "--json", "{\"detail\": \"After\"}"});
    home.emulator({"delete-schedule", "--id", deleted});
    const std::vector<std::string> command = {frametest::veskDnPath(), "-h", home.path(), "-u",
                                              std::to_string(home.usersId())};
    frametest::StartedProgram first = frametest::startProgram(command, home.path() + "/vesk/bin");
    frametest::StartedProgram second = frametest::startProgram(command, home.path() + "/vesk/bin");
    const frametest::ProgramResult one = frametest::finishProgram(first);
    const frametest::ProgramResult other = frametest::finishProgram(second);
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(other.exitCode, 0) << other.err;

    EXPECT_FALSE(home.storedSchedule(added).deleted);
    EXPECT_FALSE(home.storedSchedule(kept).deleted);
    EXPECT_EQ(home.storedSchedule(renamed).detail, "After");
    EXPECT_EQ(home.liveScheduleCount(), 4);
    EXPECT_EQ(calendarSummaries(home), (std::vector<std::string>{"Added", "After", "From the calendar", "Kept"}));
    EXPECT_EQ(home.links().size(), 8u);
    EXPECT_NE(home.log().find("RUN LOCK WAIT"), std::string::npos) << "the runs did not meet";
}

}  // namespace
}  // namespace synctest
