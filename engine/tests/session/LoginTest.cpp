/*
 * Plays cafe sessions against the engine, from login through minute bookings to the log-out, and
 * reads the tables afterwards to see what was kept. A test sets the clock, makes the call a
 * workstation or the counter would make, and compares the balance, LoggedIn and the session's row
 * in Tbl_ComputerLog. Login comes first, because it opens that row and hands back the row's ID and
 * the login time, which later calls must present. Booking keys then decide whether a repeated call
 * takes money again, and they count within one session. Loops that use the default account anew
 * clear accounts and log first, since all passes share one database.
 */
#include "SessionFixture.h"

#include "common/RecordString.h"
#include "common/Regional.h"
#include "enginecore/EngineSupport.h"
#include "enginecore/SessionSupport.h"
#include "testsupport/PgLockWaits.h"
#include "testsupport/SessionLog.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace cafe::test {
namespace {

// Gives each test an enabled PC1, a disabled PCOFF and a cafe rate. Sessions are opened through
// login(), whose answer is a joined record, an empty string for a wrong password, or a raised
// error.
class LoginTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        computerId = addComputer(QStringLiteral("PC1"));
        // The false switches the computer off. A login there is refused with 99, as the table of
        // refusals expects.
        addComputer(QStringLiteral("PCOFF"), false);
        // The login record carries these three numbers in this order. The third, 0.035, is the one
        // a DYNAMIC session takes as its rate.
        setRate(0.02, 0.05, 0.035);
    }

    QString login(const QString& user, const QString& password, const QString& computer = QStringLiteral("PC1"))
    {
        return engine().UserLogin(locator(), user, password, computer);
    }

    // No account and no session but Anna's, logged in at PC1 at `at`: her account's ID, and the login time as text.
    std::pair<qint64, QString> annaAloneLoggedInAt(const QDateTime& at)
    {
        // A second default account would carry the same user name, and several tests read
        // Tbl_ComputerLog without a WHERE, so both tables must be empty before Anna is added.
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
        Account anna;
        const qint64 id = addAccount(anna);
        // The clock has to be set before the login, because the login time is both stored in the
        // row and returned as text.
        clock().set(at);
        // The ninth field is the login time. value() gives an empty string when the record is
        // shorter, so a failed login shows in the check below rather than as an index out of
        // range.
        const QString loginDate = RecordString::split(login(anna.userName, anna.password)).value(8);
        EXPECT_FALSE(loginDate.isEmpty());
        return {id, loginDate};
    }

    // The account's newest session row on PC1, as its login answered it.
    int rowOf(qint64 account)
    {
        // Row IDs grow with each login, so the highest is the newest session. Without a row MAX is
        // NULL and the result is 0.
        return db().scalar(QStringLiteral("SELECT MAX(ID) FROM Tbl_ComputerLog WHERE AccountID = ? AND ComputerID = ?"),
                       {account, computerId})
            .toInt();
    }

    // PC1's ID, set in SetUp. Bookings and log-outs pass it to say which computer's session they
    // mean.
    qint64 computerId = 0;
};

// Compares the whole record field by field, then the account and the log, so that a moved field or
// a missing write shows up.
TEST_P(LoginTest, SuccessfulLoginGivesTheFieldsWithTheSessionsRowAndOpensTheSession)
{
    Account a;
    a.userId = addUser(QStringLiteral("Anna"), QStringLiteral("Maier"));
    a.amount = 12.5;
    const qint64 id = addAccount(a);

    const QString result = login(QStringLiteral("ANNA"), QStringLiteral("Secret1"));

    const QString loginDate = QStringLiteral("02.03.2026 17:30:00");
    // Fourteen fields whose positions count: other tests read the login time at index 8 and the
    // row's ID at index 13. Numbers are written with a decimal comma. The rate at index 6 is the
    // account's own 0,03, although a DYNAMIC account holds 0.035 once the login is done. rowOf
    // must run after the login, as the row does not exist before.
    const QStringList expected{QStringLiteral("Maier"), QStringLiteral("Anna"), QString::number(id),
        QStringLiteral("True"), QString::number(a.userId), QStringLiteral("DYNAMIC"), QStringLiteral("0,03"),
        QStringLiteral("12,5"), loginDate, QString::number(computerId), QStringLiteral("0,02"),
        QStringLiteral("0,05"), QStringLiteral("0,035"), QString::number(rowOf(id))};
    EXPECT_EQ(RecordString::split(result), expected);

    EXPECT_TRUE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
    EXPECT_EQ(accountValue(id, QStringLiteral("LastLogin")).toDateTime(), fixedNow());
    EXPECT_EQ(accountValue(id, QStringLiteral("LastComputer")).toString(), QStringLiteral("PC1"));
    // A successful login sets BalanceNext, while a refused one leaves it off.
    EXPECT_TRUE(accountValue(id, QStringLiteral("BalanceNext")).toBool());
    // The login itself costs nothing; money is taken by bookings alone.
    EXPECT_DOUBLE_EQ(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), 12.5);
    const ResultTable log = db().query(QStringLiteral("SELECT ComputerID, AccountID, DateLoggedIn, DateLoggedOut "
                                                      "FROM Tbl_ComputerLog"));
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.value(0, 0).toLongLong(), computerId);
    EXPECT_EQ(log.value(0, 1).toLongLong(), id);
    EXPECT_EQ(log.value(0, 2).toDateTime(), fixedNow());
    // An empty DateLoggedOut is what marks the session as open.
    EXPECT_TRUE(log.value(0, 3).isNull());
}

// Lets the test clock drive the bookings: moving it by ten minutes fires the one-minute timer ten
// times, and 1.00 - 10 * 0.03 leaves 0.70.
TEST_P(LoginTest, TenMinutesOnTheClockBookTenMinutes)
{
    Account a;
    a.amount = 1.0;
    const qint64 id = addAccount(a);
    ASSERT_FALSE(login(a.userName, a.password).isEmpty());

    // The workstation books once a minute from its own timer.
    int bookings = 0;
    double returned = 0.0;
    const auto minute = clock().every(std::chrono::minutes(1), [&] {
        // No computer and no key are passed, so each call books on the account whatever was booked
        // before.
        EXPECT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.03, returned));
        ++bookings;
    });
    clock().advance(std::chrono::minutes(10));

    EXPECT_EQ(bookings, 10);
    EXPECT_NEAR(returned, 0.7, 1e-9);
    EXPECT_NEAR(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), 0.7, 1e-9);
    // The tenth booking falls 600 seconds after the start, which shows that the timer's calls ran
    // at their own times.
    EXPECT_EQ(accountValue(id, QStringLiteral("DateLastModified")).toDateTime(), fixedNow().addSecs(600));
}

