/*
 * Declares the VTODO component and the fields its finishLoading fills: priority, a status number
 * from the Status enum, a percentage and an optional completion time. The end itself lives in the
 * recurring base and is set through setEndMember.
 */
#pragma once
// VTODO: a recurring component whose end is DUE (or start plus DURATION), with priority,
// status, percentage and completion time. It carries VALARMs like a VEVENT.
#include <memory>

#include "ical/CICalendarComponentRecur.hpp"

namespace iCal {

class CICalendarVToDo : public CICalendarComponentRecur {
public:
    // kStatusNone stays in place until a known STATUS text is read. The explicit underlying type
    // fixes these numbers.
    enum Status : int32_t { kStatusNone = 0, kNeedsAction = 1, kInProcess = 2, kCompleted = 3, kCancelled = 4 };

    explicit CICalendarVToDo(int32_t calendarRef) : CICalendarComponentRecur(calendarRef) {}
    CICalendarVToDo(const CICalendarVToDo&) = default;
    ~CICalendarVToDo() override = default;

    static std::unique_ptr<CICalendarComponent> create(int32_t calendarRef);

    void finishLoading() override;
    std::unique_ptr<CICalendarComponent> clone() const override;
    ComponentType getComponentType() const override { return kVTodo; }
    std::string getBeginText() const override { return "BEGIN:VTODO"; }
    std::string getEndText() const override { return "END:VTODO"; }
    std::string getTypeName() const override { return "vtodo"; }
    bool addEmbedded(std::unique_ptr<CICalendarComponent>& component) override;

    int32_t getPriority() const { return priority_; }
    // Returned as a plain int32_t, so compare it with the Status constants.
    int32_t getStatus() const { return status_; }
    int32_t getPercentComplete() const { return percentComplete_; }
    const CICalendarDateTime& getCompleted() const { return completed_; }
    bool hasCompleted() const { return hasCompleted_; }

private:
    int32_t priority_ = 0;
    int32_t status_ = kStatusNone;
    int32_t percentComplete_ = 0;
    // Meaningful only while hasCompleted_ is true; otherwise it keeps its default.
    CICalendarDateTime completed_;
    bool hasCompleted_ = false;
};

}  // namespace iCal
