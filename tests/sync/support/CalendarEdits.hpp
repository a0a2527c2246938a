#pragma once
// Edits of the stored calendar as a calendar client makes them between runs, and what the
// calendar shows on a day.
#include <functional>
#include <string>
#include <vector>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {

// Loads the stored calendar, lets `edit` change it and stores it again.
void editCalendar(SyncHome& home, const std::function<void(iCal::CICalendar&)>& edit);
// Adds the VEVENTs of the text (e.g. an overridden instance) to the stored calendar.
void addToStoredCalendar(SyncHome& home, const std::string& vevents);
// The single stored event with the summary, or null.
iCal::CICalendarVEvent* findBySummary(iCal::CICalendar& calendar, const std::string& summary);
// A client's change stamp: later than any the run writes, so the change is always seen.
void stampEdited(iCal::CICalendarVEvent& event);
// "summary@start" of every instance the calendar shows from that day's midnight (Tokyo) to the
// next, sorted.
std::vector<std::string> instancesOnDay(iCal::CICalendar& calendar, int dayOffset);
// A Tokyo wall time of a day around today, e.g. tokyoTime(3, "093000").
iCal::CICalendarDateTime tokyoTime(int dayOffset, const std::string& hhmmss);

}  // namespace synctest
