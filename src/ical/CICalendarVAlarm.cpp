/*
 * Turns a parsed VALARM's properties into typed members. finishLoading runs the base loading
 * first, then reads ACTION, TRIGGER, REPEAT, DURATION and the status extensions, and builds an
 * action object for the ACTION value that loads its own properties. Action objects write back
 * through add, which runs their remove first and then adds text or CAL-ADDRESS properties from
 * their fields. Each action class clones itself, so alarm copies never share action data.
 */
#include "ical/CICalendarVAlarm.hpp"

#include "ical/CICalendarPlainTextValue.hpp"

namespace iCal {
namespace {

const char kAction[] = "ACTION";
const char kTrigger[] = "TRIGGER";
const char kRelated[] = "RELATED";
const char kRepeat[] = "REPEAT";
const char kDuration[] = "DURATION";
const char kAlarmStatus[] = "X-MULBERRY-ALARM-STATUS";
const char kLastTrigger[] = "X-MULBERRY-LAST-TRIGGER";
const char kSpeakText[] = "X-MULBERRY-SPEAK-TEXT";
const char kDescription[] = "DESCRIPTION";
const char kSummary[] = "SUMMARY";
const char kAttendee[] = "ATTENDEE";

// This helper removes nothing itself: each add calls its remove first, so properties left under
// these names from earlier data are gone before the new ones go in.
void replaceText(CICalendarVAlarm& alarm, const char* name, const std::string& text) {
    alarm.addProperty(CICalendarProperty(name, text, CICalendarValue::kText));
}

}  // namespace

std::unique_ptr<CICalendarVAlarm::CICalendarVAlarmAction> CICalendarVAlarm::CICalendarVAlarmAudio::clone() const {
    return std::make_unique<CICalendarVAlarmAudio>(*this);
}

void CICalendarVAlarm::CICalendarVAlarmAudio::load(const CICalendarVAlarm& alarm) {
    alarm.loadText(kSpeakText, speakText_);
}

void CICalendarVAlarm::CICalendarVAlarmAudio::add(CICalendarVAlarm& alarm) const {
    remove(alarm);
    replaceText(alarm, kSpeakText, speakText_);
}

void CICalendarVAlarm::CICalendarVAlarmAudio::remove(CICalendarVAlarm& alarm) const {
    alarm.removeProperties(kSpeakText);
}

std::unique_ptr<CICalendarVAlarm::CICalendarVAlarmAction> CICalendarVAlarm::CICalendarVAlarmDisplay::clone() const {
    return std::make_unique<CICalendarVAlarmDisplay>(*this);
}

void CICalendarVAlarm::CICalendarVAlarmDisplay::load(const CICalendarVAlarm& alarm) {
    alarm.loadText(kDescription, description_);
}

void CICalendarVAlarm::CICalendarVAlarmDisplay::add(CICalendarVAlarm& alarm) const {
    remove(alarm);
    replaceText(alarm, kDescription, description_);
}

void CICalendarVAlarm::CICalendarVAlarmDisplay::remove(CICalendarVAlarm& alarm) const {
    alarm.removeProperties(kDescription);
}

std::unique_ptr<CICalendarVAlarm::CICalendarVAlarmAction> CICalendarVAlarm::CICalendarVAlarmEmail::clone() const {
    return std::make_unique<CICalendarVAlarmEmail>(*this);
}

void CICalendarVAlarm::CICalendarVAlarmEmail::load(const CICalendarVAlarm& alarm) {
    alarm.loadText(kDescription, description_);
    alarm.loadText(kSummary, summary_);
    attendees_.clear();
    // Every ATTENDEE property is visited, but only values that are CAL-ADDRESS values enter the
    // list. Others stay as properties and are simply not listed.
    const auto range = alarm.getProperties().equal_range(kAttendee);
    for (auto it = range.first; it != range.second; ++it) {
        const auto* address = dynamic_cast<const CICalendarCalAddressValue*>(it->getValue());
        if (address != nullptr) attendees_.emplace_back(address->getValue());
    }
}

void CICalendarVAlarm::CICalendarVAlarmEmail::add(CICalendarVAlarm& alarm) const {
    remove(alarm);
    replaceText(alarm, kDescription, description_);
    replaceText(alarm, kSummary, summary_);
    // One ATTENDEE property per stored address, in list order.
    for (const std::string& attendee : attendees_) {
        alarm.addProperty(CICalendarProperty(kAttendee, attendee, CICalendarValue::kCalAddress));
    }
}

void CICalendarVAlarm::CICalendarVAlarmEmail::remove(CICalendarVAlarm& alarm) const {
    alarm.removeProperties(kDescription);
    alarm.removeProperties(kSummary);
    alarm.removeProperties(kAttendee);
}

std::unique_ptr<CICalendarVAlarm::CICalendarVAlarmAction> CICalendarVAlarm::CICalendarVAlarmUnknown::clone() const {
    return std::make_unique<CICalendarVAlarmUnknown>(*this);
}

CICalendarVAlarm::CICalendarVAlarm(int32_t calendarRef)
    : CICalendarComponent(calendarRef), actionData_(std::make_unique<CICalendarVAlarmDisplay>()) {
    // Defaults of 1 hour and 5 minutes apply until a TRIGGER duration or a DURATION property is
    // read.
    triggerBy_.setHours(1);
    repeatInterval_.setMinutes(5);
}

// The action data is cloned rather than shared, so changing one alarm's action object never
// affects its copy.
CICalendarVAlarm::CICalendarVAlarm(const CICalendarVAlarm& other)
    : CICalendarComponent(other),
      action_(other.action_),
      actionData_(other.actionData_->clone()),
      triggerAbsolute_(other.triggerAbsolute_),
      triggerOn_(other.triggerOn_),
      triggerBy_(other.triggerBy_),
      triggerOnStart_(other.triggerOnStart_),
      repeats_(other.repeats_),
      repeatInterval_(other.repeatInterval_),
      alarmStatus_(other.alarmStatus_),
      lastTrigger_(other.lastTrigger_) {}

std::unique_ptr<CICalendarComponent> CICalendarVAlarm::create(int32_t calendarRef) {
    return std::make_unique<CICalendarVAlarm>(calendarRef);
}

std::unique_ptr<CICalendarComponent> CICalendarVAlarm::clone() const {
    return std::make_unique<CICalendarVAlarm>(*this);
}

void CICalendarVAlarm::finishLoading() {
    CICalendarComponent::finishLoading();
    std::string text;
    // Without an ACTION property, the constructor's DISPLAY object stays as it is. It was never
    // loaded from the properties, so its description stays empty.
    if (loadText(kAction, text)) {
        if (text == "AUDIO") {
            action_ = kAudio;
        } else if (text == "DISPLAY") {
            action_ = kDisplay;
        } else if (text == "EMAIL") {
            action_ = kEmail;
        } else if (text == "PROCEDURE") {
            action_ = kProcedure;
        } else {
            // Any other text, for example "X-FOO", becomes kUnknown.
            action_ = kUnknown;
        }
        makeActionData();
    }
    if (const CICalendarProperty* trigger = findProperty(kTrigger)) {
        // DATE-TIME is tried first. A TRIGGER that reads as neither a date-time nor a duration
        // leaves triggerAbsolute_ and both trigger members as they were.
        if (loadDateTime(kTrigger, triggerOn_)) {
            triggerAbsolute_ = true;
        } else if (loadDuration(kTrigger, triggerBy_)) {
            triggerAbsolute_ = false;
            // An absent RELATED means the start. A value other than START or END leaves
            // triggerOnStart_ unchanged, which is true on a new alarm.
            if (!trigger->hasParameter(kRelated)) {
                triggerOnStart_ = true;
            } else {
                const std::string related = trigger->getParameterValue(kRelated);
                if (related == "START") triggerOnStart_ = true;
                if (related == "END") triggerOnStart_ = false;
            }
        }
    }
    // These are read only when present, so the defaults of 0 repeats and a 5-minute interval
    // survive when they are absent.
    if (hasProperty(kRepeat)) loadInteger(kRepeat, repeats_, CICalendarValue::kInteger);
    if (hasProperty(kDuration)) loadDuration(kDuration, repeatInterval_);
    if (loadText(kAlarmStatus, text)) {
        // Any text but COMPLETED or DISABLED, for example "PENDING" or "X", gives kPending.
        alarmStatus_ = text == "COMPLETED" ? kCompleted : text == "DISABLED" ? kDisabled : kPending;
    }
    if (hasProperty(kLastTrigger)) loadDateTime(kLastTrigger, lastTrigger_);
}

void CICalendarVAlarm::makeActionData() {
    // kProcedure and kUnknown both fall to the default, so a PROCEDURE alarm gets data of kind
    // kUnknown while action_ stays kProcedure.
    switch (action_) {
        case kAudio: actionData_ = std::make_unique<CICalendarVAlarmAudio>(); break;
        case kDisplay: actionData_ = std::make_unique<CICalendarVAlarmDisplay>(); break;
        case kEmail: actionData_ = std::make_unique<CICalendarVAlarmEmail>(); break;
        default: actionData_ = std::make_unique<CICalendarVAlarmUnknown>(); break;
    }
    // The new object loads from the alarm's current properties, replacing whatever the previous
    // object held.
    actionData_->load(*this);
}

}  // namespace iCal
