#include "seatstore/tests/SeatFixture.h"
#include "testsupport/RaisedError.h"

#include "common/RecordString.h"
#include "enginecore/EngineSupport.h"
#include "enginecore/SessionSupport.h"
#include "testsupport/PgLockWaits.h"
#include "testsupport/SessionLog.h"

#include <cmath>
#include <functional>

namespace cafe::test {
namespace {

using KolmSeatStore::ERR_SERVER;

class SeatSessionTest : public SeatStoreTest {
protected:
    struct Booked {
        qint64 pc = 0;
        qint64 account = 0;
        QString loginDate;
    };
    // The account's newest session row on the computer, as its login answered it.
    int rowOf(qint64 account, qint64 pc)
    {
        return db().scalar(QStringLiteral("SELECT MAX(ID) FROM Tbl_ComputerLog WHERE AccountID = ? AND ComputerID = ?"),
                       {account, pc})
            .toInt();
    }
    // Anna logged in at PC1 with 1,00 and her first minute booked (0,05).
    Booked annaWithAMinuteBooked(int key = 0)
    {
        Booked b;
        b.pc = addComputer(QStringLiteral("PC1"));
        setRate(0.02, 0.05, 0.03);
        b.account = addAccount(QStringLiteral("anna"), QStringLiteral("Geheim"), 1.0);
        b.loginDate = RecordString::split(seat().UserLogin(locator(), QStringLiteral("anna"), QStringLiteral("Geheim"),
                                              QStringLiteral("PC1")))
                          .value(8);
        double balance = 0;
        EXPECT_TRUE(seat().updateAccountFromClient(locator(), int(b.account), 0.05, balance, int(b.pc), key));
        return b;
    }
};
CAFE_SEATSTORE_TEST_SUITE(SeatSessionTest);

TEST_P(SeatSessionTest, WholeSessionAtAWorkstation)
{
    const qint64 pc1 = addComputer(QStringLiteral("PC1"));
    const qint64 pc2 = addComputer(QStringLiteral("PC2"));
    setRate(0.02, 0.05, 0.03);
    const qint64 owner = insertRow(QStringLiteral("Tbl_Users"), {{"LastName", QStringLiteral("Müller")},
                                                                  {"FirstName", QStringLiteral("Anna")}});
    const qint64 account = addAccount(QStringLiteral("anna"), QStringLiteral("Geheim"), 1.0, owner);
    // Earlier sessions: one on this computer, one on another; only the new session's row may close.
    const QDateTime earlier(QDate(2026, 3, 1), QTime(10, 0));
    const qint64 oldRow = insertRow(QStringLiteral("Tbl_ComputerLog"),
        {{"ComputerID", pc1}, {"AccountID", account}, {"DateLoggedIn", earlier}, {"DateLoggedOut", earlier}});
    const qint64 otherRow = insertRow(QStringLiteral("Tbl_ComputerLog"),
        {{"ComputerID", pc2}, {"AccountID", account}, {"DateLoggedIn", earlier}});

    const QString result = seat().UserLogin(locator(), QStringLiteral("ANNA"), QStringLiteral("Geheim"),
        QStringLiteral("PC1"));
    EXPECT_EQ(RecordString::split(result),
        (QStringList{"Müller", "Anna", QString::number(account), "True", QString::number(owner), "DYNAMIC", "0,02",
            "1", "02.03.2026 17:30:00", QString::number(pc1), "0,02", "0,05", "0,03",
            QString::number(rowOf(account, pc1))}));
    EXPECT_TRUE(accountValue(account, "LoggedIn").toBool());
    // The DYNAMIC session books the cafe rate of its login, which its account holds.
    EXPECT_NEAR(accountValue(account, "CurrentRate").toDouble(), 0.03, 1e-9);
    EXPECT_TRUE(accountValue(account, "BalanceNext").toBool());
    EXPECT_EQ(accountValue(account, "LastComputer").toString(), "PC1");
    expectServerNow(accountValue(account, "LastLogin"));
    expectServerNow(accountValue(account, "DateLastModified"));
    const ResultTable log = db().query(
        QStringLiteral("SELECT ID, DateLoggedIn, DateLoggedOut FROM Tbl_ComputerLog WHERE ComputerID = ? AND ID > ?"),
        {pc1, otherRow});
    ASSERT_EQ(log.rowCount(), 1);
    const qint64 sessionRow = log.value(0, 0).toLongLong();
    expectServerNow(log.value(0, 1));
    EXPECT_TRUE(log.value(0, 2).isNull());

    EXPECT_EQ(raisedBy([&] { seat().UserLogin(locator(), "anna", "Geheim", "PC2"); }),
        engine::Err::ERR_ALREADY_LOGGED_IN);

    double balance = -1;
    EXPECT_TRUE(seat().updateAccountFromClient(locator(), int(account), 0.05, balance));
    EXPECT_DOUBLE_EQ(balance, 0.95);

    // The counter ends the session and charges the account meanwhile; the next booking keeps both.
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = FALSE, AccountAmount = AccountAmount - 0.25 "
                             "WHERE ID = ?"),
        {account});
    EXPECT_FALSE(seat().updateAccountFromClient(locator(), int(account), 0.05, balance));
    EXPECT_DOUBLE_EQ(balance, 0.65);
    EXPECT_DOUBLE_EQ(accountValue(account, "AccountAmount").toDouble(), 0.65);
    EXPECT_DOUBLE_EQ(seat().getAccountAmount(locator(), int(account)), 0.65);

