/*
 * dayFromToday shifts the current time by whole days and formats the result in UTC. timedSchedule
 * builds a schedule with one member and one hour-long slot on a given day.
 */
#include "api/support/ScheduleFixtures.hpp"

#include <ctime>

#include <boost/make_shared.hpp>

namespace apitest {

std::string dayFromToday(int days, const char* form) {
    // Whole days of 86400 seconds; days = -1 gives yesterday at the same UTC time.
    const std::time_t at = std::time(nullptr) + static_cast<std::time_t>(days) * 86400;
    std::tm t{};
    gmtime_r(&at, &t);
    // Holds "%Y-%m-%d" output, ten characters plus the terminator.
    char text[16];
    std::strftime(text, sizeof(text), form, &t);
    return text;
}

Orvy::Entity::CybozuSchedulePtr timedSchedule(const std::string& day, const std::string& detail) {
    using Orvy::Entity::CybozuSchedule;
    auto s = boost::make_shared<CybozuSchedule>();
    s->event_type = "normal";
    s->public_type = "public";
    s->detail = detail;
    auto member = boost::make_shared<CybozuSchedule::Member>();
    // Type 1 with id "12", the emulator user that GroupwarePeer creates.
    member->type = 1;
    member->id = "12";
    s->members.push_back(member);
    auto when = boost::make_shared<CybozuSchedule::DateTime>();
    when->start = day + "T10:00:00";
    when->end = day + "T11:00:00";
    s->datetimes.push_back(when);
    return s;
}

}  // namespace apitest
