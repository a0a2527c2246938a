/*
 * Builds the two profile objects from their XML elements, attribute by attribute. Texts are copied
 * as they are, numbers go through readInt and flags through readFlag, so an absent attribute
 * yields an empty text, 0 or false. Each read returns a new shared object and leaves the element
 * as it was.
 */
#include "api/CybozuProfiles.hpp"

#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>

#include "api/XmlTree.hpp"

namespace Orvy {
namespace Entity {
namespace {

int readInt(const API::XmlElement* element, const char* name) {
    const std::string text = element->getAttribute(name);
    // An absent or empty attribute reads as 0 instead of raising.
    if (text.empty()) return 0;
    // Raises boost::bad_lexical_cast for any text that is not wholly an int in range, such as "15
    // ", "abc" or "99999999999".
    return boost::lexical_cast<int>(text);
}

// Only "1" counts as true; the groupware writes its flags that way.
bool readFlag(const API::XmlElement* element, const char* name) { return element->getAttribute(name) == "1"; }

}  // namespace

boost::shared_ptr<CybozuSystemProfile> CybozuSystemProfile::read(const API::XmlElement* element) {
    auto p = boost::make_shared<CybozuSystemProfile>();
    // plan_menu is kept as the groupware's raw text, unparsed.
    p->plan_menu = element->getAttribute("plan_menu");
    p->event_reserve_unit = readInt(element, "event_reserve_unit");
    p->event_repeat_max_time = readInt(element, "event_repeat_max_time");
    p->register_private_event = readFlag(element, "register_private_event");
    p->show_memo = readFlag(element, "show_memo");
    p->show_private_event = readFlag(element, "show_private_event");
    p->show_group_event = readFlag(element, "show_group_event");
    p->show_holiday = readFlag(element, "show_holiday");
    return p;
}

boost::shared_ptr<CybozuPersonalProfile> CybozuPersonalProfile::read(const API::XmlElement* element) {
    auto p = boost::make_shared<CybozuPersonalProfile>();
    p->start_time_in_dayview = readInt(element, "start_time_in_dayview");
    p->end_time_in_dayview = readInt(element, "end_time_in_dayview");
    p->show_sunday = readFlag(element, "show_sunday");
    p->show_end_time = readFlag(element, "show_end_time");
    p->plan_menu = element->getAttribute("plan_menu");
    p->notify_mail = readFlag(element, "notify_mail");
    p->is_user_address_mail = readFlag(element, "is_user_address_mail");
    p->notify_mail_address = element->getAttribute("notify_mail_address");
    return p;
}

}  // namespace Entity
}  // namespace Orvy
