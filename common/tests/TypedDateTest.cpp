/*
 * Checks the two ways a typed date is judged, both under de_DE. possible() serves free text and
 * objects only to a day or time that does not exist, so "unbekannt" passes and "31.02.2000" does
 * not. read() insists on a real date and returns it.
 */
#include "common/TypedDate.h"
#include "testsupport/LocaleGuard.h"

#include <gtest/gtest.h>

namespace {

using cafe::TypedDate;

TEST(TypedDateTest, AFreeTextDatePassesUnlessItNamesADayOrTimeThatDoesNotExist)
{
    cafe::test::LocaleGuard guard("de_DE");
    // The day comes first, so "05.13.2004" fails for its month 13. "29.02.01" fails because the
    // two-digit year is not read as a leap year.
    const struct {
        const char* typed;
        bool passes;
    } cases[] = {
        {"", true}, {"unbekannt", true}, {"1985", true}, {"13.05.2004", true}, {"29.02.2004", true},
        {"1.2.1990", true}, {"13.05.04", true}, {"13/05/2004", true}, {"13.05.2004 18:30:00", true},
        {"31.02.2000", false}, {"29.02.2001", false}, {"13.13.2004", false}, {"00.05.2004", false},
        {"05.13.2004", false}, {"29.02.01", false}, {"13.05.2004 25:00", false}, {" 31.4.2004 ", false},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(TypedDate::possible(QStringLiteral("Geburtsdatum"), QString::fromUtf8(c.typed), &error), c.passes)
            << c.typed;
        if (!c.passes) {
            // The message quotes the text trimmed: " 31.4.2004 " appears without its spaces.
            EXPECT_EQ(error, QStringLiteral("Geburtsdatum: \"%1\" ist kein gültiges Datum. Bitte geben Sie ein Datum "
                                            "wie 13.05.2004 ein.")
                                 .arg(QString::fromUtf8(c.typed).trimmed()));
        }
    }
}

TEST(TypedDateTest, ABoxThatMustHoldADateTakesOnlyOneThatExists)
{
    cafe::test::LocaleGuard guard("de_DE");
    QString error;
    const auto date = TypedDate::read(QStringLiteral("Ablaufdatum"), QStringLiteral("12.05.2004"), &error);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->date(), QDate(2004, 5, 12));
    // A time alone and an empty box are refused here, although possible() lets the empty text
    // pass.
    for (const char* typed : {"31.02.2000", "morgen", "18:30:00", ""}) {
        EXPECT_FALSE(TypedDate::read(QStringLiteral("Ablaufdatum"), QString::fromUtf8(typed), &error)) << typed;
        EXPECT_TRUE(error.startsWith(QStringLiteral("Ablaufdatum: \""))) << typed;
    }
}

} // namespace
