#pragma once
// What every component shares: its calendar (by reference number), UID and SEQUENCE, embedded
// components and the private RURL and ETAG values.
//
// Built so far for the recurrence and time-zone code: identity, embedding, loading and writing.
// UID generation and the change stamping come with the rest of the components.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ical/CICalendarComponentBase.hpp"

namespace iCal {

class CICalendarComponent : public CICalendarComponentBase {
public:
    enum ComponentType { VEVENT = 0, VTODO = 1, VJOURNAL = 2, VFREEBUSY = 3, VTIMEZONE = 4, VALARM = 5,
                         STANDARD = 6, DAYLIGHT = 7 };

    explicit CICalendarComponent(int32_t calendarRef) : calendarRef_(calendarRef) {}
    CICalendarComponent(const CICalendarComponent& other);
    CICalendarComponent& operator=(const CICalendarComponent&) = delete;
    ~CICalendarComponent() override = default;

    void finishLoading() override;
    void writeTo(std::ostream& out, bool withPrivate) override;

    virtual CICalendarComponent* clone() const = 0;
    virtual ComponentType getComponentType() const = 0;
    virtual std::string getBeginText() const = 0;
    virtual std::string getEndText() const = 0;
    virtual std::string getTypeName() const = 0;
    // Takes ownership when true.
    virtual bool addEmbedded(CICalendarComponent* component);
    virtual std::string getMapKey() const { return uid_; }
    virtual std::string getMasterKey() const { return uid_; }
    virtual bool isMaster() const { return true; }
    // TZIDs of the single local date-time values of the properties.
    virtual void collectTimezoneIds(std::set<std::string>& tzids) const;

    int32_t getCalendarRef() const { return calendarRef_; }
    const std::string& getUID() const { return uid_; }
    int32_t getSequence() const { return sequence_; }
    CICalendarComponent* getParent() const { return parent_; }
    const std::vector<std::unique_ptr<CICalendarComponent>>& getEmbedded() const { return embedded_; }
    const std::string& getRURL() const { return rurl_; }
    const std::string& getETag() const { return etag_; }
    bool isDirty() const { return dirty_; }
    void markChangedDeep();

protected:
    // Takes a component into `embedded` as a child of this one.
    void embed(CICalendarComponent* component);

    int32_t calendarRef_;
    std::string uid_;
    int32_t sequence_ = 0;
    int32_t originalSequence_ = 0;
    CICalendarComponent* parent_ = nullptr;
    std::vector<std::unique_ptr<CICalendarComponent>> embedded_;
    std::string rurl_;
    std::string etag_;
    bool dirty_ = false;
};

}  // namespace iCal
