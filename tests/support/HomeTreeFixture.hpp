#pragma once
// A temporary home tree for data-store tests: the service manager points at it for the fixture's
// lifetime, pauses of the retry rule are only counted, and vesk.ini can be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/Path.hpp"
#include "db/ServiceManager.hpp"
#include "platform/Sleeper.hpp"
#include "support/DbTempFolder.hpp"

namespace dbtest {

class HomeTreeFixture : public ::testing::Test {
protected:
    HomeTreeFixture()
        : previousHome_(Orvy::Service::serviceManager.getHomePath()),
          previousName_(Orvy::Service::serviceManager.getProgramName()) {
        Orvy::Service::serviceManager.setHomePath(home.path().string());
        Orvy::Service::serviceManager.setProgramName("vesk_dn.exe");
        previousSource_ = Orvy::DB::Path::setHomeSource([] { return Orvy::Service::serviceManager.getHomePath(); });
    }
    ~HomeTreeFixture() override {
        Orvy::DB::Path::setHomeSource(previousSource_);
        Orvy::Service::serviceManager.setHomePath(previousHome_);
        Orvy::Service::serviceManager.setProgramName(previousName_);
    }

    // A file below HOME/vesk.
    std::string veskFile(const std::string& relative) const { return (home.path() / "vesk" / relative).string(); }

    void writeIni(const std::string& text) {
        std::filesystem::create_directories(home.path() / "vesk" / "bin");
        frametest::writeFile(veskFile("bin/vesk.ini"), text);
    }

    DbTempFolder home;
    std::vector<unsigned int> pauses;
    platform::ScopedSleeper sleeper{[this](unsigned int ms) { pauses.push_back(ms); }};

private:
    std::string previousHome_;
    std::string previousName_;
    Orvy::DB::Path::HomeSource previousSource_;
};

}  // namespace dbtest
