#pragma once
// The process-wide text-file logger. Nothing is written until configure() has read a level.
// Logging never throws to its caller.
#include <cstdint>
#include <string>

namespace Orvy {

class Logger {
public:
    static constexpr int TRACE_LEVEL = 1;
    static constexpr int DEBUG_LEVEL = 2;
    static constexpr int INFO_LEVEL = 4;
    static constexpr int WARN_LEVEL = 8;
    static constexpr int ERROR_LEVEL = 16;
    static constexpr int FATAL_LEVEL = 17;  // a threshold only: silences every entry

    // Reads LOG_LEVEL, FILE_PATH, LOTATE_GENERATION, LOTATE_SIZE and LOG_DISPLAY from the settings
    // file as KEY=VALUE lines of any section. Only the first call that finds a level takes effect;
    // later calls refresh the settings folder and the program tag. False when the settings file
    // could not be opened (said on standard error); a file without a level is read all the same.
    static bool configure(const std::string& settingsPath, const std::string& programName);

    static void trace(const std::string& message, const std::string& file = std::string(), int line = 0);
    static void debug(const std::string& message, const std::string& file = std::string(), int line = 0);
    static void info(const std::string& message, const std::string& file = std::string(), int line = 0);
    static void warn(const std::string& message, const std::string& file = std::string(), int line = 0);
    static void error(const std::string& message, const std::string& file = std::string(), int line = 0);

    // Each line reaches the file whole, however many processes append to it at once. A line the
    // log file cannot take (whole) goes to standard error instead, in the console's character set,
    // after one line that names the file: the run never fails without a word.
    static void write(int level, const std::string& message, const std::string& file, int line);
    // Moves the file to ".1" (and older copies one generation up) once it exceeds the size limit.
    // One process at a time rotates, holding the lock file beside the log (FILE_PATH + ".lock").
    static void rotate();

    // "T", "D", "I", "W", "E", "F"; "UNKNOWN" for any other value.
    static std::string levelLetter(int level);
    static int threshold();
    // Whether an entry of the level would be written. A TRACE or DEBUG text that is formatted or
    // joined, or prints a date-time, is made only then: `if (Logger::tracing()) trace(format(...));`
    static bool enabled(int level) { return threshold() <= level; }
    static bool tracing() { return enabled(TRACE_LEVEL); }
    static bool debugging() { return enabled(DEBUG_LEVEL); }
    static std::string filePath();

    // Back to the start-up state (unconfigured), so tests can configure again.
    static void reset();
};

}  // namespace Orvy
