#pragma once
// The batch driver that main runs for the user given on the command line.

namespace Orvy {

// The program's name in log lines and log-table rows.
constexpr char PROGRAM_NAME[] = "vesk_dn.exe";

class OrvyAppBatch {
public:
    explicit OrvyAppBatch(int usersId) : usersId_(usersId) {}
    virtual ~OrvyAppBatch() = default;

    // AppInit, then AppMain; returns AppMain's exit code.
    virtual int AppRun(int argc, char* argv[]);
    // Logs the command line.
    virtual int AppInit(int argc, char* argv[]);
    // Runs the application for the user and returns the program's exit code (ExitCode); its
    // exceptions pass through.
    virtual int AppMain();

private:
    int usersId_;
};

}  // namespace Orvy
