/*
 * Tests of the exception types. Each case throws one type from a lambda and catches it as
 * std::exception. It then checks that what() gives only the type's text, and that getMessage()
 * adds ": " and the message after that text unless the message is empty. It also checks that
 * code() is 0 and whether the object is an OrvyException. A second test rethrows through a
 * base-class handler and checks that a copy of the caught object keeps its message and class name.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/Exception.hpp"

TEST(Exception, WhatIsTheTypeTextAndGetMessageTheLongForm) {
    struct Case {
        std::function<void()> raise;
        const char* what;
        const char* full;
        // Only the plain Exception case sets this false, since that type is not an OrvyException.
        bool isOrvy;
    };
    // The OperationException case has an empty message, so its long form has no ": " and ends at
    // the type text.
    const Case cases[] = {
        {[] { throw Orvy::Exception("m"); }, "Exception", "Exception: m", false},
        {[] { throw Orvy::OrvyException("m"); }, "OrvyException", "OrvyException: m", true},
        {[] { throw Orvy::OperationException(""); }, "Operation Exception", "Operation Exception", true},
        {[] { throw Orvy::ApplicationInitializeException("x"); }, "Application Initialize Exception",
         "Application Initialize Exception: x", true},
        {[] { throw Orvy::FromCalendarToCybozuException("x"); }, "From Calendar To Cybozu Exception",
         "From Calendar To Cybozu Exception: x", true},
        {[] { throw Orvy::FromCybozuToCalendarException("x"); }, "From Cybozu To Calendar Exception",
         "From Cybozu To Calendar Exception: x", true},
        {[] { throw Orvy::CalendarObjectException("bad"); }, "Calendar Object Exception",
         "Calendar Object Exception: bad", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.raise();
            // Reached only if raise returns. ADD_FAILURE, unlike an assertion, lets the loop go on
            // to the other cases.
            ADD_FAILURE() << "nothing was thrown";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.what);
            auto* orvy = dynamic_cast<const Orvy::Exception*>(&e);
            // An assertion here, because the lines after it dereference the pointer.
            ASSERT_NE(orvy, nullptr);
            EXPECT_EQ(orvy->getMessage(), c.full);
            EXPECT_EQ(orvy->code(), 0);
            EXPECT_EQ(dynamic_cast<const Orvy::OrvyException*>(&e) != nullptr, c.isOrvy) << c.what;
        }
    }
}

TEST(Exception, CopyKeepsDynamicClassAndMessage) {
    try {
        try {
            throw Orvy::CalendarObjectException("v");
        } catch (const Orvy::Exception&) {
            // A bare throw rethrows the same object, so the outer handler for the derived type
            // still matches after the inner one caught it by base reference.
            throw;
        }
    } catch (const Orvy::CalendarObjectException& e) {
        Orvy::CalendarObjectException copy(e);
        EXPECT_EQ(copy.getMessage(), "Calendar Object Exception: v");
        // Only a substring of className() is required.
        EXPECT_NE(copy.className().find("CalendarObjectException"), std::string::npos);
    }
}
