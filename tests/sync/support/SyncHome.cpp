/*
 * SyncHome builds a throwaway home for a sync run. The constructor points the service manager and
 * DB paths at path_, writes vesk.ini, sets up the groupware emulator's CGI and its users, and
 * inserts users, user and cybozu_user rows under a fresh users id; the destructor puts the
 * previous home and path source back. Tests seed either side through emulator calls,
 * putCalendarRow and putLinkPair, run sync() for that user, and then inspect the emulator dump,
 * the calendar row, link rows and logs. Each emulator query runs python3 in a subprocess against
 * the store file beside ag.exe.
 */
#include "sync/support/SyncHome.hpp"

#include <sqlite3.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <boost/filesystem.hpp>

#include "app/Clock.hpp"
#include "app/CodePage.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "batch/CybozuApplication.hpp"
#include "db/ServiceManager.hpp"
#include "support/HomeTreeRows.hpp"
#include "sync/CalendarRowText.hpp"

namespace synctest {

// Each VEvent DB entry is cast; an entry that is not a VEvent stays in the list as a null.
std::vector<iCal::CICalendarVEvent*> events(iCal::CICalendar& calendar) {
    std::vector<iCal::CICalendarVEvent*> found;
    for (const auto& entry : calendar.getVEventDB())
        found.push_back(dynamic_cast<iCal::CICalendarVEvent*>(entry.second));
    return found;
}

namespace {

// An unset variable falls back to the working directory.
std::string sourceDir() {
    const char* value = std::getenv("VESK_SOURCE_DIR");
    return value != nullptr ? value : ".";
}

std::string binaryDir() {
    const char* value = std::getenv("VESK_BINARY_DIR");
    return value != nullptr ? value : ".";
}

std::string emulatorScript() { return sourceDir() + "/tools/groupware-emulator/emulator.py"; }

// Adds nine hours to UTC and formats with gmtime, which gives the calendar day at UTC+9 (Tokyo).
// E.g. 20:00 UTC is already the next day. The buffer holds the ten characters of either pattern.
std::string day(int offsetDays, const char* pattern) {
    const time_t now = ::time(nullptr) + 9 * 3600 + static_cast<time_t>(offsetDays) * 86400;
    struct tm fields {};
    gmtime_r(&now, &fields);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, pattern, &fields);
    return buffer;
}

}  // namespace

std::string isoDay(int offsetDays) { return day(offsetDays, "%Y-%m-%d"); }
std::string compactDay(int offsetDays) { return day(offsetDays, "%Y%m%d"); }

// 03:00 UTC is noon in Tokyo. The source keeps a fixed shift from the real clock, so the run
// starts at that noon and time still moves on.
Orvy::Clock::Source runningFrom(int year, int month, int day) {
    std::tm noon{};
    noon.tm_year = year - 1900;
    noon.tm_mon = month - 1;
    noon.tm_mday = day;
    noon.tm_hour = 3;
    const std::time_t shift = timegm(&noon) - std::time(nullptr);
    return [shift] { return std::time(nullptr) + shift; };
}

// The home path is set before the path source that reads it. The Logger is reset before being
// configured on the new vesk.ini.
SyncHome::SyncHome(const std::vector<std::string>& settings, const std::string& logLevel) {
    boost::filesystem::create_directories(path_ + "/vesk/bin");
    previousHome_ = Orvy::Service::serviceManager.getHomePath();
    Orvy::Service::serviceManager.setHomePath(path_);
    Orvy::Service::serviceManager.setProgramName("vesk_dn.exe");
    previousSource_ = Orvy::DB::Path::setHomeSource([] { return Orvy::Service::serviceManager.getHomePath(); });

    std::string ini = "[SETTINGS]\r\nLOG_LEVEL=" + logLevel + "\r\nFILE_PATH=sync-test.log\r\nACCESS_METHOD=local\r\n";
    for (const auto& line : settings) ini += line + "\r\n";
    frametest::writeFile(path_ + "/vesk/bin/vesk.ini", ini);
    Orvy::Logger::reset();
    Orvy::Logger::configure(path_ + "/vesk/bin/vesk.ini", "vesk_dn.exe");

    // A prebuilt ag.exe is copied and made executable. Otherwise the emulator script writes one.
    const std::string packed = binaryDir() + "/tools/groupware-emulator/ag.exe";
    if (boost::filesystem::exists(packed)) {
        boost::filesystem::copy_file(packed, path_ + "/ag.exe");
        ::chmod((path_ + "/ag.exe").c_str(), 0755);
    } else {
        run({"python3", emulatorScript(), "make-cgi", path_ + "/ag.exe"});
    }
    // init comes before add-user so that the users go into a fresh store.
    emulator({"init"});
    emulator({"add-user", "--id", std::to_string(kGroupwareId), "--login", kLogin, "--password", kPassword, "--name",
              "Hanako"});
    emulator({"add-user", "--id", "8", "--login", "jiro", "--password", "x", "--name", "Jiro"});

    // Each home gets a users id of its own: the services keep per-user files open by id.
    static int nextUsersId = 100;
    // Ids start at 101 and rise once per home.
    usersId_ = ++nextUsersId;
    const std::string id = std::to_string(usersId_);
    auto& users = Orvy::Service::serviceManager.getUserService();
    users.getAllUsers();  // creates the table
    dbtest::runBound(Orvy::DB::Path::getPath(Orvy::DB::kPathUsersDb),
                     "INSERT INTO users (id, status, dn_user_id, register_datetime, update_datetime) "
                     "VALUES (?, 20, ?, datetime('now','localtime'), datetime('now','localtime'))",
                     {id, std::to_string(kGroupwareId)});
    users.getUser(usersId_);  // creates the table
    dbtest::runBound(Orvy::DB::Path::getUserPath(Orvy::DB::kPathUserDb, id),
                     "INSERT INTO user (status, users_id, calendar_url) VALUES (10, ?, ?)",
                     {id, "https://calendar.example/"});
    // Opens the user's cybozu_user table before the insert, as the calls above do for theirs.
    users.getDesknetsUser(usersId_);
    dbtest::runBound(Orvy::DB::Path::getUserPath(Orvy::DB::kPathCybozuUserDb, id),
                     "INSERT INTO cybozu_user (users_id, login_id, password, authority) VALUES (?, ?, ?, 0)",
                     {id, kLogin, dbtest::storedPassword(kPassword)});
}

