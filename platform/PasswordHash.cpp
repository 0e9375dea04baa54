/*
 * Makes and checks argon2id password hashes with libsodium. hash() takes its limits from a
 * process-wide cost setting and returns one string holding salt, limits and digest, which is all
 * verify() needs besides the password. Both initialise the library first.
 */
#include "platform/PasswordHash.h"

#include "platform/PasswordHashCost.h"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

namespace cafe {

namespace {

// Between libsodium's INTERACTIVE and MODERATE: about 20 ms per hash here.
constexpr unsigned long long kOpsLimit = 2;
// In bytes: 19 MiB is 19,922,944.
constexpr size_t kMemLimit = 19u * 1024u * 1024u;

constinit std::atomic<PasswordHashCost> cost{PasswordHashCost::Full};

void ensureSodium()
{
    // The static runs sodium_init() once, even with several threads. It returns 1 when already
    // initialised, so only a negative result is a failure.
    static const int rc = sodium_init();
    if (rc < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

} // namespace

void setPasswordHashCost(PasswordHashCost c)
{
    cost.store(c);
}

PasswordHashCost passwordHashCost()
{
    return cost.load();
}

QString PasswordHash::hash(const QString& password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    // Read once, so both limits below belong to the same cost even if another thread changes it.
    const bool full = cost.load() == PasswordHashCost::Full;
    const unsigned long long opsLimit = full ? kOpsLimit : crypto_pwhash_argon2id_OPSLIMIT_MIN;
    const size_t memLimit = full ? kMemLimit : crypto_pwhash_argon2id_MEMLIMIT_MIN;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), size_t(utf8.size()), opsLimit, memLimit,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("The password hash cannot be computed");
    return QString::fromLatin1(out);
}

bool PasswordHash::verify(const QString& hash, const QString& password)
{
    ensureSodium();
    const QByteArray stored = hash.toLatin1();
    // The size must stay below crypto_pwhash_STRBYTES, which counts the ending zero. The prefix
    // keeps out libsodium's other formats, such as argon2i.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES || !stored.startsWith("$argon2id$"))
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), size_t(utf8.size())) == 0;
}

} // namespace cafe
