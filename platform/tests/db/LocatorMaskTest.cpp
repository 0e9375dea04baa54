#include "platform/DbLocator.h"

#include <gtest/gtest.h>

namespace cafe {
namespace {

TEST(LocatorMask, ThePasswordIsMaskedAndAnUntouchedBoxGivesTheStoredLocatorBack)
{
    struct Case {
        const char* stored;
        const char* shown;
    };
    for (const Case& c : {
             Case{"host=db1 dbname=cafe user=cafe password=cafepw", "host=db1 dbname=cafe user=cafe password=***"},
             Case{"host=db1 password='a b\\'c' dbname=cafe", "host=db1 password=*** dbname=cafe"},
             Case{"postgresql://cafe:cafe%40pw@db1:5432/cafe", "postgresql://cafe:***@db1:5432/cafe"},
             Case{"postgres://cafe:pw@db1/cafe?sslmode=require", "postgres://cafe:***@db1/cafe?sslmode=require"},
             Case{"postgresql://db1/cafe?user=cafe&password=pw&sslmode=disable",
                 "postgresql://db1/cafe?user=cafe&password=***&sslmode=disable"},
             Case{"postgresql://cafe@db1/cafe", "postgresql://cafe@db1/cafe"},
             Case{"host=db1 dbname=cafe", "host=db1 dbname=cafe"},
             Case{"/srv/cafe/Cafe.db", "/srv/cafe/Cafe.db"},
             Case{"", ""},
         }) {
        SCOPED_TRACE(c.stored);
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(maskedLocator(stored), QString::fromUtf8(c.shown));
        EXPECT_EQ(typedLocator(maskedLocator(stored), stored), stored);
    }
}

TEST(LocatorMask, WhatTheStaffTypeIsSavedWithTheStoredPasswordOnlyWhereTheMaskStands)
{
    struct Case {
        const char* typed;
        const char* saved;
    };
    const QString stored = QStringLiteral("host=db1 dbname=cafe user=cafe password=cafepw");
    for (const Case& c : {
             Case{"host=DB1 user=cafe dbname=cafe password=***", "host=DB1 user=cafe dbname=cafe password='cafepw'"},
             Case{"postgresql://cafe:***@db1/cafe", "postgresql://cafe:cafepw@db1/cafe"},
             // another server, port, database or user never receives the stored password
             Case{"host=db2 dbname=cafe user=cafe password=***", "host=db2 dbname=cafe user=cafe password=***"},
             Case{"host=db1 port=6432 dbname=cafe user=cafe password=***",
                 "host=db1 port=6432 dbname=cafe user=cafe password=***"},
             Case{"host=db1 dbname=kasse user=cafe password=***", "host=db1 dbname=kasse user=cafe password=***"},
             Case{"postgresql://gast:***@db1/cafe", "postgresql://gast:***@db1/cafe"},
             Case{"host=db2 dbname=cafe user=cafe password=neu", "host=db2 dbname=cafe user=cafe password=neu"},
             Case{"host=db2 dbname=cafe", "host=db2 dbname=cafe"},
             Case{"/srv/cafe/Cafe.db", "/srv/cafe/Cafe.db"},
         }) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(typedLocator(QString::fromUtf8(c.typed), stored), QString::fromUtf8(c.saved));
    }
    // A stored locator without a password has none to give.
    EXPECT_EQ(typedLocator(QStringLiteral("host=db1 password=***"), QStringLiteral("/srv/Cafe.db")),
        QStringLiteral("host=db1 password=***"));
}

} // namespace
} // namespace cafe
