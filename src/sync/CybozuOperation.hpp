#pragma once
// The executor of the synchronisation engine: adds, changes and removes on the calendar side, on
// the groupware side and in the link rows, as the passes of the run decide. It works on the
// context the run hands it and never calls back into the run. It catches nothing; a refused
// groupware change ends the item with Orvy::OperationException.
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "api/CybozuProfiles.hpp"
#include "api/CybozuSchedule.hpp"
#include "api/CybozuSchedules.hpp"
#include "app/UserLog.hpp"
#include "db/Entities.hpp"
#include "db/UserService.hpp"
#include "ical/CICalendarDateTime.hpp"
#include "sync/OrvyDTO.hpp"
#include "sync/PairAction.hpp"
#include "sync/SyncContext.hpp"
#include "sync/UserLinks.hpp"

namespace iCal {
class CICalendarComponent;
class CICalendarVEvent;
}  // namespace iCal

namespace Orvy {

namespace API {
class CybozuAPIClient;
}

class CybozuToCalendarDTO;
class CalendarToCybozuDTO;

class CybozuOperation {
public:
    explicit CybozuOperation(const SyncContext& context);
    virtual ~CybozuOperation() = default;

    // The items of a pair a pass's action is carried out on.
    struct PairItems {
        std::string mapKey;
        std::string sid;
        std::vector<std::string> keys;  // the map keys linked to the SID
        std::vector<std::string> sids;  // the SIDs linked to the map key
        iCal::CICalendarVEvent* event;  // none when the event is gone
        Entity::CybozuSchedulePtr schedule;
    };
    // An unlink drops the links its action names and raises the failure of the side it acts on.
    void carryOut(const PairAction& action, const PairItems& items);

    // Link removal.
    void removeLinksOfSid(const std::string& sid);
    void removeLinksOfMapKey(const std::string& mapKey);
    // A schedule the run deleted itself leaves its pair: the key's own row turns to another
    // schedule of the key, or goes when there is none; the calendar is not touched.
    void removeLinksOfDeletedSid(const std::string& sid);

    // Calendar-side removals of the removal pass.
    void removeCalendar(const std::string& mapKey);
    void removeCalendars(const std::vector<std::string>& mapKeys);
    void removeCalendarByLink(const std::string& mapKey, const std::string& sid);
    void executeRemoveCalendar(const std::string& mapKey);
    void executeRemoveCalendarPart(const std::string& mapKey, const std::string& deleteDate);
    // The occurrence of the series the addition sent as a schedule starting at scheduleStart (a
    // link row's start: Tokyo wall time cut to the minute unit); false when none was.
    bool findSentOccurrence(iCal::CICalendarVEvent& event, const std::string& scheduleStart,
                            iCal::CICalendarDateTime& occurrence);

    // Groupware-side removals.
    CybozuRemoval removeCybozu(const std::string& sid);
    void removeCybozus(const std::vector<std::string>& sids);
    void removeCybozuByLink(const std::string& mapKey, const std::string& sid);
    CybozuRemoval executeRemoveCybozu(const std::string& sid);
    CybozuRemoval executeRemoveCybozuPart(const std::string& sid, const std::string& deleteDate);

    // Modifications of a pair of shape 1:1, 1:* or *:1.
    void modifyCalendar(const Entity::CybozuSchedulePtr& schedule, LinkCardinality shape);
    void executeModifyCalendar(CybozuToCalendarDTO& conversion);
    void modifyCybozu(iCal::CICalendarVEvent& event, LinkCardinality shape);
    // False when the change was not sent (the schedule lies outside the period): the pair's
    // link rows must then stay as they are, so the change is tried again.
    bool executeModifyCybozu(const std::string& sid, CalendarToCybozuDTO& conversion);
    // Rewrites the schedules of a divided event occurrence by occurrence; false when the event is
    // not divided or its occurrences and schedules no longer match.
    bool executeModifyCybozuDivided(iCal::CICalendarVEvent& event, const std::vector<std::string>& sids);
    // Deletes in the groupware the occurrences that the schedule in hand excludes and the stored
    // one does not yet.
    void syncExclusiveDatetimes(const Entity::CybozuSchedulePtr& schedule);
    // An unchanged pair whose series has excluded dates the groupware lacks is rewritten.
    void changeCybozuDeleteDate(iCal::CICalendarVEvent& event);
    // The update check of a divided series, as occurrenceCheck decides.
    void changeDesknetsDeleteDate(iCal::CICalendarVEvent& event);
    bool hasLinkWithStartTime(const iCal::CICalendarDateTime& start, const std::vector<std::string>& sids);
    // The start, as a link row holds it, of the schedule an occurrence at these times goes to the
    // groupware as: Tokyo wall time cut to the minute unit.
    std::string sentStartText(iCal::CICalendarVEvent& event, const iCal::CICalendarDateTime& start,
                              const iCal::CICalendarDateTime& end, int unit);
    // An outdated pair's schedule changed in the groupware: its texts and the days it excludes go
    // into the event; its days and times, an earlier mapping's, do not.
    void takeScheduleTexts(iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& schedule);