    seat().UserLogout(locator(), int(account), int(pc1), 0.65, QStringLiteral("whatever"));
    EXPECT_FALSE(accountValue(account, "LoggedIn").toBool());
    EXPECT_DOUBLE_EQ(accountValue(account, "AccountAmount").toDouble(), 0.65);
    expectServerNow(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE ID = ?"), {sessionRow}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE ID = ?"), {oldRow})
                  .toDateTime(),
        earlier);
    EXPECT_TRUE(
        db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE ID = ?"), {otherRow}).isNull());

    // Logged out, the account opens a new session.
    EXPECT_FALSE(seat().UserLogin(locator(), "anna", "Geheim", "PC2").isEmpty());
}

TEST_P(SeatSessionTest, LoginRefusals)
{
    struct Case {
        const char* name;
        const char* computer;
        const char* password;
        Row account;
        bool emptyRate;
        int error;         // 0: logs in, -1: empty result
    };
    const QDateTime today(QDate(2026, 3, 2), QTime(0, 0));
    const QDateTime yesterday(QDate(2026, 3, 1), QTime(23, 0));
    const std::vector<Case> cases{
        {"unknown computer", "PC9", "Geheim", {}, false, engine::Err::ERR_COMPUTER_NOT_ENABLED},
        {"disabled computer and wrong password", "OFF", "falsch", {}, false, engine::Err::ERR_COMPUTER_NOT_ENABLED},
        {"wrong password", "PC1", "falsch", {}, false, -1},
        {"password in other case", "PC1", "GEHEIM", {}, false, -1},
        {"no rate", "PC1", "Geheim", {}, true, engine::Err::ERR_RATE_NOT_SET},
        {"already logged in, expired and empty", "PC1", "Geheim",
            {{"LoggedIn", true}, {"DateExpiring", yesterday}, {"AccountAmount", 0.0}}, false,
            engine::Err::ERR_ALREADY_LOGGED_IN},
        {"expired yesterday", "PC1", "Geheim", {{"DateExpiring", yesterday}}, false, engine::Err::ERR_ACCOUNT_EXPIRED},
        {"expires today", "PC1", "Geheim", {{"DateExpiring", today}}, false, 0},
        {"disabled", "PC1", "Geheim", {{"Enabled", false}}, false, engine::Err::ERR_ACCOUNT_DISABLED},
        {"no money", "PC1", "Geheim", {{"AccountAmount", 0.0}}, false, engine::Err::ERR_NO_MONEY},
        {"one cent", "PC1", "Geheim", {{"AccountAmount", 0.01}}, false, 0},
    };
    addComputer(QStringLiteral("PC1"));
    addComputer(QStringLiteral("OFF"), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
        if (c.emptyRate)
            db().exec(QStringLiteral("DELETE FROM Tbl_Rate"));
        else
            setRate(0.02, 0.05, 0.03);
        const qint64 id = addAccount(QStringLiteral("gast"), QStringLiteral("Geheim"), 1.0, 0, c.account);
        const bool wasLoggedIn = accountValue(id, "LoggedIn").toBool();

        QString result;
        int error = 0;
        QString text;
        try {
            result = seat().UserLogin(locator(), "gast", c.password, c.computer);
        } catch (const EngineError& e) {
            error = e.number();
            text = e.text();
        }
        if (c.error > 0) {
            EXPECT_EQ(error, c.error);
        } else if (c.error < 0) {
            EXPECT_EQ(error, 0);
            EXPECT_TRUE(result.isEmpty());
        } else {
            EXPECT_EQ(error, 0) << text.toStdString();
            const QStringList fields = RecordString::split(result);
            ASSERT_EQ(fields.size(), 14);
            EXPECT_EQ(fields.mid(0, 2), (QStringList{"N/A", "N/A"}));
        }
        if (c.error == engine::Err::ERR_ACCOUNT_EXPIRED) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("Your Account has expired on 01.03.2026.")));
            EXPECT_TRUE(text.endsWith(QStringLiteral("Ihr Account ist am 01.03.2026 abgelaufen.")));
        }
        if (c.error != 0) {
            EXPECT_EQ(accountValue(id, "LoggedIn").toBool(), wasLoggedIn);
            EXPECT_EQ(count(QStringLiteral("Tbl_ComputerLog")), 0);
            EXPECT_TRUE(accountValue(id, "LastLogin").isNull());
        }
    }
}

