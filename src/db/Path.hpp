#pragma once
// The path resolver of the home tree: HOME/vesk/{bin,data/...}. Resolving a folder creates it
// when missing (each level in turn); file paths are only built.
#include <functional>
#include <string>

namespace Orvy {
namespace DB {

// Codes from 1001 up are folders, codes below are files.
enum PathType {
    kPathSystemDb = 1,         // data/system/system
    kPathUsersDb = 2,          // data/users/users
    kPathUserDb = 3,           // data/users/<id>/user
    kPathAuthDb = 4,           // data/users/<id>/auth
    kPathCybozuUserDb = 5,     // data/users/<id>/cybozu_user
    kPathCalendarDb = 6,       // data/users/<id>/calendar
    kPathCalendarLinkDb = 7,   // data/users/<id>/calendar_link
    kPathSessionDb = 8,        // data/users/session
    kPathSystemLogDb = 10,     // data/log/<month>/system
    kPathSettingsFile = 12,    // bin/vesk.ini
    kPathPropertyFile = 13,    // bin/vesk.property
    kPathSyncProgram = 15,     // bin/vesk_dn.exe
    kPathSiblingProgram = 16,  // bin/vesk_cd.exe
    kPathVersionFile = 17,     // HOME/data/version, outside the vesk folder
    kPathRunLockFile = 18,     // data/users/<id>/run_lock: held by the user's run
    kPathHomeDir = 1001,
    kPathVeskDir = 1002,
    kPathBinDir = 1003,
    kPathDataDir = 1004,
    kPathSystemDir = 1005,
    kPathUsersDir = 1006,
    kPathUserDir = 1007,  // data/users/<id>
    kPathBackupDir = 1009,
    kPathUserBackupDir = 1010,  // data/backup/<id>
    kPathLogDir = 1011,
    kPathMonthLogDir = 1012,  // data/log/<month>
    kPathPageDir = 1013,
};

class Path {
public:
    using HomeSource = std::function<std::string()>;

    // Where the home folder comes from (the one the entry point was given). Returns the previous
    // source; an empty function makes the home folder the empty text.
    static HomeSource setHomeSource(HomeSource source);
    static std::string getHomePath();

    // Codes that need no id. Any other code gives the vesk folder (created when the code is a
    // folder code).
    static std::string getPath(int code);
    // getPath without creating any folder: for a look at the tree before it may be touched.
    static std::string findPath(int code);
    // Per-user and per-month codes (3, 4, 5, 6, 7, 10, 18, 1007, 1010, 1012); other codes as getPath.
    static std::string getUserPath(int code, const std::string& id);
    // data/log/<month>/<user id>: one user's log database of one month.
    static std::string getLogPath(const std::string& userId, const std::string& month);
};

}  // namespace DB
}  // namespace Orvy
