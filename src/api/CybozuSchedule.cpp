/*
 * Converts groupware schedule events between answer XML and the CybozuSchedule object tree, and
 * gives that tree its copy, comparison, log and local-text helpers. fromXml reads the event's
 * attributes, then hands each optional child block (members, customer, repeat_info, when, follows)
 * to its reader, which appends new shared objects to the schedule. toXml walks the same tree back
 * into DOM elements, skipping empty texts and never writing follows. Stored texts stay in the
 * groupware's forms; the getters and setters convert through CybozuDateText. A field added to any
 * of these types must also be added to reading, writing and the same comparisons, and, inside
 * RepeatInfo, to clone.
 */
#include "api/CybozuSchedule.hpp"

#include <algorithm>
#include <stdexcept>

#include <boost/make_shared.hpp>

#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/Node.h>

#include "api/ApiTexts.hpp"
#include "api/CybozuDateText.hpp"
#include "api/RepeatConditionType.hpp"
#include "api/XmlPath.hpp"
#include "api/XmlTree.hpp"
#include "app/CodePage.hpp"
#include "app/Exception.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "ical/CICalendarDateTime.hpp"

using Orvy::API::XmlElement;
using Poco::XML::Element;

namespace Orvy {
namespace Entity {
namespace {

// Reading traces every element of an answer, and answers hold many schedules: the texts are made
// only when a trace is written.
template <class MakeText>
void traceParse(const MakeText& makeText) {
    // The lambda runs only when tracing is on, so formatting costs nothing otherwise.
    if (Logger::tracing()) Logger::trace(makeText());
}

// fromXml reads these back by comparing with "true", so any other text reads as false.
const char* kBool(bool value) { return value ? "true" : "false"; }

// An absent attribute stands for an empty text, so empty texts are not written.
void setIfNotEmpty(Element* element, const char* name, const std::string& value) {
    if (!value.empty()) element->setAttribute(name, value);
}

// Returns the new child already appended to parent, so callers only fill in its attributes.
Poco::AutoPtr<Element> appendNew(Poco::XML::Document* document, Element* parent, const char* name) {
    Poco::AutoPtr<Element> child = document->createElement(name);
    parent->appendChild(child);
    return child;
}

// Maps the three member type codes to element names; any other code gives null, which toXml
// rejects with a logic_error.
const char* memberKind(int type) {
    switch (type) {
        case CybozuSchedule::Member::kUser: return "user";
        case CybozuSchedule::Member::kOrganization: return "organization";
        case CybozuSchedule::Member::kFacility: return "facility";
        default: return nullptr;
    }
}

// Used only to build trace texts for the repeat condition's date and time ranges.
std::string arrowPair(const std::string& left, const std::string& right) {
    return format(API::apiTexts().arrowPairFormat, left, right);
}

void readMembers(const XmlElement* block, CybozuSchedule& schedule) {
    Logger::trace("parse schedule_event > members");
    // Each child of members is one member; its kind is found among the member's own children.
    for (const XmlElement* item : API::childElements(block)) {
        auto member = boost::make_shared<CybozuSchedule::Member>();
        const XmlElement* who = nullptr;
        static const char* const kinds[] = {"user", "organization", "facility"};
        // Kinds are tried in the order user, organization, facility, and type is the position plus
        // one, so an item holding both a user and a facility becomes a user, type 1.
        for (int i = 0; i < 3 && !who; ++i) {
            who = API::firstChildElement(item, kinds[i]);
            if (who) member->type = i + 1;
        }
        // A member with none of the three kinds stops the whole read with a logic_error; it is not
        // skipped.
        if (!who) throw std::logic_error(API::apiTexts().badMemberNode);
        traceParse([&] {
            return format("parse schedule_event > members > member(%s:%s)", std::string(memberKind(member->type)),
                          who->getAttribute("id"));
        });
        // Id and order come from the kind element, not from the member element.
        member->id = who->getAttribute("id");
        member->order = who->getAttribute("order");
        schedule.members.push_back(member);
    }
}

void readCustomer(const XmlElement* block, CybozuSchedule& schedule) {
    Logger::trace("parse schedule_event > customer");
    // Each of the eight attributes is copied; an absent one becomes an empty text.
    auto customer = boost::make_shared<CybozuSchedule::Customer>();
    customer->name = block->getAttribute("name");
    customer->zipcode = block->getAttribute("zipcode");
    customer->address = block->getAttribute("address");
    customer->map = block->getAttribute("map");
    customer->route = block->getAttribute("route");
    customer->route_time = block->getAttribute("route_time");
    customer->route_fare = block->getAttribute("route_fare");
    customer->phone = block->getAttribute("phone");
    schedule.customer = customer;
}

void readRepeatInfo(const XmlElement* block, CybozuSchedule& schedule) {
    Logger::trace("parse schedule_event > repeat_info");
    // repeat_info is set whenever the block is present, even when it holds no condition and no
    // exclusive days.
    auto info = boost::make_shared<CybozuSchedule::RepeatInfo>();
    // Only the first condition child is read.
    if (const XmlElement* c = API::firstChildElement(block, "condition")) {
        traceParse([&] {
            return format(API::apiTexts().conditionTraceFormat, c->getAttribute("type"), c->getAttribute("day"),
                          c->getAttribute("week"),
                          arrowPair(c->getAttribute("start_date"), c->getAttribute("end_date")),
                          arrowPair(c->getAttribute("start_time"), c->getAttribute("end_time")));
        });
        auto condition = boost::make_shared<CybozuSchedule::RepeatInfo::Condition>();
        condition->type = c->getAttribute("type");
        condition->start_date = c->getAttribute("start_date");
        condition->end_date = c->getAttribute("end_date");
        condition->start_time = c->getAttribute("start_time");
        condition->end_time = c->getAttribute("end_time");
        condition->day = c->getAttribute("day");
        condition->week = c->getAttribute("week");
        info->condition = condition;
    }
    if (const XmlElement* list = API::firstChildElement(block, "exclusive_datetimes")) {
        Logger::trace("parse schedule_event > repeat_info > exclusive_datetimes");
        // Only exclusive_datetime children count; other children of the list are ignored.
        for (const XmlElement* e : API::childElements(list, "exclusive_datetime")) {
            traceParse([&] {
                return format(API::apiTexts().exclusiveTraceFormat, e->getAttribute("start"), e->getAttribute("end"));
            });
            auto day = boost::make_shared<CybozuSchedule::RepeatInfo::ExclusiveDatetime>();
            day->start = e->getAttribute("start");
            day->end = e->getAttribute("end");
            info->exclusiveDatetimes.push_back(day);
        }
    }
    schedule.repeat_info = info;
}

void readWhen(const XmlElement* block, CybozuSchedule& schedule) {
    Logger::trace("parse schedule_event > when");
    // Entries keep document order within each list, but datetime and date entries go to separate
    // lists; toXml writes all datetimes before all dates. Children of other names are skipped.
    for (const XmlElement* e : API::childElements(block)) {
        if (e->nodeName() == "datetime") {
            traceParse([&] {
                return format(API::apiTexts().datetimeTraceFormat, e->getAttribute("start"), e->getAttribute("end"));
            });
            auto entry = boost::make_shared<CybozuSchedule::DateTime>();
            entry->start = e->getAttribute("start");
            entry->end = e->getAttribute("end");
            entry->facility_id = e->getAttribute("facility_id");
            schedule.datetimes.push_back(entry);
        } else if (e->nodeName() == "date") {
            traceParse([&] {
                return format(API::apiTexts().dateTraceFormat, e->getAttribute("start"), e->getAttribute("end"));
            });
            auto entry = boost::make_shared<CybozuSchedule::Date>();
            entry->start = e->getAttribute("start");
            entry->end = e->getAttribute("end");
            schedule.dates.push_back(entry);
        }
    }
}

void readFollows(const XmlElement* block, CybozuSchedule& schedule) {
    Logger::trace("parse schedule_event > follows");
    for (const XmlElement* e : API::childElements(block, "follow")) {
        traceParse([&] { return format("parse schedule_event > follow(%s)", e->getAttribute("id")); });
        auto follow = boost::make_shared<CybozuSchedule::Follow>();
        follow->id = e->getAttribute("id");
        follow->version = e->getAttribute("version");
        follow->text = e->getAttribute("text");
        // Creator fields stay empty when a follow has no creator child.
        if (const XmlElement* creator = API::firstChildElement(e, "creator")) {
            follow->user_id = creator->getAttribute("user_id");
            follow->name = creator->getAttribute("name");
            follow->date = creator->getAttribute("date");
        }
        schedule.follows.push_back(follow);
    }
}

// Copies each element into a new shared object, so the copy shares no element with the source;
// every element must be non-null, since each is dereferenced.
template <class T>
std::list<boost::shared_ptr<T>> deepCopy(const std::list<boost::shared_ptr<T>>& source) {
    std::list<boost::shared_ptr<T>> copy;
    for (const auto& item : source) copy.push_back(boost::make_shared<T>(*item));
    return copy;
}

}  // namespace

// Getters turn the stored groupware form into the compact local one, e.g. "2014-03-01" into
// "20140301".
std::string CybozuSchedule::RepeatInfo::Condition::getStartDate() const { return toLocalDateText(start_date); }
std::string CybozuSchedule::RepeatInfo::Condition::getEndDate() const { return toLocalDateText(end_date); }
std::string CybozuSchedule::RepeatInfo::Condition::getStartTime() const { return toLocalTimeText(start_time); }
std::string CybozuSchedule::RepeatInfo::Condition::getEndTime() const { return toLocalTimeText(end_time); }
// Setters take the compact local form and store the groupware's, e.g. setStartTime("090000")
// stores "09:00:00".
void CybozuSchedule::RepeatInfo::Condition::setEndDate(const std::string& localDate) {
    end_date = toCybozuDateText(localDate);
}
void CybozuSchedule::RepeatInfo::Condition::setStartTime(const std::string& localTime) {
    start_time = toCybozuTimeText(localTime);
}
void CybozuSchedule::RepeatInfo::Condition::setEndTime(const std::string& localTime) {
    end_time = toCybozuTimeText(localTime);
}
// A type text that parseRepeatType does not recognise counts as neither weekly nor monthly.
bool CybozuSchedule::RepeatInfo::Condition::isWeekly() const {
    const auto kind = parseRepeatType(type);
    return kind && isWeeklyType(*kind);
}
bool CybozuSchedule::RepeatInfo::Condition::isMonthly() const {
    const auto kind = parseRepeatType(type);
    return kind && isMonthlyType(*kind);
}

// Date-time getters go through toLocalDateTimeText, so a text ending in Z reads as Tokyo wall
// time: "2014-03-01T00:30:00Z" gives "20140301T093000".
std::string CybozuSchedule::RepeatInfo::ExclusiveDatetime::getStart() const { return toLocalDateTimeText(start); }
std::string CybozuSchedule::RepeatInfo::ExclusiveDatetime::getEnd() const { return toLocalDateTimeText(end); }
std::string CybozuSchedule::DateTime::getStart() const { return toLocalDateTimeText(start); }
std::string CybozuSchedule::DateTime::getEnd() const { return toLocalDateTimeText(end); }
std::string CybozuSchedule::Date::getStart() const { return toLocalDateText(start); }
std::string CybozuSchedule::Date::getEnd() const { return toLocalDateText(end); }
std::string CybozuSchedule::Follow::getDate() const { return toLocalDateTimeText(date); }

// The value is taken by copy, so the caller's is unchanged. A date-only value is used as its own
// day; any other value is moved to UTC and then to Tokyo wall time so that the excluded day is the
// groupware's. For example 2014-03-01T20:00Z becomes 2014-03-02T05:00, giving start
// "2014-03-02T00:00:00" and end "2014-03-03T00:00:00".
void CybozuSchedule::RepeatInfo::addExclusiveDay(iCal::CICalendarDateTime value) {
    if (!value.isDateOnly()) {
        // A floating value has no zone to convert from, so it raises CalendarObjectException
        // instead of guessing a day.
        if (value.getTimezone().isFloating())
            throw CalendarObjectException("EXDATE AjustToUTC ERROR: TimezoneID is Empty");
        value.adjustToUTC();
        shiftUtcToTokyo(value);
    }
    auto day = boost::make_shared<ExclusiveDatetime>();
    // Midnight at the start of the day and of the next one.
    day->start = cybozuDateText(value) + "T00:00:00";
    // setDay can leave an out-of-range day; normalise carries it, so 2014-03-31 gives an end of
    // "2014-04-01T00:00:00".
    value.setDay(value.getDay() + 1);
    value.normalise();
    day->end = cybozuDateText(value) + "T00:00:00";
    exclusiveDatetimes.push_back(day);
}

// Returns the event element unattached. allday and start_only are always written and every other
// text only when non-empty; child blocks follow in the order members, customer, repeat_info, when,
// each only when it has something to hold.
Poco::AutoPtr<Element> CybozuSchedule::toXml(Poco::XML::Document* document, const CybozuSchedule& schedule) {
    Poco::AutoPtr<Element> event = document->createElement("schedule_event");
    setIfNotEmpty(event, "id", schedule.id);
    setIfNotEmpty(event, "event_type", schedule.event_type);
    setIfNotEmpty(event, "version", schedule.version);
    setIfNotEmpty(event, "public_type", schedule.public_type);
    setIfNotEmpty(event, "plan", schedule.plan);
    setIfNotEmpty(event, "detail", schedule.detail);
    setIfNotEmpty(event, "description", schedule.description);
    setIfNotEmpty(event, "timezone", schedule.timezone);
    event->setAttribute("allday", kBool(schedule.allday));
    event->setAttribute("start_only", kBool(schedule.start_only));

    if (!schedule.members.empty()) {
        Poco::AutoPtr<Element> members = appendNew(document, event, "members");
        for (const auto& m : schedule.members) {
            const char* kind = memberKind(m->type);
            // An unknown member type aborts the whole build with a logic_error, after the earlier
            // members have already been appended.
            if (!kind) throw std::logic_error(API::apiTexts().badMemberType);
            Poco::AutoPtr<Element> member = appendNew(document, members, "member");
            Poco::AutoPtr<Element> who = appendNew(document, member, kind);
            setIfNotEmpty(who, "id", m->id);
            setIfNotEmpty(who, "order", m->order);
        }
    }
    if (schedule.customer) {
        const Customer& c = *schedule.customer;
        Poco::AutoPtr<Element> customer = appendNew(document, event, "customer");
        setIfNotEmpty(customer, "name", c.name);
        setIfNotEmpty(customer, "zipcode", c.zipcode);
        setIfNotEmpty(customer, "address", c.address);
        setIfNotEmpty(customer, "map", c.map);
        setIfNotEmpty(customer, "route", c.route);
        setIfNotEmpty(customer, "route_time", c.route_time);
        setIfNotEmpty(customer, "route_fare", c.route_fare);
        setIfNotEmpty(customer, "phone", c.phone);
    }
    if (schedule.repeat_info) {
        // Written whenever the pointer is set, so a repeat_info with no condition and no exclusive
        // days gives an empty element.
        Poco::AutoPtr<Element> info = appendNew(document, event, "repeat_info");
        if (const auto& c = schedule.repeat_info->condition) {
            Poco::AutoPtr<Element> condition = appendNew(document, info, "condition");
            setIfNotEmpty(condition, "type", c->type);
            setIfNotEmpty(condition, "start_date", c->start_date);
            setIfNotEmpty(condition, "end_date", c->end_date);
            setIfNotEmpty(condition, "start_time", c->start_time);
            setIfNotEmpty(condition, "end_time", c->end_time);
            setIfNotEmpty(condition, "day", c->day);
            setIfNotEmpty(condition, "week", c->week);
        }
        if (!schedule.repeat_info->exclusiveDatetimes.empty()) {
            Poco::AutoPtr<Element> list = appendNew(document, info, "exclusive_datetimes");
            for (const auto& e : schedule.repeat_info->exclusiveDatetimes) {
                Poco::AutoPtr<Element> day = appendNew(document, list, "exclusive_datetime");
                setIfNotEmpty(day, "start", e->start);
                setIfNotEmpty(day, "end", e->end);
            }
        }
    }
    if (!schedule.datetimes.empty() || !schedule.dates.empty()) {
        Poco::AutoPtr<Element> when = appendNew(document, event, "when");
        for (const auto& d : schedule.datetimes) {
            Poco::AutoPtr<Element> entry = appendNew(document, when, "datetime");
            setIfNotEmpty(entry, "start", d->start);
            setIfNotEmpty(entry, "end", d->end);
            setIfNotEmpty(entry, "facility_id", d->facility_id);
        }
        for (const auto& d : schedule.dates) {
            Poco::AutoPtr<Element> entry = appendNew(document, when, "date");
            setIfNotEmpty(entry, "start", d->start);
            setIfNotEmpty(entry, "end", d->end);
        }
    }
    // Follows are the groupware's own; they are never sent back.
    return event;
}

boost::shared_ptr<CybozuSchedule> CybozuSchedule::fromXml(const XmlElement* element) {
    auto schedule = boost::make_shared<CybozuSchedule>();
    // Absent attributes read as empty texts, the same rule setIfNotEmpty relies on when writing.
    traceParse([&] { return format("parse schedule_event(%s)", element->getAttribute("id")); });
    schedule->id = element->getAttribute("id");
    schedule->event_type = element->getAttribute("event_type");
    schedule->version = element->getAttribute("version");
    schedule->public_type = element->getAttribute("public_type");
    schedule->plan = element->getAttribute("plan");
    schedule->detail = element->getAttribute("detail");
    schedule->description = element->getAttribute("description");
    schedule->timezone = element->getAttribute("timezone");
    // Only the exact text "true" sets these flags; "1" or "TRUE" reads as false.
    schedule->allday = element->getAttribute("allday") == "true";
    schedule->start_only = element->getAttribute("start_only") == "true";

    // Only the first block of each name is read, and blocks absent from the answer leave their
    // fields empty or null.
    if (const XmlElement* b = API::firstChildElement(element, "members")) readMembers(b, *schedule);
    if (const XmlElement* b = API::firstChildElement(element, "customer")) readCustomer(b, *schedule);
    if (const XmlElement* b = API::firstChildElement(element, "repeat_info")) readRepeatInfo(b, *schedule);
    if (const XmlElement* b = API::firstChildElement(element, "when")) readWhen(b, *schedule);
    if (const XmlElement* b = API::firstChildElement(element, "follows")) readFollows(b, *schedule);
    return schedule;
}

boost::shared_ptr<CybozuSchedule> CybozuSchedule::clone() const {
    // The copy constructor copies the plain fields and the pointers; each nested object is then
    // replaced by a copy of its own, so changing the clone never changes this schedule.
    auto copy = boost::make_shared<CybozuSchedule>(*this);
    copy->members = deepCopy(members);
    if (customer) copy->customer = boost::make_shared<Customer>(*customer);
    if (repeat_info) {
        // RepeatInfo is rebuilt field by field rather than copied whole, so any field added to
        // RepeatInfo must be copied here too.
        copy->repeat_info = boost::make_shared<RepeatInfo>();
        if (repeat_info->condition)
            copy->repeat_info->condition = boost::make_shared<RepeatInfo::Condition>(*repeat_info->condition);
        copy->repeat_info->exclusiveDatetimes = deepCopy(repeat_info->exclusiveDatetimes);
    }
    copy->datetimes = deepCopy(datetimes);
    copy->dates = deepCopy(dates);
    copy->follows = deepCopy(follows);
    return copy;
}

namespace {

// Field-by-field equality for each nested type; each field list must keep up with its type's
// fields.
bool same(const CybozuSchedule::Member& a, const CybozuSchedule::Member& b) {
    return a.type == b.type && a.id == b.id && a.order == b.order;
}
bool same(const CybozuSchedule::Customer& a, const CybozuSchedule::Customer& b) {
    return a.name == b.name && a.zipcode == b.zipcode && a.address == b.address && a.map == b.map &&
           a.route == b.route && a.route_time == b.route_time && a.route_fare == b.route_fare && a.phone == b.phone;
}
bool same(const CybozuSchedule::RepeatInfo::Condition& a, const CybozuSchedule::RepeatInfo::Condition& b) {
    return a.type == b.type && a.start_date == b.start_date && a.end_date == b.end_date &&
           a.start_time == b.start_time && a.end_time == b.end_time && a.day == b.day && a.week == b.week;
}
bool same(const CybozuSchedule::RepeatInfo::ExclusiveDatetime& a,
          const CybozuSchedule::RepeatInfo::ExclusiveDatetime& b) {
    return a.start == b.start && a.end == b.end;
}
bool same(const CybozuSchedule::DateTime& a, const CybozuSchedule::DateTime& b) {
    return a.start == b.start && a.end == b.end && a.facility_id == b.facility_id;
}
bool same(const CybozuSchedule::Date& a, const CybozuSchedule::Date& b) { return a.start == b.start && a.end == b.end; }
bool same(const CybozuSchedule::Follow& a, const CybozuSchedule::Follow& b) {
    return a.id == b.id && a.version == b.version && a.text == b.text && a.user_id == b.user_id && a.name == b.name &&
           a.date == b.date;
}
// Declared before the templates so that their calls of same can find the RepeatInfo overload,
// whose definition in turn needs the templates.
bool same(const CybozuSchedule::RepeatInfo& a, const CybozuSchedule::RepeatInfo& b);

// Both absent, or both there and the same.
template <class T>
bool same(const boost::shared_ptr<T>& a, const boost::shared_ptr<T>& b) {
    // Both null gives true; exactly one null gives false.
    if (!a || !b) return !a && !b;
    return same(*a, *b);
}

template <class T>
bool same(const std::list<boost::shared_ptr<T>>& a, const std::list<boost::shared_ptr<T>>& b) {
    // Lists match only with equal length and pairwise same elements in the same order, so a
    // reordered list differs.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const boost::shared_ptr<T>& x, const boost::shared_ptr<T>& y) { return same(x, y); });
}

bool same(const CybozuSchedule::RepeatInfo& a, const CybozuSchedule::RepeatInfo& b) {
    return same(a.condition, b.condition) && same(a.exclusiveDatetimes, b.exclusiveDatetimes);
}

}  // namespace

// Every field takes part, version and follows included, so two readings that differ only in
// version or follows are not the same.
bool CybozuSchedule::sameAs(const CybozuSchedule& other) const {
    return id == other.id && event_type == other.event_type && version == other.version &&
           public_type == other.public_type && plan == other.plan && detail == other.detail &&
           description == other.description && timezone == other.timezone && allday == other.allday &&
           start_only == other.start_only && same(members, other.members) && same(customer, other.customer) &&
           same(repeat_info, other.repeat_info) && same(datetimes, other.datetimes) && same(dates, other.dates) &&
           same(follows, other.follows);
}

std::string CybozuSchedule::toLogLine(bool withDetails) const {
    // "--" stands for a start or end that the schedule does not give.
    std::string start = "--";
    std::string end = "--";
    std::string suffix;
    // Repeat information without a condition has no range of its own; the entries give it.
    if (repeat_info && repeat_info->condition) {
        const auto& c = *repeat_info->condition;
        // Built from the getters, so a condition with start_date "2014-03-01" and start_time
        // "09:00:00" logs as "20140301T090000".
        start = c.getStartDate() + "T" + c.getStartTime();
        end = c.getEndDate() + "T" + c.getEndTime();
        // DELDATE gives the number of excluded days, e.g. DELDATE[2] for two.
        suffix = format(" REPEAT[%s] DELDATE[%d]", c.type, repeat_info->exclusiveDatetimes.size());
    } else if (!datetimes.empty()) {
        // Only the first entry of the list is logged.
        start = datetimes.front()->getStart();
        end = datetimes.front()->getEnd();
    } else if (!dates.empty()) {
        start = dates.front()->getStart();
        end = dates.front()->getEnd();
    }
    if (withDetails) {
        // The id, plan and detail appear only with details, and plan and detail are passed through
        // utf8ToSjis first.
        return format("ID[%s] TYPE[%s] %s START[%s] END[%s]%s", id, event_type,
                      format("PLAN[%s] DETAIL[%s]", utf8ToSjis(plan), utf8ToSjis(detail)), start, end, suffix);
    }
    return format("TYPE[%s] START[%s] END[%s]%s", event_type, start, end, suffix);
}

}  // namespace Entity
}  // namespace Orvy