TEST_P(SeatSessionTest, QuotesAndSqlInTextsLogInNobody)
{
    addComputer(QStringLiteral("PC1"));
    setRate(0.02, 0.05, 0.03);
    const qint64 id = addAccount(QStringLiteral("anna"), QStringLiteral("Geheim"), 1.0);
    const std::vector<std::pair<QString, QString>> attempts{
        {"anna", "' OR '1'='1"},
        {"' OR '1'='1", "' OR '1'='1"},
        {"anna' --", "x"},
        {"anna'; UPDATE Tbl_Accounts SET AccountAmount = 1000; --", "Geheim"},
    };
    for (const auto& [name, password] : attempts) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(seat().UserLogin(locator(), name, password, QStringLiteral("PC1")).isEmpty());
    }
    EXPECT_FALSE(accountValue(id, "LoggedIn").toBool());
    EXPECT_DOUBLE_EQ(accountValue(id, "AccountAmount").toDouble(), 1.0);
    EXPECT_EQ(count(QStringLiteral("Tbl_ComputerLog")), 0);

    // A new password made of SQL is only a password: it sets no balance and logs in exactly as typed.
    const QString sqlPassword = QStringLiteral("x', AccountAmount = 1000, PassWord = 'y");
    seat().ChangePassword(locator(), int(id), sqlPassword);
    EXPECT_DOUBLE_EQ(accountValue(id, "AccountAmount").toDouble(), 1.0);
    EXPECT_NE(accountValue(id, "PassWord").toString(), sqlPassword);
    expectServerNow(accountValue(id, "DateLastModified"));
    EXPECT_TRUE(seat().UserLogin(locator(), "anna", "y", "PC1").isEmpty());
    EXPECT_FALSE(seat().UserLogin(locator(), "anna", sqlPassword, "PC1").isEmpty());
}

TEST_P(SeatSessionTest, BookingEdges)
{
    const qint64 id = addAccount(QStringLiteral("anna"), QStringLiteral("Geheim"), 0.30, 0, {{"LoggedIn", true}});
    double balance = -1;
    EXPECT_TRUE(seat().updateAccountFromClient(locator(), int(id), 0.50, balance));
    EXPECT_DOUBLE_EQ(balance, 0.0);
    EXPECT_DOUBLE_EQ(accountValue(id, "AccountAmount").toDouble(), 0.0);

    // An unknown account: False and 0, nothing written; the workstation ends the session.
    balance = -1;
    EXPECT_FALSE(seat().updateAccountFromClient(locator(), int(id) + 100, 0.05, balance));
    EXPECT_DOUBLE_EQ(balance, 0.0);

    // A negative amount would credit the account: refused, balance and ReturnAmount as they were.
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = 1"));
    balance = -1;
    EXPECT_EQ(raisedBy([&] { seat().updateAccountFromClient(locator(), int(id), -5.0, balance); }),
        engine::session::ERR_INVALID_ARGUMENT);
    EXPECT_DOUBLE_EQ(balance, -1);
    EXPECT_DOUBLE_EQ(accountValue(id, "AccountAmount").toDouble(), 1.0);

    // The logout of the session open on computer 1 writes no balance of the workstation's, a negative one neither.
    insertRow(QStringLiteral("Tbl_ComputerLog"), {{"ComputerID", 1}, {"AccountID", id}, {"DateLoggedIn", QDateTime(QDate(2026, 3, 2), QTime(17, 0))}});
    seat().UserLogout(locator(), int(id), 1, -0.5, QString());
    EXPECT_DOUBLE_EQ(accountValue(id, "AccountAmount").toDouble(), 1.0);
    EXPECT_EQ(seat().getAccountAmount(locator(), int(id) + 100), 0.0);
}