    // Checks before a request for the event: a CalendarObjectException when its times do not
    // read; with requireSendable also a FromCalendarToCybozuException when it is a divided
    // series with more schedules in the period than DIVIDED_SCHEDULE_LIMIT allows.
    static void requireUsableTiming(const iCal::CICalendarVEvent& event);
    void requireSendable(iCal::CICalendarVEvent& event);
    // Additions. A schedule comes to the calendar new, or as the changed occurrence of a divided
    // series whose slot was just excluded: that one is the occurrence moved, an event of its own,
    // even where it now stands at the very times of another occurrence of a series.
    enum class Arrival { kNew, kMovedOccurrence };
    void addCalendar(const Entity::CybozuSchedulePtr& schedule, const std::string& location,
                     Arrival arrival = Arrival::kNew);
    // Hands the new event to the calendar unless an existing event is adopted instead.
    void executeAddCalendar(CybozuToCalendarDTO& conversion, const std::string& location,
                            std::unique_ptr<iCal::CICalendarComponent>& owned, Arrival arrival = Arrival::kNew);
    void addCybozu(iCal::CICalendarVEvent& event);
    // Links the event (each occurrence of a divided one) to an equal unlinked schedule, whatever
    // the resynchronisation setting, and sends nothing: the schedules a run that ended early
    // added without recording them.
    void adoptCybozu(iCal::CICalendarVEvent& event);
    void addCybozuSchedules(iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& previous);
    void executeAddCybozu(CalendarToCybozuDTO& conversion, const Entity::CybozuSchedulePtr& previous);
    void copyCalendar(const std::vector<iCal::CICalendarComponent*>& components);
    // Month ends of a linked month-end repeat that came into the period since its events were
    // made get events of their own.
    void addCalendarOccurrences(const Entity::CybozuSchedulePtr& schedule);
    boost::shared_ptr<Entity::CybozuSystemProfile>& getSystemProfile();
    // The groupware's minute unit (event_reserve_unit); 0 without a system profile.
    int minuteUnit();

    // Link rows of a pair.
    void saveLink(const CalendarToCybozuDTO& conversion, PearKind pearKind);
    void saveLinkFromCybozu(const CybozuToCalendarDTO& conversion, PearKind pearKind);

    // Period tests and resynchronisation matching.
    bool withIn(const std::string& sid);
    bool withIn(const Entity::CybozuSchedulePtr& schedule);
    bool withIn(const iCal::CICalendarVEvent& event);
    // Whether the event is an overridden instance whose original slot (its RECURRENCE-ID) lies in
    // the period.
    bool isMovedFromPeriod(const iCal::CICalendarVEvent& event);
    std::string getResyncObject(iCal::CICalendarVEvent& out, const iCal::CICalendarVEvent& incoming);
    std::string getInclusionObject(iCal::CICalendarVEvent& out, const iCal::CICalendarVEvent& incoming);
    // The first unlinked equal schedule among the candidates (ascending id text).
    std::string getResyncSchedule(const Entity::CybozuSchedulePtr& target,
                                  const std::vector<Entity::CybozuSchedulePtr>& candidates,
                                  Entity::CybozuSchedulePtr& match);
    // The same over the schedules that may be equal to the conversion's target: the run's known
    // ones, or the groupware's answer for the target's span when that may lie beyond the fetched period.
    std::string findResyncSchedule(const CalendarToCybozuDTO& conversion, Entity::CybozuSchedulePtr& match);
    static bool isSameSchedule(const Entity::CybozuSchedule& candidate, const Entity::CybozuSchedule& target);

