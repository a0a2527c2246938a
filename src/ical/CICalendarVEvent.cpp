#include "ical/CICalendarVEvent.hpp"

namespace iCal {

void CICalendarVEvent::finishLoading() {
    CICalendarComponentRecur::finishLoading();
    std::string status;
    if (!loadText("STATUS", status)) return;
    if (status == "TENTATIVE") status_ = STATUS_TENTATIVE;
    if (status == "CONFIRMED") status_ = STATUS_CONFIRMED;
    if (status == "CANCELLED") status_ = STATUS_CANCELLED;
}

}  // namespace iCal
