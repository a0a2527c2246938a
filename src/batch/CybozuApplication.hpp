#pragma once
// The application of one batch run: everything the program does for the user of the command line.
#include "app/Application.hpp"
#include "app/ExitCode.hpp"
#include "db/Entities.hpp"

namespace Orvy {

namespace API {
class CybozuAPIClient;
}

class CybozuApplication : public Application {
public:
    explicit CybozuApplication(int usersId) : usersId_(usersId) {}
    void run() override;
    // kExitFailed once the user's synchronisation could not do its work (a failed run, damaged
    // files); kExitDone otherwise, also when there was nothing to do for the user.
    ExitCode exitCode() const { return exitCode_; }

private:
    // Checks that the user may be synchronised (a user without credentials gets status 11), runs
    // the synchronisation and stores the calendar row, also after a failed run.
    ExitCode syncUser(const DB::UsersPtr& users, API::CybozuAPIClient& client);

    int usersId_;
    ExitCode exitCode_ = kExitDone;
};

}  // namespace Orvy
