#pragma once
// The text of one VEVENT, as a calendar client would store it, for the tests that feed calendars.
#include <string>

namespace testsupport {

// Values of the time properties, with what stands between the property name and the time:
// tokyo("20140310T090000") is ";TZID=Asia/Tokyo:20140310T090000".
inline std::string tokyo(const std::string& dateTime) { return ";TZID=Asia/Tokyo:" + dateTime; }
inline std::string utc(const std::string& dateTime) { return ":" + dateTime + "Z"; }
inline std::string floating(const std::string& dateTime) { return ":" + dateTime; }

// Lines in the order they are given, each ending in CRLF, between UID and DTSTAMP at the start
// and LAST-MODIFIED at the end. Both stamps are 20200101T000000Z unless changed or left out.
class VEventText {
public:
    explicit VEventText(const std::string& uid) : uid_(uid) {}

    VEventText& recurrenceId(const std::string& value) { return line("RECURRENCE-ID" + value); }
    VEventText& start(const std::string& value) { return line("DTSTART" + value); }
    VEventText& end(const std::string& value) { return line("DTEND" + value); }
    VEventText& rule(const std::string& rule) { return line("RRULE:" + rule); }
    VEventText& exdate(const std::string& value) { return line("EXDATE" + value); }
    VEventText& summary(const std::string& text) { return line("SUMMARY:" + text); }
    // Any property line as it stands; an empty one is left out.
    VEventText& line(const std::string& text) {
        if (!text.empty()) body_ += text + "\r\n";
        return *this;
    }
    // Lines that already end in CRLF, as they stand.
    VEventText& lines(const std::string& text) {
        body_ += text;
        return *this;
    }
    // An empty stamp leaves the property out.
    VEventText& stamp(const std::string& value) {
        stamp_ = value;
        return *this;
    }
    VEventText& lastModified(const std::string& value) {
        lastModified_ = value;
        return *this;
    }

    std::string text() const {
        std::string text = "BEGIN:VEVENT\r\nUID:" + uid_ + "\r\n";
        if (!stamp_.empty()) text += "DTSTAMP:" + stamp_ + "\r\n";
        text += body_;
        if (!lastModified_.empty()) text += "LAST-MODIFIED:" + lastModified_ + "\r\n";
        return text + "END:VEVENT\r\n";
    }

private:
    std::string uid_;
    std::string body_;
    std::string stamp_ = "20200101T000000Z";
    std::string lastModified_ = "20200101T000000Z";
};

// A VCALENDAR around VEVENT texts.
inline std::string calendarText(const std::string& vevents, const std::string& prodid = "-//vesk test//EN") {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:" + prodid + "\r\n" + vevents + "END:VCALENDAR\r\n";
}

}  // namespace testsupport
