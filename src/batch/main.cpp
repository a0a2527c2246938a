// vesk_dn: synchronises one user's groupware schedules and calendar once, then ends.
#include <boost/filesystem.hpp>
#include <boost/program_options.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include "app/AppTexts.hpp"
#include "app/CodePage.hpp"
#include "app/ExitCode.hpp"
#include "app/Logger.hpp"
#include "app/Settings.hpp"
#include "app/StringUtil.hpp"
#include "app/UserLog.hpp"
#include "batch/OrvyAppBatch.hpp"
#include "db/Path.hpp"
#include "db/ServiceManager.hpp"
#include "platform/HeapTuning.hpp"
#include "platform/NamedMutex.hpp"
#include "platform/TimerResolution.hpp"

namespace {

// Requested before main runs and released at exit.
const platform::TimerResolution timerResolution(1);

const char kRule[] = "--------------------";

// How long a run waits for another run of the same user before it gives up (RUN_LOCK_WAIT).
constexpr int kDefaultRunLockWaitSeconds = 60;

void writeStandardError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// A command line the program cannot use: what is wrong and how to call it, on standard error. The
// problem text holds the caller's own words and paths, so only the option texts are converted.
int misuse(const std::string& problem, const boost::program_options::options_description& description) {
    std::ostringstream options;
    options << description << "\n";
    writeStandardError("vesk_dn: " + problem + "\nUsage: vesk_dn -h HOME -u USERS-ID\n" +
                       Orvy::sjisToConsole(options.str()));
    return Orvy::kExitUsage;
}

// The ERROR line of a failure that ends the program. Where the text log does not take it (no level
// configured yet, or none at all) it goes to standard error: a run never fails without a word.
void failureLine(const std::string& line) {
    Orvy::Logger::error(line);
    if (Orvy::Logger::threshold() > Orvy::Logger::ERROR_LEVEL)
        writeStandardError(Orvy::sjisToConsole("vesk_dn: " + line + "\n"));
}

// The user of a row about the run: the month's system log takes the rows of runs without one.
int rowUserId(int usersId) { return usersId >= 1 ? usersId : 0; }

int runLockWaitSeconds() {
    const std::string text = Orvy::readIniValue(Orvy::DB::Path::getPath(Orvy::DB::kPathSettingsFile),
                                                Orvy::SettingsKey::SECTION, Orvy::SettingsKey::RUN_LOCK_WAIT, "");
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 86400) return kDefaultRunLockWaitSeconds;
    return static_cast<int>(value);
}