// Borderline accounts that must still get in. Each case adds its own account and logs in with the
// typed name, which may differ in letter case.
TEST_P(LoginTest, AccountsThatLogIn)
{
    const qint64 owner = addUser(QStringLiteral("Bert"), QStringLiteral("Brandt"));
    struct Case {
        const char* name;
        Account account;
        const char* typedName;
        QString lastName;
    };
    Account expiresToday;
    expiresToday.userName = QStringLiteral("today");
    // Midnight today lies hours before the fixed time of 17:30, yet the account still counts: the
    // expiry is compared by day, so the last day is usable to its end.
    expiresToday.expiring = QDateTime(fixedNow().date(), QTime(0, 0));
    Account cent;
    cent.userName = QStringLiteral("cent");
    cent.amount = 0.01;
    Account free;
    free.userName = QStringLiteral("free");
    Account vanished;
    vanished.userName = QStringLiteral("vanished");
    // No user has this ID. The login still succeeds and puts N/A where the last name belongs.
    vanished.userId = owner + 100;
    Account umlaut;
    umlaut.userName = QStringLiteral("Müller");
    umlaut.userId = owner;
    // MÜLLER against Müller needs letter case to be ignored beyond ASCII, which a plain ASCII
    // comparison would not do for the umlaut.
    const Case cases[] = {
        {"expires today", expiresToday, "today", QStringLiteral("N/A")},
        {"a cent on the account", cent, "cent", QStringLiteral("N/A")},
        {"free account", free, "FREE", QStringLiteral("N/A")},
        {"owner row gone", vanished, "vanished", QStringLiteral("N/A")},
        {"name in other letter case", umlaut, "MÜLLER", QStringLiteral("Brandt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = addAccount(c.account);
        const QStringList fields = RecordString::split(login(QString::fromUtf8(c.typedName), QStringLiteral("Secret1")));
        ASSERT_EQ(fields.size(), 14);
        EXPECT_EQ(fields[0], c.lastName);
        EXPECT_EQ(fields[2], QString::number(id));
        EXPECT_TRUE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
    }
    // Five accounts logged in at the same computer, and each login made its own row.
    EXPECT_EQ(count(QStringLiteral("Tbl_ComputerLog")), 5);
}

// A DYNAMIC session books the cafe rate of its login however the cafe rate moves since; its account holds that rate,
// while a FLAT account keeps its own.
TEST_P(LoginTest, ADynamicSessionsAccountHoldsTheCafeRateItLoggedInAt)
{
    struct Case {
        const char* name;
        const char* type;
        double rate;
    };
    // The type is matched regardless of letter case: "Dynamic" takes the cafe rate of 0.035 just
    // as "DYNAMIC" does, while FLAT stays at the account's 0.03.
    for (const Case& c : {Case{"dyn", "DYNAMIC", 0.035}, Case{"letters", "Dynamic", 0.035}, Case{"flat", "FLAT", 0.03}}) {
        SCOPED_TRACE(c.type);
        Account a;
        a.userName = QString::fromLatin1(c.name);
        a.type = QString::fromLatin1(c.type);
        const qint64 id = addAccount(a);
        ASSERT_FALSE(login(a.userName, a.password).isEmpty());
        EXPECT_NEAR(accountValue(id, QStringLiteral("CurrentRate")).toDouble(), c.rate, 1e-9);
    }
}

// Several cases break two rules at once, and the number returned shows which is checked first. The
// computer and the rate come before the password, "already logged in" comes before expiry and an
// empty balance, and a disabled account comes before an empty one.
TEST_P(LoginTest, RefusalsInTheirOrderWriteNothing)
{
    // Noon on 01.03.2026, the day that the text of error 251 names.
    const QDateTime yesterday(fixedNow().date().addDays(-1), QTime(12, 0));
    struct Case {
        const char* name;
        // Changes a default account into the one the case needs; an empty lambda leaves it able to
        // log in.
        std::function<void(Account&)> shape;
        const char* password;
        const char* computer;
        bool dropRate;
        int error;  // 0: the empty result
    };
    const Case cases[] = {
        {"wrong password", [](Account&) {}, "wrong", "PC1", false, 0},
        {"password in other letter case", [](Account&) {}, "SECRET1", "PC1", false, 0},
        {"unknown computer with wrong password", [](Account&) {}, "wrong", "PC9", false, 99},
        {"disabled computer", [](Account&) {}, "Secret1", "PCOFF", false, 99},
        {"no rate", [](Account&) {}, "Secret1", "PC1", true, 250},
        {"no rate, wrong password", [](Account&) {}, "wrong", "PC1", true, 250},
        {"logged in, expired and empty",
            [&](Account& a) {
                a.loggedIn = true;
                a.expiring = yesterday;
                a.amount = 0;
            },
            "Secret1", "PC1", false, 253},
        {"expired yesterday", [&](Account& a) { a.expiring = yesterday; }, "Secret1", "PC1", false, 251},
        {"disabled account", [](Account& a) { a.enabled = false; }, "Secret1", "PC1", false, 300},
        {"disabled and empty", [](Account& a) { a.enabled = false; a.amount = 0; }, "Secret1", "PC1", false, 300},
        {"no money", [](Account& a) { a.amount = 0; }, "Secret1", "PC1", false, 252},
        {"debt", [](Account& a) { a.amount = -1; }, "Secret1", "PC1", false, 252},
    };
    // The texts as the workstation shows them.
    const QHash<int, QString> refusalTexts{
        {99, QStringLiteral("This Computer is not Enabled. Please contact the Administrator.\r\n\r\n"
                            "Dieser Computer ist nicht freigeschaltet. Bitte kontaktieren Sie den Administrator.")},
        {250, QStringLiteral("Der Stundensatz für das Cafe ist nicht gesetzt. Bitte kontaktieren Sie den Administrator.")},
        {251, QStringLiteral("Your Account has expired on 01.03.2026.\r\n\r\nIhr Account ist am 01.03.2026 abgelaufen.")},
        {252, QStringLiteral("There is no Money on your Account.\r\n\r\nSie haben kein Guthaben auf Ihrem Konto.")},
        {253, QStringLiteral("Your are already logged on in the System. Please contact the Administrator\r\n\r\n"
                             "Sie sind bereits am System angemeldet. Bitte kontaktieren sie den Administrator.")},
        {300, QStringLiteral("Your Account has been disabled.\r\n\r\nIhr Konto ist gesperrt worden.")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Account a;
        // Accounts stay in the table from case to case, so each needs a user name of its own.
        a.userName = QStringLiteral("user%1").arg(++n);
        c.shape(a);
        const qint64 id = addAccount(a);
        if (c.dropRate)
            db().exec(QStringLiteral("DELETE FROM Tbl_Rate"));
        // Tells two outcomes apart: a wrong password returns an empty string, while a raised error
        // skips the assignment and leaves "unset" in place.
        QString result = QStringLiteral("unset");
        QString text;
        const int error = raisedBy([&] { result = login(a.userName, QString::fromUtf8(c.password),
                                             QString::fromUtf8(c.computer)); }, &text);
        EXPECT_EQ(error, c.error) << text.toStdString();
        if (c.error == 0)
            EXPECT_EQ(result, QString());
        else
            EXPECT_EQ(text, refusalTexts.value(c.error));
        // Compared with the shaped value and not with false, because the case for 253 starts with
        // LoggedIn already set.
        EXPECT_EQ(accountValue(id, QStringLiteral("LoggedIn")).toBool(), a.loggedIn);
        EXPECT_FALSE(accountValue(id, QStringLiteral("BalanceNext")).toBool());
        // No case may leave a row, so the count stays at 0 through the whole loop.
        EXPECT_EQ(count(QStringLiteral("Tbl_ComputerLog")), 0);
        // Put back before the next case, which would otherwise be refused with 250 whatever it is
        // about.
        if (c.dropRate)
            setRate(0.02, 0.05, 0.035);
    }
}

TEST_P(LoginTest, ExpiredAccountNamesTheDateInBothHalves)
{
    Account a;
    // The last second of yesterday is already too late. Together with the account that expires
    // today at midnight and still logs in, this fixes the limit at the change of day.
    a.expiring = QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59));
    addAccount(a);
    QString text;
    EXPECT_EQ(raisedBy([&] { login(a.userName, a.password); }, &text), 251);
    EXPECT_EQ(text, QStringLiteral("Your Account has expired on 01.03.2026.\r\n\r\nIhr Account ist am 01.03.2026 abgelaufen."));
}

TEST_P(LoginTest, SecondLoginOfTheSameAccountIsRefused)
{
    Account a;
    addAccount(a);
    ASSERT_FALSE(login(a.userName, a.password).isEmpty());
    EXPECT_EQ(raisedBy([&] { login(a.userName, a.password); }), 253);
    // The refused second try must not open another row beside the first.
    EXPECT_EQ(count(QStringLiteral("Tbl_ComputerLog")), 1);
}

// Midnight is the time at which a date and time may be written as a bare date. The log-out finds
// its row by this text, so the time must be in it even when it is zero.
TEST_P(LoginTest, LoginDateCarriesTheTimeAtMidnightAndLogoutFindsItsRow)
{
    // The text is written and read back under the same regional settings, so the pair has to fit
    // in the German and in the American form.
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        LocaleGuard guard(locale);
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
        const QDateTime midnight(QDate(2026, 3, 3), QTime(0, 0));
        clock().set(midnight);
        Account a;
        const qint64 id = addAccount(a);
        const QString loginDate = RecordString::split(login(a.userName, a.password)).value(8);
        EXPECT_EQ(loginDate, Regional::dateOnlyText(midnight.date()) + QLatin1Char(' ') + Regional::timeText(QTime(0, 0)));
        EXPECT_TRUE(loginDate.contains(QLatin1Char(' ')));

        clock().set(midnight.addSecs(60));
        double balance = 0;
        ASSERT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), 1));
        clock().set(midnight.addSecs(3600));
        // An hour after the login the workstation hands back 4.25. The check below expects the
        // account's amount less the one booked 0.05, so the balance passed to UserLogout is not
        // stored.
        engine().UserLogout(locator(), int(id), int(computerId), 4.25, loginDate);
        EXPECT_FALSE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
        EXPECT_DOUBLE_EQ(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), a.amount - 0.05);
        // Found by its login time, and ended at its last booked minute.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog")).toDateTime(),
            midnight.addSecs(60));
    }
}

// The login was at 17:30:00 and the log-out names 17:30:01. LoggedIn is cleared all the same, but
// no row has that login time, so none is ended. The -0.5 handed back does not reach the account
// either.
TEST_P(LoginTest, LogoutWithAnotherSecondLeavesTheLogRowOpen)
{
    Account a;
    const qint64 id = addAccount(a);
    ASSERT_FALSE(login(a.userName, a.password).isEmpty());
    engine().UserLogout(locator(), int(id), int(computerId), -0.5, QStringLiteral("02.03.2026 17:30:01"));
    EXPECT_FALSE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
    EXPECT_DOUBLE_EQ(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), a.amount);
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog")).isNull());
}

TEST_P(LoginTest, LogoutWithAnUnreadableLoginDateWritesNothing)
{
    Account a;
    const qint64 id = addAccount(a);
    ASSERT_FALSE(login(a.userName, a.password).isEmpty());
    // Nothing at all, a date without a time, words, and a day that does not exist.
    for (const char* bad : {"", "02.03.2026", "gestern 17:30", "31.02.2026 17:30:00"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(raisedBy([&] { engine().UserLogout(locator(), int(id), int(computerId), 1.0, QString::fromUtf8(bad)); }), 0);
        // The text has to be read before the first write. Otherwise the error would leave the
        // customer logged out with the row still open.
        EXPECT_TRUE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
        EXPECT_DOUBLE_EQ(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), a.amount);
    }
}