TEST_P(SeatSessionTest, CafeRate)
{
    struct Case {
        const char* mode;
        int loggedIn;
        double rate;
    };
    const std::vector<Case> cases{{"LINEAR", 0, 0.02}, {"linear", 1, 0.0275}, {"Linear", 2, 0.035},
        {"LINEAR", 4, 0.05}, {"LINEAR", 8, 0.08}, {"EXPONENTIAL", 0, 0.02}, {"Exponential", 2, 0.02 * std::exp(0.5)},
        {"EXPONENTIAL", 8, 0.05}, {"STEP", 2, 0.0}};
    for (int i = 0; i < 4; ++i)
        addComputer(QStringLiteral("PC%1").arg(i));
    addComputer(QStringLiteral("OFF"), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.loggedIn));
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        for (int i = 0; i < c.loggedIn; ++i)
            insertRow(QStringLiteral("Tbl_Accounts"), {{"UserName", QStringLiteral("a%1").arg(i)}, {"LoggedIn", true}});
        setRate(0.02, 0.05, 0.99, QString::fromLatin1(c.mode));
        EXPECT_EQ(seat().setCafeRate(locator()), QString());
        EXPECT_NEAR(seat().getCurrentRate(locator()), c.rate, 1e-12);
    }
    EXPECT_EQ(seat().countComputers(locator()), 4);

    // No enabled computer: the division fails and the stored rate stays.
    db().exec(QStringLiteral("UPDATE Tbl_Computer SET Enabled = FALSE"));
    setRate(0.02, 0.05, 0.03);
    EXPECT_EQ(raisedBy([&] { seat().setCafeRate(locator()); }), engine::session::ERR_DIVISION_BY_ZERO);
    EXPECT_DOUBLE_EQ(seat().getCurrentRate(locator()), 0.03);

    db().exec(QStringLiteral("DELETE FROM Tbl_Rate"));
    EXPECT_EQ(raisedBy([&] { seat().setCafeRate(locator()); }), engine::Err::ERR_RATE_NOT_SET);
    EXPECT_EQ(seat().getCurrentRate(locator()), 0.0);
}

// A client killed during a session: its computer's next start ends the session at the last booking, by the
// server's clock as every time this engine writes.
TEST_P(SeatSessionTest, AStartEndsWhatAKilledClientOfItsComputerLeftOpenAtTheLastBooking)
{
    const qint64 pc1 = addComputer(QStringLiteral("PC1"));
    addComputer(QStringLiteral("PC2"));
    setRate(0.02, 0.05, 0.03);
    const qint64 anna = addAccount(QStringLiteral("anna"), QStringLiteral("Geheim"), 1.0);
    const qint64 bert = addAccount(QStringLiteral("bert"), QStringLiteral("Geheim"), 1.0);
    ASSERT_FALSE(seat().UserLogin(locator(), QStringLiteral("anna"), QStringLiteral("Geheim"), QStringLiteral("PC1"))
                     .isEmpty());
    ASSERT_FALSE(seat().UserLogin(locator(), QStringLiteral("bert"), QStringLiteral("Geheim"), QStringLiteral("PC2"))
                     .isEmpty());
    // Logged in three minutes ago; a minute booked since.
    db().exec(QStringLiteral("UPDATE Tbl_ComputerLog SET DateLoggedIn = DateLoggedIn - INTERVAL '3 minutes'"));
    double balance = 0;
    ASSERT_TRUE(seat().updateAccountFromClient(locator(), int(anna), 0.05, balance, int(pc1)));
    const QVariant booked = accountValue(anna, QStringLiteral("DateLastModified"));
    // A password change, as if an hour later, moves the account's date, not the session's end.
    seat().ChangePassword(locator(), int(anna), QStringLiteral("Neu"));
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET DateLastModified = DateLastModified + INTERVAL '1 hour'"));

    EXPECT_EQ(seat().closeLeftSessions(locator(), QStringLiteral("PC1")), 1);
    EXPECT_FALSE(accountValue(anna, QStringLiteral("LoggedIn")).toBool());
    EXPECT_DOUBLE_EQ(accountValue(anna, QStringLiteral("AccountAmount")).toDouble(), 0.95);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE AccountID = ?"), {anna}),
        booked);
    EXPECT_TRUE(accountValue(bert, QStringLiteral("LoggedIn")).toBool());
    EXPECT_TRUE(
        db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE AccountID = ?"), {bert}).isNull());
    EXPECT_EQ(seat().closeLeftSessions(locator(), QStringLiteral("PC1")), 0);
    EXPECT_FALSE(seat().UserLogin(locator(), QStringLiteral("anna"), QStringLiteral("Neu"), QStringLiteral("PC1"))
                     .isEmpty());
}

