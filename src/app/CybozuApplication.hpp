#pragma once
// The application of one batch run: everything the program does for the user of the command line.
#include "app/Application.hpp"
#include "db/Entities.hpp"

namespace Orvy {

namespace API {
class CybozuAPIClient;
}

class CybozuApplication : public Application {
public:
    explicit CybozuApplication(int usersId) : usersId_(usersId) {}
    void run() override;

private:
    // Checks that the user may be synchronised (a user without credentials gets status 11), runs
    // the synchronisation and stores the calendar row, also after a failed run.
    void syncUser(const DB::UsersPtr& users, API::CybozuAPIClient& client);

    int usersId_;
};

}  // namespace Orvy
