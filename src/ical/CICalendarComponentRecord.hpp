#pragma once
// What happened to one component since the records were last cleared: its identity when the
// record was made and one merged action. The records travel with the calendar row.
#include <cstdint>
#include <map>
#include <string>

namespace iCal {

class CICalendarComponent;

class CICalendarComponentRecord {
public:
    enum Action : int32_t { kAdded = 1, kChanged = 2, kRemoved = 4, kRemovedAdded = 8 };

    CICalendarComponentRecord() = default;
    // Identity taken from the component; rid stays empty.
    CICalendarComponentRecord(const CICalendarComponent& component, int32_t action);
    CICalendarComponentRecord(int32_t action, const std::string& uid, int32_t seq, const std::string& rid,
                              const std::string& rurl, const std::string& etag);
    CICalendarComponentRecord(const CICalendarComponentRecord&) = default;
    CICalendarComponentRecord& operator=(const CICalendarComponentRecord&) = default;
    virtual ~CICalendarComponentRecord() = default;

    // The action that a held record takes when another change of its component comes in.
    // Only a re-added overridden instance turns "removed" back into "changed" (and
    // "removedAdded" into "added"): its key names the same occurrence of a series that lives on.
    static int32_t mergeAction(int32_t held, int32_t incoming, bool overriddenInstance);

    int32_t getAction() const { return action_; }
    void setAction(int32_t action) { action_ = action; }
    const std::string& getUID() const { return uid_; }
    int32_t getSeq() const { return seq_; }
    const std::string& getRid() const { return rid_; }
    const std::string& getRURL() const { return rurl_; }
    const std::string& getETag() const { return etag_; }

private:
    int32_t action_ = kAdded;
    std::string uid_;
    int32_t seq_ = 0;
    std::string rid_;
    std::string rurl_;
    std::string etag_;
};

// Keyed by the component's map key, in byte order.
using CICalendarComponentRecordMap = std::map<std::string, CICalendarComponentRecord>;

}  // namespace iCal
