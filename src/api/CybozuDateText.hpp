#pragma once
// Conversions between the groupware's date, time and date-time texts ("2014-03-01T09:00:00",
// "2014-03-01", "09:00:00") and the compact local forms ("20140301T090000", "20140301", "090000").
// An empty input gives an empty text. Fields the input does not supply keep the current local
// time's values; a field that is not a number raises clx::bad_lexical_cast.
#include <string>

namespace Orvy {
namespace Entity {

std::string toCybozuDateTimeText(const std::string& localDateTime);
std::string toCybozuDateText(const std::string& localDate);
std::string toCybozuTimeText(const std::string& localTime);
// A text ending in "Z" becomes the wall time of UTC+9; "+09:00" and no suffix are read as they are.
std::string toLocalDateTimeText(const std::string& cybozuDateTime);
std::string toLocalDateText(const std::string& cybozuDate);
std::string toLocalTimeText(const std::string& cybozuTime);

}  // namespace Entity
}  // namespace Orvy
