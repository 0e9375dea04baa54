/*
 * Checks how values become text under different regional settings and how such text is read back,
 * including the joining of values into records. A LocaleGuard sets the locale for its scope, and
 * the conversions follow the locale in force when they are called. Writing can return a string or
 * append to a string or a TextBuilder, and the tests hold these ways to the same result. Shortcuts
 * for times, numbers and the check for short decimals are compared with a slower, general way over
 * many values. Tables cover the edge cases, and the loops cover the wide ranges.
 */
#include "common/Regional.h"
#include "common/RecordString.h"
#include "common/TextBuilder.h"
#include "testsupport/LocaleGuard.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

using cafe::Regional;
using cafe::RecordString;
using cafe::TextBuilder;
using cafe::test::LocaleGuard;

namespace {

struct TextCase {
    const char* locale;
    QVariant value;
    QString text;
};

class ValueTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValueTextTest, WritesTheRegionalForm)
{
    const TextCase& c = GetParam();
    LocaleGuard guard(c.locale);
    EXPECT_EQ(Regional::valueText(c.value), c.text) << c.locale << " " << c.value.typeName();
    // A builder gets the same text after what it holds.
    TextBuilder built;
    // Text already in the builder shows whether appending keeps it or starts over.
    built.add(u'<');
    Regional::appendValueText(c.value, built);
    EXPECT_EQ(built.toString(), QStringLiteral("<") + c.text) << c.locale << " " << c.value.typeName();
}

const QDate day(2024, 3, 7);

// Numbers carry at most 15 significant digits and no grouping: 0.1 + 0.2 reads 0,3, a value of 15
// digits stays plain, and 1e15, which needs 16, turns to exponent form. Minus zero loses its sign,
// and nulls of any listed type give an empty text. Booleans stay English in German too. Midnight
// leaves out the time, and the day 30 December 1899 leaves out the date; when both apply, the time
// is written, as 00:00:00.
INSTANTIATE_TEST_SUITE_P(Values, ValueTextTest, ::testing::Values(
    TextCase{"de_DE", 2.5, "2,5"},
    TextCase{"en_US", 2.5, "2.5"},
    TextCase{"de_DE", 0.1 + 0.2, "0,3"},
    TextCase{"de_DE", -1234567.25, "-1234567,25"},
    TextCase{"en_US", 1234567.25, "1234567.25"},
    TextCase{"de_DE", 1.0 / 3.0, "0,333333333333333"},
    TextCase{"de_DE", 123456789012345.0, "123456789012345"},
    TextCase{"de_DE", 1e15, "1E+15"},
    TextCase{"de_DE", 0.0001, "0,0001"},
    TextCase{"en_US", 0.00001, "1E-05"},
    TextCase{"de_DE", -0.0, "0"},
    TextCase{"de_DE", QVariant::fromValue<qint64>(-42), "-42"},
    TextCase{"de_DE", QVariant(QMetaType::fromType<qint64>()), ""},
    TextCase{"de_DE", 7, "7"},
    TextCase{"en_US", QVariant::fromValue<qint64>(1234567), "1234567"},
    TextCase{"de_DE", true, "True"},
    TextCase{"de_DE", false, "False"},
    TextCase{"de_DE", QString("Müller"), "Müller"},
    TextCase{"de_DE", QVariant(QMetaType::fromType<QString>()), ""},
    TextCase{"de_DE", QVariant(), ""},
    TextCase{"de_DE", QVariant(QMetaType::fromType<double>()), ""},
    TextCase{"de_DE", QDateTime(day, QTime(14, 5, 9)), "07.03.2024 14:05:09"},
    TextCase{"en_US", QDateTime(day, QTime(14, 5, 9)), "3/7/2024 2:05:09 PM"},
    TextCase{"en_US", QDateTime(day, QTime(9, 0, 0)), "3/7/2024 9:00:00 AM"},
    TextCase{"de_DE", QDateTime(day, QTime(0, 0)), "07.03.2024"},
    TextCase{"en_US", QDateTime(day, QTime(0, 0)), "3/7/2024"},
    TextCase{"de_DE", QDateTime(QDate(1899, 12, 30), QTime(8, 30, 0)), "08:30:00"},
    TextCase{"en_US", QDateTime(QDate(1899, 12, 30), QTime(20, 30, 0)), "8:30:00 PM"},
    TextCase{"de_DE", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "00:00:00"},
    TextCase{"de_DE", QTime(7, 4, 3), "07:04:03"},
    TextCase{"de_DE", day, "07.03.2024"},
    TextCase{"de_DE", QDateTime(), ""}));

