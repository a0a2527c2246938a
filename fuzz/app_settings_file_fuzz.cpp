// Settings files of arbitrary content: both readers must come back without crashing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/Logger.hpp"
#include "app/Settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The process id in the name keeps parallel fuzzing processes from writing one another's file;
    // the path is built once per process.
    static const std::string path = "/tmp/vesk-fuzz-settings-" + std::to_string(::getpid()) + ".ini";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return 0;
    }
    // The file is rewritten on every input, so each run reads that input alone.
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Orvy::readIniValue(path, "SETTINGS", "HOST_URI", "default");
    // Resetting before and after keeps the logger's set-up from one input out of the next.
    Orvy::Logger::reset();
    Orvy::Logger::configure(path, "vesk_dn.exe");
    Orvy::Logger::reset();
    return 0;
}