TEST_P(LoginTest, ChangedPasswordIsStoredAsHashAndCountsWithExactCase)
{
    Account a;
    const qint64 id = addAccount(a);
    engine().ChangePassword(locator(), int(id), QStringLiteral("Neu-Passwort"));
    const QString stored = accountValue(id, QStringLiteral("PassWord")).toString();
    // Looks for the plain password inside the stored text, so a stored value that merely wraps it
    // would fail too.
    EXPECT_FALSE(stored.contains(QStringLiteral("Neu-Passwort")));
    EXPECT_TRUE(accountValue(id, QStringLiteral("BalanceNext")).toBool());

    // The old password and the wrong letter case are tried before the right one, because after a
    // successful login further tries would be answered with 253.
    EXPECT_EQ(login(a.userName, a.password), QString());
    EXPECT_EQ(login(a.userName, QStringLiteral("neu-passwort")), QString());
    EXPECT_FALSE(login(a.userName, QStringLiteral("Neu-Passwort")).isEmpty());
    // An account that does not exist is passed over without an error.
    EXPECT_NO_THROW(engine().ChangePassword(locator(), int(id) + 50, QStringLiteral("x")));
}

// Even the right name and password on an enabled computer give the empty result, and the account
// stays logged out.
TEST_P(LoginTest, OldLoginDoesNothing)
{
    Account a;
    const qint64 id = addAccount(a);
    EXPECT_EQ(engine().OLDUserLogin(locator(), a.userName, a.password, QStringLiteral("PC1")), QString());
    EXPECT_FALSE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
}

TEST_P(LoginTest, QuoteInTheNamesIsPlainText)
{
    Account a;
    a.userName = QStringLiteral("o'brien");
    addAccount(a);
    addComputer(QStringLiteral("PC'2"));
    EXPECT_FALSE(login(QStringLiteral("O'Brien"), a.password, QStringLiteral("pc'2")).isEmpty());
    // Pasted into the SQL text, this condition would hold for every account. Taken as a value it
    // is merely a name nobody has, and the answer is the same empty string as for a wrong
    // password.
    EXPECT_EQ(login(QStringLiteral("x' OR '1'='1"), QStringLiteral("x' OR '1'='1")), QString());
}

// LoginTest's tests further down are covered by this too: GoogleTest joins TEST_P bodies with
// their suite's parameters at start-up, whatever their order in the source.
CAFE_ENGINE_TEST_SUITE(LoginTest);

// ---- minute booking ----

class BookingTest : public SessionTest {};

// These calls give neither computer nor key, and LoggedIn is set directly in the account, so no
// session row is involved. The money taken is the smaller of the amount and what is left.
TEST_P(BookingTest, BookingsTakeFromTheBalanceNeverBelowZero)
{
    struct Case {
        const char* name;
        double balance;
        bool loggedIn;
        double book;
        double expected;
    };
    // With 0.03 left, a booking of 0.05 takes 0.03 and leaves 0. A balance of -5.00 is not raised
    // to 0 by that limit. The ended session still pays its 0.05 here, whereas a booking that names
    // its computer takes nothing after the session's end.
    const Case cases[] = {
        {"one minute", 1.00, true, 0.05, 1.00 - 0.05},
        {"more than is left", 0.03, true, 0.05, 0.0},
        {"exactly what is left", 0.05, true, 0.05, 0.0},
        {"nothing to book", 0.5, true, 0.0, 0.5},
        {"session ended at the counter", 1.00, false, 0.05, 1.00 - 0.05},
        {"nothing left", 0.0, true, 0.10, 0.0},
        {"a debt stays a debt", -5.00, true, 0.10, -5.00},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Account a;
        a.userName = QStringLiteral("b%1").arg(++n);
        a.amount = c.balance;
        a.loggedIn = c.loggedIn;
        const qint64 id = addAccount(a);
        double returned = -1;
        // The return value says whether the account is logged in, not whether money was taken: a
        // logged-in account with nothing left gives true.
        EXPECT_EQ(engine().updateAccountFromClient(locator(), int(id), c.book, returned), c.loggedIn);
        EXPECT_DOUBLE_EQ(returned, c.expected);
        EXPECT_DOUBLE_EQ(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), c.expected);
        // Set in all cases, also where the balance stays as it was.
        EXPECT_TRUE(accountValue(id, QStringLiteral("BalanceNext")).toBool());
        EXPECT_EQ(accountValue(id, QStringLiteral("DateLastModified")).toDateTime(), fixedNow());
    }
}

TEST_P(BookingTest, ManyMinutesLeaveTheBalanceAtFourDecimalsWithoutDrift)
{
    Account a;
    a.amount = 10.0;
    a.loggedIn = true;
    const qint64 id = addAccount(a);
    double returned = -1;
    // Subtracted as doubles, a hundred minutes at 0.05 leave 4.999999999999983.
    for (int minute = 0; minute < 100; ++minute)
        engine().updateAccountFromClient(locator(), int(id), 0.05, returned);
    // Compared exactly on purpose: 10.00 - 100 * 0.05 must be 5.0 to the last bit, which holds if
    // each booking rounds its result before storing it.
    EXPECT_EQ(returned, 5.0);
    EXPECT_EQ(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), 5.0);
}

TEST_P(BookingTest, BadBookingsRaiseAndWriteNothing)
{
    Account a;
    const qint64 id = addAccount(a);
    struct Case {
        const char* name;
        int accountId;
        double book;
        // Zero stands for "none given" in both fields, as in a call that leaves these arguments
        // out.
        int computerId = 0;
        int key = 0;
    };
    // The negative key comes with a computer, so it is refused for its sign alone. The last case
    // has a valid key but no computer, and without one there is no session whose last key it could
    // be compared with.
    const Case cases[] = {
        {"negative amount", int(id), -0.05},
        {"not a number", int(id), std::nan("")},
        {"no such account", int(id) + 7, 0.05},
        {"negative booking key", int(id), 0.05, 1, -1},
        {"booking key without the session's computer", int(id), 0.05, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double returned = -1;
        EXPECT_NE(raisedBy([&] {
            engine().updateAccountFromClient(locator(), c.accountId, c.book, returned, c.computerId, c.key);
        }),
            0);
        // The balance handed out by reference keeps its -1, so a caller does not mistake a refused
        // booking for a new balance.
        EXPECT_EQ(returned, -1);
        EXPECT_DOUBLE_EQ(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), a.amount);
        EXPECT_FALSE(accountValue(id, QStringLiteral("BalanceNext")).toBool());
    }
}

CAFE_ENGINE_TEST_SUITE(BookingTest);

// A client killed during a session: its computer's next start ends the session at the last booking, not at a later
// change of the account.
TEST_P(LoginTest, AStartEndsWhatAKilledClientOfItsComputerLeftOpenAtTheLastBooking)
{
    addComputer(QStringLiteral("PC2"));
    Account anna;
    const qint64 annaId = addAccount(anna);
    Account bert;
    bert.userName = QStringLiteral("bert");
    const qint64 bertId = addAccount(bert);
    const QDateTime loggedIn(QDate(2026, 3, 2), QTime(17, 30, 0));
    clock().set(loggedIn);
    ASSERT_FALSE(login(anna.userName, anna.password).isEmpty());
    ASSERT_FALSE(login(bert.userName, bert.password, QStringLiteral("PC2")).isEmpty());
    double balance = 0;
    // Two minutes booked without a key: 5.00 - 2 * 0.05 leaves 4.90, and the last booking lies 120
    // seconds after the login.
    for (int minute = 1; minute <= 2; ++minute) {
        clock().set(loggedIn.addSecs(60 * minute));
        engine().updateAccountFromClient(locator(), int(annaId), 0.05, balance, int(computerId));
    }
    // Dead for an hour, in which the counter changed her password; then started again.
    clock().set(loggedIn.addSecs(1800));
    engine().ChangePassword(locator(), int(annaId), QStringLiteral("Neu1"));
    clock().set(loggedIn.addSecs(3600));
    // Clears the flag that the login, the bookings and the password change have set, so that
    // finding it set below is the close's own doing.
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET BalanceNext = ?"), {false});

    // The answer is the number of sessions ended. The same call further down gives 0, as the row
    // is no longer open.
    EXPECT_EQ(engine().closeLeftSessions(locator(), QStringLiteral("PC1")), 1);
    EXPECT_FALSE(accountValue(annaId, QStringLiteral("LoggedIn")).toBool());
    EXPECT_TRUE(accountValue(annaId, QStringLiteral("BalanceNext")).toBool());
    EXPECT_DOUBLE_EQ(accountValue(annaId, QStringLiteral("AccountAmount")).toDouble(), 4.9);
    // Neither the 1800 seconds of the password change nor the 3600 of the restart, but the 120 of
    // the second booking.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE AccountID = ?"), {annaId})
                  .toDateTime(),
        loggedIn.addSecs(120));
    // Another computer's session runs on.
    EXPECT_TRUE(accountValue(bertId, QStringLiteral("LoggedIn")).toBool());
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE AccountID = ?"), {bertId})
                    .isNull());
    EXPECT_EQ(engine().closeLeftSessions(locator(), QStringLiteral("PC1")), 0);
    // The customer logs in again at once.
    EXPECT_FALSE(login(anna.userName, QStringLiteral("Neu1")).isEmpty());
}

