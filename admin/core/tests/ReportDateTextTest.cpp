/*
 * Checks the way of a report date from the dialog to the report: fromTyped() turns the typed
 * German date into a month/day/year text, and read() turns that text into a QDateTime. Text that
 * does not fit gives an empty string in the first step and an invalid QDateTime in the second.
 */
#include "admin/core/ReportDateText.h"
#include "testsupport/LocaleGuard.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

TEST(ReportDateTextTest, TheTypedDateBecomesMonthDayYearAndTheTimePartStaysAsTyped)
{
    test::LocaleGuard locale("de_DE");
    // The day comes first in the input, so "1.2.05  9:00" becomes "2/1/2005  9:00", with both
    // inner spaces kept and only the outer ones trimmed. Two-digit years turn at 30: 29 gives 2029
    // and 30 gives 1930.
    const QList<std::pair<const char*, const char*>> cases{
        {"24.12.2004 14:00:00", "12/24/2004 14:00:00"},
        {"24.12.2004 9:00", "12/24/2004 9:00"},
        {"1.2.05  9:00", "2/1/2005  9:00"},
        {"01.02.2005 23:59:59", "2/1/2005 23:59:59"},
        {"  24.12.2004 14:00  ", "12/24/2004 14:00"},
        {"1.1.29 0:00", "1/1/2029 0:00"},
        {"1.1.30 0:00", "1/1/1930 0:00"},
        {"24.12.2004 00:00:00", "12/24/2004 00:00:00"},
        // Anything else, a date alone included.
        {"24.12.2004", ""},
        {"Montag", ""},
        {"", ""},
        {"31.02.2004 10:00", ""},
        {"24.12.2004 24:00", ""},
        {"24.12.2004 9:5", ""},
        {"24.12.2004 14:00 Uhr", ""},
        {"24.12.204 14:00", ""},
        {"24/12/2004 14:00", ""},
        {"24.12.2004T14:00", ""},
        {"Heiligabend 10:00", ""},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(ReportDateText::fromTyped(QString::fromLatin1(typed)), QString::fromLatin1(expected)) << typed;
}

TEST(ReportDateTextTest, TheTextIsReadBackByOneRuleWhateverTheLocale)
{
    for (const char* localeName : {"de_DE", "en_US", "fr_FR"}) {
        test::LocaleGuard locale(localeName);
        SCOPED_TRACE(localeName);
        EXPECT_EQ(ReportDateText::read("12/24/2004 14:00:00"), QDateTime(QDate(2004, 12, 24), QTime(14, 0)));
        EXPECT_EQ(ReportDateText::read("12/24/2004 9:00"), QDateTime(QDate(2004, 12, 24), QTime(9, 0)));
        EXPECT_EQ(ReportDateText::read("2/1/2005  23:59:59"), QDateTime(QDate(2005, 2, 1), QTime(23, 59, 59)));
        // The typed German form is refused even under de_DE, and so are a two-digit year, a month
        // 13 and a date without a time.
        for (const char* bad : {"12/24/2004", "24.12.2004 14:00", "13/1/2004 10:00", "12/24/2004 25:00",
                                "12/24/2004 14:00 Uhr", "12/24/04 14:00", ""})
            EXPECT_FALSE(ReportDateText::read(QString::fromLatin1(bad)).isValid()) << bad;
    }
}

TEST(ReportDateTextTest, WhatADialogBuildsReadsBackToTheTypedDateAndTime)
{
    test::LocaleGuard locale("de_DE");
    for (const char* typed : {"24.12.2004 14:00:00", "24.12.2004 9:00", "24.12.04 9:00"}) {
        const QDateTime back = ReportDateText::read(ReportDateText::fromTyped(QString::fromLatin1(typed)));
        EXPECT_EQ(back.date(), QDate(2004, 12, 24)) << typed;
        // The first section drops the date and the second keeps what stands before the colon, so
        // "24.12.2004 9:00" gives 9.
        EXPECT_EQ(back.time().hour(), QString::fromLatin1(typed).section(' ', 1).section(':', 0, 0).toInt());
    }
}

} // namespace
} // namespace cafe::admin
