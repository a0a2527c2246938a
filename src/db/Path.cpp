/*
 * Resolves the paths of the home tree from a replaceable home source. Each folder helper calls its
 * parent's helper first, so asking for a deep folder creates every missing level from the vesk
 * folder down. File codes only append a name to a folder resolved this way. findPath turns
 * creation off for one call through a guard, and getUserPath passes unknown codes on to getPath.
 */
#include "db/Path.hpp"

#include <boost/filesystem.hpp>

namespace Orvy {
namespace DB {
namespace {

namespace fs = boost::filesystem;

// Function-local statics exist from their first use, whatever order other files' static objects
// are started in.
Path::HomeSource& homeSource() {
    static Path::HomeSource source;
    return source;
}

bool& creatingFolders() {
    // Creation is on by default. Only findPath turns it off, for the length of its own call.
    static bool creating = true;
    return creating;
}

fs::path folder(const fs::path& path) {
    // create_directory makes one level only; the chained helpers supply the parents. Without an
    // error_code argument it throws filesystem_error on failure.
    if (creatingFolders() && !fs::is_directory(path)) {
        fs::create_directory(path);
    }
    return path;
}

fs::path home() { return fs::path(Path::getHomePath()); }
// Builds the path without creating it. The default branch of getPath uses this for unknown file
// codes.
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
    // An empty source gives an empty home, so every path then resolves relative to the working
    // directory.
    return source ? source() : std::string();
}

std::string Path::getPath(int code) {
    switch (code) {
        // The home folder itself is created only for this code and the version file. The other
        // helpers create levels from vesk downward.
        case kPathHomeDir: return folder(home()).string();
        case kPathVeskDir: return veskFolder().string();
        case kPathBinDir: return binFolder().string();
        case kPathDataDir: return dataFolder().string();
        case kPathSystemDir: return folder(dataFolder() / "system").string();
        case kPathUsersDir: return usersFolder().string();
        case kPathBackupDir: return backupFolder().string();
        case kPathLogDir: return logFolder().string();
        case kPathPageDir: return folder(veskFolder() / "page").string();
        case kPathSystemDb: return (folder(dataFolder() / "system") / "system").string();
        case kPathUsersDb: return (usersFolder() / "users").string();
        case kPathSessionDb: return (usersFolder() / "session").string();
        case kPathSettingsFile: return (binFolder() / "vesk.ini").string();
        case kPathPropertyFile: return (binFolder() / "vesk.property").string();
        case kPathSyncProgram: return (binFolder() / "vesk_dn.exe").string();
        case kPathSiblingProgram: return (binFolder() / "vesk_cd.exe").string();
        // The version file is under HOME/data, beside the vesk folder. The home folder is ensured,
        // but HOME/data is not created.
        case kPathVersionFile: return (folder(home()) / "data" / "version").string();
        // Unknown codes of 1001 and above create the vesk folder; lower ones only build its path.
        // For example, 9 gives HOME/vesk untouched, while 1008 creates it.
        default: return (code >= kPathHomeDir ? veskFolder() : vesk()).string();
    }
}

std::string Path::findPath(int code) {
    struct Looking {
        Looking() { creatingFolders() = false; }
        // The destructor turns creation back on even when getPath throws. It sets true rather than
        // any earlier value.
        ~Looking() { creatingFolders() = true; }
    } looking;
    return getPath(code);
}

std::string Path::getUserPath(int code, const std::string& id) {
    switch (code) {
        case kPathUserDir: return userFolder(id).string();
        case kPathUserBackupDir: return folder(backupFolder() / id).string();
        case kPathMonthLogDir: return monthFolder(id).string();
        case kPathUserDb: return (userFolder(id) / "user").string();
        case kPathAuthDb: return (userFolder(id) / "auth").string();
        case kPathCybozuUserDb: return (userFolder(id) / "cybozu_user").string();
        case kPathCalendarDb: return (userFolder(id) / "calendar").string();
        case kPathCalendarLinkDb: return (userFolder(id) / "calendar_link").string();
        case kPathRunLockFile: return (userFolder(id) / "run_lock").string();
        // For this code the id is a month, so the file lands in data/log/<month>/system.
        case kPathSystemLogDb: return (monthFolder(id) / "system").string();
        default: return getPath(code);
    }
}

std::string Path::getLogPath(const std::string& userId, const std::string& month) {
    // The user id is the file name inside the month folder, and that folder is created when
    // missing.
    return (monthFolder(month) / userId).string();
}

}  // namespace DB
}  // namespace Orvy