// A client killed while its login's COMMIT was on its way: the restarted client's close of what the computer left
// runs before that COMMIT lands (held here behind a lock on the account row). The close waits for the login and
// ends the session it made, so the customer is not left logged in.
TEST_P(LoginTest, ALoginStillOnItsWayWhenItsComputerStartsAgainIsClosedByTheStart)
{
    if (!isPostgreSQL())
        GTEST_SKIP() << "a killed program's SQLite transaction never lands later";
    Account anna;
    const qint64 id = addAccount(anna);
    // Login and close each make their own clsDataAccess instead of using the fixture's engine, so
    // the two calls, which overlap here, share no engine object.
    closeWhileALoginIsOnItsWay(db(), locator(), id,
        [&] { KolmDataEngine::clsDataAccess().UserLogin(locator(), anna.userName, anna.password, "PC1"); },
        [&] { KolmDataEngine::clsDataAccess().closeLeftSessions(locator(), QStringLiteral("PC1")); });

    EXPECT_FALSE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ComputerLog WHERE DateLoggedOut IS NULL"))
                  .toLongLong(),
        0);
    // Error 253 would come here if LoggedIn had been left set.
    EXPECT_FALSE(login(anna.userName, anna.password).isEmpty());
}

// The row's end and the account's LoggedIn are decided apart. The open row on PC1 is ended in both
// cases, while LoggedIn is cleared just when the account's LastComputer is still PC1.
TEST_P(LoginTest, ALeftSessionWithoutABookingEndsAtItsLoginAndAnAccountLoggedInElsewhereStaysSo)
{
    struct Case {
        const char* name;
        const char* lastComputer;
        bool staysLoggedIn;
    };
    for (const Case& c : {Case{"logged in here", "PC1", false}, Case{"logged in elsewhere since", "PC2", true}}) {
        SCOPED_TRACE(c.name);
        const QDateTime loggedIn(QDate(2026, 3, 2), QTime(9, 0, 0));
        const qint64 id = annaAloneLoggedInAt(loggedIn).first;
        // A fresh default account, used for its starting amount alone; the stored one must still
        // hold the same.
        Account anna;
        // Rewrites LastComputer by hand, as a later login at the other computer would leave it,
        // without adding a second session row.
        db().exec(QStringLiteral("UPDATE Tbl_Accounts SET LastComputer = ?"), {QString::fromLatin1(c.lastComputer)});
        clock().set(loggedIn.addSecs(3600));

        EXPECT_EQ(engine().closeLeftSessions(locator(), QStringLiteral("PC1")), 1);
        // Nothing was booked, so the end falls on the login at 9:00 and not on the close an hour
        // later.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog")).toDateTime(), loggedIn);
        EXPECT_EQ(accountValue(id, QStringLiteral("LoggedIn")).toBool(), c.staysLoggedIn);
        EXPECT_DOUBLE_EQ(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), anna.amount);
    }
}

// The counter logs Anna out while PC1 still runs her session; she logs in again at PC2 before PC1 learns of it. PC1
// books no further minute and its log-out keeps the counter's end; the call money its log-out owes is booked, once.
TEST_P(LoginTest, ALogOutAtTheCounterIsFinalForTheWorkstationsBookingAndLogout)
{
    const qint64 pc2 = addComputer(QStringLiteral("PC2"));
    Account anna;
    const qint64 id = addAccount(anna);
    const QDateTime loggedIn(QDate(2026, 3, 2), QTime(17, 30, 0));
    clock().set(loggedIn);
    const QString loginDate = RecordString::split(login(anna.userName, anna.password)).value(8);
    double balance = 0;
    clock().set(loggedIn.addSecs(60));
    ASSERT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId)));
    // The question is about one account on one computer: the same customer has an open session on
    // PC1 and none on PC2.
    EXPECT_TRUE(engine().isSessionOpen(locator(), int(id), int(computerId)));
    EXPECT_FALSE(engine().isSessionOpen(locator(), int(id), int(pc2)));
    clock().set(loggedIn.addSecs(90));
    // The counter acts 90 seconds after the login, when a single minute has been booked, so the
    // balance is 4.95 and the row ends at 60 seconds.
    engine().updateAccountLogOut(locator(), 0, int(id));
    EXPECT_FALSE(engine().isSessionOpen(locator(), int(id), int(computerId)));
    // At the last booked minute, not at the log-out.
    const QDateTime loggedOut = loggedIn.addSecs(60);
    // Each computer has a single session row in this test, so the computer's ID is enough to find
    // it.
    auto rowEnd = [&](qint64 computer) {
        return db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE ComputerID = ?"),
            {computer});
    };

    struct Step {
        const char* name;
        std::function<void()> run;
        double balance[2]; // after it; then after it again while she is logged in at PC2
    };
    // First round: the late booking and the plain log-out leave 4.95, and the owed 0.05 under key
    // 7 brings it to 4.90. In the second round key 7 is used up, so 4.90 stands after all three
    // steps.
    const std::vector<Step> pc1Steps{
        {"booking", [&] {
             EXPECT_FALSE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId)));
         }, {4.95, 4.90}},
        {"log-out", [&] { engine().UserLogout(locator(), int(id), int(computerId), 4.9, loginDate); }, {4.95, 4.90}},
        {"log-out with what is owed, under its key",
            [&] { engine().bookAndLogout(locator(), int(id), int(computerId), rowOf(int(id)), 0.05, 7); }, {4.90, 4.90}},
    };
    // The order matters: the second round runs on what the first one left, with the owed money
    // booked and the account logged in again at PC2.
    for (const bool elsewhere : {false, true}) {
        if (elsewhere) {
            ASSERT_FALSE(login(anna.userName, anna.password, QStringLiteral("PC2")).isEmpty());
        }
        for (const Step& step : pc1Steps) {
            SCOPED_TRACE(std::string(step.name) + (elsewhere ? " while logged in at PC2" : ""));
            // Moves on before each step, so that a row end written anew would differ from the one
            // the counter set.
            clock().set(clock().now().addSecs(30));
            balance = -1;
            step.run();
            const double after = step.balance[elsewhere ? 1 : 0];
            EXPECT_DOUBLE_EQ(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), after);
            // Just the booking step fills in balance. For the log-outs it keeps the -1 and there
            // is nothing to compare.
            if (balance != -1) {
                EXPECT_DOUBLE_EQ(balance, after) << "the balance as it stands";
            }
            EXPECT_EQ(rowEnd(computerId).toDateTime(), loggedOut);
            // PC1's late log-out must not clear LoggedIn, which by now belongs to the session at
            // PC2.
            EXPECT_EQ(accountValue(id, QStringLiteral("LoggedIn")).toBool(), elsewhere);
            if (elsewhere) {
                EXPECT_TRUE(rowEnd(pc2).isNull());
            }
        }
    }
    EXPECT_TRUE(engine().isSessionOpen(locator(), int(id), int(pc2)));
    // The session at PC2 books as usual: 4.90 - 0.05 is 4.85.
    EXPECT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(pc2)));
    EXPECT_DOUBLE_EQ(balance, 4.85);
}

// A retry whose first try was booked but not answered carries that try's key: the minute is booked once, and the
// session's last booked minute stays the first try's.
TEST_P(LoginTest, ABookingKeyBooksOnceAndOnlyANewerKeyBooksAgain)
{
    Account anna;
    const qint64 id = addAccount(anna);
    const QDateTime loggedIn(QDate(2026, 3, 2), QTime(17, 30, 0));
    clock().set(loggedIn);
    ASSERT_FALSE(login(anna.userName, anna.password).isEmpty());
    struct Step {
        const char* name;
        int second;
        int key;
        bool loggedIn;
        double balance;
        int lastBooked; // seconds after the login
    };
    // A key books when it is greater than the last one booked. Key 1 at 63 seconds and again at
    // 121 takes nothing and does not move the last booked minute. A booking without a key takes
    // money and moves the minute but leaves the last key at 2, so the retry of key 2 at 153
    // seconds is still recognized and key 3 books.
    const Step steps[] = {
        {"first minute", 60, 1, true, 4.95, 60},
        {"its retry", 63, 1, true, 4.95, 60},
        {"second minute", 120, 2, true, 4.90, 120},
        {"a late retry of the first", 121, 1, true, 4.90, 120},
        {"without a key", 150, 0, true, 4.85, 150},
        {"the second's retry", 153, 2, true, 4.85, 150},
        {"third minute", 180, 3, true, 4.80, 180},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clock().set(loggedIn.addSecs(step.second));
        double balance = -1;
        // A retry that takes nothing still answers true, because the session is running. The
        // workstation learns from false that its session has ended.
        EXPECT_EQ(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), step.key),
            step.loggedIn);
        EXPECT_DOUBLE_EQ(balance, step.balance);
        EXPECT_DOUBLE_EQ(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), step.balance);
        // Read through sessionLog() and not from Tbl_ComputerLog: while a session runs, its last
        // booking is kept on the account and reaches the row when the session is closed.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT DateLastBooked FROM ") + sessionLog()).toDateTime(),
            loggedIn.addSecs(step.lastBooked));
    }
    // After the counter's log-out a new key books nothing either, and says so.
    engine().updateAccountLogOut(locator(), 0, int(id));
    double balance = -1;
    EXPECT_FALSE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), 4));
    // The balance comes back as it stands even though the booking was refused.
    EXPECT_DOUBLE_EQ(balance, 4.80);
}