// Times are written from their parts where the format allows, and the number signs are kept: every locale must
// read as Qt writes it, also after another locale was used.
TEST(RegionalTest, TimeTextsOfEveryLocaleAreQtsOwn)
{
    const QList<QLocale> locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
        QLocale::AnyTerritory);
    // Without a good number of locales the loop below would prove little.
    ASSERT_GT(locales.size(), 100);
    for (const QLocale& locale : locales) {
        LocaleGuard guard(locale);
        for (const QTime& time : {QTime(0, 0, 0), QTime(7, 4, 3), QTime(13, 59, 10), QTime(23, 5, 59)}) {
            QString expected = locale.toString(time, Regional::longTimeFormat());
            // Qt puts no-break spaces into the times of some locales, while timeText writes plain
            // ones, so the expected text is brought to the same form.
            expected.replace(QChar(0x00A0), QLatin1Char(' '));
            expected.replace(QChar(0x202F), QLatin1Char(' '));
            ASSERT_EQ(Regional::timeText(time), expected) << locale.name().toStdString() << " " << time.toString().toStdString();
        }
        // The minus sign and the decimal point come from the locale, but the digits stay 2 and 5
        // even where the locale has digits of its own.
        ASSERT_EQ(Regional::valueText(-2.5), locale.negativeSign() + QStringLiteral("2") + locale.decimalPoint()
                + QStringLiteral("5")) << locale.name().toStdString();
    }
}

// A text the check passes is exactly what reading it, rounding it to four decimals and writing it again gives, so a
// list may show it as it stands; numbers of up to four decimals written by numberText pass it.
TEST(RegionalTest, NumberTextOfFourDecimalsIsKnownWithoutReadingIt)
{
    for (const char* locale : {"de_DE", "en_US"}) {
        LocaleGuard guard(locale);
        const QString point = QLocale().decimalPoint();
        // The slow way the check replaces: read the text, round to four decimals, write it again.
        auto roundTrip = [](const QString& text) {
            return Regional::numberText(Regional::roundHalfEven(Regional::parseNumber(text), 4));
        };
        std::vector<double> values{0.0001, 0.0125, 99999999999.9999, 123456789012345.0, -0.5, 1e14 + 0.5};
        // The same decimal is reached by division and by multiplication, which can differ in the
        // last bit; the other terms add values with two decimals, one decimal and none.
        for (int i = -30000; i <= 30000; i += 7)
            values.insert(values.end(), {i / 10000.0, i * 0.0001, i / 100.0, i * 1.1, i * 1000003.0});
        for (const double v : values) {
            const QString text = Regional::numberText(v);
            // Tested both ways. A text that passes must survive the round trip unchanged, and a
            // text that is refused must really differ from its rounded form, so the check can be
            // neither too lax nor too strict.
            if (Regional::isNumberTextOf(text, 4))
                EXPECT_EQ(roundTrip(text), text) << locale;
            else
                EXPECT_NE(Regional::numberText(Regional::roundHalfEven(v, 4)), text) << locale << " " << v;
        }
        // Texts that writing would never produce in this form or that have too many decimals: 1,50
        // would come back as 1,5, a leading zero would vanish, and a number of 16 digits would be
        // written with an exponent.
        for (const QString& text : {QStringLiteral("-0"), QStringLiteral("00"), QStringLiteral("01"),
                 QStringLiteral("1") + point, point + QStringLiteral("5"), QStringLiteral("1") + point + QStringLiteral("50"),
                 QStringLiteral("1") + point + QStringLiteral("23456"), QStringLiteral("1E-05"), QStringLiteral("1 000"),
                 QStringLiteral("1234567890123456"), QStringLiteral("abc"), QString()})
            EXPECT_FALSE(Regional::isNumberTextOf(text, 4)) << locale << " " << text.toStdString();
        // The limit is the second argument: with no decimals allowed, even 1,5 is refused.
        EXPECT_FALSE(Regional::isNumberTextOf(QStringLiteral("1") + point + QStringLiteral("5"), 0));
    }
}

