#pragma once
// A home tree in a temporary folder for the groupware client's tests: vesk.ini with the logger
// writing every level into bin/api-test.log, and the home folder handed to the service manager.
#include <string>
#include <vector>


namespace apitest {

class ApiTestHome {
public:
    // `settings` are KEY=VALUE lines of section SETTINGS, written after the logger's keys.
    explicit ApiTestHome(const std::vector<std::string>& settings = {});
    ~ApiTestHome();
    ApiTestHome(const ApiTestHome&) = delete;
    ApiTestHome& operator=(const ApiTestHome&) = delete;

    const std::string& path() const { return path_; }
    std::string settingsPath() const;
    // Rewrites vesk.ini with other settings.
    void writeSettings(const std::vector<std::string>& settings) const;
    // Everything logged so far (CP932 bytes, CR LF line ends).
    std::string log() const;
    void clearLog() const;

private:
    std::string path_;
    std::string previous_;
};

void writeFile(const std::string& path, const std::string& bytes, bool executable = false);
std::string readFile(const std::string& path);
std::string sjis(const std::string& utf8);

// Runs a program with arguments (no shell); returns its standard output. Throws with the
// program's standard error when it exits with another code than 0.
std::string run(const std::vector<std::string>& command, const std::string& input = std::string());

}  // namespace apitest
