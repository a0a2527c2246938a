#pragma once
// Values of the settings file vesk.ini, read afresh on every call. A file the INI reader rejects
// (a malformed line, a repeated key anywhere) gives the default for every key.
#include <string>

namespace Orvy {

// The value at "section.key" (or "key" for an empty section); the default when it is missing,
// empty or unreadable. Never throws.
std::string readIniValue(const std::string& path, const std::string& section, const std::string& key,
                         const std::string& defaultValue);

// readIniValue with an empty default.
std::string getIniValue(const std::string& path, const std::string& section, const std::string& key);

// The section every reader of the program uses, and the keys read from it.
namespace SettingsKey {
constexpr char SECTION[] = "SETTINGS";

constexpr char ACCESS_METHOD[] = "ACCESS_METHOD";  // "local" selects the local CGI program
constexpr char HOST_URI[] = "HOST_URI";
constexpr char BASIC_AUTH_USER[] = "BASIC_AUTH_USER";
constexpr char BASIC_AUTH_PASSWORD[] = "BASIC_AUTH_PASSWORD";
constexpr char API_WAIT[] = "API_WAIT";          // default 0, above 2999 counts as 3000
constexpr char API_LOOP_NUM[] = "API_LOOP_NUM";  // default 200
constexpr char API_TIMEOUT[] = "API_TIMEOUT";    // default 60
// Largest answer taken, in MB (1,048,576 bytes); default 512.
constexpr char API_MAX_RESPONSE_MB[] = "API_MAX_RESPONSE_MB";
constexpr char DN_PROXY_URI[] = "DN_PROXY_URI";
constexpr char DN_PROXY_HOST[] = "DN_PROXY_HOST";
constexpr char DN_PROXY_PORT[] = "DN_PROXY_PORT";  // default 8080
constexpr char DN_PROXY_USER[] = "DN_PROXY_USER";
constexpr char DN_PROXY_PASSWORD[] = "DN_PROXY_PASSWORD";
constexpr char BASE_PATH[] = "BASE_PATH";  // default "/scripts/cbag"
constexpr char ADMINISTRATORS[] = "ADMINISTRATORS";
// Seconds a run waits for another run of the same user to end; default 60, 0 gives up at once.
constexpr char RUN_LOCK_WAIT[] = "RUN_LOCK_WAIT";
// Most schedules one divided calendar event may make in the period; default 500.
constexpr char DIVIDED_SCHEDULE_LIMIT[] = "DIVIDED_SCHEDULE_LIMIT";
// System table first; the first of each list with a non-empty value counts.
constexpr const char* PERIOD_BEGIN[] = {"SYNCHRONIZE_PERIOD_DAY_BEGIN", "SYNCRONIZE_PERIOD_DAY_BEGIN",
                                        "SYNCHRONIZE_PERIOD_BEGIN", "SYNCRONIZE_PERIOD_BEGIN"};  // default 1
constexpr const char* PERIOD_END[] = {"SYNCHRONIZE_PERIOD_DAY_END", "SYNCRONIZE_PERIOD_DAY_END",
                                      "SYNCHRONIZE_PERIOD_END", "SYNCRONIZE_PERIOD_END"};  // default 3
constexpr const char* RESYNCHRONIZE[] = {"RESYNCHRONIZE", "RESYNCRONIZE"};                 // empty counts as on
}  // namespace SettingsKey

}  // namespace Orvy
