#pragma once
// Schedules and dates for the client's tests against the emulator, relative to today so that
// they fall inside or outside the synchronisation period as a test needs.
#include <string>

#include "api/CybozuSchedule.hpp"

namespace apitest {

// A day some days from today (UTC), in the groupware's date form unless another strftime form is given.
std::string dayFromToday(int days, const char* form = "%Y-%m-%d");
// A normal public schedule of groupware user 12 from 10:00 to 11:00 on that day, not yet added (id "-1").
Orvy::Entity::CybozuSchedulePtr timedSchedule(const std::string& day, const std::string& detail);

}  // namespace apitest
