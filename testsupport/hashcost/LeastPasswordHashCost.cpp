#include "platform/PasswordHashCost.h"

// Linked into every test program (cafe_test_program): its fixtures and the engines under test hash passwords by
// the hundred, and at full cost these hashes were most of a loaded test run's time. Tests of the full cost take
// it back with FullPasswordHashCost.
namespace {

[[maybe_unused]] const bool lowered = [] {
    cafe::setPasswordHashCost(cafe::PasswordHashCost::LeastForTests);
    return true;
}();

} // namespace
