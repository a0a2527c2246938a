/*
 * Typed copies of the alarm's properties live in members filled by finishLoading, while the
 * properties remain what is written. The action object, picked from action_ by makeActionData,
 * holds the per-action fields and moves them between fields and properties through load, add and
 * remove. The alarm owns exactly one action object; copy construction clones it, and assignment is
 * not offered.
 */
#pragma once
// VALARM, embedded in VEVENTs and VTODOs: typed ACTION, TRIGGER, REPEAT and DURATION, an action
// object with the action's own data, and the alarm-status extensions. Its text is written back
// from its properties, so whatever was read goes out again unchanged.
#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendarComponent.hpp"
#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarDuration.hpp"

namespace iCal {

class CICalendarVAlarm : public CICalendarComponent {
public:
    // Stored as int32_t in action_ and in the action objects' kind. kProcedure never appears as a
    // kind.
    enum Action : int32_t { kAudio = 0, kDisplay = 1, kEmail = 2, kProcedure = 3, kUnknown = 4 };
    enum AlarmStatus : int32_t { kPending = 0, kCompleted = 1, kDisabled = 2 };

    class CICalendarVAlarmAction {
    public:
        explicit CICalendarVAlarmAction(int32_t kind) : kind_(kind) {}
        virtual ~CICalendarVAlarmAction() = default;
        virtual std::unique_ptr<CICalendarVAlarmAction> clone() const = 0;
        // Reads the data from the alarm's properties.
        virtual void load(const CICalendarVAlarm&) {}
        // Replaces the data's properties in the alarm by the data.
        virtual void add(CICalendarVAlarm&) const {}
        // Drops the properties the data writes. The base version does nothing, so unknown actions
        // neither write nor remove anything.
        virtual void remove(CICalendarVAlarm&) const {}
        int32_t getKind() const { return kind_; }

    private:
        // The data object's own kind, which can differ from the alarm's action: PROCEDURE data has
        // kind kUnknown.
        int32_t kind_;
    };

    class CICalendarVAlarmAudio : public CICalendarVAlarmAction {
    public:
        CICalendarVAlarmAudio() : CICalendarVAlarmAction(kAudio) {}
        std::unique_ptr<CICalendarVAlarmAction> clone() const override;
        void load(const CICalendarVAlarm& alarm) override;
        void add(CICalendarVAlarm& alarm) const override;
        void remove(CICalendarVAlarm& alarm) const override;
        const std::string& getSpeakText() const { return speakText_; }

    private:
        std::string speakText_;
    };

    class CICalendarVAlarmDisplay : public CICalendarVAlarmAction {
    public:
        CICalendarVAlarmDisplay() : CICalendarVAlarmAction(kDisplay) {}
        std::unique_ptr<CICalendarVAlarmAction> clone() const override;
        void load(const CICalendarVAlarm& alarm) override;
        void add(CICalendarVAlarm& alarm) const override;
        void remove(CICalendarVAlarm& alarm) const override;
        const std::string& getDescription() const { return description_; }

    private:
        std::string description_;
    };

    class CICalendarVAlarmEmail : public CICalendarVAlarmAction {
    public:
        CICalendarVAlarmEmail() : CICalendarVAlarmAction(kEmail) {}
        std::unique_ptr<CICalendarVAlarmAction> clone() const override;
        void load(const CICalendarVAlarm& alarm) override;
        void add(CICalendarVAlarm& alarm) const override;
        void remove(CICalendarVAlarm& alarm) const override;
        const std::string& getDescription() const { return description_; }
        const std::string& getSummary() const { return summary_; }
        const std::vector<std::string>& getAttendees() const { return attendees_; }

    private:
        std::string description_;
        std::string summary_;
        std::vector<std::string> attendees_;
    };

    // PROCEDURE and every unknown ACTION: no data.
    class CICalendarVAlarmUnknown : public CICalendarVAlarmAction {
    public:
        CICalendarVAlarmUnknown() : CICalendarVAlarmAction(kUnknown) {}
        std::unique_ptr<CICalendarVAlarmAction> clone() const override;
    };

    explicit CICalendarVAlarm(int32_t calendarRef);
    CICalendarVAlarm(const CICalendarVAlarm& other);
    // Assigning would have to clone the action object. Only copy construction does that.
    CICalendarVAlarm& operator=(const CICalendarVAlarm&) = delete;
    ~CICalendarVAlarm() override = default;

    static std::unique_ptr<CICalendarComponent> create(int32_t calendarRef);

    void finishLoading() override;
    std::unique_ptr<CICalendarComponent> clone() const override;
    ComponentType getComponentType() const override { return kVAlarm; }
    std::string getBeginText() const override { return "BEGIN:VALARM"; }
    std::string getEndText() const override { return "END:VALARM"; }
    std::string getTypeName() const override { return std::string(); }

    // A new action object for the current action, loaded from the properties.
    void makeActionData();

    int32_t getAction() const { return action_; }
    // Dereferenced without a check, which relies on every constructor and makeActionData setting
    // actionData_.
    const CICalendarVAlarmAction& getActionData() const { return *actionData_; }
    // Decides which trigger member means something: triggerOn_ when true, triggerBy_ together with
    // isTriggerOnStart when false.
    bool isTriggerAbsolute() const { return triggerAbsolute_; }
    const CICalendarDateTime& getTriggerOn() const { return triggerOn_; }
    const CICalendarDuration& getTriggerBy() const { return triggerBy_; }
    bool isTriggerOnStart() const { return triggerOnStart_; }
    int32_t getRepeats() const { return repeats_; }
    const CICalendarDuration& getRepeatInterval() const { return repeatInterval_; }
    int32_t getAlarmStatus() const { return alarmStatus_; }
    const CICalendarDateTime& getLastTrigger() const { return lastTrigger_; }

private:
    int32_t action_ = kDisplay;
    // Set by every constructor and replaced only by makeActionData.
    std::unique_ptr<CICalendarVAlarmAction> actionData_;
    bool triggerAbsolute_ = false;
    CICalendarDateTime triggerOn_;
    CICalendarDuration triggerBy_;
    // True means the trigger is relative to the start, false relative to the end. It matters only
    // for a relative trigger.
    bool triggerOnStart_ = true;
    int32_t repeats_ = 0;
    CICalendarDuration repeatInterval_;
    // Stays kPending unless X-MULBERRY-ALARM-STATUS reads COMPLETED or DISABLED.
    int32_t alarmStatus_ = kPending;
    // Stays default-constructed when there is no X-MULBERRY-LAST-TRIGGER property.
    CICalendarDateTime lastTrigger_;
};

}  // namespace iCal
