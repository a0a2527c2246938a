#include "db/Path.hpp"

#include <boost/filesystem.hpp>

namespace Orvy {
namespace DB {
namespace {

namespace fs = boost::filesystem;

Path::HomeSource& homeSource() {
    static Path::HomeSource source;
    return source;
}

bool& creatingFolders() {
    static bool creating = true;
    return creating;
}

fs::path folder(const fs::path& path) {
    if (creatingFolders() && !fs::is_directory(path)) {
        fs::create_directory(path);
    }
    return path;
}

fs::path home() { return fs::path(Path::getHomePath()); }
fs::path vesk() { return home() / "vesk"; }
fs::path veskFolder() { return folder(vesk()); }
fs::path binFolder() { return folder(veskFolder() / "bin"); }
fs::path dataFolder() { return folder(veskFolder() / "data"); }
fs::path usersFolder() { return folder(dataFolder() / "users"); }
fs::path userFolder(const std::string& id) { return folder(usersFolder() / id); }
fs::path backupFolder() { return folder(dataFolder() / "backup"); }
fs::path logFolder() { return folder(dataFolder() / "log"); }
fs::path monthFolder(const std::string& month) { return folder(logFolder() / month); }

}  // namespace

Path::HomeSource Path::setHomeSource(HomeSource source) {
    HomeSource previous = homeSource();
    homeSource() = std::move(source);
    return previous;
}

std::string Path::getHomePath() {
    const HomeSource& source = homeSource();
    return source ? source() : std::string();
}

std::string Path::getPath(int code) {
    switch (code) {
        case PATH_HOME_DIR: return folder(home()).string();
        case PATH_VESK_DIR: return veskFolder().string();
        case PATH_BIN_DIR: return binFolder().string();
        case PATH_DATA_DIR: return dataFolder().string();
        case PATH_SYSTEM_DIR: return folder(dataFolder() / "system").string();
        case PATH_USERS_DIR: return usersFolder().string();
        case PATH_BACKUP_DIR: return backupFolder().string();
        case PATH_LOG_DIR: return logFolder().string();
        case PATH_PAGE_DIR: return folder(veskFolder() / "page").string();
        case PATH_SYSTEM_DB: return (folder(dataFolder() / "system") / "system").string();
        case PATH_USERS_DB: return (usersFolder() / "users").string();
        case PATH_SESSION_DB: return (usersFolder() / "session").string();
        case PATH_SETTINGS_FILE: return (binFolder() / "vesk.ini").string();
        case PATH_PROPERTY_FILE: return (binFolder() / "vesk.property").string();
        case PATH_SYNC_PROGRAM: return (binFolder() / "vesk_dn.exe").string();
        case PATH_SIBLING_PROGRAM: return (binFolder() / "vesk_cd.exe").string();
        case PATH_VERSION_FILE: return (folder(home()) / "data" / "version").string();
        default: return (code >= PATH_HOME_DIR ? veskFolder() : vesk()).string();
    }
}

std::string Path::findPath(int code) {
    struct Looking {
        Looking() { creatingFolders() = false; }
        ~Looking() { creatingFolders() = true; }
    } looking;
    return getPath(code);
}

std::string Path::getUserPath(int code, const std::string& id) {
    switch (code) {
        case PATH_USER_DIR: return userFolder(id).string();
        case PATH_USER_BACKUP_DIR: return folder(backupFolder() / id).string();
        case PATH_MONTH_LOG_DIR: return monthFolder(id).string();
        case PATH_USER_DB: return (userFolder(id) / "user").string();
        case PATH_AUTH_DB: return (userFolder(id) / "auth").string();
        case PATH_CYBOZU_USER_DB: return (userFolder(id) / "cybozu_user").string();
        case PATH_CALENDAR_DB: return (userFolder(id) / "calendar").string();
        case PATH_CALENDAR_LINK_DB: return (userFolder(id) / "calendar_link").string();
        case PATH_RUN_LOCK_FILE: return (userFolder(id) / "run_lock").string();
        case PATH_SYSTEM_LOG_DB: return (monthFolder(id) / "system").string();
        default: return getPath(code);
    }
}

std::string Path::getLogPath(const std::string& userId, const std::string& month) {
    return (monthFolder(month) / userId).string();
}

}  // namespace DB
}  // namespace Orvy