// The counter tops the account up by 10 between the workstation's last booking and its log-out.
TEST_P(LoginTest, ALogoutKeepsATopUpMadeSinceTheLastBooking)
{
    struct Case {
        const char* name;
        std::function<void(int id, const QString& loginDate)> logout;
        double balance;
    };
    // One minute makes 4.95 and the top-up makes 14.95. A log-out that stored the balance handed
    // to it would wipe out the 10, so UserLogout leaves 14.95. bookAndLogout takes its 0.05 off
    // the stored balance and gives 14.90, and its repeat under key 2 gives 14.90 again.
    const Case cases[] = {
        {"the log-out hands back the balance its booking was answered",
            [&](int id, const QString& loginDate) {
                engine().UserLogout(locator(), id, int(computerId), 4.95, loginDate);
            },
            14.95},
        {"the booking failed: the log-out hands back the last balance less what is owed",
            [&](int id, const QString& loginDate) {
                engine().UserLogout(locator(), id, int(computerId), 4.90, loginDate);
            },
            14.95},
        {"the log-out books what is owed",
            [&](int id, const QString&) {
                EXPECT_DOUBLE_EQ(engine().bookAndLogout(locator(), id, int(computerId), rowOf(id), 0.05, 2), 14.90);
            },
            14.90},
        {"the log-out is retried after a lost answer",
            [&](int id, const QString&) {
                engine().bookAndLogout(locator(), id, int(computerId), rowOf(id), 0.05, 2);
                EXPECT_DOUBLE_EQ(engine().bookAndLogout(locator(), id, int(computerId), rowOf(id), 0.05, 2), 14.90);
            },
            14.90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
        Account anna;
        const qint64 id = addAccount(anna);
        const QString loginDate = RecordString::split(login(anna.userName, anna.password)).value(8);
        double balance = -1;
        // Booked under key 1, so that the log-out's key 2 counts as newer.
        ASSERT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), 1));
        // Changes the stored balance behind the workstation's back, with an addition, so that it
        // builds on what the booking left.
        db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = AccountAmount + 10 WHERE ID = ?"), {id});
        c.logout(int(id), loginDate);
        EXPECT_NEAR(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), c.balance, 1e-9);
        EXPECT_FALSE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
        EXPECT_FALSE(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog")).isNull());
    }
}

// The staff's switch and the workstation's own words that it is out of order (its client's, its runner's) never
// undo one another: a computer takes customers only while the switch is on and no word stands.
TEST_P(LoginTest, TheStaffsSwitchAndTheWorkstationsOwnWordsNeverUndoOneAnother)
{
    // Staff goes through updateComputerAs, the other two through setComputerInOrder with their own
    // OutOfOrderBy. That makes three separate marks on the computer.
    enum class Who { Staff, Client, Seat };
    struct Step {
        Who who;
        bool inOrder;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string takes; // after each step: T the computer takes a customer, R it refuses
        bool enabledAfter; // the staff's switch as the counter shows it
    };
    // In the third case the runner's word is taken back first, but the client's still stands, so
    // the third step refuses and the fourth accepts. In the last case the runner's word is never
    // taken back: the computer refuses to the end although the staff's switch is on.
    const Case cases[] = {
        {"the staff switch it off, the seat goes out of order and comes back",
            {{Who::Staff, false}, {Who::Seat, false}, {Who::Seat, true}}, "RRR", false},
        {"the staff switch it on during an outage",
            {{Who::Staff, false}, {Who::Seat, false}, {Who::Staff, true}, {Who::Seat, true}}, "RRRT", true},
        {"the client's word outlasts the runner's",
            {{Who::Client, false}, {Who::Seat, false}, {Who::Seat, true}, {Who::Client, true}}, "RRRT", true},
        {"the runner's word outlasts the client's", {{Who::Seat, false}, {Who::Client, false}, {Who::Client, true}},
            "RRR", true},
    };
    Account anna;
    addAccount(anna);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts all three marks back to "in order", as one computer serves all cases.
        db().exec(QStringLiteral("UPDATE Tbl_Computer SET Enabled = ?, ClientOutOfOrder = ?, SeatOutOfOrder = ? "
                               "WHERE ID = ?"),
            {true, false, false, computerId});
        // Gathers one letter per step. The probing login uses a wrong password, so it opens no
        // session, and an accepting computer gives the empty answer instead of an error.
        std::string takes;
        for (const Step& step : c.steps) {
            if (step.who == Who::Staff)
                engine().updateComputerAs(0, locator(), int(computerId), QStringLiteral("PC1"), QString(), QString(),
                    QString(), QString(), step.inOrder);
            else
                EXPECT_TRUE(engine().setComputerInOrder(locator(), QStringLiteral("pc1"), step.inOrder,
                    step.who == Who::Seat ? OutOfOrderBy::Seat : OutOfOrderBy::Client));
            // The computer is checked before the password: a wrong one is refused as the computer's (99) or not.
            takes += raisedBy([&] { login(anna.userName, QStringLiteral("wrong")); }) == 99 ? 'R' : 'T';
        }
        EXPECT_EQ(takes, c.takes);
        // Enabled holds the staff's switch alone, so the counter's display does not change when
        // the client or the runner reports an outage.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT Enabled FROM Tbl_Computer WHERE ID = ?"), {computerId}).toBool(),
            c.enabledAfter);
    }
    // A computer name that does not exist gives false and no error.
    EXPECT_FALSE(engine().setComputerInOrder(locator(), QStringLiteral("PC9"), false, OutOfOrderBy::Seat));
}

// The counter took the balance below nothing while the session ran: neither the workstation's minutes nor its
// log-out pay the debt off.
TEST_P(LoginTest, AWorkstationsBookingsLeaveADebtAsItIs)
{
    Account anna;
    const qint64 id = addAccount(anna);
    ASSERT_FALSE(login(anna.userName, anna.password).isEmpty());
    // Set after the login, since an account in debt would be refused with 252.
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = -0.1 WHERE ID = ?"), {id});
    double balance = 0;
    // Cutting the result off at zero would turn -0.1 - 0.05 into 0 and so give the customer 0.1.
    // The booking has to leave a negative balance alone, and it still answers true because the
    // session runs.
    EXPECT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), 1));
    EXPECT_DOUBLE_EQ(balance, -0.1);
    EXPECT_DOUBLE_EQ(engine().bookAndLogout(locator(), int(id), int(computerId), rowOf(int(id)), 0.05, 2), -0.1);
    EXPECT_DOUBLE_EQ(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), -0.1);
    EXPECT_FALSE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
}

// The workstation's own log-out shows the time booked, as the counter's does: the row ends at its last booked minute
// (its login when none was booked), whether the session still ran or was logged out elsewhere meanwhile (the account
// editor, another cafe's rule) with its row left open. The call money the log-out owes is booked, and is no minute.
TEST_P(LoginTest, AWorkstationsLogOutEndsItsSessionAtItsLastBookedMinute)
{
    // One way for the workstation to end a session, with the money it owes besides its minutes.
    // run gets a fresh key and the login time, and each way uses what its call needs.
    struct LogOut {
        const char* name;
        std::function<void(int account, int key, const QString& loginDate)> run;
        double owed;
    };
    // The plain log-out hands back a balance of 0, which must not be stored. The last way passes
    // key 0, so its 0.30 is booked without a key to recognize a repeat by.
    const std::vector<LogOut> logOuts {
        {"log-out", [&](int account, int, const QString& loginDate) {
             engine().UserLogout(locator(), account, int(computerId), 0, loginDate);
         }, 0},
        {"log-out with call money owed", [&](int account, int key, const QString&) {
             engine().bookAndLogout(locator(), account, int(computerId), rowOf(account), 0.30, key);
         }, 0.30},
        {"log-out with call money owed, without a key", [&](int account, int, const QString&) {
             engine().bookAndLogout(locator(), account, int(computerId), rowOf(account), 0.30, 0);
         }, 0.30},
    };
    struct Situation {
        const char* name;
        int bookedMinutes;
        bool loggedOutElsewhere; // then learnt by the next booking, refused
    };
    const Situation situations[] = {
        {"running, nothing booked", 0, false},
        {"running, two minutes booked", 2, false},
        {"logged out elsewhere after a minute booked", 1, true},
    };
    // Each of the three log-outs meets each of the three situations, with Anna's account and
    // session made anew for every pair.
    for (const LogOut& l : logOuts) {
        for (const Situation& s : situations) {
            SCOPED_TRACE(std::string(l.name) + ", " + s.name);
            const QDateTime loggedIn(QDate(2026, 3, 2), QTime(9, 0, 0));
            const auto [id, loginDate] = annaAloneLoggedInAt(loggedIn);
            Account anna;
            int key = 0;
            double balance = 0;
            for (int minute = 1; minute <= s.bookedMinutes; ++minute) {
                clock().set(loggedIn.addSecs(60 * minute));
                ASSERT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), ++key));
            }
            // Seconds from the login to the last booked minute. With nothing booked this is 0, so
            // the expected end is the login itself.
            const int lastBooked = 60 * s.bookedMinutes;
            if (s.loggedOutElsewhere) {
                clock().set(loggedIn.addSecs(lastBooked + 40));
                // Clears LoggedIn directly in the table, which leaves the row open. The counter's
                // log-out through the engine would have ended the row as well.
                db().exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ? WHERE ID = ?"), {false, id});
                clock().set(loggedIn.addSecs(lastBooked + 60));
                // The refused booking takes no money and must not count as the last booked minute,
                // although it carries a newer key.
                EXPECT_FALSE(
                    engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), ++key));
            }
            clock().set(loggedIn.addSecs(lastBooked + 70));

            l.run(int(id), ++key, loginDate);
            EXPECT_FALSE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
            // With two minutes and 0.30 owed this is 5.00 - 0.10 - 0.30, so 4.60.
            EXPECT_NEAR(accountValue(id, QStringLiteral("AccountAmount")).toDouble(),
                anna.amount - 0.05 * s.bookedMinutes - l.owed, 1e-9);
            // The log-out comes 70 seconds after the last booked minute, and so does the booking
            // of the owed money; neither may move the end.
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog")).toDateTime(),
                loggedIn.addSecs(lastBooked));
        }
    }
}

