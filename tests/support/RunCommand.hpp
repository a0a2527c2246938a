#pragma once
// Runs a helper program (the groupware emulator's admin commands, openssl) for a test and
// returns what it wrote; a failing program fails the test with its error output.
#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <Poco/StreamCopier.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

// Small outputs only: standard error is read after standard output.
inline std::string run(const std::vector<std::string>& command, const std::string& input = std::string()) {
    Poco::Pipe in, out, err;
    Poco::ProcessHandle child = Poco::Process::launch(
        command.front(), Poco::Process::Args(command.begin() + 1, command.end()), &in, &out, &err);
    {
        Poco::PipeOutputStream stdinStream(in);
        stdinStream << input;
        stdinStream.close();
    }
    Poco::PipeInputStream stdoutStream(out), stderrStream(err);
    std::string output, errors;
    Poco::StreamCopier::copyToString(stdoutStream, output);
    Poco::StreamCopier::copyToString(stderrStream, errors);
    const int code = child.wait();
    if (code != 0) throw std::runtime_error(command.front() + " failed (" + std::to_string(code) + "): " + errors);
    return output;
}

}  // namespace testsupport