// A login whose COMMIT is still on its way (held behind a lock on the account row) when the restarted client closes
// what its computer left: the close waits for it and ends that session.
TEST_P(SeatSessionTest, ALoginStillOnItsWayWhenItsComputerStartsAgainIsClosedByTheStart)
{
    addComputer(QStringLiteral("PC1"));
    setRate(0.02, 0.05, 0.03);
    const qint64 anna = addAccount(QStringLiteral("anna"), QStringLiteral("Geheim"), 1.0);
    closeWhileALoginIsOnItsWay(db(), locator(), anna,
        [&] { KolmSeatStore::clsDataAccess().UserLogin(locator(), "anna", "Geheim", "PC1"); },
        [&] { KolmSeatStore::clsDataAccess().closeLeftSessions(locator(), QStringLiteral("PC1")); });

    EXPECT_FALSE(accountValue(anna, QStringLiteral("LoggedIn")).toBool());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ComputerLog WHERE DateLoggedOut IS NULL"))
                  .toLongLong(),
        0);
    EXPECT_FALSE(seat().UserLogin(locator(), QStringLiteral("anna"), QStringLiteral("Geheim"), QStringLiteral("PC1"))
                     .isEmpty());
}

// A workstation says itself that it is out of order, under its name in any letters and only for itself, apart from
// the staff's switch: a login there is refused while the switch is off or any of its words stands, and neither
// undoes the other.
TEST_P(SeatSessionTest, AWorkstationsOwnWordNeverUndoesTheStaffsSwitch)
{
    const qint64 pc1 = addComputer(QStringLiteral("PC1"));
    addComputer(QStringLiteral("PC2"));
    setRate(0.02, 0.05, 0.03);
    addAccount(QStringLiteral("anna"), QStringLiteral("Geheim"), 1.0);
    const auto staff = [&](bool on) {
        db().exec(QStringLiteral("UPDATE Tbl_Computer SET Enabled = ? WHERE ID = ?"), {on, pc1});
    };
    const auto word = [&](bool inOrder, OutOfOrderBy by) {
        EXPECT_TRUE(seat().setComputerInOrder(locator(), QStringLiteral("pc1"), inOrder, by));
    };
    // The computer is checked before the password: a wrong one is refused as the computer's or not.
    const auto takes = [&](const char* computer) {
        return raisedBy([&] { seat().UserLogin(locator(), "anna", "wrong", computer); })
            != engine::Err::ERR_COMPUTER_NOT_ENABLED;
    };
    staff(false);
    word(false, OutOfOrderBy::Seat);
    word(true, OutOfOrderBy::Seat);
    EXPECT_FALSE(takes("PC1")) << "the staff switched it off";
    word(false, OutOfOrderBy::Seat);
    staff(true);
    EXPECT_FALSE(takes("PC1")) << "switched on during an outage";
    EXPECT_TRUE(takes("PC2"));
    word(false, OutOfOrderBy::Client);
    word(true, OutOfOrderBy::Seat);
    EXPECT_FALSE(takes("PC1")) << "the client's word stands";
    word(true, OutOfOrderBy::Client);
    EXPECT_TRUE(takes("PC1"));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT Enabled FROM Tbl_Computer WHERE ID = ?"), {pc1}).toBool());
    EXPECT_FALSE(seat().setComputerInOrder(locator(), QStringLiteral("PC9"), false, OutOfOrderBy::Seat));
}