// Money a session owes besides its minutes (its calls) is booked once under its key whatever ended the session
// meanwhile, never as a minute: the row's last booked minute and its end stay. It pays no debt off and takes the
// balance to nothing at most.
TEST_P(LoginTest, MoneyOwedIsBookedOnceUnderItsKeyWhateverEndedTheSession)
{
    addComputer(QStringLiteral("PC2"));
    struct Case {
        const char* name;
        // What happens to the account between its last minute and the booking of the owed money.
        std::function<void(qint64 account)> meanwhile;
        double balanceBefore; // after the minute
        double balanceAfter;
    };
    // From 4.95 the owed 0.30 leaves 4.65, whether the session runs, has ended or has been
    // followed by one at PC2. From 0.20 it takes what is there and leaves 0. From -0.1 it takes
    // nothing.
    const std::vector<Case> cases {
        {"still running", [](qint64) {}, 4.95, 4.65},
        {"logged out at the counter", [&](qint64 account) { engine().updateAccountLogOut(locator(), 0, int(account)); },
            4.95, 4.65},
        {"logged out at the counter and logged in at PC2 since", [&](qint64 account) {
             engine().updateAccountLogOut(locator(), 0, int(account));
             Account anna;
             // ASSERT leaves this lambda and not the whole test, so a failed login here is
             // reported and the checks below still run.
             ASSERT_FALSE(login(anna.userName, anna.password, QStringLiteral("PC2")).isEmpty());
         }, 4.95, 4.65},
        {"less left than owed", [&](qint64 account) {
             db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = 0.2 WHERE ID = ?"), {account});
         }, 0.2, 0},
        {"a debt", [&](qint64 account) {
             db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = -0.1 WHERE ID = ?"), {account});
         }, -0.1, -0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime loggedIn(QDate(2026, 3, 2), QTime(9, 0, 0));
        const qint64 id = annaAloneLoggedInAt(loggedIn).first;
        clock().set(loggedIn.addSecs(60));
        double balance = 0;
        // The minute uses key 2, so that below the same key can stand for "not newer" and key 3
        // for the owed money.
        ASSERT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), 2));
        clock().set(loggedIn.addSecs(90));
        c.meanwhile(id);
        const QString pc1Row =
            QStringLiteral("SELECT DateLoggedOut, DateLastBooked FROM ") + sessionLog() + QStringLiteral(" WHERE ComputerID = ?");
        // Taken after the step in between, because that step may have ended the row, and its end
        // is what has to stay.
        const ResultTable before = db().query(pc1Row, {computerId});
        clock().set(loggedIn.addSecs(120));

        // A key not newer than the minute's books nothing; the owed money's own key books once, its retry nothing.
        EXPECT_DOUBLE_EQ(engine().bookOwed(locator(), int(id), int(computerId), rowOf(id), 0.30, 2), c.balanceBefore);
        EXPECT_DOUBLE_EQ(engine().bookOwed(locator(), int(id), int(computerId), rowOf(id), 0.30, 3), c.balanceAfter);
        EXPECT_DOUBLE_EQ(engine().bookOwed(locator(), int(id), int(computerId), rowOf(id), 0.30, 3), c.balanceAfter);
        EXPECT_NEAR(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), c.balanceAfter, 1e-9);
        const ResultTable after = db().query(pc1Row, {computerId});
        // Compares the raw values, so a row that is still open must stay without an end, and an
        // ended one must keep its time.
        EXPECT_EQ(after.value(0, 0), before.value(0, 0));
        EXPECT_EQ(after.value(0, 1).toDateTime(), loggedIn.addSecs(60));
    }
    // No session of the account on the computer: nothing is owed there.
    const int row = db().scalar(QStringLiteral("SELECT MAX(ID) FROM Tbl_ComputerLog")).toInt();
    // An unknown account gives 0 here instead of an error, unlike a minute's booking, which raises
    // for one.
    EXPECT_DOUBLE_EQ(engine().bookOwed(locator(), 999999, int(computerId), row, 0.30, 1), 0);
}

// The session's time shown is the time booked: the row closes at its last booked minute, never at the log-out.
TEST_P(LoginTest, ALogOutAtTheCounterClosesTheAccountsOpenComputerLogRowAtItsLastBookedMinute)
{
    struct Case {
        const char* name;
        // Takes both IDs because one way addresses the customer and the other two the account.
        std::function<void(qint64 account, qint64 user)> logOut;
    };
    const std::vector<Case> cases {
        {"account", [&](qint64 account, qint64) { engine().updateAccountLogOut(locator(), 0, int(account)); }},
        {"user", [&](qint64, qint64 user) { engine().updateUserLogOut(locator(), 0, int(user)); }},
        {"batch", [&](qint64 account, qint64) { engine().updateAccountLogOutBatch(locator(), 0, {account}); }},
    };
    for (const Case& c : cases) {
        for (const int bookedMinutes : {0, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", minutes booked: " + std::to_string(bookedMinutes));
            db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
            db().exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
            Account anna;
            // A user of her own in each pass, so that the log-out by customer reaches this account
            // and no earlier one.
            anna.userId = addUser(QStringLiteral("Anna"), QStringLiteral("Berg"));
            const qint64 id = addAccount(anna);
            const QDateTime loggedIn(QDate(2026, 3, 2), QTime(9, 0, 0));
            clock().set(loggedIn);
            ASSERT_FALSE(login(anna.userName, anna.password).isEmpty());
            // A session of the day before, already ended. It is added after the login and so has
            // the higher ID: a close that took the newest row, or all rows of the account, would
            // overwrite its end.
            const qint64 earlier = insertRow(QStringLiteral("Tbl_ComputerLog"),
                {{QStringLiteral("ComputerID"), computerId}, {QStringLiteral("AccountID"), id},
                    {QStringLiteral("DateLoggedIn"), loggedIn.addDays(-1)},
                    {QStringLiteral("DateLoggedOut"), loggedIn.addDays(-1).addSecs(60)}});
            for (int minute = 1; minute <= bookedMinutes; ++minute) {
                clock().set(loggedIn.addSecs(60 * minute));
                double balance = 0;
                ASSERT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), minute));
            }
            // The server stood still for three and a half minutes after the last booking.
            clock().set(loggedIn.addSecs(60 * bookedMinutes + 210));

            c.logOut(id, anna.userId);
            EXPECT_FALSE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
            // With two minutes booked the end is 120 seconds after the login, although the log-out
            // comes at 330.
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE ID <> ?"), {earlier})
                          .toDateTime(),
                loggedIn.addSecs(60 * bookedMinutes));
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE ID = ?"), {earlier})
                          .toDateTime(),
                loggedIn.addDays(-1).addSecs(60));
            // The counter's log-out has ended the row, so PC1's next start finds nothing to close.
            EXPECT_EQ(engine().closeLeftSessions(locator(), QStringLiteral("PC1")), 0);
        }
    }
}

// Keys start anew with each login. Anna's first session's log-out (0,30 of calls, key 2) lands, she logs in again and
// a minute is booked under key 1; then the first log-out lands again, as a restarted client lands a note the settings
// did not remove: it goes onto its own row only, where its key books nothing twice, and the new session's row, key,
// end and LoggedIn stay, so that its next minute books. A row that is not hers on the computer takes nothing.
TEST_P(LoginTest, AKeptLogOutBooksOnlyOnItsOwnSession)
{
    const qint64 pc2 = addComputer(QStringLiteral("PC2"));
    Account anna;
    const qint64 id = addAccount(anna);
    // Logs in and returns the new session's row ID, the fourteenth field of the record.
    const auto sessionRow = [&] { return RecordString::split(login(anna.userName, anna.password)).value(13).toInt(); };
    // Adds an open row that lacks one of the two things that would make it Anna's at PC1: the
    // account or the computer.
    const auto foreignRow = [&](qint64 computer, qint64 account) {
        return int(insertRow(QStringLiteral("Tbl_ComputerLog"),
            {{QStringLiteral("ComputerID"), computer}, {QStringLiteral("AccountID"), account},
                {QStringLiteral("DateLoggedIn"), fixedNow()}}));
    };
    // Key 9 is newer than any key used here, so when nothing is booked the reason is the row and
    // not the key.
    const auto bookOwed = [&](int row) { return engine().bookOwed(locator(), int(id), int(computerId), row, 0.30, 9); };
    const int first = sessionRow();
    double balance = 0;
    ASSERT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), 1));
    // 5.00 less the minute is 4.95, and less the 0.30 owed is 4.65. Key 2 now stands on the first
    // row.
    EXPECT_NEAR(engine().bookAndLogout(locator(), int(id), int(computerId), first, 0.30, 2), 4.65, 1e-9);
    const int second = sessionRow();
    ASSERT_GT(second, first);
    // Key 1 books again because the second login opened a new row without a key. The balance is
    // now 4.60.
    ASSERT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), 1));

    // Four late bookings that must take nothing: two repeat key 2 on the first row, and two name a
    // row that is not Anna's at PC1.
    const struct {
        const char* name;
        std::function<double()> land;
    } landings[] = {
        {"the money owed", [&] { return engine().bookOwed(locator(), int(id), int(computerId), first, 0.30, 2); }},
        {"the log-out", [&] { return engine().bookAndLogout(locator(), int(id), int(computerId), first, 0.30, 2); }},
        {"on another account's row", [&] { return bookOwed(foreignRow(computerId, id + 1)); }},
        {"on her row of another computer", [&] { return bookOwed(foreignRow(pc2, id)); }},
    };
    for (const auto& landing : landings) {
        SCOPED_TRACE(landing.name);
        EXPECT_NEAR(landing.land(), 4.60, 1e-9);
        // The repeated log-out must not log out the session that is running now.
        EXPECT_TRUE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
        const ResultTable row = db().query(
            QStringLiteral("SELECT DateLoggedOut, LastBookingKey FROM ") + sessionLog() + QStringLiteral(" WHERE ID = ?"),
            {second});
        EXPECT_TRUE(row.value(0, 0).isNull());
        // Had the late key 2 been noted on this row, the session's own second minute below would
        // pass for a repeat and go unpaid.
        EXPECT_EQ(row.value(0, 1).toInt(), 1);
    }
    ASSERT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), 2));
    EXPECT_NEAR(balance, 4.55, 1e-9);
}

