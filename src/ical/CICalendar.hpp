#pragma once
// The VCALENDAR: calendar properties, the component stores, a reference number through which
// its components find it, reading from and writing to iCalendar text.
//
// Built so far for the recurrence and time-zone code: VEVENT and VTIMEZONE (with STANDARD and
// DAYLIGHT) are read as components; the other kinds, the change records and the editing
// operations come with the rest of the components.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "ical/CICalendarComponentBase.hpp"
#include "ical/CICalendarComponentDB.hpp"
#include "ical/CICalendarComponentExpanded.hpp"

namespace iCal {

class CICalendarComponent;
class CICalendarPeriod;

class CICalendar : public CICalendarComponentBase {
public:
    CICalendar();
    CICalendar(const CICalendar&) = delete;
    CICalendar& operator=(const CICalendar&) = delete;
    ~CICalendar() override;

    // The registered calendar with that reference number, or null.
    static CICalendar* getCalendar(int32_t ref);

    // Reads one or more VCALENDARs into this calendar; true when "BEGIN:VCALENDAR" was met and no
    // VERSION or CALSCALE was refused. Offers the VTIMEZONEs read to the time-zone store.
    bool parse(std::istream& in);
    void finishLoading() override;
    void writeTo(std::ostream& out, bool withPrivate) override;

    // Every instance of every VEVENT within the period, appended and then sorted (stably) by
    // the instance order.
    void getExpandedVEvents(const CICalendarPeriod& period, std::vector<CICalendarComponentExpandedShared>& out);

    CICalendarComponent* findComponent(const std::string& key) const;

    int32_t getRef() const { return ref_; }
    bool isChanged() const { return changed_; }
    void setChanged() { changed_ = true; }
    CICalendarComponentDB& getVEventDB() { return veventDB_; }
    CICalendarComponentDB& getVTimezoneDB() { return vtimezoneDB_; }
    const CICalendarComponentDB& getVTimezoneDB() const { return vtimezoneDB_; }

private:
    friend class CICalendarTimezoneStore;

    void setDefaultProperties();
    CICalendarComponentDB& storeOf(int32_t componentType);

    int32_t ref_;
    bool changed_ = false;
    // False for the calendars of the time-zone store: they do not offer their VTIMEZONEs.
    bool sharesTimezones_ = true;
    std::string calName_;
    std::string calDesc_;
    CICalendarComponentDB veventDB_;
    CICalendarComponentDB vtodoDB_;
    CICalendarComponentDB vjournalDB_;
    CICalendarComponentDB vfreebusyDB_;
    CICalendarComponentDB vtimezoneDB_;
};

}  // namespace iCal
