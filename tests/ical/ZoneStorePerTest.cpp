// Every test of this binary starts from an empty time-zone store and leaves it as it found it,
// so no test's offsets depend on the zones an earlier test of the same process read.
#include "support/ZoneStoreScope.hpp"

namespace {

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::ZoneStorePerTest);
    return true;
}();

}  // namespace
