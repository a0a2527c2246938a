#pragma once
// A home tree in a temporary folder for end-to-end runs of the synchronisation: vesk.ini with the
// local transport, the groupware emulator's CGI program installed as ag.exe with its store
// beside it, and one user's rows (users, user, credentials), ready for CybozuApplication.
#include <memory>
#include <string>
#include <vector>

#include "app/Clock.hpp"
#include "app/CodePage.hpp"
#include "db/Entities.hpp"
#include "db/Path.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "platform/Sleeper.hpp"
#include "support/FrameFixtures.hpp"
#include "support/RunCommand.hpp"
#include "support/TempFolder.hpp"
#include "support/VEventText.hpp"
#include "sync/support/StoredSchedule.hpp"

namespace synctest {

// Dates around today (Tokyo), as the emulator and iCalendar write them.
std::string isoDay(int offsetDays);      // "2026-12-12"
std::string compactDay(int offsetDays);  // "20261212"

using testsupport::utc;
using testsupport::VEventText;
// A Tokyo wall time of a day around today as a time property's value, e.g. tokyoAt(1, "090000").
inline std::string tokyoAt(int offsetDays, const std::string& hhmmss) {
    return testsupport::tokyo(compactDay(offsetDays) + "T" + hhmmss);
}

// A timed schedule of the test user as the emulator's add-schedule JSON, on a day around today.
inline std::string timedScheduleJson(const std::string& detail, int day, const std::string& from,
                                     const std::string& to) {
    return "{\"event_type\": \"normal\", \"detail\": \"" + detail +
           "\", \"members\": [{\"type\": \"user\", \"id\": \"7\"}], \"datetimes\": [{\"start\": \"" + isoDay(day) +
           "T" + from + "\", \"end\": \"" + isoDay(day) + "T" + to + "\"}]}";
}

// A clock for ScopedClock that says the day (Tokyo noon) now and runs on from there, so stamps
// still move: the program's period follows it.
Orvy::Clock::Source runningFrom(int year, int month, int day);

// The calendar's events, in store order.
std::vector<iCal::CICalendarVEvent*> events(iCal::CICalendar& calendar);

class SyncHome {
public:
    static constexpr int kGroupwareId = 7;
    static constexpr const char* kLogin = "hanako";
    static constexpr const char* kPassword = "pa$$-word";

    // `settings`: further KEY=VALUE lines of section SETTINGS.
    explicit SyncHome(const std::vector<std::string>& settings = {}, const std::string& logLevel = "DEBUG");
    ~SyncHome();
    SyncHome(const SyncHome&) = delete;
    SyncHome& operator=(const SyncHome&) = delete;

    const std::string& path() const { return path_; }
    int usersId() const { return usersId_; }
    // Replaces one KEY=VALUE line of vesk.ini, as the operator would between runs.
    void changeSetting(const std::string& line, const std::string& replacement) const;

    // One run of the program's application for the user, in this process.
    void sync();

    // Emulator admin command; returns its standard output.
    std::string emulator(const std::vector<std::string>& arguments, const std::string& input = std::string()) const;
    // Adds a schedule given as JSON with the user as member; returns its id.
    std::string addSchedule(const std::string& json) const;
    // A Python expression over the emulator's dump (bound to `data`), printed.
    std::string query(const std::string& expression) const;
    // The emulator's schedules in id order, of any member; deleted ones only when asked for.
    std::vector<StoredSchedule> storedSchedules(bool withDeleted = false) const;
    int liveScheduleCount() const;
    // The stored schedule with the id, deleted or not; throws when there is none.
    StoredSchedule storedSchedule(const std::string& id) const;
    // The highest version of any schedule: it grows with every change the groupware stores.
    long long latestScheduleVersion() const;
    // The live schedules of the user's, as "detail|start|end" lines sorted.
    std::vector<std::string> liveSchedules() const;

    // The calendar row's texts; putCalendarEvents stores its components (VEVENTs, VTIMEZONEs) wrapped in a VCALENDAR.
    void putCalendarEvents(const std::string& vevents);
    void putCalendarRow(const std::string& data, const std::string& cache);
    Orvy::DB::CalendarPtr calendarRow() const;
    // The stored calendar, read.
    std::unique_ptr<iCal::CICalendar> calendar() const;
    std::vector<Orvy::DB::CalendarLinkPtr> links() const;
    // One side's row of a pair: its key, and its side's update, start and end texts.
    struct LinkRowTexts {
        std::string id;
        std::string update;
        std::string start;
        std::string end;
    };
    // Writes both rows of a pair, of kind "SINGLE_TO_SINGLE" or "SINGLE_TO_MULTI", as a run writes them.
    void putLinkPair(const LinkRowTexts& calendarSide, const LinkRowTexts& cybozuSide, const std::string& kind) const;
    std::vector<Orvy::DB::LogPtr> logRows() const;
    std::string log() const;
    void clearLog() const;

private:
    frametest::TempFolder folder_{"vesk-sync-"};
    std::string path_ = folder_.path();
    std::string previousHome_;
    Orvy::DB::Path::HomeSource previousSource_;
    int usersId_ = 0;
    // The retry rule's pauses are not waited for.
    platform::ScopedSleeper sleeper_{[](unsigned int) {}};
};

using frametest::readFile;
using testsupport::run;
inline std::string sjis(const std::string& utf8) { return Orvy::utf8ToSjis(utf8); }

}  // namespace synctest
