#pragma once
// Local times of Berlin and New York around today as the Tokyo wall times the groupware holds,
// by the zones' own rules, for the tests of zoned series.
#include <string>

#include "support/ZoneTexts.hpp"

namespace synctest {

using testsupport::kBerlin;
using testsupport::kNewYork;

// Hours east of UTC of a morning or evening local time on that day ("YYYYMMDD"), by the rules of
// the zones above.
int offsetHours(const std::string& zone, const std::string& yyyymmdd);
// "YYYY-MM-DDTHH:MM:SS" of the Tokyo wall time of a local time of the zone on a day around today.
std::string tokyoText(const std::string& zone, int day, int hour, int minute = 0);
// Weekday (0 Sunday) of a day around today.
int weekdayOf(int day);
std::string twoDigits(int n);

}  // namespace synctest
