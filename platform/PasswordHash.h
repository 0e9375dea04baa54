#pragma once

#include <QString>

namespace cafe {

// argon2id password hashes (libsodium). Letter case counts.
class PasswordHash {
public:
    // Throws std::runtime_error when the hash cannot be computed (out of memory).
    static QString hash(const QString& password);
    // An empty or malformed hash never verifies.
    static bool verify(const QString& hash, const QString& password);
};

} // namespace cafe
