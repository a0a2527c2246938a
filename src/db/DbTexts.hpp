#pragma once
// The data store's Japanese texts, as CP932 bytes. The UTF-8 originals live in DbTexts.cpp only.
#include <string>

namespace Orvy {
namespace DB {

struct DbTexts {
    std::string invalidArgument;  // a users id below 1 for the calendar row
    std::string moreThanOneRow;   // a second row where at most one may exist
};

// Converted on first use, then shared for the rest of the process.
const DbTexts& dbTexts();

}  // namespace DB
}  // namespace Orvy