// The counter tops the account up by 10 between the workstation's last booking and its log-out.
TEST_P(SeatSessionTest, ALogoutKeepsATopUpMadeSinceTheLastBooking)
{
    const qint64 pc1 = addComputer(QStringLiteral("PC1"));
    setRate(0.02, 0.05, 0.03);
    struct Case {
        const char* name;
        std::function<void(int id)> logout;
        double balance;
    };
    const Case cases[] = {
        {"the log-out hands back the balance its booking was answered",
            [&](int id) { seat().UserLogout(locator(), id, int(pc1), 0.95, QString()); }, 10.95},
        {"the log-out books what is owed, and its retry nothing",
            [&](int id) {
                seat().bookAndLogout(locator(), id, int(pc1), rowOf(id, int(pc1)), 0.05, 2);
                EXPECT_DOUBLE_EQ(seat().bookAndLogout(locator(), id, int(pc1), rowOf(id, int(pc1)), 0.05, 2), 10.90);
            },
            10.90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
        const qint64 anna = addAccount(QStringLiteral("anna"), QStringLiteral("Geheim"), 1.0);
        ASSERT_FALSE(
            seat().UserLogin(locator(), QStringLiteral("anna"), QStringLiteral("Geheim"), QStringLiteral("PC1"))
                .isEmpty());
        double balance = 0;
        ASSERT_TRUE(seat().updateAccountFromClient(locator(), int(anna), 0.05, balance, int(pc1), 1));
        db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = AccountAmount + 10 WHERE ID = ?"), {anna});
        c.logout(int(anna));
        EXPECT_NEAR(accountValue(anna, QStringLiteral("AccountAmount")).toDouble(), c.balance, 1e-9);
        EXPECT_FALSE(accountValue(anna, QStringLiteral("LoggedIn")).toBool());
        EXPECT_FALSE(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog")).isNull());
    }
}

// The counter took the balance below nothing while the session ran: neither the workstation's minutes nor its
// log-out pay the debt off.
TEST_P(SeatSessionTest, AWorkstationsBookingsLeaveADebtAsItIs)
{
    const qint64 pc1 = addComputer(QStringLiteral("PC1"));
    setRate(0.02, 0.05, 0.03);
    const qint64 anna = addAccount(QStringLiteral("anna"), QStringLiteral("Geheim"), 1.0);
    ASSERT_FALSE(seat().UserLogin(locator(), QStringLiteral("anna"), QStringLiteral("Geheim"), QStringLiteral("PC1"))
                     .isEmpty());
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = -0.1 WHERE ID = ?"), {anna});
    double balance = 0;
    EXPECT_TRUE(seat().updateAccountFromClient(locator(), int(anna), 0.05, balance, int(pc1), 1));
    EXPECT_DOUBLE_EQ(balance, -0.1);
    EXPECT_DOUBLE_EQ(seat().bookAndLogout(locator(), int(anna), int(pc1), rowOf(int(anna), int(pc1)), 0.05, 2), -0.1);
    EXPECT_DOUBLE_EQ(accountValue(anna, QStringLiteral("AccountAmount")).toDouble(), -0.1);
    // Without a computer, as the counter's tools book.
    EXPECT_FALSE(seat().updateAccountFromClient(locator(), int(anna), 0.05, balance));
    EXPECT_DOUBLE_EQ(balance, -0.1);
}

// After the counter's log-out the workstation's booking books nothing and its own log-out keeps the counter's end;
// the call money the log-out owes is booked once, under its key.
TEST_P(SeatSessionTest, ALogOutAtTheCounterIsFinalForTheWorkstationsBookingAndLogout)
{
    const auto [pc1, anna, loginDate] = annaWithAMinuteBooked();
    double balance = 0;
    EXPECT_TRUE(seat().isSessionOpen(locator(), int(anna), int(pc1)));
    engine().updateAccountLogOut(locator(), 0, int(anna));
    EXPECT_FALSE(seat().isSessionOpen(locator(), int(anna), int(pc1)));
    // The counter ended the row a minute ago.
    db().exec(QStringLiteral("UPDATE Tbl_ComputerLog SET DateLoggedOut = DateLoggedOut - INTERVAL '1 minute'"));
    const QVariant ended = db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog"));

    EXPECT_FALSE(seat().updateAccountFromClient(locator(), int(anna), 0.05, balance, int(pc1)));
    EXPECT_DOUBLE_EQ(balance, 0.95);
    seat().UserLogout(locator(), int(anna), int(pc1), 0.9, loginDate);
    EXPECT_DOUBLE_EQ(accountValue(anna, QStringLiteral("AccountAmount")).toDouble(), 0.95);
    EXPECT_FALSE(accountValue(anna, QStringLiteral("LoggedIn")).toBool());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog")), ended);
    for (int again = 0; again < 2; ++again) {
        EXPECT_NEAR(seat().bookAndLogout(locator(), int(anna), int(pc1), rowOf(int(anna), int(pc1)), 0.30, 2), 0.65, 1e-9);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog")), ended);
    }
}

// The workstation's own log-out of a session still running ends its row at its last booked minute, as the counter's
// does; the call money it books is no minute.
TEST_P(SeatSessionTest, AWorkstationsLogOutEndsItsSessionAtItsLastBookedMinute)
{
    struct Case {
        const char* name;
        std::function<void(int pc, int account, const QString& loginDate)> logOut;
        double balance;
    };
    const std::vector<Case> cases {
        {"log-out", [&](int pc, int account, const QString& loginDate) {
             seat().UserLogout(locator(), account, pc, 0.95, loginDate);
         }, 0.95},
        {"log-out with call money owed", [&](int pc, int account, const QString&) {
             seat().bookAndLogout(locator(), account, pc, rowOf(account, pc), 0.30, 2);
         }, 0.65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Computer"));
        const auto [pc1, anna, loginDate] = annaWithAMinuteBooked(1);
        // Booked a minute ago.
        db().exec(QStringLiteral("UPDATE Tbl_Accounts SET SessionLastBooked = SessionLastBooked - INTERVAL '1 minute'"));
        const QVariant booked = db().scalar(QStringLiteral("SELECT DateLastBooked FROM ") + sessionLog());

        c.logOut(int(pc1), int(anna), loginDate);
        EXPECT_FALSE(accountValue(anna, QStringLiteral("LoggedIn")).toBool());
        EXPECT_NEAR(accountValue(anna, QStringLiteral("AccountAmount")).toDouble(), c.balance, 1e-9);
        const ResultTable row = db().query(QStringLiteral("SELECT DateLoggedOut, DateLastBooked FROM Tbl_ComputerLog"));
        EXPECT_EQ(row.value(0, 0), booked);
        EXPECT_EQ(row.value(0, 1), booked);
    }
}

// Logged out elsewhere with its row left open (the account editor, another cafe's rule): the workstation's log-out
// ends the row at its last booked minute, not at the log-out, and books the call money it owes.
TEST_P(SeatSessionTest, ALogOutOfASessionLoggedOutElsewhereEndsItAtItsLastBookedMinute)
{
    const auto [pc1, anna, loginDate] = annaWithAMinuteBooked(1);
    // Booked a minute ago; logged out elsewhere since.
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET SessionLastBooked = SessionLastBooked - INTERVAL '1 minute'"));
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ? WHERE ID = ?"), {false, anna});

    seat().bookAndLogout(locator(), int(anna), int(pc1), rowOf(int(anna), int(pc1)), 0.05, 2);
    EXPECT_DOUBLE_EQ(accountValue(anna, QStringLiteral("AccountAmount")).toDouble(), 0.90);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ComputerLog WHERE DateLoggedOut IS NOT NULL AND "
                                         "DateLoggedOut = DateLastBooked")).toLongLong(),
        1);
}