// Undoes the constructor's global changes in reverse order, so a later home or test sees the
// earlier paths.
SyncHome::~SyncHome() {
    Orvy::Logger::reset();
    Orvy::DB::Path::setHomeSource(previousSource_);
    Orvy::Service::serviceManager.setHomePath(previousHome_);
}

// Only the first occurrence of line is replaced. A line not in the file throws instead of silently
// leaving the setting as it was.
void SyncHome::changeSetting(const std::string& line, const std::string& replacement) const {
    const std::string ini = path_ + "/vesk/bin/vesk.ini";
    std::string settings = readFile(ini);
    const std::string::size_type at = settings.find(line);
    if (at == std::string::npos) throw std::runtime_error("no line " + line + " in " + ini);
    frametest::writeFile(ini, settings.replace(at, line.size(), replacement));
}

void SyncHome::sync() {
    Orvy::CybozuApplication application(usersId_);
    application.execute();
}

// The first argument is the subcommand. --db goes right after it and the rest follow, e.g.
// {"dump"} becomes emulator.py dump --db <home>/ag.exe.db. The list must not be empty.
std::string SyncHome::emulator(const std::vector<std::string>& arguments, const std::string& input) const {
    std::vector<std::string> command = {"python3", emulatorScript(), arguments.front(), "--db", path_ + "/ag.exe.db"};
    command.insert(command.end(), arguments.begin() + 1, arguments.end());
    return run(command, input);
}

// The emulator prints the new schedule as JSON. Only its id is kept, without the trailing newline.
std::string SyncHome::addSchedule(const std::string& json) const {
    const std::string printed = emulator({"add-schedule", "--json", json});
    std::string id = run({"python3", "-c", "import json,sys; print(json.load(sys.stdin)['id'])"}, printed);
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    return id;
}

