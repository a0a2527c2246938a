/*
 * Converts a calendar row to and from its two stored texts. loadCalendarCache parses the iCalendar
 * data and then replaces the calendar's change records with those read from the XML cache, and
 * saveCalendarCache writes both texts back. The record XML goes through a Boost property tree:
 * each record is an element whose attributes hold the map key, the action name, UID, sequence,
 * RID, RURL and ETag. The two action functions map action numbers to names and back.
 */
#include "sync/CalendarRowText.hpp"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <sstream>

#include "app/Exception.hpp"
#include "ical/CICalendar.hpp"

namespace Orvy {
namespace {

namespace pt = boost::property_tree;

const char kAdded[] = "added";
const char kChanged[] = "changed";
const char kRemoved[] = "removed";
const char kRemovedAdded[] = "removedAdded";
const char kRecordListPath[] = "calendarCache.recordList";

// The reader's own children for attributes, comments and text: not elements.
bool isXmlPseudoChild(const std::string& name) { return name.size() > 4 && name.compare(0, 4, "<xml") == 0; }

}  // namespace

std::string recordActionToText(int32_t action) {
    switch (action) {
        case iCal::CICalendarComponentRecord::kAdded: return kAdded;
        case iCal::CICalendarComponentRecord::kChanged: return kChanged;
        case iCal::CICalendarComponentRecord::kRemoved: return kRemoved;
        case iCal::CICalendarComponentRecord::kRemovedAdded: return kRemovedAdded;
        default: return std::string();
    }
}

// Any unknown text, the empty one included, reads as kRemovedAdded. So an unknown number written
// as the empty text comes back as kRemovedAdded, not as itself.
int32_t recordActionFromText(const std::string& text) {
    if (text == kAdded) return iCal::CICalendarComponentRecord::kAdded;
    if (text == kChanged) return iCal::CICalendarComponentRecord::kChanged;
    if (text == kRemoved) return iCal::CICalendarComponentRecord::kRemoved;
    return iCal::CICalendarComponentRecord::kRemovedAdded;
}

std::string writeRecordXml(const iCal::CICalendarComponentRecordMap& records) {
    pt::ptree tree;
    // Adding by the dotted path creates the calendarCache element with a recordList child, and all
    // records go under that child.
    pt::ptree& list = tree.add(kRecordListPath, std::string());
    for (const auto& entry : records) {
        const iCal::CICalendarComponentRecord& record = entry.second;
        // Each entry becomes an empty record element whose values all sit in its <xmlattr> child,
        // which the writer emits as attributes in this order.
        pt::ptree& attributes = list.add("record", std::string()).add_child("<xmlattr>", pt::ptree());
        attributes.add("key", entry.first);
        attributes.add("action", recordActionToText(record.getAction()));
        attributes.add("uid", record.getUID());
        attributes.add("seq", record.getSeq());
        attributes.add("rid", record.getRid());
        attributes.add("rurl", record.getRURL());
        attributes.add("etag", record.getETag());
    }
    std::ostringstream out;
    pt::write_xml(out, tree, pt::xml_writer_settings<std::string>());
    return out.str();
}

void readRecordXml(const std::string& cache, iCal::CICalendarComponentRecordMap& records) {
    std::istringstream in(cache);
    pt::ptree tree;
    // read_xml throws before the records are cleared, so a malformed document leaves them as they
    // were.
    pt::read_xml(in, tree);
    records.clear();
    // get_child throws when the path is missing, and by then the records have already been
    // cleared.
    for (const auto& child : tree.get_child(kRecordListPath)) {
        // Every real child element counts as a record, whatever its name; only the reader's
        // pseudo-children are skipped.
        if (isXmlPseudoChild(child.first)) continue;
        const pt::ptree& attributes = child.second.get_child("<xmlattr>");
        const std::string key = attributes.get<std::string>("key");
        // emplace does not replace an existing key, so the first record read under a key is the
        // one kept.
        records.emplace(
            key, iCal::CICalendarComponentRecord(
                     recordActionFromText(attributes.get<std::string>("action")), attributes.get<std::string>("uid"),
                     attributes.get<int32_t>("seq"), attributes.get<std::string>("rid"),
                     attributes.get<std::string>("rurl"), attributes.get<std::string>("etag")));
    }
}

void loadCalendarCache(const std::string& data, const std::string& cache, iCal::CICalendar& calendar) {
    // Empty data leaves the calendar and its records untouched, even when the cache text is not
    // empty.
    if (data.empty()) return;
    std::istringstream in(data);
    if (!calendar.parse(in)) {
        throw CalendarObjectException(
            "the calendar text of the calendar row does not read as a whole calendar; the row is left as stored");
    }
    // With an empty cache, the records keep whatever the parse left in them.
    if (cache.empty()) return;
    readRecordXml(cache, calendar.getRecords());
}

void saveCalendarCache(iCal::CICalendar& calendar, std::string& data, std::string& cache) {
    std::ostringstream out;
    calendar.writeTo(out, true);
    data = out.str();
    cache = writeRecordXml(calendar.getRecords());
}

}  // namespace Orvy