// Anna's session A books keys 1-5 at PC1 and is logged out at the counter; her session B starts on PC1 and books key 1.
// A's booking under key 5 comes again late (its answer was lost): it books nothing, on B neither, and says that its
// session ended; B's keys 2-5 book, each once.
TEST_P(LoginTest, ALateMinuteOfAnEndedSessionBooksNothingOnTheNextSessionOfItsComputer)
{
    Account anna;
    const qint64 id = addAccount(anna);
    const auto sessionRow = [&] { return RecordString::split(login(anna.userName, anna.password)).value(13).toInt(); };
    double balance = 0;
    // Names the session's row, so a late call can be told from one of the session now running on
    // the same computer. Account and computer alone are the same for both.
    const auto book = [&](int row, int key) {
        return engine().bookSessionMinute(locator(), int(id), int(computerId), row, 0.05, key, balance);
    };
    const int a = sessionRow();
    // Five minutes bring the balance from 5.00 to 4.75, and the first minute of B to 4.70.
    for (int key = 1; key <= 5; ++key)
        ASSERT_TRUE(book(a, key));
    engine().updateAccountLogOut(locator(), 0, int(id));
    const int b = sessionRow();
    ASSERT_GT(b, a);
    ASSERT_TRUE(book(b, 1));
    EXPECT_NEAR(balance, 4.70, 1e-9);

    // Set to a value no balance here has, to show that the refused call still fills in the current
    // one.
    balance = -1;
    // Taken for B, key 5 would be newer than B's key 1: it would cost a minute at once, and B's
    // own keys 2 to 5 would then count as repeats and book nothing.
    EXPECT_FALSE(book(a, 5));
    EXPECT_NEAR(balance, 4.70, 1e-9) << "the balance as it stands";
    EXPECT_NEAR(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), 4.70, 1e-9);
    EXPECT_TRUE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
    for (int key = 2; key <= 5; ++key) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(book(b, key));
        // Keys 2 to 5 give 4.65, 4.60, 4.55 and 4.50.
        EXPECT_NEAR(balance, 4.70 - 0.05 * (key - 1), 1e-9);
    }
    EXPECT_TRUE(book(b, 5)) << "a retry of B's last key";
    EXPECT_NEAR(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), 4.50, 1e-9);
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE ID = ?"), {b}).isNull());
}

// Every booking of a session refuses an amount no minute, call or log-out comes near (the limit of every other money
// call) and one that is no amount, before anything is written.
TEST_P(LoginTest, EveryBookingOfASessionRefusesAnAmountPastTheLimit)
{
    Account anna;
    const qint64 id = addAccount(anna);
    const int row = RecordString::split(login(anna.userName, anna.password)).value(13).toInt();
    double balance = -1;
    // The four calls that book on a session, brought to one form so that each amount is tried on
    // all of them. They share key 1, which no refused call may use up.
    const struct {
        const char* name;
        std::function<void(double)> book;
    } bookings[] = {
        {"a minute", [&](double amount) {
             engine().updateAccountFromClient(locator(), int(id), amount, balance, int(computerId), 1);
         }},
        {"a minute of the session",
            [&](double amount) { engine().bookSessionMinute(locator(), int(id), int(computerId), row, amount, 1, balance); }},
        {"money owed", [&](double amount) { engine().bookOwed(locator(), int(id), int(computerId), row, amount, 1); }},
        {"the log-out", [&](double amount) {
             engine().bookAndLogout(locator(), int(id), int(computerId), row, amount, 1);
         }},
    };
    // 1000000.01 is one cent past the limit. HUGE_VAL is infinity, and the negative amount would
    // add money to the account.
    for (const double amount : {1e300, 1000001.0, 1000000.01, HUGE_VAL, -0.05}) {
        for (const auto& booking : bookings) {
            SCOPED_TRACE(std::string(booking.name) + " of " + std::to_string(amount));
            EXPECT_EQ(raisedBy([&] { booking.book(amount); }), engine::session::ERR_INVALID_ARGUMENT);
            // The two calls that hand back a balance must leave it untouched when they refuse.
            EXPECT_EQ(balance, -1);
            EXPECT_DOUBLE_EQ(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), anna.amount);
            EXPECT_TRUE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
        }
    }
    // The limit itself is an amount: the balance goes to nothing.
    EXPECT_TRUE(engine().bookSessionMinute(locator(), int(id), int(computerId), row, 1000000.0, 1, balance));
    // The account held far less than 1000000, so the booking takes what is there and stops at
    // zero. Key 1 still books, so the refused calls have not used it.
    EXPECT_DOUBLE_EQ(balance, 0.0);
}

// A minute's booking keeps its time and key on the account alone; every close writes them onto the session's row.
// Anna books two minutes under keys 1 and 2, then her workstation is dead for three and a half minutes, and one of
// the closes ends the session: the row ends at the second minute and keeps its key, and the account holds no marks.
// After it a late retry of the second minute books nothing, money owed under that key nothing either, under a newer
// key once; her next session's keys start anew.
TEST_P(LoginTest, EveryCloseWritesTheLastBookingOntoTheRowAndARetryAfterItBooksNothing)
{
    // One way to end a session, with the key and the money it adds. Closes that book nothing keep
    // the second minute's key 2; the one with call money moves the row's key to 3.
    struct Close {
        const char* name;
        std::function<void(qint64 account, const QString& loginDate)> run;
        int rowKey; // the row's last key after the close
        double owed;
    };
    Account anna;
    const std::vector<Close> closes {
        {"the customer's log-out", [&](qint64 account, const QString& loginDate) {
             engine().UserLogout(locator(), int(account), int(computerId), 0, loginDate);
         }, 2, 0},
        {"the log-out with call money owed", [&](qint64 account, const QString&) {
             engine().bookAndLogout(locator(), int(account), int(computerId), rowOf(account), 0.30, 3);
         }, 3, 0.30},
        {"the counter's log-out", [&](qint64 account, const QString&) {
             engine().updateAccountLogOut(locator(), 0, int(account));
         }, 2, 0},
        {"the counter's log-out of the customer", [&](qint64 account, const QString&) {
             engine().updateUserLogOut(locator(), 0, int(accountValue(account, QStringLiteral("UserID")).toInt()));
         }, 2, 0},
        {"the start's close of what the killed workstation left", [&](qint64, const QString&) {
             EXPECT_EQ(engine().closeLeftSessions(locator(), QStringLiteral("PC1")), 1);
         }, 2, 0},
    };
    for (const Close& c : closes) {
        SCOPED_TRACE(c.name);
        const QDateTime loggedIn(QDate(2026, 3, 2), QTime(9, 0, 0));
        const auto [id, loginDate] = annaAloneLoggedInAt(loggedIn);
        // Fetched before the close, since the checks below ask for this row after the session has
        // ended and again before the next login opens another.
        const int row = rowOf(id);
        double balance = 0;
        for (int minute = 1; minute <= 2; ++minute) {
            clock().set(loggedIn.addSecs(60 * minute));
            ASSERT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), minute));
        }
        // 120 seconds for the two minutes and 210 of standstill.
        clock().set(loggedIn.addSecs(330));
        c.run(id, loginDate);

        const ResultTable ended = db().query(
            QStringLiteral("SELECT DateLoggedOut, DateLastBooked, LastBookingKey FROM Tbl_ComputerLog WHERE ID = ?"),
            {row});
        EXPECT_EQ(ended.value(0, 0).toDateTime(), loggedIn.addSecs(120));
        EXPECT_EQ(ended.value(0, 1).toDateTime(), loggedIn.addSecs(120));
        EXPECT_EQ(ended.value(0, 2).toInt(), c.rowKey);
        // Marks left on the account would be taken for those of a running session, and a late
        // booking could still find its key there.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts WHERE SessionLogID IS NOT NULL OR "
                                             "SessionComputerID IS NOT NULL OR SessionLastBooked IS NOT NULL OR "
                                             "SessionBookingKey IS NOT NULL")).toLongLong(),
            0);
        // 4.90 after the two minutes, or 4.60 where the close also booked the 0.30.
        const double left = anna.amount - 0.10 - c.owed;
        // The retry of the second minute now finds no running session: it answers false and gives
        // the balance as it stands.
        EXPECT_FALSE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), 2));
        EXPECT_NEAR(balance, left, 1e-9);
        EXPECT_NEAR(engine().bookOwed(locator(), int(id), int(computerId), row, 0.30, c.rowKey), left, 1e-9);
        // One key further the money is taken although the session is closed, and the repeat below
        // takes nothing more. So the closed row keeps on recording the newest key.
        EXPECT_NEAR(engine().bookOwed(locator(), int(id), int(computerId), row, 0.30, c.rowKey + 1), left - 0.30, 1e-9);
        EXPECT_NEAR(engine().bookOwed(locator(), int(id), int(computerId), row, 0.30, c.rowKey + 1), left - 0.30, 1e-9);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE ID = ?"), {row})
                      .toDateTime(),
            loggedIn.addSecs(120));

        clock().set(loggedIn.addSecs(400));
        ASSERT_FALSE(login(anna.userName, anna.password).isEmpty());
        clock().set(loggedIn.addSecs(460));
        // Key 1 is lower than the last key on the closed row and books even so, because it is
        // measured against the new session.
        EXPECT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), 1));
        // The 0.30 booked after the close and the new minute's 0.05 make the 0.35.
        EXPECT_NEAR(balance, left - 0.35, 1e-9);
    }
}