// Keys start anew with each login, and the server's clock stamps the rows, so only the row's ID names a session.
// Anna's first log-out (0,30 of calls, key 2) lands, she logs in again at PC1 and a minute is booked under key 1; the
// first log-out lands again, as a restarted client lands a note the settings did not remove: it goes onto its own
// row only, and the new session's row, key, end and LoggedIn stay, so that its next minute books.
TEST_P(SeatSessionTest, AKeptLogOutBooksOnlyOnItsOwnSession)
{
    const int pc1 = int(addComputer(QStringLiteral("PC1")));
    setRate(0.02, 0.05, 0.03);
    const qint64 anna = addAccount(QStringLiteral("anna"), QStringLiteral("Geheim"), 1.0);
    const auto sessionRow = [&] {
        return RecordString::split(
            seat().UserLogin(locator(), QStringLiteral("anna"), QStringLiteral("Geheim"), QStringLiteral("PC1")))
            .value(13)
            .toInt();
    };
    const int first = sessionRow();
    double balance = 0;
    ASSERT_TRUE(seat().updateAccountFromClient(locator(), int(anna), 0.05, balance, pc1, 1));
    EXPECT_NEAR(seat().bookAndLogout(locator(), int(anna), pc1, first, 0.30, 2), 0.65, 1e-9);
    const int second = sessionRow();
    ASSERT_GT(second, first);
    ASSERT_TRUE(seat().updateAccountFromClient(locator(), int(anna), 0.05, balance, pc1, 1));

    const struct {
        const char* name;
        std::function<double()> land;
    } landings[] = {
        {"the money owed", [&] { return seat().bookOwed(locator(), int(anna), pc1, first, 0.30, 2); }},
        {"the log-out", [&] { return seat().bookAndLogout(locator(), int(anna), pc1, first, 0.30, 2); }},
    };
    for (const auto& landing : landings) {
        SCOPED_TRACE(landing.name);
        EXPECT_NEAR(landing.land(), 0.60, 1e-9);
        EXPECT_TRUE(accountValue(anna, QStringLiteral("LoggedIn")).toBool());
        const ResultTable row = db().query(
            QStringLiteral("SELECT DateLoggedOut, LastBookingKey FROM ") + sessionLog() + QStringLiteral(" WHERE ID = ?"),
            {second});
        EXPECT_TRUE(row.value(0, 0).isNull());
        EXPECT_EQ(row.value(0, 1).toInt(), 1);
    }
    ASSERT_TRUE(seat().updateAccountFromClient(locator(), int(anna), 0.05, balance, pc1, 2));
    EXPECT_NEAR(balance, 0.55, 1e-9);
}

