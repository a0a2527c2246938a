#pragma once
// Date-time texts to and from the C library's broken-down time. The arithmetic treats the record
// as a wall-clock time: it never shifts by an hour where the process zone has daylight saving.
#include <ctime>
#include <string>

namespace clx {

// Reads `input` by a strptime-like format (letters aAbByYmdeHkMSjuw, optional widths such as
// "%4Y", "%F" and "%T" expanded once each) into `record`. Fields the format does not name, or
// that the input stops short of, keep the caller's values; the result is normalised (a day 32
// becomes the first of the next month). A field that is not a number throws bad_lexical_cast.
void parseDateTime(const char* format, const char* input, std::tm* record);

}  // namespace clx

namespace Orvy {

// Moves the record by a number of seconds of wall-clock time.
void addSeconds(std::tm& record, int seconds);

// strftime into a 1024-byte buffer; an empty or too long result throws std::runtime_error
// "temporary buffer is overflow".
std::string formatTime(const std::tm& record, const std::string& format);

}  // namespace Orvy
