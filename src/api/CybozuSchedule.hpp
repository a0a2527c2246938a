#pragma once
// One groupware schedule as the system sees it, with its "schedule_event" XML in both directions.
// Texts are held as the groupware sends them (UTF-8).
#include <list>
#include <string>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Element.h>
#include <boost/shared_ptr.hpp>

namespace Poco {
namespace XML {
class Document;
}  // namespace XML
}  // namespace Poco

namespace Orvy {
namespace API {
class XmlElement;
}  // namespace API
}  // namespace Orvy

namespace iCal {
class CICalendarDateTime;
}

namespace Orvy {
namespace Entity {

class CybozuSchedule {
public:
    struct Member {
        // Values of type.
        static constexpr int kUser = 1;
        static constexpr int kOrganization = 2;
        static constexpr int kFacility = 3;

        int type = 0;
        std::string id;
        std::string order;
    };

    struct Customer {
        std::string name;
        std::string zipcode;
        std::string address;
        std::string map;
        std::string route;
        std::string route_time;
        std::string route_fare;
        std::string phone;
    };

    struct RepeatInfo {
        struct Condition {
            std::string type;
            std::string start_date;
            std::string end_date;
            std::string start_time;
            std::string end_time;
            std::string day;
            std::string week;

            std::string getStartDate() const;
            std::string getEndDate() const;
            std::string getStartTime() const;
            std::string getEndTime() const;
            void setEndDate(const std::string& localDate);
            void setStartTime(const std::string& localTime);
            void setEndTime(const std::string& localTime);
            bool isWeekly() const;
            bool isMonthly() const;
        };

        // One day of a repeat that does not take place.
        struct ExclusiveDatetime {
            std::string start;
            std::string end;

            std::string getStart() const;
            std::string getEnd() const;
        };

        boost::shared_ptr<Condition> condition;
        std::list<boost::shared_ptr<ExclusiveDatetime>> exclusiveDatetimes;

        // Excludes the whole day (UTC+9 wall time) of one calendar EXDATE value.
        void addExclusiveDay(iCal::CICalendarDateTime value);
    };

    struct DateTime {
        std::string start;
        std::string end;
        std::string facility_id;

        std::string getStart() const;
        std::string getEnd() const;
    };

    struct Date {
        std::string start;
        std::string end;

        std::string getStart() const;
        std::string getEnd() const;
    };

    struct Follow {
        std::string id;
        std::string version;
        std::string text;
        std::string user_id;
        std::string name;
        std::string date;

        std::string getDate() const;
    };

    std::string id = "-1";
    std::string event_type;
    std::string version = "-1";
    std::string public_type;
    std::string plan;
    std::string detail;
    std::string description;
    std::string timezone;
    bool allday = false;
    bool start_only = false;
    std::list<boost::shared_ptr<Member>> members;
    boost::shared_ptr<Customer> customer;
    boost::shared_ptr<RepeatInfo> repeat_info;
    std::list<boost::shared_ptr<DateTime>> datetimes;
    std::list<boost::shared_ptr<Date>> dates;
    std::list<boost::shared_ptr<Follow>> follows;

    // The "schedule_event" element of the schedule, not yet appended anywhere.
    static Poco::AutoPtr<Poco::XML::Element> toXml(Poco::XML::Document* document, const CybozuSchedule& schedule);
    static boost::shared_ptr<CybozuSchedule> fromXml(const API::XmlElement* element);

    boost::shared_ptr<CybozuSchedule> clone() const;
    // Whether every field, down to the last list entry, is as in the other schedule.
    bool sameAs(const CybozuSchedule& other) const;
    bool isRepeat() const { return event_type == "repeat"; }
    bool isTemporary() const { return event_type == "temporary"; }
    std::string toLogLine(bool withDetails) const;
};

typedef boost::shared_ptr<CybozuSchedule> CybozuSchedulePtr;

}  // namespace Entity
}  // namespace Orvy
