#pragma once
// One user's link rows: each synchronised pair is a calendar row (link_id the event's map key) and a
// groupware row (link_id the SID), each naming the other side's id as its pear. Every call takes
// the user service's mutex for its own duration.
#include <string>
#include <vector>

#include "db/Entities.hpp"
#include "db/LinkKinds.hpp"
#include "ical/CICalendarDateTime.hpp"

namespace Orvy {

using DB::LinkSide;
using DB::PearKind;

class UserLinks {
public:
    explicit UserLinks(int usersId) : usersId_(usersId) {}
    int usersId() const { return usersId_; }

    // The row of that side whose link_id is the id; an entity with id 0 when there is none.
    DB::CalendarLinkPtr row(LinkSide side, const std::string& id) const;
    // The rows of that side that name the id as their pear.
    DB::CalendarLinkListPtr rowsNaming(LinkSide side, const std::string& pearId) const;
    // The distinct link ids of the side's rows.
    std::vector<std::string> linkIds(LinkSide side) const;
    // The ids of the other side paired with an id of this side, by either row of the pair.
    DB::IdList pairedWith(LinkSide side, const std::string& id) const;
    DB::IdList keysOfSid(const std::string& sid) const { return pairedWith(LinkSide::kCybozu, sid); }
    DB::IdList sidsOfKey(const std::string& mapKey) const { return pairedWith(LinkSide::kCalendar, mapKey); }
    // The time the side's row kept from the last run; an empty value without one.
    iCal::CICalendarDateTime linkTime(LinkSide side, const std::string& id) const;
    // Whether a groupware row of one of the SIDs has exactly that start text.
    bool hasSidStartingAt(const DB::IdList& sids, const std::string& startText) const;
    // No row of the item's side keeps it and no row of the other side names it. A divided item
    // other than the last one written is linked by its own row only, so both are asked.
    bool isUnlinked(LinkSide side, const std::string& id) const;

    // Inserts a row with id 0, updates any other; a row without users_id is not written.
    void save(const DB::CalendarLink& row) const;
    void remove(int rowId) const;
    // The side's rows of the id; the other side's rows that name the ids.
    void removeRowOf(LinkSide side, const std::string& id) const;
    // Both rows of every pair of each id (of that side), with a trace line naming the pairs.
    void removePairsOf(LinkSide side, const DB::IdList& ids) const;
    void removeLinksOfSid(const std::string& sid) const;
    void removeLinksOfMapKey(const std::string& mapKey) const;
    void removeLinksOfSids(const DB::IdList& sids) const { removePairsOf(LinkSide::kCybozu, sids); }
    void removeLinksOfMapKeys(const DB::IdList& mapKeys) const { removePairsOf(LinkSide::kCalendar, mapKeys); }

private:
    int usersId_;
};

}  // namespace Orvy
