/*
 * AppInit logs the command line; AppMain builds one CybozuApplication for the batch's user, runs
 * init, run and fini in that order and returns that application's exit code.
 */
#include "batch/OrvyAppBatch.hpp"

#include <string>

#include "app/AppTexts.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "batch/CybozuApplication.hpp"

namespace Orvy {

int OrvyAppBatch::AppRun(int argc, char* argv[]) {
    AppInit(argc, argv);
    return AppMain();
}

int OrvyAppBatch::AppInit(int argc, char* argv[]) {
    Logger::debug(appTexts().appInitStart);
    std::string arguments;
    for (int i = 0; i < argc; ++i) {
        // A null argv entry adds only its comma, and every argument is followed by one: "a", "b",
        // "c" log as "a,b,c,".
        arguments += argv[i] ? argv[i] : "";
        arguments += ",";
    }
    if (Logger::tracing()) Logger::trace(format("VeskAppBatch::AppInit() iargc[%d] cargv[%s]", argc, arguments));
    Logger::debug(appTexts().appInitEnd);
    return 0;
}

int OrvyAppBatch::AppMain() {
    Logger::debug(appTexts().appMainStart);
    int code = kExitDone;
    {
        CybozuApplication application(usersId_);
        application.init();
        application.run();
        application.fini();
        code = application.exitCode();
    }
    Logger::debug(appTexts().appMainEnd);
    return code;
}

}  // namespace Orvy
