#include "platform/PasswordHash.h"

#include "testsupport/FullPasswordHashCost.h"

#include <gtest/gtest.h>

using cafe::PasswordHash;

TEST(PasswordHash, VerifiesOnlyTheExactPassword)
{
    const QString hash = PasswordHash::hash(QStringLiteral("Geheim-Ü1"));
    EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$")));
    EXPECT_FALSE(hash.contains(QLatin1String("Geheim")));
    EXPECT_NE(hash, PasswordHash::hash(QStringLiteral("Geheim-Ü1"))) << "salted";

    struct Case {
        QString hash;
        QString password;
        bool ok;
    };
    const Case cases[] = {
        {hash, QStringLiteral("Geheim-Ü1"), true},
        {hash, QStringLiteral("geheim-ü1"), false},
        {hash, QStringLiteral("GEHEIM-Ü1"), false},
        {hash, QString(), false},
        {QString(), QString(), false},
        {QString(), QStringLiteral("Geheim-Ü1"), false},
        {QStringLiteral("Geheim-Ü1"), QStringLiteral("Geheim-Ü1"), false},
        {hash.left(hash.size() - 4), QStringLiteral("Geheim-Ü1"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordHash::verify(c.hash, c.password), c.ok) << c.hash.toStdString() << " / " << c.password.toStdString();
}

TEST(PasswordHash, EmptyPasswordHashesAndVerifies)
{
    const QString hash = PasswordHash::hash(QString());
    EXPECT_TRUE(PasswordHash::verify(hash, QString()));
    EXPECT_FALSE(PasswordHash::verify(hash, QStringLiteral(" ")));
}

// A test process hashes at the least cost, the guard brings back the programs' cost, and a hash verifies by the
// cost it carries whatever the process's own.
TEST(PasswordHash, CostOfNewHashesAndVerifyingEither)
{
    const QString least = PasswordHash::hash(QStringLiteral("Geheim1"));
    EXPECT_TRUE(least.startsWith(QLatin1String("$argon2id$v=19$m=8,t=1,p=1$"))) << least.toStdString();
    QString full;
    {
        cafe::test::FullPasswordHashCost programs;
        full = PasswordHash::hash(QStringLiteral("Geheim1"));
        EXPECT_TRUE(full.startsWith(QLatin1String("$argon2id$v=19$m=19456,t=2,p=1$"))) << full.toStdString();
        EXPECT_TRUE(PasswordHash::verify(least, QStringLiteral("Geheim1")));
        EXPECT_FALSE(PasswordHash::verify(least, QStringLiteral("Geheim2")));
    }
    EXPECT_TRUE(PasswordHash::hash(QString()).startsWith(QLatin1String("$argon2id$v=19$m=8,t=1,")));
    EXPECT_TRUE(PasswordHash::verify(full, QStringLiteral("Geheim1")));
    EXPECT_FALSE(PasswordHash::verify(full, QStringLiteral("geheim1")));
}
