#pragma once
// What every component shares: its calendar (by reference number), UID and SEQUENCE, embedded
// components, the private RURL and ETAG values and the stamping operations.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ical/CICalendarComponentBase.hpp"
#include "ical/CICalendarUnknownComponent.hpp"

namespace iCal {

class CICalendarComponent : public CICalendarComponentBase {
public:
    enum ComponentType : int32_t {
        kVEvent = 0,
        kVTodo = 1,
        kVJournal = 2,
        kVFreeBusy = 3,
        kVTimezone = 4,
        kVAlarm = 5,
        kStandard = 6,
        kDaylight = 7,
    };
    using Embedded = std::vector<std::unique_ptr<CICalendarComponent>>;

    explicit CICalendarComponent(int32_t calendarRef);
    // Deep copy; the copy has no parent and an empty uidDomain.
    CICalendarComponent(const CICalendarComponent& other);
    // Copies as the copy constructor does; the target keeps its parent and uidDomain.
    CICalendarComponent& operator=(const CICalendarComponent& other);
    ~CICalendarComponent() override = default;

    // UID, SEQUENCE, and the private RURL and ETAG moved out of the properties.
    void finishLoading() override;
    void writeTo(std::ostream& out, bool withPrivate) override;
    // writeTo's text, appended.
    virtual void appendTo(std::string& out, bool withPrivate);
    // Writing a large calendar asks ahead for what each component will read, in stages that each
    // read only what the stage before brought in: 0 the property list and the embedded
    // components, 1 what the properties hold and the embedded ones' lists, 2 what theirs hold.
    void prefetchForWriting(int stage) const;

    virtual std::unique_ptr<CICalendarComponent> clone() const = 0;
    virtual ComponentType getComponentType() const = 0;
    virtual std::string getBeginText() const = 0;
    virtual std::string getEndText() const = 0;
    virtual std::string getTypeName() const = 0;
    // Takes ownership when accepted; a refused component stays with the caller.
    virtual bool addEmbedded(std::unique_ptr<CICalendarComponent>& component);
    // A nested block of a kind that has no place here, written back as read after the
    // embedded components.
    void addUnknownComponent(CICalendarUnknownComponent&& block) {
        rare().unknownComponents.push_back(std::move(block));
    }
    const std::vector<CICalendarUnknownComponent>& getUnknownComponents() const {
        return rare_ ? rare_->unknownComponents : noRare().unknownComponents;
    }
    virtual std::string getMapKey() const { return uid_; }
    virtual std::string getMasterKey() const { return uid_; }
    // The text as UID, or a generated one when it is empty.
    virtual void initUID(const std::string& text);
    virtual void initDTSTAMP();
    virtual void updateLastModified();
    virtual void markChangedDeep();
    virtual void markChanged();
    virtual void clearIdentity();
    virtual void changed();
    virtual bool isMaster() const { return true; }
    // TZIDs of the single date-time values that are local times.
    virtual void collectTimezoneIds(std::set<std::string>& tzids) const;

    void setSequence(int32_t sequence);

    int32_t getCalendarRef() const { return calendarRef_; }
    const std::string& getUID() const { return uid_; }
    int32_t getSequence() const { return sequence_; }
    int32_t getOriginalSequence() const { return originalSequence_; }
    CICalendarComponent* getParent() const { return parent_; }
    const Embedded& getEmbedded() const { return embedded_; }
    const std::string& getRURL() const { return rare_ ? rare_->rurl : noRare().rurl; }
    const std::string& getETag() const { return rare_ ? rare_->etag : noRare().etag; }
    bool isDirty() const { return dirty_; }
    const std::string& getUidDomain() const { return rare_ ? rare_->uidDomain : noRare().uidDomain; }
    void setUidDomain(const std::string& domain) {
        if (rare_ || !domain.empty()) rare().uidDomain = domain;
    }

    // The generated UID: MD5 of the seed as 8-4-4-4-12 lower-case hex digits, "@", domain. The
    // seed holds the process clock, the time, a per-process counter and a per-process random
    // salt, so two processes started in the same second do not make the same UID.
    static std::string generateUID(const std::string& uidDomain);
    static std::string makeUIDSeed(int64_t ticks, int64_t seconds, int32_t counter, uint64_t salt,
                                   const std::string& domain);
    static std::string uidFromSeed(const std::string& seed, const std::string& domain);

protected:
    void appendEmbedded(std::unique_ptr<CICalendarComponent>& component);
    Embedded& getEmbeddedList() { return embedded_; }
    // Replaces every property of the name by one holding the current UTC time.
    void stampNow(const std::string& name);

private:
    // What few components have, held apart: a calendar holds many components.
    struct Rare {
        std::vector<CICalendarUnknownComponent> unknownComponents;
        std::string rurl;
        std::string etag;
        std::string uidDomain;
    };
    Rare& rare() {
        if (!rare_) rare_ = std::make_unique<Rare>();
        return *rare_;
    }
    static const Rare& noRare();

    void copyFrom(const CICalendarComponent& other);

    int32_t calendarRef_;
    std::string uid_;
    int32_t sequence_ = 0;
    int32_t originalSequence_ = 0;
    CICalendarComponent* parent_ = nullptr;
    Embedded embedded_;
    bool dirty_ = false;
    std::unique_ptr<Rare> rare_;
};

}  // namespace iCal
