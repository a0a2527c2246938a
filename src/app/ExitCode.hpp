#pragma once

namespace Orvy {

// What a run's exit code tells the operator (and cron). A shell sees kExitFailed as 255.
enum ExitCode : int {
    kExitDone = 0,     // the user's run finished
    kExitUsage = 2,    // the command line could not be used: nothing was run
    kExitBusy = 3,     // another run for the same user held the user's lock: nothing was read or written
    kExitFailed = -1,  // the run could not do its work: the log's ERROR line says why
};

}  // namespace Orvy
