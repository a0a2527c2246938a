#pragma once
// The application of one batch run: everything the program does for the user of the command line.
#include "app/Application.hpp"

namespace Orvy {

class CybozuApplication : public Application {
public:
    explicit CybozuApplication(int usersId) : usersId_(usersId) {}
    void run() override;

private:
    int usersId_;
};

}  // namespace Orvy
