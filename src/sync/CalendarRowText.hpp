#pragma once
// The two texts of a user's calendar row: `data`, the calendar as iCalendar text, and `cache`,
// its change records as XML.
#include <cstdint>
#include <string>

#include "ical/CICalendarComponentRecord.hpp"

namespace iCal {
class CICalendar;
}

namespace Orvy {

// "added", "changed", "removed", "removedAdded"; the empty text for any other number.
std::string recordActionToText(int32_t action);
// Every text but the first three names reads as removedAdded (8).
int32_t recordActionFromText(const std::string& text);

// The cache document: declaration, line feed, calendarCache/recordList with one record element
// per entry in key order.
std::string writeRecordXml(const iCal::CICalendarComponentRecordMap& records);
// Replaces the records by those of the document; a key met twice keeps its first record.
// Throws the property-tree exceptions for a document that is not well formed (records left
// alone) or lacks an element or attribute (records emptied).
void readRecordXml(const std::string& cache, iCal::CICalendarComponentRecordMap& records);

// Fills the calendar from the row. An empty data text loads nothing. Data that does not read as
// a whole calendar throws Orvy::CalendarObjectException: storing the calendar back after a
// partial read would lose the events that were not read.
void loadCalendarCache(const std::string& data, const std::string& cache, iCal::CICalendar& calendar);
// The row's texts of the calendar, private RURL and ETAG values included.
void saveCalendarCache(iCal::CICalendar& calendar, std::string& data, std::string& cache);

}  // namespace Orvy