    // The notes a run commits before each groupware addition and change, and what the run after
    // one that ended early makes of them. A schedule is known again by the mark of what was sent
    // (the fields isSameSchedule compares, exclusions aside), never by what the event is now.
    static std::string sentMark(const Entity::CybozuSchedule& schedule);
    void noteSent(const char* kind, const std::string& id, const iCal::CICalendarVEvent& event,
                  const Entity::CybozuSchedule& target, PearKind pearKind);
    // Links the noted event (gone from the calendar or not) to the schedule its addition made; the
    // event's row holds the stamp the event had when sent. The schedule's row holds its version
    // only when that is known to be the program's own: else the schedule counts as changed.
    void linkNotedAddition(const Service::UserService::RunNote& note, const Entity::CybozuSchedule& schedule,
                           bool ownVersion);
    // Whether the schedule's link row takes its present version as the program's own: the schedule
    // holds what the noted change sent, the row does not know that version yet, and the schedule
    // excludes no day the event does not.
    bool takesNotedChange(const Service::UserService::RunNote& note, const Entity::CybozuSchedule& schedule);
    // The schedule's link row takes its present version and times.
    void settleNotedChange(const Entity::CybozuSchedule& schedule);
    // The event's row takes the stamp the event had when its change was sent, unless the event
    // sends something else now.
    void settleNotedStamp(const std::string& mapKey, const Service::UserService::RunNote& note,
                          const Entity::CybozuSchedule& schedule);
    bool stillSends(iCal::CICalendarVEvent& event, const Service::UserService::RunNote& note,
                    const Entity::CybozuSchedulePtr& base, ConversionMode mode);
    // Whether the repeat excludes a day the event does not: the user's edit of the schedule, which
    // no mark of what was sent can tell, as a run sends its exclusions by requests of their own.
    bool excludesMoreThan(iCal::CICalendarVEvent& event, const Entity::CybozuSchedule& schedule);

    // The schedule of a SID: false when the groupware says it is not there. When there is no
    // answer at all, or a fault that is not about the schedule, nothing is known about it: raises
    // Orvy::OperationException, so no caller can take that for a removal.
    bool fetchSchedule(const std::string& sid, Entity::CybozuSchedulePtr& schedule);
    // Whether the client's last failed lookup says that the schedule is not there.
    static bool saysScheduleIsGone(const API::CybozuAPIClient& client);
    // How the client's last operation failed, for the message of the exception that reports it:
    // " fault[code]", " not found" or " no answer".
    static std::string failureOf(const API::CybozuAPIClient& client);

private:
    void refuse(const PairAction& action, const PairItems& items);
    void removeOnCalendar(LinkCardinality shape, const PairItems& items);
    void removeOnCybozu(LinkCardinality shape, const PairItems& items);
    void changeCalendar(LinkCardinality shape, const PairItems& items);
    void changeCybozu(LinkCardinality shape, const PairItems& items);
    void checkPair(LinkCardinality shape, const PairItems& items);
    void resend(const PairAction& action, const PairItems& items);
    // The event added again after its schedule's removal, as addAfterRemoval says.
    void addAgain(ReAdd how, iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& previous);
    // The schedule of the SID, or, when it is gone, false after the event is added again.
    bool fetchOrAddCybozu(const std::string& sid, iCal::CICalendarVEvent& event, Entity::CybozuSchedulePtr& fetched);
    // A link row whose pear is gone is pointed at another of the given pear ids, else removed.
    void repointLinkRow(DB::CalendarLink& row, const std::string& goneId, const DB::IdList& pearIds);
    void saveLinkRows(const iCal::CICalendarVEvent& event, const Entity::CybozuSchedule& schedule, PearKind pearKind,
                      bool fromCybozu);
    iCal::CICalendarVEvent* findEvent(const std::string& mapKey) const;
    void info(const std::string& text) const;
    void debug(const std::string& text) const;
    void trace(const std::string& text) const;
    void warn(const std::string& text) const;
    void error(const std::string& text) const;

    SyncContext context;
    UserLog userLog;
    UserLinks links;
    bool adoptOnly = false;
    boost::shared_ptr<Entity::CybozuSystemProfile> systemProfile;
};

}  // namespace Orvy
