#include "sync/CalendarToCybozuDTO.hpp"

#include <boost/make_shared.hpp>
#include <boost/regex.hpp>

#include "api/CybozuDateText.hpp"
#include "app/Exception.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/SyncTexts.hpp"

namespace Orvy {
namespace {

void trace(const std::string& text) { Logger::trace(text, std::string(), 0); }

std::string localDate(const iCal::CICalendarDateTime& value) {
    return format("%04d%02d%02d", value.getYear(), value.getMonth(), value.getDay());
}

std::string localDateTime(const iCal::CICalendarDateTime& value) {
    return format("%04d%02d%02dT%02d%02d%02d", value.getYear(), value.getMonth(), value.getDay(), value.getHours(),
                  value.getMinutes(), value.getSeconds());
}

// The groupware holds Tokyo wall times: a UTC value is shifted to them instead of having its UTC
// fields taken for local ones.
void toLocalWallTime(iCal::CICalendarDateTime& value) {
    if (value.isDateOnly() || !value.isUTC()) return;
    value.setHours(value.getHours() + 9);
    value.normalise();
    value.setUTC(false);
    value.setTimezoneID(OrvyDTO::kLocalZone);
}

void roundMinutes(iCal::CICalendarDateTime& value, int unit) {
    if (unit > 0) value.setMinutes(value.getMinutes() - value.getMinutes() % unit);
}

}  // namespace

CalendarToCybozuDTO::CalendarToCybozuDTO(ConversionMode m, iCal::CICalendar* c, iCal::CICalendarVEvent* e,
                                         const Entity::CybozuSchedulePtr& t, int unit)
    : mode(m), calendar(c), event(e), target(t), minuteUnit(unit) {}

void CalendarToCybozuDTO::copy() {
    if (isRecurringPart(*event))
        throw CalendarObjectException(format("recurring events are not sent to the groupware yet MAPKEY[%s]",
                                             event->getMapKey()));
    trace("dto:copy[start]");
    trace("dto:copy[basic]");
    copyBasic();
    if (isDivisionType()) {
        trace("dto:is_division_type");
    } else {
        trace("dto:copy[timing]");
        copyTiming(event->getStart(), event->getEnd());
    }
    trace("dto:copy[finish]");
}

void CalendarToCybozuDTO::copyBasic() {
    std::string classText;
    target->public_type =
        (classSwitch && event->loadText("CLASS", classText) && classText == "PRIVATE") ? "private" : "public";
    static const boost::regex planTag("\\[plan:([^\\]]*)\\]");
    const std::string summary = event->getSummary();
    boost::smatch match;
    if (boost::regex_search(summary, match, planTag)) {
        target->plan = match[1].str();
        target->detail = boost::regex_replace(summary, planTag, std::string(), boost::regex_constants::format_literal);
    } else {
        target->plan.clear();
        target->detail = summary;
    }
    target->description = event->getDescription();
}

void CalendarToCybozuDTO::copyTiming(const iCal::CICalendarDateTime& startIn, const iCal::CICalendarDateTime& endIn) {
    iCal::CICalendarDateTime start = startIn;
    iCal::CICalendarDateTime end = endIn;
    trace(format(syncTexts().targetTimingTrace, start.getText(), end.getText()));
    if (!(target->event_type == "banner" && start.isDateOnly() && end.isDateOnly())) target->event_type = "normal";
    target->start_only = false;
    target->allday = false;
    target->repeat_info.reset();
    target->dates.clear();
    target->datetimes.clear();
    if (start.isDateOnly() && end.isDateOnly()) {
        trace("=> type date");
        end.offsetByUnit(iCal::CICalendarDateTime::DAYS, -1);
        end.normalise();
        if (end.compare(start) < 0) end = start;
        auto entry = boost::make_shared<Entity::CybozuSchedule::Date>();
        entry->start = Entity::toCybozuDateText(localDate(start));
        entry->end = Entity::toCybozuDateText(localDate(end));
        target->dates.push_back(entry);
        target->allday = true;
        return;
    }
    trace("=> type date time");
    toLocalWallTime(start);
    toLocalWallTime(end);
    if (start.isDateOnly()) {
        start.setDateOnly(false);
        start.setTime(end.getHours(), end.getMinutes(), end.getSeconds());
    }
    if (end.isDateOnly()) {
        end.setDateOnly(false);
        end.setTime(start.getHours(), start.getMinutes(), start.getSeconds());
    }
    roundMinutes(start, minuteUnit);
    roundMinutes(end, minuteUnit);
    auto entry = boost::make_shared<Entity::CybozuSchedule::DateTime>();
    entry->start = Entity::toCybozuDateTimeText(localDateTime(start));
    if (start.compare(end) == 0) {
        target->start_only = true;
    } else {
        entry->end = Entity::toCybozuDateTimeText(localDateTime(end));
    }
    target->datetimes.push_back(entry);
}

bool CalendarToCybozuDTO::isDivisionType() const { return false; }

void CalendarToCybozuDTO::appendMembers(const Entity::CybozuSchedulePtr& previous) {
    if (!previous) return;
    for (const auto& member : previous->members) target->members.push_back(member);
}

void CalendarToCybozuDTO::mergeFollows(iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& previous) {
    if (!previous || previous->follows.empty()) return;
    const std::string begin = "=== comments begin ===";
    const std::string end = "=== comments end ===";
    const boost::regex block(spacesToRegex(begin) + "([\\s\\S]*)" + spacesToRegex(end));
    std::string description = event.getDescription();
    boost::smatch match;
    const bool found = boost::regex_search(description, match, block);
    std::string text = found ? trimmedCopy(match[1].str()) : std::string();
    for (auto it = previous->follows.rbegin(); it != previous->follows.rend(); ++it) {
        if (!text.empty()) text = "\n\n" + text;
        const iCal::CICalendarDateTime date = toDateTime((*it)->getDate());
        const std::string when = format("%04d-%02d-%02d %02d:%02d:%02d", date.getYear(), date.getMonth(),
                                        date.getDay(), date.getHours(), date.getMinutes(), date.getSeconds());
        text = format("[%s(%s)]\n%s", (*it)->name, when, (*it)->text) + text;
    }
    const std::string replacement = begin + "\n" + text + "\n" + end;
    if (found) {
        // Literal: a comment holding "$&" or "\1" must arrive as written.
        description = boost::regex_replace(description, block, replacement, boost::regex_constants::format_literal);
    } else {
        if (!description.empty()) description += "\n\n";
        description += replacement + "\n";
    }
    event.setDescriptionAndLocation(description, event.getLocation());
}

void CalendarToCybozuDTO::adoptResyncTarget(const Entity::CybozuSchedulePtr& schedule) {
    target = schedule;
    resyncAdopted = true;
}

void CalendarToCybozuDTO::fillCalendarLink(int usersId, DB::CalendarLink& row) const {
    row.users_id = usersId;
    row.status = 10;
    row.link_id = event->getMapKey();
    row.link_type = "ICALENDAR";
    row.pear_id = target->id;
    row.update_tz = getLastModified(*event).getText();
    row.start_tz = getDtStart(*event).getText();
    row.end_tz = getDtEnd(*event).getText();
}

void CalendarToCybozuDTO::fillCybozuLink(DB::CalendarLink& row, int usersId) const {
    row.status = 10;
    row.users_id = usersId;
    row.link_id = target->id;
    row.link_type = "CYBOZU";
    row.pear_id = event->getMapKey();
    row.update_tz = getVersionTime(*target).getText();
    row.start_tz = getScheduleStart(*target).getText();
    row.end_tz = getScheduleEnd(*target).getText();
}

}  // namespace Orvy
