/*
 * Defines a base exception holding a message and a code, and a macro that derives named
 * subclasses. The subclasses differ only in the type text that name(), and so what(), return.
 */
#pragma once
// The system's own exception family. what() answers the fixed type text; getMessage() the long form.
#include <exception>
#include <string>

namespace Orvy {

class Exception : public std::exception {
public:
    // No member shown sets code_ after this, so code() answers 0.
    explicit Exception(const std::string& message = std::string()) : message_(message), code_(0) {}
    ~Exception() override = default;

    // The message is not part of what(); callers that need it use getMessage() or message().
    const char* what() const noexcept override { return name(); }
    virtual const char* name() const noexcept { return "Exception"; }
    virtual std::string className() const;

    // The type text, and ": " with the message when there is one.
    std::string getMessage() const;
    const std::string& message() const { return message_; }
    int code() const { return code_; }

private:
    std::string message_;
    int code_;
};

// Each generated class forwards the message to Base; the #undef below keeps the macro out of every
// includer.
#define ORVY_DECLARE_EXCEPTION(Class, Base, Text)                                     \
    class Class : public Base {                                                       \
    public:                                                                           \
        explicit Class(const std::string& message = std::string()) : Base(message) {} \
        const char* name() const noexcept override { return Text; }                   \
    };

// The other five derive from OrvyException, so one handler for it catches all of them.
ORVY_DECLARE_EXCEPTION(OrvyException, Exception, "OrvyException")
ORVY_DECLARE_EXCEPTION(OperationException, OrvyException, "Operation Exception")
ORVY_DECLARE_EXCEPTION(ApplicationInitializeException, OrvyException, "Application Initialize Exception")
ORVY_DECLARE_EXCEPTION(FromCalendarToCybozuException, OrvyException, "From Calendar To Cybozu Exception")
ORVY_DECLARE_EXCEPTION(FromCybozuToCalendarException, OrvyException, "From Cybozu To Calendar Exception")
ORVY_DECLARE_EXCEPTION(CalendarObjectException, OrvyException, "Calendar Object Exception")

#undef ORVY_DECLARE_EXCEPTION

}  // namespace Orvy