// Session A books keys 1-5 and is logged out at the counter; session B of the same account starts on PC1 and books
// key 1. A's key 5 comes again late: it books nothing, on B neither, and says that its session ended; B's keys 2-5
// book. A minute past the limit of every money call is refused, with nothing written.
TEST_P(SeatSessionTest, ALateMinuteOfAnEndedSessionBooksNothingOnTheNextSessionOfItsComputer)
{
    const int pc1 = int(addComputer(QStringLiteral("PC1")));
    setRate(0.02, 0.05, 0.03);
    const qint64 anna = addAccount(QStringLiteral("anna"), QStringLiteral("Geheim"), 1.0);
    const auto sessionRow = [&] {
        return RecordString::split(
            seat().UserLogin(locator(), QStringLiteral("anna"), QStringLiteral("Geheim"), QStringLiteral("PC1")))
            .value(13)
            .toInt();
    };
    double balance = 0;
    const auto book = [&](int row, int key, double amount = 0.05) {
        return seat().bookSessionMinute(locator(), int(anna), pc1, row, amount, key, balance);
    };
    const int a = sessionRow();
    for (int key = 1; key <= 5; ++key)
        ASSERT_TRUE(book(a, key));
    engine().updateAccountLogOut(locator(), 0, int(anna));
    const int b = sessionRow();
    ASSERT_GT(b, a);
    ASSERT_TRUE(book(b, 1));

    balance = -1;
    EXPECT_FALSE(book(a, 5));
    EXPECT_NEAR(balance, 0.70, 1e-9) << "the balance as it stands";
    for (int key = 2; key <= 5; ++key) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(book(b, key));
        EXPECT_NEAR(balance, 0.70 - 0.05 * (key - 1), 1e-9);
    }
    for (const double amount : {1e300, 1000001.0, -0.05}) {
        SCOPED_TRACE(amount);
        balance = -1;
        EXPECT_EQ(raisedBy([&] { book(b, 6, amount); }), engine::session::ERR_INVALID_ARGUMENT);
        EXPECT_EQ(raisedBy([&] { seat().updateAccountFromClient(locator(), int(anna), amount, balance, pc1, 6); }),
            engine::session::ERR_INVALID_ARGUMENT);
        EXPECT_EQ(raisedBy([&] { seat().bookOwed(locator(), int(anna), pc1, b, amount, 6); }),
            engine::session::ERR_INVALID_ARGUMENT);
        EXPECT_EQ(balance, -1);
    }
    EXPECT_NEAR(accountValue(anna, QStringLiteral("AccountAmount")).toDouble(), 0.50, 1e-9);
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE ID = ?"), {b}).isNull());
}

} // namespace
} // namespace cafe::test