// Two runs of one user at once would each write back their own older view of the user's data, so a
// run holds the user's lock before it reads anything of the user, until the process ends. Null
// when another run kept it for the whole wait: the WARN line and the row are written then.
std::unique_ptr<platform::NamedMutex> lockUserRun(int usersId) {
    using namespace Orvy;
    const std::string path = DB::Path::getUserPath(DB::kPathRunLockFile, format("%d", usersId));
    auto lock = std::make_unique<platform::NamedMutex>(path);
    if (lock->tryLockFor(std::chrono::milliseconds(0))) return lock;
    const int seconds = runLockWaitSeconds();
    const UserLog userLog(usersId);
    userLog.info(format("RUN LOCK WAIT FILE[%s] SECONDS[%d]", path, seconds));
    if (lock->tryLockFor(std::chrono::seconds(seconds))) return lock;
    userLog.warn(
        format("RUN LOCKED FILE[%s]: another run of the user is still working; this run "
               "ends without synchronising",
               path));
    const std::string message =
        format("RUN LOCKED: another run of the user held the lock for %d seconds; nothing was synchronised.", seconds);
    try {
        Service::serviceManager.getLogService().warning(Service::LogService::kEntryPointCode, message, usersId,
                                                        Service::LogService::kBatchType);
    } catch (const std::exception& e) {
        userLog.error(format("LOG TABLE ERROR[%s]", e.what()));
    }
    return nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
    namespace po = boost::program_options;
    using namespace Orvy;
    platform::mergeFreedBlocksAtOnce();

    po::variables_map options;
    // Configuration: command line, home folder and logger. Nothing can be logged before the
    // logger has read its level, so what fails here is said on standard error.
    try {
        const AppTexts& texts = appTexts();
        po::options_description description(texts.optionsCaption);
        const std::string defaultHome = boost::filesystem::current_path().parent_path().parent_path().string();
        description.add_options()("help", texts.helpDescription.c_str())(
            "HOME,h", po::value<std::string>()->default_value(defaultHome), texts.homeDescription.c_str())(
            "USERS-ID,u", po::value<int>()->default_value(0), texts.usersIdDescription.c_str());
        try {
            po::store(po::parse_command_line(argc, argv, description), options);
            po::notify(options);
        } catch (const po::error& e) {
            return misuse(e.what(), description);
        }

        if (options.count("help")) {
            std::ostringstream help;
            help << description << "\n";
            const std::string text = sjisToConsole(help.str());
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
            return 0;
        }

        const std::string home = options["HOME"].as<std::string>();
        // Without -h the home is found from the working directory: say so, it is the usual slip.
        const std::string found =
            options["HOME"].defaulted() ? " (without -h, the folder two levels above the working directory)" : "";
        if (home.empty()) {
            return misuse(
                "no home folder: without -h, it is the folder two levels above the working directory, "
                "and there is none",
                description);
        }
        boost::system::error_code ignored;
        if (!boost::filesystem::is_directory(home, ignored)) {
            return misuse("the home folder does not exist: " + home + found, description);
        }
        Service::serviceManager.setHomePath(home);
        Service::serviceManager.setProgramName(PROGRAM_NAME);
        const std::string settings = DB::Path::findPath(DB::kPathSettingsFile);
        if (!Logger::configure(settings, PROGRAM_NAME)) {
            return misuse("the home folder holds no readable settings file " + settings + found, description);
        }
    } catch (const std::exception& e) {
        failureLine(format("CONFIGURATION ERROR[%s]", e.what()));
        return -1;
    } catch (...) {
        failureLine("CONFIGURATION ERROR[SYSTEM ERROR]");
        return -1;
    }

    // Processing: the batch for the user of the command line. Every failure line and row of it
    // names that user.
    int usersId = 0;
    try {
        const AppTexts& texts = appTexts();
        Logger::debug(kRule);
        Logger::debug(texts.mainStart);
        Logger::debug(kRule);
        usersId = options["USERS-ID"].as<int>();
        UserLog::setRunUser(usersId);
        if (Logger::debugging()) Logger::debug(format("USERS-ID[%d]", usersId));
        if (Logger::debugging()) Logger::debug(format("HOME[%s]", options["HOME"].as<std::string>()));

        // An id below 1 has no files to guard: its lookup fails below.
        std::unique_ptr<platform::NamedMutex> userLock;
        if (usersId > 0 && !(userLock = lockUserRun(usersId))) return kExitBusy;

        OrvyAppBatch batch(usersId);
        batch.AppInit(argc, argv);
        const int code = batch.AppMain();

        Logger::debug(kRule);
        Logger::debug(texts.mainEnd);
        Logger::debug(kRule);
        return code;
    } catch (const std::exception& e) {
        failureLine(UserLog::forRun().named(format("ERROR[%s]", e.what())));
        Service::serviceManager.getLogService().errorNoThrow(Service::LogService::kEntryPointCode, e.what(),
                                                             rowUserId(usersId), Service::LogService::kBatchType);
        return -1;
    } catch (...) {
        failureLine(UserLog::forRun().named("ERROR[SYSTEM ERROR]"));
        Service::serviceManager.getLogService().errorNoThrow(Service::LogService::kEntryPointCode, "SYSTEM ERROR",
                                                             rowUserId(usersId), Service::LogService::kBatchType);
        return -1;
    }
}
