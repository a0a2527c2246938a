#pragma once
// Row entities of the home tree's tables. A fresh entity has every number 0 and every text empty,
// so a query that finds nothing returns an entity with id 0.
#include <memory>
#include <string>
#include <vector>

namespace Orvy {
namespace DB {

class AbstractBaseEntity {
public:
    virtual ~AbstractBaseEntity() = default;
};

// The status of a row in use: the user's calendar configuration is the user row with it; link and
// log rows are written with it.
constexpr int kStatusInUse = 10;

class Users : public AbstractBaseEntity {
public:
    // Values of status.
    static constexpr int kStatusInactive = 0;
    static constexpr int kStatusNoCredentials = 11;
    static constexpr int kStatusSynchronised = 20;  // this and above take part in synchronisation
    static constexpr int kStatusStopped = 21;       // the groupware refused the stored password

    int id = 0;
    int status = 0;
    int trigger = 0;
    int dn_user_id = 0;
    std::string register_datetime;
    std::string update_datetime;
    int version_no = 0;
};

// Calendar-side configuration of a user (the row with status kStatusInUse counts).
class User : public AbstractBaseEntity {
public:
    int id = 0;
    int status = 0;
    int users_id = 0;
    std::string calendar_url;
    int calendar_auth_type = 0;
    int version_no = 0;
    std::string calendar_id;
    std::string calendar_password;
};

// Groupware credentials; password holds the clear text once read.
class DesknetsUser : public AbstractBaseEntity {
public:
    int id = 0;
    int users_id = 0;
    int cb_user_id = 0;
    std::string login_id;
    std::string password;
    std::string name;
    std::string mail_address;
    std::string rss_id;
    std::string stoken;
    int authority = 0;
};

class Calendar : public AbstractBaseEntity {
public:
    static constexpr int kStatusStored = 1;  // every run writes the row with it

    int id = 0;
    int status = 0;
    int users_id = 0;
    std::string data;
    std::string cache;
    std::string register_datetime;
    std::string update_datetime;
    int version_no = 0;
};

class CalendarLink : public AbstractBaseEntity {
public:
    int id = 0;
    int status = 0;
    int users_id = 0;
    std::string link_id;
    std::string link_type;
    std::string pear_id;
    std::string pear_type;
    std::string update_tz;
    std::string start_tz;
    std::string end_tz;
    int version_no = 0;
};

class Log : public AbstractBaseEntity {
public:
    int id = 0;
    int status = 0;
    int user_id = 0;
    int type = 0;
    int level = 0;
    std::string code;
    std::string message;
    std::string register_datetime;
    std::string update_datetime;
    std::string process;
    int line = 0;
    std::string file;
    std::string function;
    int version_no = 0;
};

// A settings row; code is "SECTION.KEY".
class System {
public:
    virtual ~System() = default;
    int id = 0;
    int status = 0;
    std::string code;
    std::string value;
    int version_no = 0;
};

using UsersPtr = std::shared_ptr<Users>;
using UsersList = std::vector<UsersPtr>;
using UsersListPtr = std::shared_ptr<UsersList>;
using UserPtr = std::shared_ptr<User>;
using DesknetsUserPtr = std::shared_ptr<DesknetsUser>;
using CalendarPtr = std::shared_ptr<Calendar>;
using CalendarLinkPtr = std::shared_ptr<CalendarLink>;
using CalendarLinkList = std::vector<CalendarLinkPtr>;
using CalendarLinkListPtr = std::shared_ptr<CalendarLinkList>;
using LogPtr = std::shared_ptr<Log>;
using SystemPtr = std::shared_ptr<System>;

// Link ids and pear ids as the link queries take and give them.
using IdList = std::vector<std::string>;

}  // namespace DB
}  // namespace Orvy