// Whole numbers and cents are written their own faster way: the text stays the general form of 15 significant
// digits, also where a value is near a cent without being the nearest double to it.
TEST(RegionalTest, NumberTextIsTheGeneralFormOfFifteenDigits)
{
    // This locale has a point as its decimal sign, as std::to_chars does, so the two texts can be
    // compared as they are.
    LocaleGuard guard("en_US");
    // The reference: 15 significant digits in general notation, with only the exponent letter
    // changed to a capital.
    const auto general = [](double v) {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
        return QString::fromLatin1(buf, res.ptr - buf).replace(QLatin1Char('e'), QLatin1Char('E'));
    };
    // Includes doubles right beside a short decimal. 0.07 * 100 is slightly more than 7 and must
    // read 7, and the double after 0.29 must read 0.29, so a shortcut may not demand an exact
    // match and then print the extra digits.
    std::vector<double> values{0.125, 2.675, 0.1 + 0.2, 0.07 * 100, 1.005, 0.01, -0.01, 0.005, 1e-5, 1.0 / 3.0,
        9999999999999.99, -9999999999999.99, 99999999999999.9, 999999999999999.0, 1e13, 1e15, 1e16, 123456789.12,
        123456789012.34, 4503599627370496.5, std::nextafter(0.29, 1.0), std::nextafter(5.0, 0.0)};
    for (int i = -20000; i <= 20000; i += 7) {
        values.push_back(i / 100.0);
        values.push_back(i * 0.01);
        values.push_back(i / 1000.0);
        values.push_back(i * 1.1);
    }
    for (const double v : values) {
        if (v != 0.0) {
            ASSERT_EQ(Regional::numberText(v), general(v)) << v;
        }
    }
}

