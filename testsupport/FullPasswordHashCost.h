#pragma once

#include "platform/PasswordHashCost.h"

namespace cafe::test {

// New hashes at the programs' full cost for the guard's life, in a test process that otherwise hashes cheaply.
class FullPasswordHashCost {
public:
    FullPasswordHashCost() : previous_(passwordHashCost()) { setPasswordHashCost(PasswordHashCost::Full); }
    ~FullPasswordHashCost() { setPasswordHashCost(previous_); }
    FullPasswordHashCost(const FullPasswordHashCost&) = delete;
    FullPasswordHashCost& operator=(const FullPasswordHashCost&) = delete;

private:
    PasswordHashCost previous_;
};

} // namespace cafe::test
