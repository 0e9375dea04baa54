/*
 * These tests drive the engine's hourly-rate operations against a test database and read the
 * results back through the engine's getters or straight from the tables. The first group fills
 * Tbl_Computer and Tbl_Accounts to create a load, lets setCafeRate turn it into a CurrentRate, and
 * checks the stored settings and the text shown to customers. The second group saves lists of
 * minute and money steps and looks up a rate for a time and a time for an amount. Both groups need
 * the Tbl_Rate row in place before a calculation, and several tests remove it or set columns to
 * NULL to pin down what happens then.
 */
#include "SessionFixture.h"

#include "common/RecordString.h"
#include "common/Regional.h"
#include "enginecore/SessionSupport.h"

#include <cmath>

namespace cafe::test {
namespace {

class RateTest : public SessionTest {
protected:
    // `loggedIn` accounts logged in, four enabled computers and one disabled.
    void setLoad(int loggedIn)
    {
        // Starts from an empty table so that repeated calls within one test set the load instead
        // of adding to it.
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        for (int i = 0; i < loggedIn; ++i) {
            Account a;
            a.userName = QStringLiteral("load%1").arg(i);
            a.loggedIn = true;
            addAccount(a);
        }
        // One account that is not logged in is always present, so a calculation that counted all
        // accounts would give a wrong rate. With loggedIn at 0 the table therefore still holds a
        // row.
        Account idle;
        idle.userName = QStringLiteral("idle");
        addAccount(idle);
    }
    // Adds one disabled computer on top of the enabled ones. Counting it would change the load: 1
    // login on 4 computers is 0.25, on 5 it would be 0.2. Call it once per test, since unlike
    // setLoad it removes nothing first.
    void addComputers(int enabled)
    {
        for (int i = 0; i < enabled; ++i)
            addComputer(QStringLiteral("PC%1").arg(i));
        addComputer(QStringLiteral("OFF"), false);
    }
    // Reads the column directly, so a test sees what was stored and does not depend on
    // getCurrentRate.
    double currentRate() { return db().scalar(QStringLiteral("SELECT CurrentRate FROM Tbl_Rate")).toDouble(); }
};

TEST_P(RateTest, CafeRateFollowsTheLoad)
{
    addComputers(4);
    struct Case {
        const char* mode;
        double minRate;
        double maxRate;
        int loggedIn;
        double expected;
    };
    // LINEAR gives min + (max - min) * load, where load is logged-in accounts divided by enabled
    // computers: 1 of 4 gives 0.02 + 0.03 * 0.25 = 0.0275. It has no ceiling, so 8 of 4 gives
    // 0.08. EXPONENTIAL gives min * e^load but stops at the maximum: 4 of 4 would be about 0.054
    // and becomes 0.05. With the minimum above the maximum the result is 0.05, the larger one.
    // Letter case in the mode does not matter, and FLAT, which is neither mode, yields 0.
    const Case cases[] = {
        {"LINEAR", 0.02, 0.05, 0, 0.02},
        {"LINEAR", 0.02, 0.05, 1, 0.0275},
        {"LINEAR", 0.02, 0.05, 2, 0.035},
        {"LINEAR", 0.02, 0.05, 4, 0.05},
        {"LINEAR", 0.02, 0.05, 8, 0.08},
        {"Linear", 0.02, 0.05, 2, 0.035},
        {"EXPONENTIAL", 0.02, 0.05, 0, 0.02},
        {"EXPONENTIAL", 0.02, 0.05, 1, 0.02 * std::exp(0.25)},
        {"EXPONENTIAL", 0.02, 0.05, 4, 0.05},
        {"exponential", 0.02, 0.05, 8, 0.05},
        {"EXPONENTIAL", 0.05, 0.02, 2, 0.05},
        {"FLAT", 0.02, 0.05, 2, 0.0},
        {"", 0.02, 0.05, 2, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " with " + std::to_string(c.loggedIn));
        // The current rate starts at 0.99, which no case expects, so a call that wrote nothing
        // could not pass.
        setRate(c.minRate, c.maxRate, 0.99, QString::fromLatin1(c.mode));
        setLoad(c.loggedIn);
        EXPECT_EQ(engine().setCafeRate(locator()), QString());
        EXPECT_NEAR(currentRate(), c.expected, 1e-12);
    }
}

TEST_P(RateTest, NoEnabledComputerKeepsTheRate)
{
    // With only a disabled computer the load has a divisor of zero. Both modes raise 11, with
    // nobody logged in as well as with one login, and the stored 0.04 stays.
    addComputer(QStringLiteral("OFF"), false);
    for (const char* mode : {"LINEAR", "EXPONENTIAL"}) {
        SCOPED_TRACE(mode);
        setRate(0.02, 0.05, 0.04, QString::fromLatin1(mode));
        for (int loggedIn : {0, 1}) {
            setLoad(loggedIn);
            EXPECT_EQ(raisedBy([&] { engine().setCafeRate(locator()); }), 11);
            EXPECT_DOUBLE_EQ(currentRate(), 0.04);
        }
    }
    // A mode that is neither linear nor exponential does not use the load, so the missing
    // computers raise nothing and the rate becomes 0.
    setRate(0.02, 0.05, 0.04, QStringLiteral("FLAT"));
    engine().setCafeRate(locator());
    EXPECT_DOUBLE_EQ(currentRate(), 0.0);
}

TEST_P(RateTest, NullSettingsRaiseAndWriteNothing)
{
    addComputers(2);
    for (const char* column : {"MinRate", "MaxRate", "DynamicMode"}) {
        SCOPED_TRACE(column);
        // Writes a fresh row in each round, which also undoes the NULL of the round before, so
        // exactly one column is NULL at a time.
        setRate(0.02, 0.05, 0.04);
        db().exec(QStringLiteral("UPDATE Tbl_Rate SET %1 = NULL").arg(QString::fromLatin1(column)));
        EXPECT_EQ(raisedBy([&] { engine().setCafeRate(locator()); }), 94);
        EXPECT_DOUBLE_EQ(currentRate(), 0.04);
    }
    // After the loop only DynamicMode is NULL, so getMinRate still works. Once MinRate is NULL too
    // it raises 94, whereas getDynamicMode answers a NULL with "Linear" instead of raising.
    EXPECT_EQ(raisedBy([&] { engine().getMinRate(locator()); }), 0);
    db().exec(QStringLiteral("UPDATE Tbl_Rate SET MinRate = NULL"));
    EXPECT_EQ(raisedBy([&] { engine().getMinRate(locator()); }), 94);
    EXPECT_EQ(engine().getDynamicMode(locator()), QStringLiteral("Linear"));
}

TEST_P(RateTest, EmptyRateTable)
{
    addComputers(2);
    QString text;
    // Calculating without a rate row raises 250 with a German message, and must not create the
    // missing row as a side effect. The getters treat the same state as normal and return
    // defaults: 0 for rates and amounts, 1 for the recalculation wait and "Linear" for the mode.
    EXPECT_EQ(raisedBy([&] { engine().setCafeRate(locator()); }, &text), 250);
    EXPECT_EQ(text, QStringLiteral("Der Stundensatz für das Cafe ist nicht gesetzt. Bitte kontaktieren Sie den Administrator."));
    EXPECT_EQ(count(QStringLiteral("Tbl_Rate")), 0);
    EXPECT_EQ(engine().getMinRate(locator()), 0.0);
    EXPECT_EQ(engine().getMaxRate(locator()), 0.0);
    EXPECT_EQ(engine().getCurrentRate(locator()), 0.0);
    EXPECT_EQ(engine().getTouristMinimumAmount(locator()), 0.0);
    EXPECT_EQ(engine().getWaitForRecalc(locator()), 1);
    EXPECT_EQ(engine().getDynamicMode(locator()), QStringLiteral("Linear"));
    EXPECT_EQ(engine().createRateDisplay(locator()), QStringLiteral("0,00 €/h"));
}

TEST_P(RateTest, SetRateInsertsOnceThenUpdates)
{
    // The first save finds no row and inserts one; the second must change that row, so the count
    // stays at 1. Levels 2 and 0 are both accepted.
    engine().setRateAs(2, locator(), 0.01, 0.04, 0.02, 5, QStringLiteral("Exponential"), 3.5);
    EXPECT_EQ(count(QStringLiteral("Tbl_Rate")), 1);
    // Leaving out the last argument stores 0 as the tourist minimum amount and does not keep the
    // earlier 3.5. The apostrophe in the mode must come back unchanged.
    engine().setRateAs(0, locator(), 0.02, 0.06, 0.03, 7, QStringLiteral("it's linear"));
    EXPECT_EQ(count(QStringLiteral("Tbl_Rate")), 1);
    EXPECT_EQ(engine().getMinRate(locator()), 0.02);
    EXPECT_EQ(engine().getMaxRate(locator()), 0.06);
    EXPECT_EQ(engine().getCurrentRate(locator()), 0.03);
    EXPECT_EQ(engine().getWaitForRecalc(locator()), 7);
    EXPECT_EQ(engine().getDynamicMode(locator()), QStringLiteral("it's linear"));
    EXPECT_EQ(engine().getTouristMinimumAmount(locator()), 0.0);
}

TEST_P(RateTest, SetRateRefusedOrBadChangesNothing)
{
    setRate(0.02, 0.05, 0.04);
    // Level 4 is refused with 70. A NaN minimum or an infinite maximum raises 5, and the stored
    // row keeps its values in all three cases.
    EXPECT_EQ(raisedBy([&] { engine().setRateAs(4, locator(), 1, 1, 1, 1, QStringLiteral("LINEAR")); }), 70);
    EXPECT_EQ(raisedBy([&] { engine().setRateAs(0, locator(), std::nan(""), 1, 1, 1, QStringLiteral("LINEAR")); }), 5);
    EXPECT_EQ(raisedBy([&] { engine().setRateAs(0, locator(), 1, INFINITY, 1, 1, QStringLiteral("LINEAR")); }), 5);
    EXPECT_EQ(engine().getMinRate(locator()), 0.02);
    EXPECT_EQ(engine().getCurrentRate(locator()), 0.04);
}

TEST_P(RateTest, RateDisplayText)
{
    struct Case {
        const char* name;
        bool configRow;
        QVariant standard;
        QVariant text;
        double base;
        double rate;
        QString expected;
    };
    // The standard text is the current rate times 60 with a decimal comma: 0.05 gives 3,00, even
    // if an own text is stored. In an own text $ becomes the base amount and § the minutes it
    // buys, base / rate: 1 / 0.04 = 25. Halves round to the even number, so 5 / 2 = 2.5 shows 2
    // and 7 / 2 = 3.5 shows 4. A rate of 0 has no such quotient and shows "Free".
    const Case cases[] = {
        {"standard", true, true, QStringLiteral("$ €: § Min"), 1, 0.05, QStringLiteral("3,00 €/h")},
        {"no client configuration", false, {}, {}, 0, 0.05, QStringLiteral("3,00 €/h")},
        {"own text", true, false, QStringLiteral("$ € = § Min, $/§"), 1, 0.04, QStringLiteral("1 € = 25 Min, 1/25")},
        {"own text, rate 0", true, false, QStringLiteral("$ € = § Min"), 1, 0.0, QStringLiteral("Free")},
        {"half goes down to even", true, false, QStringLiteral("§"), 5, 2, QStringLiteral("2")},
        {"half goes up to even", true, false, QStringLiteral("§"), 7, 2, QStringLiteral("4")},
        {"base with decimals", true, false, QStringLiteral("$"), 2.5, 0.05, QStringLiteral("2,5")},
        {"no placeholder", true, false, QStringLiteral("Heute billig"), 1, 0.04, QStringLiteral("Heute billig")},
        {"NULL text", true, false, QVariant(), 1, 0.04, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRate(0.01, 0.1, c.rate);
        // Removes the configuration left by the previous case, so the case without a row really
        // has none and the others have just one.
        db().exec(QStringLiteral("DELETE FROM Tbl_ClientConfig"));
        if (c.configRow) {
            addRow(QStringLiteral("Tbl_ClientConfig"),
                {{QStringLiteral("RateDisplayString"), c.text}, {QStringLiteral("RateDisplayBase"), c.base},
                    {QStringLiteral("RateDisplayOptionStandard"), c.standard}});
        }
        // Qt compares a null and an empty QString as equal, so for the NULL text this accepts
        // either.
        EXPECT_EQ(engine().createRateDisplay(locator()), c.expected);
    }
}

TEST_P(RateTest, RateDisplayNeverRaises)
{
    // A path that cannot be opened gives the text "Free" and no error, so callers cannot tell this
    // failure from a rate of 0.
    EXPECT_EQ(engine().createRateDisplay(QStringLiteral("/no/such/place/cafe.db")), QStringLiteral("Free"));
}

CAFE_ENGINE_TEST_SUITE(RateTest);

// ---- progressive steps ----

class ProgressiveRateTest : public SessionTest {
protected:
    QStringList entry(const char* minutes, const char* money)
    {
        return {QString::fromUtf8(minutes) + RecordString::separator() + QString::fromUtf8(money)};
    }
    // Builds one step in the form the engine both takes and returns: minutes, separator, money.
    // Numbers use a decimal comma, as in "90,5".
    QString step(const char* minutes, const char* money)
    {
        return QString::fromUtf8(minutes) + RecordString::separator() + QString::fromUtf8(money);
    }
};

TEST_P(ProgressiveRateTest, StepsAndLookups)
{
    setRate(0.02, 0.05, 0.03);
    // Saved out of order on purpose. The list comes back ordered by minutes as numbers; as text,
    // "120" would stand before "60".
    engine().createProgressiveRate(2, locator(), {step("120", "4,5"), step("60", "2,5"), step("90,5", "3")});
    EXPECT_EQ(engine().getProgressiveRate(locator(), 0),
        QStringList({step("60", "2,5"), step("90,5", "3"), step("120", "4,5")}));
    // A time that matches a step gives money / minutes, 4.5 / 120 = 0.0375. A time between steps
    // does not use the step below it: 90 falls back to the maximum rate 0.05, not the current
    // 0.03. The reverse lookup does the same, so an amount of 2.0 without a step gives 2.0 / 0.05
    // = 40 minutes.
    EXPECT_DOUBLE_EQ(engine().getRateForTime(locator(), 120), 0.0375);
    EXPECT_DOUBLE_EQ(engine().getRateForTime(locator(), 90.5), 3 / 90.5);
    EXPECT_DOUBLE_EQ(engine().getRateForTime(locator(), 90), 0.05);
    EXPECT_DOUBLE_EQ(engine().getTimeForRate(locator(), 4.5), 120);
    EXPECT_DOUBLE_EQ(engine().getTimeForRate(locator(), 3.0), 90.5);
    EXPECT_DOUBLE_EQ(engine().getTimeForRate(locator(), 2.0), 40);

    // Without a rate row the fallback rate is 0. That is a valid answer for a rate, but dividing
    // an amount by it raises 11.
    db().exec(QStringLiteral("DELETE FROM Tbl_Rate"));
    EXPECT_EQ(engine().getRateForTime(locator(), 90), 0.0);
    EXPECT_EQ(raisedBy([&] { engine().getTimeForRate(locator(), 2.0); }), 11);
}

TEST_P(ProgressiveRateTest, ZeroMinuteStepDividesByZero)
{
    // Saving a step of zero minutes is accepted; the error comes only when the lookup computes 1 /
    // 0.
    engine().createProgressiveRate(0, locator(), {step("0", "1")});
    EXPECT_EQ(raisedBy([&] { engine().getRateForTime(locator(), 0); }), 11);
}

TEST_P(ProgressiveRateTest, LookupsCompareAtFifteenDigits)
{
    setRate(0.02, 0.05, 0.04);
    engine().createProgressiveRate(0, locator(), {step("0,3", "0,3"), step("60", "2,5")});
    // The sum is 0.30000000000000004 as a double, which equals 0.3 when compared at fifteen
    // digits. Both lookups must therefore hit the 0,3 step and give 0.3 minutes and 0.3 / 0.3 = 1.
    // The assertion below makes sure the two doubles really differ, or the test would prove
    // nothing.
    const double computed = 0.1 + 0.2;
    ASSERT_NE(computed, 0.3);
    EXPECT_DOUBLE_EQ(engine().getTimeForRate(locator(), computed), 0.3);
    EXPECT_DOUBLE_EQ(engine().getRateForTime(locator(), computed), 1.0);
    // Sixteen digits apart is still another number.
    EXPECT_DOUBLE_EQ(engine().getRateForTime(locator(), 0.30000000000001), 0.05);
}

TEST_P(ProgressiveRateTest, SaveReplacesAllStepsOrNone)
{
    engine().createProgressiveRate(0, locator(), {step("30", "1"), step("60", "2"), step("90", "3")});
    // Two steps replace the three before them. The same minutes may occur twice, and both rows are
    // kept.
    engine().createProgressiveRate(0, locator(), {step("10", "0,5"), step("10", "0,4")});
    EXPECT_EQ(engine().getProgressiveRate(locator(), 2).size(), 2);

    // Refused entries: no separator, minutes that are no number, empty money, and a third field.
    // The first list begins with a good step, so writing step by step without undoing it would
    // show up in the row count.
    const QStringList bad[] = {{step("20", "1"), QStringLiteral("20 Minuten")}, {step("x", "1")},
        {step("20", "")}, {step("20", "1") + RecordString::separator() + QStringLiteral("2")}};
    for (const QStringList& entries : bad) {
        SCOPED_TRACE(entries.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(raisedBy([&] { engine().createProgressiveRate(0, locator(), entries); }), 13);
        EXPECT_EQ(count(QStringLiteral("Tbl_ProgressiveRate")), 2);
    }
    // Money no counter box takes: below nothing or past the limit.
    for (const char* money : {"-1", "1000000,01"}) {
        SCOPED_TRACE(money);
        EXPECT_EQ(raisedBy([&] { engine().createProgressiveRate(0, locator(), {step("20", "1"), step("30", money)}); }),
            engine::session::ERR_INVALID_ARGUMENT);
        EXPECT_EQ(count(QStringLiteral("Tbl_ProgressiveRate")), 2);
    }
    // An empty list is a valid save that clears the table, so a level 4 call that slipped through
    // would be seen in the count below. Note that createProgressiveRate takes the level first and
    // getProgressiveRate takes it last.
    EXPECT_EQ(raisedBy([&] { engine().createProgressiveRate(4, locator(), {}); }), 70);
    EXPECT_EQ(raisedBy([&] { engine().getProgressiveRate(locator(), 4); }), 70);
    EXPECT_EQ(count(QStringLiteral("Tbl_ProgressiveRate")), 2);

    engine().createProgressiveRate(0, locator(), {});
    EXPECT_EQ(engine().getProgressiveRate(locator(), 0), QStringList());
}

CAFE_ENGINE_TEST_SUITE(ProgressiveRateTest);

} // namespace
} // namespace cafe::test
