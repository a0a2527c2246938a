#pragma once
// The way to a user's rows: users, user, credentials, calendar and link rows. Every operation but
// the access-object getters holds the service's mutex; writes run in one transaction each.
#include <string>
#include <vector>

#include "db/AbstractBaseService.hpp"
#include "db/AuthDAO.hpp"
#include "db/CalendarDAO.hpp"
#include "db/CalendarLinkDAO.hpp"
#include "db/DesknetsUserDAO.hpp"
#include "db/Entities.hpp"
#include "db/UserDAO.hpp"
#include "db/UsersDAO.hpp"

namespace Orvy {
namespace Service {

class UserService : public AbstractBaseService {
public:
    // The settings key of the key string that stored passwords are deciphered with.
    static constexpr char kPasswordKeySetting[] = "PASSWORD_KEY";

    DB::UsersListPtr getAllUsers();
    // An id below 1 raises SelectException "ID IS NULL".
    DB::UsersPtr getUsers(int usersId);
    // Inserts when the id is below 1, otherwise updates status and trigger.
    void saveUsers(const DB::Users& users);

    DB::UserPtr getUser(int usersId);
    // Password in clear text; without a row, an entity with id 0 and the asked users id.
    DB::DesknetsUserPtr getDesknetsUser(int usersId);
    DB::CalendarPtr getCalendar(int usersId);
    // Nothing happens for users_id 0; an id other than 0 updates, else a row is inserted.
    void saveCalendar(const DB::Calendar& calendar);

    // A synchronisation run's writes to the user's link rows and the calendar row it stores at its
    // end commit together (the calendar file is attached to the link file's connection), so a run
    // that ends early at any point leaves both as they were before it. A mark row committed at
    // the start and cleared by the final commit tells the next run; beginRun returns true when
    // the user's previous run ended early.
    bool beginRun(int usersId);
    // Stores the calendar row in the run's transaction and commits the run. A run that failed
    // with its noted groupware changes kept leaves its mark as a run that ended early does, so
    // that the next run settles them.
    void commitRun(const DB::Calendar& calendar, bool notesKept);
    // Undoes the run's link-row writes when its calendar row cannot be stored; never raises.
    void abandonRun();

    // The groupware changes a run is about to make, each committed before its request is sent, in a
    // file of their own beside the link file (the run's transaction holds the link file until it
    // ends). They let the run after one that ended early tell the schedules that run added or
    // deleted from the user's. Rows of the link table's shape, of a type no link query asks for:
    // link_id the map key (an addition) or the SID (a deletion), pear_id the kind.
    // A change of a schedule is noted too (link_id the SID), so that the next run can tell the
    // groupware's version of it for the program's own.
    static constexpr char kIntentAdd[] = "ADD";
    static constexpr char kIntentDelete[] = "DELETE";
    static constexpr char kIntentChange[] = "CHANGE";
    // What an addition or a change sent, kept in columns the table already has, so that files
    // written before hold the same rows (their notes read with these texts empty): update_tz the
    // event's LAST-MODIFIED as sent, start_tz the mark of the schedule sent (see
    // CybozuOperation::sentMark), end_tz the pair's kind, pear_type the event's map key (a change's
    // SID alone does not say which event it was sent for when its pair went with the run).
    struct RunNote {
        std::string id;
        std::string stamp;
        std::string sent;
        std::string pearType;
        std::string mapKey;
    };
    void noteRunIntent(int usersId, const std::string& kind, const std::string& id);
    void noteRunIntent(int usersId, const std::string& kind, const RunNote& note);
    // The ids noted with that kind, in the order noted; none when the file does not exist.
    DB::IdList getRunIntents(int usersId, const std::string& kind);
    std::vector<RunNote> getRunNotes(int usersId, const std::string& kind);
    // Empties the notes once a run has finished its passes; writes nothing when there are none.
    void clearRunIntents(int usersId);
    // Whether any note stands; and all of them emptied, however they came (notes no run mark
    // vouches for are stale: a run of an earlier version may have cleared only the kinds it knew).
    bool hasRunNotes(int usersId);
    int discardRunNotes(int usersId);

    // True when the user has link rows of either side (a calendar was stored and synchronised).
    bool hasLinks(int usersId);
    DB::CalendarLinkPtr getCalendarLinkByLinkId(int usersId, const std::string& type, const std::string& linkId);
    DB::CalendarLinkListPtr getCalendarLinkByPearId(int usersId, const std::string& type, const std::string& pearId);
    void saveCalendarLink(const DB::CalendarLink& link);
    void removeCalendarLink(int usersId, int id);
    void removeCalendarLinkByLinkId(const std::string& linkId, int usersId, const std::string& type);
    void removeCalendarLinkByPearId(const std::string& pearId, int usersId, const std::string& type);
    void removeCalendarLinksByLinkIds(const DB::IdList& linkIds, int usersId, const std::string& type);
    void removeCalendarLinksByPearIds(const DB::IdList& pearIds, int usersId, const std::string& type);

    // The access objects pointed at the user's files; no lock taken.
    DB::UserDAO& getUserDAO(int usersId);
    DB::DesknetsUserDAO& getDesknetsUserDAO(int usersId);
    DB::CalendarDAO& getCalendarDAO(int usersId);
    DB::CalendarLinkDAO& getCalendarLinkDAO(int usersId);

private:
    // Where an access object was last pointed; working a path out checks (and makes) its folders,
    // which is skipped while the object is still open on the same file of the same home.
    struct PathMemo {
        std::string home;
        int usersId = 0;
        std::string path;
    };
    // `prepare` runs before the object is pointed at the file anew.
    template <class Dao, class Prepare>
    Dao& pointAt(Dao& dao, PathMemo& memo, int code, int usersId, Prepare prepare);
    // Whether the user's calendar row is stored; a missing calendar file is not made for asking.
    bool calendarStored(int usersId);
    void detachRunCalendar();

    DB::CalendarLinkDAO* runIntentDAO(int usersId, bool create);

    int runUsersId_ = 0;         // the user whose run is open, 0 when none
    bool intentsNoted_ = false;  // notes may stand in the intent file since it was last emptied
    DB::UsersDAO usersDAO_;
    DB::UserDAO userDAO_;
    DB::AuthDAO authDAO_;
    DB::DesknetsUserDAO desknetsUserDAO_;
    DB::CalendarDAO calendarDAO_;
    DB::CalendarLinkDAO calendarLinkDAO_;
    PathMemo calendarPath_;
    PathMemo calendarLinkPath_;
    DB::CalendarLinkDAO runIntentDAO_;
};

}  // namespace Service
}  // namespace Orvy
