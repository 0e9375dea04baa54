#include "platform/PasswordHash.h"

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
