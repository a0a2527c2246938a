#pragma once
// The two profiles that the schedule service's "ScheduleGetProfiles" returns.
#include <string>

#include <boost/shared_ptr.hpp>

namespace Orvy {
namespace API {
class XmlElement;
}  // namespace API

namespace Entity {

class CybozuSystemProfile {
public:
    // Reads the "system_profile" element. A number attribute that is not a decimal integer raises
    // boost::bad_lexical_cast.
    static boost::shared_ptr<CybozuSystemProfile> read(const API::XmlElement* element);

    std::string plan_menu;
    int event_reserve_unit = 0;  // minutes
    int event_repeat_max_time = 0;
    bool register_private_event = false;
    bool show_memo = false;
    bool show_private_event = false;
    bool show_group_event = false;
    bool show_holiday = false;
};

class CybozuPersonalProfile {
public:
    // Reads the "personal_profile" element; numbers as for the system profile.
    static boost::shared_ptr<CybozuPersonalProfile> read(const API::XmlElement* element);

    int start_time_in_dayview = 0;
    int end_time_in_dayview = 0;
    bool show_sunday = false;
    bool show_end_time = false;
    std::string plan_menu;
    bool notify_mail = false;
    bool is_user_address_mail = false;
    std::string notify_mail_address;
};

}  // namespace Entity
}  // namespace Orvy
