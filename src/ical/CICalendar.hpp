#pragma once
// One VCALENDAR: calendar-level properties, the five component stores and the change records
// of its components. Components find their calendar through its reference number.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ical/CICalendarComponent.hpp"
#include "ical/CICalendarComponentBase.hpp"
#include "ical/CICalendarComponentDB.hpp"
#include "ical/CICalendarComponentExpanded.hpp"
#include "ical/CICalendarComponentRecord.hpp"
#include "ical/CICalendarUnknownComponent.hpp"

namespace iCal {

class CICalendar : public CICalendarComponentBase {
public:
    CICalendar();
    CICalendar(const CICalendar&) = delete;
    CICalendar& operator=(const CICalendar&) = delete;
    ~CICalendar() override;

    // The calendar registered under the reference number, or null.
    static CICalendar* getCalendar(int32_t ref);

    // Reads one or more VCALENDARs into this calendar. False for text without BEGIN:VCALENDAR,
    // for a refused VERSION or CALSCALE and for broken framing (a BEGIN without its END, an END
    // that closes another component, a component inside one of its kind) (reading stops there),
    // and for text that ends inside a calendar or a component; what was read stays in the
    // calendar. A VEVENT, VTODO, VJOURNAL or VFREEBUSY without UID gets a generated one.
    bool parse(std::istream& in);
    // Caches X-WR-CALNAME and X-WR-CALDESC.
    void finishLoading() override;
    // Properties by name, then VTIMEZONEs, VEVENTs, VTODOs, VJOURNALs, VFREEBUSYs and the
    // components of unknown kinds as read; CRLF.
    void writeTo(std::ostream& out, bool withPrivate) override;
    // A VCALENDAR with one component, the VTIMEZONEs it names and its overridden instances.
    virtual void writeComponent(std::ostream& out, CICalendarComponent& component);

    // A new UID and DTSTAMP, stored in the VEVENT store, recorded as added.
    void addNewComponent(std::unique_ptr<CICalendarComponent> component);
    // Records "removed", takes the event held under the component's key out of the VEVENT
    // store and destroys it.
    void removeComponent(CICalendarComponent* component);
    CICalendarComponent* findComponent(const std::string& key) const;
    // Destroys the component under the key in the first store that holds it; records nothing.
    bool removeComponentByKey(const std::string& key);
    void recordChange(const CICalendarComponent& component, int32_t action);
    // Appends one instance per instance of every VEVENT within the period, then sorts the whole
    // vector stably by the instance order (all-day first, then by start). False when an event's
    // instances were cut short (CICalendarComponentRecur::wasExpansionCut tells which).
    bool getExpandedVEvents(const CICalendarPeriod& period, std::vector<CICalendarComponentExpandedShared>& out);
    // The same for the events `include` takes; the others are not expanded at all.
    bool getExpandedVEvents(const CICalendarPeriod& period, std::vector<CICalendarComponentExpandedShared>& out,
                            const std::function<bool(const CICalendarComponentRecur&)>& include);
    // The same, telling the store which events without a recurrence set `include` may take at
    // all, so that it need not look at the others of a busy period.
    bool getExpandedVEvents(const CICalendarPeriod& period, std::vector<CICalendarComponentExpandedShared>& out,
                            const std::function<bool(const CICalendarComponentRecur&)>& include,
                            const CICalendarComponentDB::SingleEvents& singles);

    int32_t getRef() const { return ref_; }
    bool isChanged() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }
    const std::string& getCalName() const { return calName_; }
    const std::string& getCalDesc() const { return calDesc_; }
    CICalendarComponentDB& getVEventDB() { return veventDB_; }
    CICalendarComponentDB& getVTimezoneDB() { return vtimezoneDB_; }
    // The store of a component kind; VEVENT's for any kind without one.
    CICalendarComponentDB& getStore(int32_t componentType);
    const CICalendarComponentDB& getStore(int32_t componentType) const;
    const std::vector<CICalendarUnknownComponent>& getUnknownComponents() const { return unknownComponents_; }
    CICalendarComponentRecordMap& getRecords() { return records_; }
    const CICalendarComponentRecordMap& getRecords() const { return records_; }

private:
    friend class CICalendarTimezoneStore;

    // A component read and the store it goes to.
    struct ReadComponent {
        std::unique_ptr<CICalendarComponent> component;
        CICalendarComponentDB* store;
    };
    // How reading ended: framing broke (reading stopped), the text ended outside a calendar
    // that was read whole, or it did not.
    enum class ReadEnd { kBroken, kComplete, kUnfinished };
    using Loaded = std::vector<std::pair<CICalendarComponentDB*, std::string>>;

    void setDefaultProperties();
    ReadEnd readText(std::istream& in, std::vector<ReadComponent>& read);
    // Puts the components read into their stores; the keys of those the stores took.
    static Loaded storeComponents(std::vector<ReadComponent>& read);
    void refreshZonedTimes(const Loaded& loaded);
    void writeComponents(std::ostream& out, std::string& text, CICalendarComponentDB& store, bool withPrivate);

    int32_t ref_;
    bool changed_ = false;
    // False for the calendars behind the time-zone store, which offer their VTIMEZONEs to none.
    bool sharesTimezones_ = true;
    std::string calName_;
    std::string calDesc_;
    CICalendarComponentDB veventDB_;
    CICalendarComponentDB vtodoDB_;
    CICalendarComponentDB vjournalDB_;
    CICalendarComponentDB vfreebusyDB_;
    CICalendarComponentDB vtimezoneDB_;
    CICalendarComponentRecordMap records_;
    std::vector<CICalendarUnknownComponent> unknownComponents_;
};

}  // namespace iCal
