#pragma once

namespace cafe {

// What one new argon2id hash costs. The programs always pay the full cost. Only a test program lowers it, through
// testsupport/hashcost (linked into every test program and nothing else); check-layers.sh keeps this header out of
// the programs. Verifying reads the cost from the stored hash, so hashes of either cost verify in any process.
enum class PasswordHashCost {
    Full,
    // The least libsodium takes: for tests that store or log in with passwords by the hundred.
    LeastForTests,
};

void setPasswordHashCost(PasswordHashCost cost);
PasswordHashCost passwordHashCost();

} // namespace cafe
