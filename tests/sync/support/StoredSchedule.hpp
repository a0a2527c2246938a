#pragma once
// The schedules of the groupware emulator's store, read from its dump into typed fields, so that
// the tests ask for fields instead of handing expressions to a script.
#include <optional>
#include <string>
#include <vector>

namespace synctest {

struct StoredSchedule {
    struct Span {
        std::string start;
        std::string end;
    };
    // A repeat's condition, field by field as the emulator names them.
    struct Condition {
        std::string type;
        std::string startDate;
        std::string endDate;
        std::string startTime;
        std::string endTime;
        std::string day;
        std::string week;

        // The condition as a JSON object for modify-schedule.
        std::string json() const;
    };

    std::string id;
    long long version = 0;
    bool deleted = false;
    std::string eventType;
    std::string detail;
    std::vector<std::string> members;  // "type:id", e.g. "user:7"
    std::vector<Span> datetimes;
    std::vector<Span> dates;
    std::optional<Condition> condition;
    std::vector<Span> exclusions;  // of a repeat

    // Of the first datetime, else of the first date, else empty.
    std::string start() const;
    std::string end() const;
};

// The program that turns the emulator's dump (on its standard input) into the listing below.
const char* scheduleListingProgram();
// The schedules of a listing, in the dump's order.
std::vector<StoredSchedule> readScheduleListing(const std::string& listing);

}  // namespace synctest
