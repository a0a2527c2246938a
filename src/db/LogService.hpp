#pragma once
// Writes the log-table rows that users and administrators have to see: one monthly file per user
// (and "system" for user id 0), with the previous month's file of the same user attached.
#include <string>

#include "db/AbstractBaseService.hpp"
#include "db/LogDAO.hpp"

namespace Orvy {
namespace Service {

class LogService : public AbstractBaseService {
public:
    static constexpr int kWarningLevel = 40;
    static constexpr int kErrorLevel = 50;
    // The type of every row this program writes.
    static constexpr int kBatchType = 30;

    void warning(const std::string& code, const std::string& message, int userId, int type);
    void error(const std::string& code, const std::string& message, int userId, int type);
    void write(int level, const std::string& code, const std::string& message, int userId, int type);

    // error() for handlers that must go on: a row that cannot be written costs an ERROR line only.
    void errorNoThrow(const std::string& code, const std::string& message, int userId, int type);

    // The eight-digit code of a row from its pieces: "11", "10", "1000" give "11101000".
    static std::string makeCode(const std::string& kind, const std::string& origin, const std::string& place);

    // The codes of the rows the frame writes: a failure that reaches the entry point, and a failed
    // user step (missing credentials, a damaged calendar file, a run that ends in an error).
    static const std::string kEntryPointCode;  // "11101000"
    static const std::string kUserStepCode;    // "11101001"

    // The place of a failed pass item, the last piece of its code ("11" + "00" + place).
    static constexpr char kPlaceAddCalendar[] = "0011";
    static constexpr char kPlaceModifyCalendar[] = "0012";
    static constexpr char kPlaceRemoveCalendar[] = "0013";
    static constexpr char kPlaceUpdateCheck[] = "0014";
    static constexpr char kPlaceAddCybozu[] = "0021";
    static constexpr char kPlaceModifyCybozu[] = "0022";
    static constexpr char kPlaceRemoveCybozu[] = "0026";
    // The code of a failed pass item at one of the places above.
    static std::string passItemCode(const std::string& place);

    // The access object pointed at the user's file of this month (switches only for another user id).
    DB::LogDAO& getLogDAO(int userId);

private:
    DB::LogDAO logDAO_;
    int currentUserId_ = -1;
};

}  // namespace Service
}  // namespace Orvy