// A builder gets the very texts a QString gets, also once it has outgrown its own room, in each locale.
TEST(RegionalTest, ABuilderGetsTheTextsOfAString)
{
    const double numbers[] = {0.0, -0.0, 5.5, -1234.5678, 0.1 + 0.2, 1e20, 1e-5, 999999999999999.0,
        std::numeric_limits<double>::infinity(), std::nan("")};
    const qint64 integers[] = {0, -1, 42, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    // Covers a full date with time, midnight, one second past it, the zero date with and without a
    // time, and a moment before 1970.
    const QDateTime dates[] = {{QDate(2024, 7, 1), QTime(10, 11, 12)}, {QDate(2024, 7, 1), QTime(0, 0)},
        {QDate(2024, 7, 1), QTime(0, 0, 1)}, {Regional::zeroDate(), QTime(9, 5, 7)}, {Regional::zeroDate(), QTime(0, 0)},
        {QDate(1969, 12, 31), QTime(23, 59, 59)}, {QDate(2024, 3, 31), QTime(3, 0)}};
    for (const char* name : {"de_DE", "en_US", "fr_FR", "ar_EG"}) {
        LocaleGuard guard(name);
        SCOPED_TRACE(name);
        QString expected;
        TextBuilder built;
        // Each round adds 22 texts, so the shared builder has to grow while it already holds
        // earlier ones.
        for (int round = 0; round < 20; ++round) {
            for (const double v : numbers) {
                const QString one = Regional::numberText(v);
                // A fresh builder for a single number shows which value is wrong; the shared one
                // below shows whether growth harms the text.
                TextBuilder alone;
                Regional::appendNumberText(v, alone);
                EXPECT_EQ(alone.toString(), one) << v;
                expected += one;
                Regional::appendNumberText(v, built);
            }
            for (const qint64 v : integers) {
                expected += Regional::integerText(v);
                Regional::appendIntegerText(v, built);
            }
            for (const QDateTime& v : dates) {
                const QString one = Regional::dateText(v);
                QString appended = QStringLiteral("<");
                // This form appends to a QString, and the leading sign proves that the earlier
                // content stays.
                Regional::appendDateText(v.date(), v.time(), appended);
                EXPECT_EQ(appended, QStringLiteral("<") + one) << v.toString(Qt::ISODate).toStdString();
                expected += one;
                Regional::appendDateText(v.date(), v.time(), built);
            }
        }
        // Makes sure the builder really became long, as the growth would otherwise go untested.
        EXPECT_GT(built.size(), 256);
        EXPECT_EQ(built.toString(), expected);
        EXPECT_EQ(built.view(), QStringView(expected));
        // Clearing must leave an empty text even after the builder has grown.
        built.clear();
        EXPECT_EQ(built.toString(), QString());
    }
}

TEST(RegionalTest, CurrencyTextRoundsHalfToEvenToTheCent)
{
    LocaleGuard guard("de_DE");
    EXPECT_EQ(Regional::currencyText(1234.5), QString::fromUtf8("1.234,50 €"));
    // 0.125 lies exactly between two cents and goes to the even 12; 0.135 goes to 14, which is
    // even as well. A negative amount that rounds to nothing shows no minus sign.
    EXPECT_EQ(Regional::currencyText(0.125), QString::fromUtf8("0,12 €"));
    EXPECT_EQ(Regional::currencyText(0.135), QString::fromUtf8("0,14 €"));
    EXPECT_EQ(Regional::currencyText(-0.001), QString::fromUtf8("0,00 €"));
    // Lies over the German guard until the end of the test; the guards are destroyed in reverse
    // order, so each can put back what it found.
    LocaleGuard us("en_US");
    EXPECT_EQ(Regional::currencyText(1234.5), "$1,234.50");
}

TEST(RegionalTest, TextsParseBackToTheirValues)
{
    for (const char* name : {"de_DE", "en_US"}) {
        LocaleGuard guard(name);
        for (double v : {2.5, 0.1 + 0.2, -1234567.25, 1e15, 0.00001, 123456789.123456}) {
            bool ok = false;
            const double back = Regional::parseNumber(Regional::numberText(v), &ok);
            EXPECT_TRUE(ok) << name << " " << v;
            // Only near equality can be asked: 0.1 + 0.2 is written as 0.3, and reading that gives
            // a neighbouring double.
            EXPECT_DOUBLE_EQ(back, v) << name;
        }
        bool ok = false;
        // None of these has more than two decimals, so rounding to the cent loses nothing.
        for (double v : {-1234.5, 0.07, 1234567.0}) {
            EXPECT_DOUBLE_EQ(Regional::parseCurrency(Regional::currencyText(v), &ok), v) << name;
            EXPECT_TRUE(ok);
        }
        // The second text has no time and the third no date. Reading must fill in midnight and 30
        // December 1899 for the round trip to hold.
        for (const QDateTime& dt : {QDateTime(day, QTime(14, 5, 9)), QDateTime(day, QTime(0, 0)),
                                    QDateTime(QDate(1899, 12, 30), QTime(23, 59, 59))}) {
            EXPECT_EQ(Regional::parseDateTime(Regional::dateText(dt), &ok), dt) << name;
            EXPECT_TRUE(ok);
        }
    }
}

struct ParseCase {
    const char* locale;
    QString text;
    bool ok;
    double value;
};

class ParseNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTest, FollowsTheRegionalSeparators)
{
    const ParseCase& c = GetParam();
    LocaleGuard guard(c.locale);
    // Starts as the opposite of what is expected, so the test also fails if parseNumber leaves the
    // flag untouched.
    bool ok = !c.ok;
    const double value = Regional::parseNumber(c.text, &ok);
    EXPECT_EQ(ok, c.ok) << c.locale << " '" << c.text.toStdString() << "'";
    // After a refusal only the flag is checked, not the returned number.
    if (c.ok) {
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

// Grouping signs are accepted but must stand in the right place: 1,234.5 is read in en_US, while
// 10,51 is refused there instead of becoming 1051. Blanks around a number do no harm. Infinity is
// refused, both as a word and as 1E+400, which is beyond the range of a double.
INSTANTIATE_TEST_SUITE_P(Numbers, ParseNumberTest, ::testing::Values(
    ParseCase{"de_DE", "10,51", true, 10.51},
    ParseCase{"de_DE", " 2,5 ", true, 2.5},
    ParseCase{"de_DE", "1.234,5", true, 1234.5},
    ParseCase{"en_US", "1,234.5", true, 1234.5},
    ParseCase{"en_US", "10,51", false, 0},
    ParseCase{"de_DE", "", false, 0},
    ParseCase{"de_DE", "abc", false, 0},
    ParseCase{"de_DE", "inf", false, 0},
    ParseCase{"de_DE", "1E+400", false, 0}));

TEST(RegionalTest, ParseDateTimeRefusesOtherTexts)
{
    LocaleGuard guard("de_DE");
    bool ok = true;
    // The text has the right shape, but February has no 31st day; it is refused, not carried over
    // into March.
    EXPECT_FALSE(Regional::parseDateTime("31.02.2024", &ok).isValid());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(Regional::parseDateTime("", &ok).isValid());
    EXPECT_FALSE(ok);
}

struct BoolCase {
    QString text;
    bool ok;
    bool value;
};

class ParseBoolTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(ParseBoolTest, AcceptsWordsAndNumbers)
{
    LocaleGuard guard("de_DE");
    bool ok = !GetParam().ok;
    // The value is compared for refused texts as well, which must give false.
    EXPECT_EQ(Regional::parseBool(GetParam().text, &ok), GetParam().value) << GetParam().text.toStdString();
    EXPECT_EQ(ok, GetParam().ok);
}

// Words are read in any case. Otherwise a number in the regional form counts, and anything but
// zero is true: 0,5 is not cut to 0 first.
INSTANTIATE_TEST_SUITE_P(Bools, ParseBoolTest, ::testing::Values(
    BoolCase{"True", true, true}, BoolCase{"false", true, false}, BoolCase{"TRUE", true, true},
    BoolCase{"-1", true, true}, BoolCase{"0", true, false}, BoolCase{"0,5", true, true},
    BoolCase{"yes", false, false}, BoolCase{"", false, false}));

struct RoundCase {
    double value;
    int digits;
    double rounded;
};

class RoundHalfEvenTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, RoundsTiesToEven)
{
    const RoundCase& c = GetParam();
    EXPECT_DOUBLE_EQ(Regional::roundHalfEven(c.value, c.digits), c.rounded) << c.value << " " << c.digits;
}

INSTANTIATE_TEST_SUITE_P(Rounding, RoundHalfEvenTest, ::testing::Values(
    RoundCase{0.5, 0, 0}, RoundCase{1.5, 0, 2}, RoundCase{2.5, 0, 2}, RoundCase{30.5, 0, 30},
    RoundCase{31.5, 0, 32}, RoundCase{-2.5, 0, -2}, RoundCase{-3.5, 0, -4}, RoundCase{2.4999, 0, 2},
    RoundCase{0.6, 0, 1}, RoundCase{2.675, 2, 2.68}, RoundCase{0.125, 2, 0.12}, RoundCase{0.135, 2, 0.14},
    RoundCase{9.995, 2, 10.0}, RoundCase{30.500000000000004, 0, 30}, RoundCase{1234.5678, 2, 1234.57},
    RoundCase{0.004, 2, 0}, RoundCase{1e20, 2, 1e20}, RoundCase{12.0, 5, 12.0}));

TEST(RecordStringTest, NFieldsHoldNMinusOneSeparators)
{
    LocaleGuard guard("de_DE");
    const QString record = RecordString::fromValues(
        {QVariant::fromValue<qint64>(7), QVariant(), 2.5, QString("Anna"), true,
         QDateTime(QDate(2024, 3, 7), QTime(0, 0))});
    // Six values, one of them null, need five separators; the null keeps its place as an empty
    // field, so later fields do not shift.
    EXPECT_EQ(record.count(RecordString::separator()), 5);
    EXPECT_EQ(RecordString::split(record),
              QStringList({"7", "", "2,5", "Anna", "True", "07.03.2024"}));
    // A control character, since ordinary signs occur in the fields themselves, such as the comma
    // in 2,5.
    EXPECT_EQ(RecordString::separator().unicode(), 2);
}

TEST(RecordStringTest, EdgeFieldsKeepTheCount)
{
    EXPECT_EQ(RecordString::fromValues({QVariant(), QVariant()}), QString(QChar(2)));
    // A single null field and an empty record look the same, as one field needs no separator.
    EXPECT_EQ(RecordString::fromValues({QVariant()}), QString());
    // An empty record is one empty field, not a list without fields, which keeps the field count
    // one above the separator count.
    EXPECT_EQ(RecordString::split(QString()), QStringList({""}));
    EXPECT_EQ(RecordString::join({"a", "", "c"}), QString("a") + QChar(2) + QChar(2) + "c");
    EXPECT_EQ(RecordString::split(RecordString::join({"", "", ""})).size(), 3);
}

} // namespace
