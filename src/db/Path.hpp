#pragma once
// The path resolver of the home tree: HOME/vesk/{bin,data/...}. Resolving a folder creates it
// when missing (each level in turn); file paths are only built.
#include <functional>
#include <string>

namespace Orvy {
namespace DB {

// Codes from 1001 up are folders, codes below are files.
enum PathType {
    PATH_SYSTEM_DB = 1,         // data/system/system
    PATH_USERS_DB = 2,          // data/users/users
    PATH_USER_DB = 3,           // data/users/<id>/user
    PATH_AUTH_DB = 4,           // data/users/<id>/auth
    PATH_CYBOZU_USER_DB = 5,    // data/users/<id>/cybozu_user
    PATH_CALENDAR_DB = 6,       // data/users/<id>/calendar
    PATH_CALENDAR_LINK_DB = 7,  // data/users/<id>/calendar_link
    PATH_SESSION_DB = 8,        // data/users/session
    PATH_SYSTEM_LOG_DB = 10,    // data/log/<month>/system
    PATH_SETTINGS_FILE = 12,    // bin/vesk.ini
    PATH_PROPERTY_FILE = 13,    // bin/vesk.property
    PATH_SYNC_PROGRAM = 15,     // bin/vesk_dn.exe
    PATH_SIBLING_PROGRAM = 16,  // bin/vesk_cd.exe
    PATH_VERSION_FILE = 17,     // HOME/data/version, outside the vesk folder
    PATH_RUN_LOCK_FILE = 18,    // data/users/<id>/run_lock: held by the user's run
    PATH_HOME_DIR = 1001,
    PATH_VESK_DIR = 1002,
    PATH_BIN_DIR = 1003,
    PATH_DATA_DIR = 1004,
    PATH_SYSTEM_DIR = 1005,
    PATH_USERS_DIR = 1006,
    PATH_USER_DIR = 1007,  // data/users/<id>
    PATH_BACKUP_DIR = 1009,
    PATH_USER_BACKUP_DIR = 1010,  // data/backup/<id>
    PATH_LOG_DIR = 1011,
    PATH_MONTH_LOG_DIR = 1012,  // data/log/<month>
    PATH_PAGE_DIR = 1013,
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
