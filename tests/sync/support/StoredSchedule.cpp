/*
 * Reads the emulator's JSON dump in two steps. scheduleListingProgram returns a Python script that
 * flattens each schedule into keyed lines with hex-encoded fields, and readScheduleListing parses
 * that listing back into StoredSchedule values. A "schedule" line opens a record, and the member,
 * datetime, date, condition and exclusion lines after it attach to the last record opened.
 * Condition::json goes the other way, back to JSON for modify-schedule.
 */
#include "sync/support/StoredSchedule.hpp"

#include <sstream>
#include <stdexcept>

namespace synctest {
namespace {

// One line per record: a key, then each field's UTF-8 bytes in hex, blank-separated, so that no
// text of a schedule can break a line or a field.
const char* const kListing = R"(import json, sys
def put(key, *fields):
    print(key, *(str(field).encode().hex() for field in fields))
for s in json.load(sys.stdin)['schedules']:
    put('schedule', s['id'], s['version'], int(bool(s.get('deleted'))), s.get('event_type', ''), s.get('detail', ''))
    for m in s.get('members') or []:
        put('member', m.get('type', '') + ':' + m.get('id', ''))
    for d in s.get('datetimes') or []:
        put('datetime', d.get('start', ''), d.get('end', ''))
    for d in s.get('dates') or []:
        put('date', d.get('start', ''), d.get('end', ''))
    repeat = s.get('repeat_info') or {}
    c = repeat.get('condition')
    if c:
        put('condition', *(c.get(f, '') for f in ('type', 'start_date', 'end_date', 'start_time', 'end_time', 'day', 'week')))
    for e in repeat.get('exclusive_datetimes') or []:
        put('exclusion', e.get('start', ''), e.get('end', ''))
)";

// Two hex digits make one byte, e.g. "4131" gives "A1". An odd length throws, and an empty field
// decodes to an empty string.
std::string unhex(const std::string& hex) {
    if (hex.size() % 2 != 0) throw std::runtime_error("odd hex field: " + hex);
    std::string bytes;
    for (std::string::size_type i = 0; i < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The key, then the fields decoded.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type blank = line.find(' ', from);
        const std::string field = line.substr(from, blank == std::string::npos ? std::string::npos : blank - from);
        fields.push_back(fields.empty() ? field : unhex(field));
        if (blank == std::string::npos) return fields;
        from = blank + 1;
    }
}

// count leaves out the key, so a "date" line must have three fields in all.
void expectFields(const std::vector<std::string>& fields, std::size_t count, const std::string& line) {
    if (fields.size() != count + 1) throw std::runtime_error("unexpected listing line: " + line);
}

// Only double quotes and backslashes are escaped, e.g. a"b becomes "a\"b".
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string StoredSchedule::Condition::json() const {
    return "{\"type\": " + quoted(type) + ", \"start_date\": " + quoted(startDate) +
           ", \"end_date\": " + quoted(endDate) + ", \"start_time\": " + quoted(startTime) +
           ", \"end_time\": " + quoted(endTime) + ", \"day\": " + quoted(day) + ", \"week\": " + quoted(week) + "}";
}

// A timed schedule's first datetime wins over any date. With neither, the result is empty.
std::string StoredSchedule::start() const {
    if (!datetimes.empty()) return datetimes.front().start;
    return dates.empty() ? std::string() : dates.front().start;
}

std::string StoredSchedule::end() const {
    if (!datetimes.empty()) return datetimes.front().end;
    return dates.empty() ? std::string() : dates.front().end;
}

const char* scheduleListingProgram() { return kListing; }

std::vector<StoredSchedule> readScheduleListing(const std::string& listing) {
    std::vector<StoredSchedule> schedules;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        // Drops the carriage return of a CRLF line ending so that the last hex field decodes.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::vector<std::string> f = fieldsOf(line);
        const std::string& key = f.front();
        if (key == "schedule") {
            expectFields(f, 5, line);
            StoredSchedule s;
            s.id = f[1];
            // The version must be an integer text, or stoll throws. The script writes deleted as 0
            // or 1, so only "1" counts as deleted.
            s.version = std::stoll(f[2]);
            s.deleted = f[3] == "1";
            s.eventType = f[4];
            s.detail = f[5];
            schedules.push_back(s);
            continue;
        }
        // A detail line with no schedule before it has no record to attach to, so the listing is
        // rejected.
        if (schedules.empty()) throw std::runtime_error("listing line before any schedule: " + line);
        StoredSchedule& s = schedules.back();
        if (key == "member") {
            expectFields(f, 1, line);
            s.members.push_back(f[1]);
        } else if (key == "datetime" || key == "date" || key == "exclusion") {
            // datetime, date and exclusion all carry a start and an end, each pushed onto its own
            // vector.
            expectFields(f, 2, line);
            (key == "datetime" ? s.datetimes : key == "date" ? s.dates : s.exclusions).push_back({f[1], f[2]});
        } else if (key == "condition") {
            expectFields(f, 7, line);
            // A later condition line replaces an earlier one for the same schedule.
            s.condition = StoredSchedule::Condition{f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
        } else {
            throw std::runtime_error("unexpected listing line: " + line);
        }
    }
    return schedules;
}

}  // namespace synctest
