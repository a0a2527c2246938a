// End to end: an operator starts every user of a home at the same moment (cron, xargs -P). On a
// new home the runs meet while they make the files the users share (the settings table's, here);
// each run must still do its work.
#include <gtest/gtest.h>

#include <signal.h>

#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/DbTempFolder.hpp"
#include "support/FrameFixtures.hpp"
#include "support/HomeTreeRows.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

namespace fs = std::filesystem;

// Six users share one home, and each trial starts all six runs together.
constexpr int kUsers = 6;
// Ten trials are run; the odd ones add the held lock on the settings file.
constexpr int kTrials = 10;
const char kPassword[] = "secret";

// Groupware ids are the users' ids plus 10, so user 3 is groupware user 13 and shows up as member
// "user:13".
int groupwareId(int usersId) { return 10 + usersId; }
std::string scheduleName(int usersId) { return "Schedule of " + std::to_string(usersId); }
std::string eventName(int usersId) { return "Event of " + std::to_string(usersId); }

std::string emulatorScript() {
    // If VESK_SOURCE_DIR is unset, the script is looked for under the current directory.
    const char* source = std::getenv("VESK_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/tools/groupware-emulator/emulator.py";
}

// A home whose users each hold one groupware schedule and one calendar event of their own, with the
// users' files written by the installation, but none of the files the program makes on first use.
// The groupware's store lies in the home; its server is started for each copy of the home.
class NewHome {
public:
    // Builds the store, then for each user the groupware account and one schedule on isoDay(id)
    // from 09:00 to 10:00, and the users row linking the user to that groupware id. It also writes
    // the user's own user, cybozu_user and calendar files. The calendar holds one event on day id
    // from 15:00 to 16:00, with an empty cache.
    NewHome() {
        fs::create_directories(path() + "/vesk/bin");
        emulator({"init"});

        const std::string users = path() + "/vesk/data/users/users";
        fs::create_directories(path() + "/vesk/data/users");
        dbtest::RawDb(users).exec(
            "CREATE TABLE users (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, trigger INTEGER NOT "
            "NULL DEFAULT 0, dn_user_id INTEGER NOT NULL, register_datetime TEXT NOT NULL, update_datetime TEXT NOT "
            "NULL, version_no INTEGER DEFAULT 1)");
        for (int id = 1; id <= kUsers; ++id) {
            const std::string gw = std::to_string(groupwareId(id));
            const std::string login = "user" + std::to_string(id);
            emulator({"add-user", "--id", gw, "--login", login, "--password", kPassword, "--name", login});
            emulator({"add-schedule", "--json",
                      "{\"event_type\": \"normal\", \"detail\": \"" + scheduleName(id) +
                          "\", \"members\": [{\"type\": \"user\", \"id\": \"" + gw + "\"}], \"datetimes\": " +
                          "[{\"start\": \"" + isoDay(id) + "T09:00:00\", \"end\": \"" + isoDay(id) + "T10:00:00\"}]}"});

            dbtest::runBound(users,
                             "INSERT INTO users (id, status, dn_user_id, register_datetime, update_datetime) "
                             "VALUES (?, 20, ?, 'x', 'x')",
                             {std::to_string(id), gw});
            const std::string folder = path() + "/vesk/data/users/" + std::to_string(id);
            fs::create_directories(folder);
            dbtest::RawDb(folder + "/user")
                .exec(
                    "CREATE TABLE user(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id INTEGER "
                    "NOT NULL, calendar_id TEXT, calendar_password TEXT, calendar_url TEXT, calendar_auth_type "
                    "INTEGER NOT NULL DEFAULT 1, version_no INTEGER)");
            dbtest::runBound(folder + "/user", "INSERT INTO user (status, users_id, calendar_url) VALUES (10, ?, ?)",
                             {std::to_string(id), "https://calendar.example/"});
            dbtest::RawDb(folder + "/cybozu_user")
                .exec(
                    "CREATE TABLE cybozu_user (  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL DEFAULT 0, "
                    "cb_user_id INTEGER NOT NULL DEFAULT 0, login_id TEXT, password TEXT, name TEXT, mail_address "
                    "TEXT, rss_id TEXT, stoken TEXT, authority INTEGER)");
            dbtest::runBound(folder + "/cybozu_user",
                             "INSERT INTO cybozu_user (users_id, login_id, password, authority) VALUES (?, ?, ?, 0)",
                             {std::to_string(id), login, dbtest::storedPassword(kPassword)});
            dbtest::RawDb(folder + "/calendar")
                .exec(
                    "CREATE TABLE calendar(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id "
                    "INTEGER NOT NULL, data TEXT, cache TEXT, register_datetime TEXT, update_datetime TEXT, "
                    "version_no INTEGER)");
            const std::string event = VEventText("event-" + std::to_string(id) + "@client")
                                          .start(tokyoAt(id, "150000"))
                                          .end(tokyoAt(id, "160000"))
                                          .summary(eventName(id))
                                          .text();
            dbtest::runBound(folder + "/calendar",
                             "INSERT INTO calendar (status, users_id, data, cache) VALUES (1, ?, ?, '')",
                             {std::to_string(id), testsupport::calendarText(event)});
        }
    }

    const std::string& path() const { return folder_.path(); }

    // The first argument is the emulator's subcommand and the store's --db path follows it, so
    // arguments must not be empty.
    std::string emulator(const std::vector<std::string>& arguments) const {
        std::vector<std::string> command = {"python3", emulatorScript(), arguments.front(), "--db",
                                            path() + "/ag.exe.db"};
        command.insert(command.end(), arguments.begin() + 1, arguments.end());
        return run(command);
    }

private:
    // The temporary folder is the home that every trial copies.
    frametest::TempFolder folder_{"vesk-many-"};
};

// The emulator's HTTP face on the store of a home, on a free loopback port, for as long as it lives.
class Server {
public:
    explicit Server(const std::string& home) {
        // The server's standard output goes into output_; its first line is read as the port the
        // server listens on.
        handle_ = std::make_unique<Poco::ProcessHandle>(Poco::Process::launch(
            "python3", {emulatorScript(), "serve", "--db", home + "/ag.exe.db"}, nullptr, &output_, nullptr));
        Poco::PipeInputStream first(output_);
        std::getline(first, port_);
        // An empty first line means no port was printed, and the constructor throws instead of
        // handing back a server with no address.
        if (port_.empty()) throw std::runtime_error("the emulator's server did not start");
    }
    ~Server() {
        ::kill(handle_->id(), SIGTERM);
        handle_->wait();
    }
    // Copying is deleted because a copy's destructor would signal and wait on the same process
    // again.
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const std::string& port() const { return port_; }

private:
    Poco::Pipe output_;
    std::unique_ptr<Poco::ProcessHandle> handle_;
    std::string port_;
};

// The live schedules' details of every groupware user, by groupware user id.
std::map<std::string, std::multiset<std::string>> groupwareDetails(const std::string& home) {
    const std::vector<StoredSchedule> schedules =
        readScheduleListing(run({"python3", "-c", scheduleListingProgram()},
                                run({"python3", emulatorScript(), "dump", "--db", home + "/ag.exe.db"})));
    std::map<std::string, std::multiset<std::string>> details;
    for (const StoredSchedule& schedule : schedules) {
        if (schedule.deleted) continue;
        for (const std::string& member : schedule.members) details[member].insert(schedule.detail);
    }
    return details;
}

// The summaries of the user's stored calendar.
std::multiset<std::string> calendarSummaries(const std::string& home, int usersId) {
    dbtest::RawDb calendar(home + "/vesk/data/users/" + std::to_string(usersId) + "/calendar");
    const std::string data = calendar.text("SELECT data FROM calendar");
    std::multiset<std::string> summaries;
    // Each match of "\r\nSUMMARY:" is 10 characters long, so the summary runs from at+10 up to the
    // next CRLF. For example, "\r\nSUMMARY:Event of 2\r\n" gives "Event of 2".
    for (std::size_t at = data.find("\r\nSUMMARY:"); at != std::string::npos; at = data.find("\r\nSUMMARY:", at + 1)) {
        const std::size_t from = at + 10;
        summaries.insert(data.substr(from, data.find("\r\n", from) - from));
    }
    return summaries;
}

int linkRows(const std::string& home, int usersId) {
    const std::string file = home + "/vesk/data/users/" + std::to_string(usersId) + "/calendar_link";
    // A run that never made the link file counts as having no link rows.
    if (!frametest::exists(file)) return 0;
    dbtest::RawDb links(file);
    return links.count("SELECT count(*) FROM calendar_link WHERE link_type IN ('ICALENDAR','CYBOZU')");
}

TEST(SyncManyUsers, SixUsersStartedTogetherOnANewHomeAllDoTheirWork) {
    // The home is built once; each trial copies it, so every trial starts from the same new home.
    const NewHome made;
    const std::multiset<std::string> none;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        frametest::TempFolder trialFolder("vesk-many-trial-");
        const std::string home = trialFolder.path();
        fs::copy(made.path(), home, fs::copy_options::recursive);
        // Each copy has its own server, and its port is written into that copy's settings as
        // HOST_URI.
        const Server server(home);
        frametest::writeFile(home + "/vesk/bin/vesk.ini",
                             "[SETTINGS]\r\nLOG_LEVEL=INFO\r\nFILE_PATH=many.log\r\n"
                             "HOST_URI=http://127.0.0.1:" +
                                 server.port() + "\r\n");
        // Every other trial the installation left the settings table's file empty, and another
        // program holds its write lock until every run waits for it: all six then meet at once.
        const std::string system = home + "/vesk/data/system/system";
        std::unique_ptr<dbtest::RawDb> holder;
        // On odd trials the settings file exists but is empty, and BEGIN IMMEDIATE takes its write
        // lock before any run starts.
        if (trial % 2 == 1) {
            fs::create_directories(home + "/vesk/data/system");
            frametest::writeFile(system, "");
            holder = std::make_unique<dbtest::RawDb>(system);
            holder->exec("BEGIN IMMEDIATE");
        }

        std::vector<std::vector<std::string>> commands;
        for (int id = 1; id <= kUsers; ++id)
            commands.push_back({frametest::veskDnPath(), "-h", home, "-u", std::to_string(id)});
        std::vector<frametest::StartedProgram> runs = frametest::startTogether(commands, home + "/vesk/bin");
        if (holder) {
            // Waits, with kUsers as the count, for the log's retry line for that file, then
            // commits so the waiting runs can go on.
            EXPECT_TRUE(
                frametest::waitForText(home + "/vesk/bin/many.log", "DATABASE RETRY FILE[" + system + "]", kUsers));
            holder->exec("COMMIT");
        }
        std::vector<frametest::ProgramResult> results;
        for (auto& started : runs) results.push_back(frametest::finishProgram(started));

        const std::string log = frametest::readFile(home + "/vesk/bin/many.log");
        const auto details = groupwareDetails(home);
        for (int id = 1; id <= kUsers; ++id) {
            SCOPED_TRACE("user " + std::to_string(id));
            EXPECT_EQ(results[id - 1].exitCode, 0) << results[id - 1].err << log;
            // Each user must end with exactly its own event and its own schedule on both sides,
            // and nothing from the other users.
            const std::multiset<std::string> both = {eventName(id), scheduleName(id)};
            const auto found = details.find("user:" + std::to_string(groupwareId(id)));
            EXPECT_EQ(found != details.end() ? found->second : none, both);
            EXPECT_EQ(calendarSummaries(home, id), both);
            // Four rows are two pairs: one for the event and one for the schedule.
            EXPECT_EQ(linkRows(home, id), 4);
        }
        EXPECT_EQ(log.find("[E]"), std::string::npos) << log;
        // Later trials are skipped after the first failing one.
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace synctest