// A try and its retry at once (the first try's answer late, the workstation sending again) book the minute once:
// the retry waits on the account's row and then finds the first try's key there.
TEST_P(LoginTest, ATryAndItsRetryAtOnceBookTheMinuteOnce)
{
    if (!isPostgreSQL())
        GTEST_SKIP() << "SQLite's writers take turns at the file's lock";
    const QDateTime loggedIn(QDate(2026, 3, 2), QTime(9, 0, 0));
    const qint64 id = annaAloneLoggedInAt(loggedIn).first;
    clock().set(loggedIn.addSecs(60));
    // A connection of its own holds the account's row locked, so that both bookings stop there and
    // are under way at the same time.
    Database holder = Database::open(locator());
    Transaction held(holder);
    holder.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ID = ? FOR UPDATE"), {id});
    // Atomic because both threads count into it.
    std::atomic<int> loggedInAnswers{0};
    const auto book = [&] {
        double balance = 0;
        if (engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), 1))
            ++loggedInAnswers;
    };
    std::thread first(book);
    std::thread retry(book);
    // Both must be waiting before the lock goes, or the first could finish before the second
    // starts. This is EXPECT and not ASSERT: leaving the test here would destroy threads that are
    // not joined, which ends the program.
    EXPECT_TRUE(waitFor([&] { return pgLockWaiters(db()) >= 2; }, ProgramWaitMs));
    // Releases the row. It has to come before the joins, as both threads wait for it.
    held.rollback();
    first.join();
    retry.join();
    // The one that booked and the one that found the key already there both report a running
    // session, so the workstation cannot tell them apart and need not.
    EXPECT_EQ(loggedInAnswers.load(), 2);
    EXPECT_NEAR(accountValue(id, QStringLiteral("AccountAmount")).toDouble(), 4.95, 1e-9);
}

// Two logins of one account at once, at two computers, both held behind the account's row: one opens the session,
// the other is refused, and the session the account still held (its LoggedIn cleared by hand) keeps its last booked
// minute and key on its row.
TEST_P(LoginTest, TwoLoginsOfOneAccountAtOnceOpenOneSession)
{
    if (!isPostgreSQL())
        GTEST_SKIP() << "SQLite's writers take turns at the file's lock";
    addComputer(QStringLiteral("PC2"));
    Account anna;
    const qint64 id = addAccount(anna);
    const QDateTime loggedIn(QDate(2026, 3, 2), QTime(9, 0, 0));
    // An open row made by hand. Together with the marks set on the account below it is a session
    // with a last booking at 180 seconds under key 3, while LoggedIn is off, so a login is not
    // refused from the start.
    const qint64 left = db().insert(
        QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn) VALUES (?, ?, ?)"),
        {computerId, id, loggedIn});
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET SessionLogID = ?, SessionComputerID = ?, SessionLastBooked = ?, "
                             "SessionBookingKey = ? WHERE ID = ?"),
        {left, computerId, loggedIn.addSecs(180), 3, id});
    clock().set(loggedIn.addSecs(600));
    Database holder = Database::open(locator());
    Transaction held(holder);
    holder.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ID = ? FOR UPDATE"), {id});
    std::atomic<int> opened{0};
    std::atomic<int> refused{0};
    // Sorts the outcome by error number: 253 means that the other login came first.
    const auto loginAt = [&](const QString& computer) {
        if (raisedBy([&] { EXPECT_FALSE(login(anna.userName, anna.password, computer).isEmpty()); }) == 253)
            ++refused;
        else
            ++opened;
    };
    std::thread first(loginAt, QStringLiteral("PC1"));
    std::thread second(loginAt, QStringLiteral("PC2"));
    // Both logins have to be waiting at the account's row before it is released, or one could be
    // finished before the other looks.
    EXPECT_TRUE(waitFor([&] { return pgLockWaiters(db()) >= 2; }, ProgramWaitMs));
    held.rollback();
    first.join();
    second.join();
    EXPECT_EQ(opened.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    // The row made by hand is left out, which leaves the rows the two logins opened: there must be
    // one.
    const ResultTable open = db().query(
        QStringLiteral("SELECT ID, ComputerID FROM Tbl_ComputerLog WHERE DateLoggedOut IS NULL AND ID <> ?"), {left});
    ASSERT_EQ(open.rowCount(), 1);
    // Which computer wins is open, so the account's marks are compared with the row that was found
    // and not with a fixed computer.
    EXPECT_EQ(accountValue(id, QStringLiteral("SessionLogID")).toLongLong(), open.value(0, 0).toLongLong());
    EXPECT_EQ(accountValue(id, QStringLiteral("SessionComputerID")).toLongLong(), open.value(0, 1).toLongLong());
    EXPECT_TRUE(accountValue(id, QStringLiteral("LoggedIn")).toBool());
    const ResultTable kept = db().query(
        QStringLiteral("SELECT DateLastBooked, LastBookingKey FROM Tbl_ComputerLog WHERE ID = ?"), {left});
    // The account has room for one session's marks. The winning login must write the old ones onto
    // their row before it puts its own in their place, or the last booked minute would be lost.
    EXPECT_EQ(kept.value(0, 0).toDateTime(), loggedIn.addSecs(180));
    EXPECT_EQ(kept.value(0, 1).toInt(), 3);
}

// An account deleted while its session runs (the counter deletes the account, or its customer) takes its last booked
// minute with it no more: the session's row, still open, keeps it, and the start of the killed workstation ends the
// row there.
TEST_P(LoginTest, ADeletedAccountsOpenSessionStillEndsAtItsLastBookedMinute)
{
    // Deleting the customer must take the account along, so both ways end with the account gone
    // and its row left in the log.
    const struct {
        const char* name;
        std::function<void(qint64 account, qint64 user)> remove;
    } removals[] = {
        {"the account", [&](qint64 account, qint64) { engine().deleteAccountAs(0, locator(), int(account), false); }},
        {"its customer", [&](qint64, qint64 user) { engine().deleteUserAs(0, locator(), int(user), false); }},
    };
    for (const auto& removal : removals) {
        SCOPED_TRACE(removal.name);
        // The accounts need no clearing here, as each pass deletes its own.
        db().exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
        Account anna;
        anna.userId = addUser(QStringLiteral("Anna"), QStringLiteral("Berg"));
        const qint64 id = addAccount(anna);
        const QDateTime loggedIn(QDate(2026, 3, 2), QTime(9, 0, 0));
        clock().set(loggedIn);
        ASSERT_FALSE(login(anna.userName, anna.password).isEmpty());
        double balance = 0;
        for (int minute = 1; minute <= 2; ++minute) {
            clock().set(loggedIn.addSecs(60 * minute));
            ASSERT_TRUE(engine().updateAccountFromClient(locator(), int(id), 0.05, balance, int(computerId), minute));
        }
        // The deletion comes at 300 seconds, well after the last minute at 120, so that the two
        // times cannot be confused in the check of the row's end.
        clock().set(loggedIn.addSecs(300));
        removal.remove(id, anna.userId);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts WHERE ID = ?"), {id}).toLongLong(), 0);
        // The close has to find the row by its computer, since there is no account left to lead to
        // it.
        EXPECT_EQ(engine().closeLeftSessions(locator(), QStringLiteral("PC1")), 1);
        const ResultTable row = db().query(QStringLiteral("SELECT DateLoggedOut, LastBookingKey FROM Tbl_ComputerLog"));
        EXPECT_EQ(row.value(0, 0).toDateTime(), loggedIn.addSecs(120));
        // The second minute's key was on the account while the session ran, so finding 2 here
        // shows that it was moved to the row before the account was deleted.
        EXPECT_EQ(row.value(0, 1).toInt(), 2);
    }
}

} // namespace
} // namespace cafe::test
