// vesk_dn: synchronises one user's groupware schedules and calendar once, then ends.
#include <boost/filesystem.hpp>
#include <boost/program_options.hpp>

#include <exception>
#include <iostream>
#include <string>

#include "app/AppTexts.hpp"
#include "app/Logger.hpp"
#include "app/OrvyAppBatch.hpp"
#include "app/StringUtil.hpp"
#include "db/Path.hpp"
#include "db/ServiceManager.hpp"
#include "platform/TimerResolution.hpp"

namespace {

// Requested before main runs and released at exit.
const platform::TimerResolution timerResolution(1);

const char kRule[] = "--------------------";

// Log-table code of a failure that reaches the entry point.
const std::string kFailureCode = Orvy::Service::LogService::makeCode("11", "10", "1000");

}  // namespace

int main(int argc, char* argv[]) {
    namespace po = boost::program_options;
    using namespace Orvy;

    po::variables_map options;
    // Configuration: command line, home folder and logger. Nothing can be logged before the
    // logger has read its level, so failures here end the program silently.
    try {
        const AppTexts& texts = appTexts();
        po::options_description description(texts.optionsCaption);
        const std::string defaultHome = boost::filesystem::current_path().parent_path().parent_path().string();
        description.add_options()("help", texts.helpDescription.c_str())(
            "HOME,h", po::value<std::string>()->default_value(defaultHome), texts.homeDescription.c_str())(
            "USERS-ID,u", po::value<int>()->default_value(0), texts.usersIdDescription.c_str());
        po::store(po::parse_command_line(argc, argv, description), options);
        po::notify(options);

        if (options.count("help")) {
            std::cout << description << std::endl;
            return 0;
        }

        const std::string home = options["HOME"].as<std::string>();
        Service::serviceManager.setHomePath(home);
        Service::serviceManager.setProgramName(PROGRAM_NAME);
        Logger::configure(DB::Path::getPath(DB::PATH_SETTINGS_FILE), PROGRAM_NAME);
    } catch (const std::exception& e) {
        Logger::error(format("CONFIGURATION ERROR[%s]", e.what()));
        return -1;
    } catch (...) {
        Logger::error("CONFIGURATION ERROR[SYSTEM ERROR]");
        return -1;
    }

    // Processing: the batch for the user of the command line.
    try {
        const AppTexts& texts = appTexts();
        Logger::debug(kRule);
        Logger::debug(texts.mainStart);
        Logger::debug(kRule);
        const int usersId = options["USERS-ID"].as<int>();
        Logger::debug(format("USERS-ID[%d]", usersId));
        Logger::debug(format("HOME[%s]", options["HOME"].as<std::string>()));

        OrvyAppBatch batch(usersId);
        batch.AppInit(argc, argv);
        const int code = batch.AppMain();

        Logger::debug(kRule);
        Logger::debug(texts.mainEnd);
        Logger::debug(kRule);
        return code;
    } catch (const std::exception& e) {
        Logger::error(format("ERROR[%s]", e.what()));
        Service::serviceManager.getLogService().errorNoThrow(kFailureCode, e.what(), 0,
                                                             Service::LogService::kBatchType);
        return -1;
    } catch (...) {
        Logger::error("ERROR[SYSTEM ERROR]");
        Service::serviceManager.getLogService().errorNoThrow(kFailureCode, "SYSTEM ERROR", 0,
                                                             Service::LogService::kBatchType);
        return -1;
    }
}