// The expression is evaluated in Python with data bound to the whole dump, and its printed value
// is returned.
std::string SyncHome::query(const std::string& expression) const {
    std::string out = run({"python3", "-c", "import json,sys; data=json.load(sys.stdin); print(" + expression + ")"},
                          emulator({"dump"}));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Deleted schedules are dropped after parsing unless withDeleted is set.
std::vector<StoredSchedule> SyncHome::storedSchedules(bool withDeleted) const {
    std::vector<StoredSchedule> schedules =
        readScheduleListing(run({"python3", "-c", scheduleListingProgram()}, emulator({"dump"})));
    if (!withDeleted)
        schedules.erase(
            std::remove_if(schedules.begin(), schedules.end(), [](const StoredSchedule& s) { return s.deleted; }),
            schedules.end());
    return schedules;
}

int SyncHome::liveScheduleCount() const { return static_cast<int>(storedSchedules().size()); }

// Searches deleted schedules too, so a test can look at one the run removed.
StoredSchedule SyncHome::storedSchedule(const std::string& id) const {
    for (const StoredSchedule& s : storedSchedules(true))
        if (s.id == id) return s;
    throw std::runtime_error("no schedule " + id + " in the emulator's store");
}

// An empty store gives 0.
long long SyncHome::latestScheduleVersion() const {
    long long latest = 0;
    for (const StoredSchedule& s : storedSchedules(true)) latest = std::max(latest, s.version);
    return latest;
}

// Only schedules that list the test user as a member count. Each one becomes "detail|start|end",
// and the lines are sorted so the comparison does not depend on the dump's order.
std::vector<std::string> SyncHome::liveSchedules() const {
    const std::string member = "user:" + std::to_string(kGroupwareId);
    std::vector<std::string> lines;
    for (const StoredSchedule& s : storedSchedules())
        if (std::find(s.members.begin(), s.members.end(), member) != s.members.end())
            lines.push_back(s.detail + "|" + s.start() + "|" + s.end());
    std::sort(lines.begin(), lines.end());
    return lines;
}

void SyncHome::putCalendarEvents(const std::string& vevents) {
    putCalendarRow(testsupport::calendarText(vevents), std::string());
}

// The user's calendar row is overwritten with status 1 and the given texts.
void SyncHome::putCalendarRow(const std::string& data, const std::string& cache) {
    auto& users = Orvy::Service::serviceManager.getUserService();
    Orvy::DB::CalendarPtr row = users.getCalendar(usersId_);
    row->users_id = usersId_;
    row->status = 1;
    row->data = data;
    row->cache = cache;
    users.saveCalendar(*row);
}

Orvy::DB::CalendarPtr SyncHome::calendarRow() const {
    return Orvy::Service::serviceManager.getUserService().getCalendar(usersId_);
}

std::unique_ptr<iCal::CICalendar> SyncHome::calendar() const {
    auto result = std::make_unique<iCal::CICalendar>();
    const Orvy::DB::CalendarPtr row = calendarRow();
    Orvy::loadCalendarCache(row->data, row->cache, *result);
    return result;
}

// Calendar-side rows come first, then Cybozu-side rows, each side in findLinkIds' order.
std::vector<Orvy::DB::CalendarLinkPtr> SyncHome::links() const {
    auto& users = Orvy::Service::serviceManager.getUserService();
    std::vector<Orvy::DB::CalendarLinkPtr> rows;
    for (const char* type : {"ICALENDAR", "CYBOZU"}) {
        Orvy::DB::IdList ids;
        users.getCalendarLinkDAO(usersId_).findLinkIds(type, usersId_, ids);
        for (const auto& id : ids) rows.push_back(users.getCalendarLinkByLinkId(usersId_, type, id));
    }
    return rows;
}

// Both rows get the same kind text. The update, start and end texts come from each side's own
// LinkRowTexts.
void SyncHome::putLinkPair(const LinkRowTexts& calendarSide, const LinkRowTexts& cybozuSide,
                           const std::string& kind) const {
    auto& users = Orvy::Service::serviceManager.getUserService();
    // The single side of a divided pair keeps one row, naming the peer written last.
    auto save = [&](const LinkRowTexts& own, const LinkRowTexts& peer, const char* type) {
        Orvy::DB::CalendarLinkPtr found = users.getCalendarLinkByLinkId(usersId_, type, own.id);
        Orvy::DB::CalendarLink& row = *found;
        row.status = 10;
        row.users_id = usersId_;
        row.link_id = own.id;
        row.link_type = type;
        row.pear_id = peer.id;
        row.pear_type = kind;
        row.update_tz = own.update;
        row.start_tz = own.start;
        row.end_tz = own.end;
        users.saveCalendarLink(row);
    };
    save(calendarSide, cybozuSide, "ICALENDAR");
    save(cybozuSide, calendarSide, "CYBOZU");
}

// The log database is per user and month, and the month comes from Clock::localNow. A missing file
// gives no rows. A failed prepare leaves the statement null, so the loop is skipped.
std::vector<Orvy::DB::LogPtr> SyncHome::logRows() const {
    std::vector<Orvy::DB::LogPtr> rows;
    const std::tm now = Orvy::Clock::localNow();
    char month[8];
    std::strftime(month, sizeof month, "%Y%m", &now);
    const std::string file = Orvy::DB::Path::getLogPath(std::to_string(usersId_), month);
    if (!boost::filesystem::exists(file)) return rows;
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + file);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT level, code, message FROM log ORDER BY id", -1, &statement, nullptr);
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        auto row = std::make_shared<Orvy::DB::Log>();
        row->level = sqlite3_column_int(statement, 0);
        row->code = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        row->message = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

std::string SyncHome::log() const { return readFile(path_ + "/vesk/bin/sync-test.log"); }

// The error code is ignored, so clearing an absent log is not an error.
void SyncHome::clearLog() const {
    boost::system::error_code ignored;
    boost::filesystem::remove(path_ + "/vesk/bin/sync-test.log", ignored);
}

}  // namespace synctest
