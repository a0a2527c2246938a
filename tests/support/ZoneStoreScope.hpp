#pragma once
// The time-zone store keeps the first VTIMEZONE read for a TZID for the rest of the process, so
// a test that parses zones or asks for offsets would depend on the tests run before it in the
// same process. Held for the length of a test, this gives it an empty store (as a fresh process
// has) and puts the store back as it was found.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ical/CICalendarComponent.hpp"
#include "ical/CICalendarTimezoneStore.hpp"

namespace testsupport {

class ZoneStoreScope {
public:
    ZoneStoreScope() : saved_(iCal::CICalendarTimezoneStore::takeTimezones()) {}
    ~ZoneStoreScope() { iCal::CICalendarTimezoneStore::putBackTimezones(std::move(saved_)); }
    ZoneStoreScope(const ZoneStoreScope&) = delete;
    ZoneStoreScope& operator=(const ZoneStoreScope&) = delete;

private:
    std::vector<std::unique_ptr<iCal::CICalendarComponent>> saved_;
};

// Gives every test of a binary its own store: appended to the binary's listeners, it begins a
// scope before each test's fixture is made and ends it after the fixture is gone. A zone offered
// in SetUpTestSuite is therefore gone again by the time a test runs: offer it in SetUp.
class ZoneStorePerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { scope_.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override { scope_.reset(); }

private:
    std::optional<ZoneStoreScope> scope_;
};

}  // namespace testsupport
