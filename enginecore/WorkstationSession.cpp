#include "enginecore/WorkstationSession.h"

#include "enginecore/OrderLife.h"
#include "schema/NameKeys.h"
#include "schema/SessionMarks.h"

#include "enginecore/EngineSupport.h"
#include "enginecore/SessionSupport.h"
#include "enginecore/SharedReads.h"
#include "enginecore/WriteKeys.h"

#include "common/RecordString.h"
#include "common/TypedAmount.h"
#include "common/TypedQuantity.h"
#include "common/Regional.h"
#include "platform/PasswordHash.h"

#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace cafe::engine::session {

namespace {

// Stands among a statement's values for the server's clock.
struct ServerClockMark {};

const QString ServerNowSql = QStringLiteral("LOCALTIMESTAMP(0)");

bool isServerClock(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<ServerClockMark>();
}

// Our statements hold no "?" inside a literal, so each one is a placeholder.
std::pair<QString, QVariantList> withServerClock(const QString& sql, const QVariantList& values)
{
    if (std::none_of(values.begin(), values.end(), isServerClock))
        return {sql, values};
    QString text;
    QVariantList bound;
    qsizetype next = 0;
    for (const QChar c : sql) {
        if (c == u'?' && next < values.size()) {
            const QVariant& value = values[next++];
            if (isServerClock(value)) {
                text += ServerNowSql;
                continue;
            }
            bound << value;
        }
        text += c;
    }
    bound << values.mid(next);
    return {text, bound};
}

// An account's session on a computer is open while its computer-log row there has no end; the counter's log-out
// ends it. Values: the account's ID, the computer's ID.
const QString openSessionOn = QStringLiteral(
    "EXISTS (SELECT 1 FROM Tbl_ComputerLog l WHERE l.AccountID = ? AND l.ComputerID = ? AND l.DateLoggedOut IS NULL)");

// The test that an account found by its ID is logged in. PostgreSQL gets it in a form no index serves: with
// statistics taken while few accounts were logged in, its planner read every logged-in account through the LoggedIn
// index in place of the one row by its key, twice in each booking of each workstation.
QString loggedInByKey(bool pg, const QString& column = QStringLiteral("LoggedIn"))
{
    return pg ? QStringLiteral("COALESCE(%1, FALSE)").arg(column) : column + QStringLiteral(" = TRUE");
}

// A computer's session rows change under its row's lock, taken as the transaction's first step: a start's close of
// what the computer left waits for a login still on its way (its COMMIT sent by a client killed since) and then
// closes the session that login made. SQLite's BEGIN IMMEDIATE already serialises them, and a killed program's
// transaction never lands there later.
void lockComputerRows(Database& db, const QString& where, const QVariantList& values)
{
    if (db.backend() == Database::Backend::PostgreSQL)
        db.query(QStringLiteral("SELECT ID FROM Tbl_Computer WHERE ") + where + QStringLiteral(" FOR UPDATE"), values);
}

// Ends the open rows of a condition that follows: after the counter's log-out the row is closed and its time stays.
// Otherwise, whether the session ran until now, its workstation was killed, or someone else logged it out (the
// account editor, another cafe's rule), it ran until its last booked minute (its login when none was), which the
// account holds while the session is open there: the time since was not billed. The row keeps that minute and the
// last key, which an owed booking after the close tests. Answers each row ended and its account.
const QString& endOpenRow()
{
    static const QString end =
        QStringLiteral("UPDATE Tbl_ComputerLog SET DateLastBooked = COALESCE(%1, DateLastBooked), LastBookingKey = "
                       "COALESCE(%2, LastBookingKey), DateLoggedOut = COALESCE(%1, DateLastBooked, DateLoggedIn) WHERE "
                       "DateLoggedOut IS NULL AND ")
            .arg(accountSessionMark("SessionLastBooked"), accountSessionMark("SessionBookingKey"));
    return end;
}

} // namespace

SessionClock::SessionClock(TimeSource source)
    : m_source(source)
    , m_hostNow(cafe::Clock::current().now())
{
}

QVariant SessionClock::now() const
{
    return m_source == TimeSource::Host ? QVariant(m_hostNow) : QVariant::fromValue(ServerClockMark{});
}

QVariant SessionClock::current(Database& db) const
{
    return m_source == TimeSource::Host ? QVariant(m_hostNow) : db.scalar(QStringLiteral("SELECT ") + ServerNowSql);
}

int SessionClock::exec(Database& db, const QString& sql, const QVariantList& values)
{
    const auto [text, bound] = withServerClock(sql, values);
    return db.exec(text, bound);
}

ResultTable SessionClock::query(Database& db, const QString& sql, const QVariantList& values)
{
    const auto [text, bound] = withServerClock(sql, values);
    return db.query(text, bound);
}

int SessionClock::execAnswering(Database& db, const QString& sql, const QVariantList& values, QVariantList& answered)
{
    const auto [text, bound] = withServerClock(sql, values);
    return db.execAnswering(text, bound, answered);
}

ResultTable SessionClock::queryPrepared(Database& db, const QString& sql, const QVariantList& values)
{
    const auto [text, bound] = withServerClock(sql, values);
    return db.queryPrepared(text, bound);
}

qint64 SessionClock::insert(Database& db, const QString& sql, const QVariantList& values)
{
    const auto [text, bound] = withServerClock(sql, values);
    return db.insert(text, bound);
}

// ---- Login, booking, logout ----

QString openSession(Database& db, const QString& UserName, const QString& Password, const QString& ComputerName,
    const SessionClock& clock)
{
    const keys::Match computerName = keys::computerNameIs(ComputerName);
    const ResultTable computer = db.query(QStringLiteral("SELECT ID FROM Tbl_Computer WHERE ") + computerName.sql
            + QStringLiteral(" AND ") + computerInUse + QStringLiteral(" ORDER BY ID"),
        computerName.values + computerInUseValues());
    if (computer.rowCount() == 0)
        raise(Err::ERR_COMPUTER_NOT_ENABLED);
    const qint64 computerId = computer.value(0, 0).toLongLong();

    const ResultTable rate = db.query(QStringLiteral("SELECT MinRate, MaxRate, CurrentRate FROM Tbl_Rate"));
    if (rate.rowCount() == 0)
        raise(Err::ERR_RATE_NOT_SET);
    const double minRate = toDouble(rate.value(0, 0));
    const double maxRate = toDouble(rate.value(0, 1));
    const double cafeRate = toDouble(rate.value(0, 2));

    // The name finds the candidates; only the stored hash decides, with exact letter case.
    const keys::Match userName = keys::accountNameIs(UserName);
    const ResultTable candidates = db.query(
        QStringLiteral("SELECT ID, UserID, PassWord, AllowPhoneCalls, AccountType, CurrentRate, AccountAmount, "
                       "LoggedIn, DateExpiring, Enabled FROM Tbl_Accounts WHERE ")
            + userName.sql + QStringLiteral(" ORDER BY ID"),
        userName.values);
    int row = -1;
    for (int i = 0; i < candidates.rowCount() && row < 0; ++i) {
        if (PasswordHash::verify(candidates.value(i, QStringLiteral("PassWord")).toString(), Password))
            row = i;
    }
    if (row < 0)
        return QString();
    auto column = [&](const char* name) { return candidates.value(row, QString::fromLatin1(name)); };

    if (toBool(column("LoggedIn")))
        raise(Err::ERR_ALREADY_LOGGED_IN);
    // The workstation keeps this computer's time as the login time, whichever clock the rows take.
    const QDateTime& now = clock.hostNow();
    const qint64 accountId = column("ID").toLongLong();
    const qint64 userId = qint64(toDouble(column("UserID")));

    const QVariant expiring = column("DateExpiring");
    if (!expiring.isNull() && expiring.toDateTime().date() < now.date()) {
        const QString date = Regional::dateOnlyText(expiring.toDateTime().date());
        raise(Err::ERR_ACCOUNT_EXPIRED, errorText(Err::ERR_ACCOUNT_EXPIRED).replace(QLatin1Char('$'), date));
    }
    const QVariant enabled = column("Enabled");
    if (!enabled.isNull() && !enabled.toBool())
        raise(Err::ERR_ACCOUNT_DISABLED);
    const QVariant amount = column("AccountAmount");
    if (amount.isNull() || !(amount.toDouble() > 0.0))
        raise(Err::ERR_NO_MONEY);

    // The owner's names are read before anything is written, so a failure leaves no session behind.
    QString lastName = QStringLiteral("N/A");
    QString firstName = QStringLiteral("N/A");
    const ResultTable owner =
        db.query(QStringLiteral("SELECT LastName, FirstName FROM Tbl_Users WHERE ID = ?"), {userId});
    if (owner.rowCount() > 0) {
        lastName = Regional::valueText(owner.value(0, 0));
        firstName = Regional::valueText(owner.value(0, 1));
    }


    // Joined before anything is written: a field holding the separator fails the login and leaves no session. The
    // session's row follows once it is there.
    const QString result = RecordString::join({lastName, firstName, Regional::valueText(column("ID")),
        Regional::valueText(column("AllowPhoneCalls")), Regional::valueText(column("UserID")),
        Regional::valueText(column("AccountType")), Regional::valueText(column("CurrentRate")),
        Regional::valueText(amount), loginDateText(now), Regional::integerText(computerId),
        Regional::numberText(minRate), Regional::numberText(maxRate), Regional::numberText(cafeRate)});

    // A DYNAMIC session books the cafe rate of its login however the cafe rate moves; the account keeps it, so that
    // the counter shows the time its balance buys (a DYNAMIC account has no rate of its own).
    QString rateSet;
    QVariantList rateValue;
    if (Regional::valueText(column("AccountType")).toUpper() == QLatin1String("DYNAMIC")) {
        rateSet = QStringLiteral(", CurrentRate = ?");
        rateValue << money(cafeRate);
    }

    // Only the caller whose update finds the account still logged out opens the session.
    Transaction tx(db);
    lockComputerRows(db, QStringLiteral("ID = ?"), {computerId});
    const int marked = SessionClock::exec(db,
        QStringLiteral("UPDATE Tbl_Accounts SET LastLogin = ?, LoggedIn = ?, LastComputer = ?, DateLastModified = ?, "
                       "BalanceNext = ?%1 WHERE ID = ? AND LoggedIn = ?").arg(rateSet),
        QVariantList{clock.now(), true, ComputerName, clock.now(), true} + rateValue + QVariantList{accountId, false});
    if (marked != 1)
        raise(Err::ERR_ALREADY_LOGGED_IN);
    // A session the account still holds was never closed (its LoggedIn cleared by hand): its row, still open, keeps
    // where it was booked to. The update above holds the account's row to the end of the transaction.
    keepSessionMarksOfLockedAccounts(db, QStringLiteral("ID = ?"), {accountId});
    const qint64 sessionRow = SessionClock::insert(db,
        QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn) VALUES (?, ?, ?)"),
        {computerId, accountId, clock.now()});
    db.exec(QStringLiteral("UPDATE Tbl_Accounts SET SessionLogID = ?, SessionComputerID = ?, SessionLastBooked = "
                           "NULL, SessionBookingKey = NULL WHERE ID = ?"),
        {sessionRow, computerId, accountId});
    tx.commit();
    return result + RecordString::separator() + Regional::integerText(sessionRow);
}

void requireBookAmount(double BookAmount)
{
    if (!std::isfinite(BookAmount) || BookAmount < 0.0)
        raiseInvalidArgument(QStringLiteral("BookAmount"));
    // The limit every other money call has: no minute, call or session comes near it.
    if (!TypedAmount::withinMaximum(BookAmount))
        throw EngineError(ERR_INVALID_ARGUMENT, QStringLiteral("BookAmount: ") + TypedAmount::tooLargeText(),
            FailureKind::InvalidValue);
}

void requireBookingKey(int BookingKey, int ComputerID)
{
    if (BookingKey < 0 || (BookingKey != 0 && ComputerID == 0))
        raiseInvalidArgument(QStringLiteral("BookingKey"));
}

void requireSessionRow(int SessionRow)
{
    if (SessionRow <= 0)
        raiseInvalidArgument(QStringLiteral("SessionRow"));
}

void requireSessionMinute(int ComputerID, int SessionRow, int BookingKey)
{
    requireSessionRow(SessionRow);
    if (ComputerID <= 0)
        raiseInvalidArgument(QStringLiteral("ComputerID"));
    requireBookingKey(BookingKey, ComputerID);
}

namespace {

// The balance after a booking. Values: the amount twice. A booking takes the balance down to nothing at most, and
// a balance already below nothing stays as it is: a booking never pays a debt off.
const QString& bookedAmount()
{
    static const QString amount = QStringLiteral("CASE WHEN AccountAmount - ? >= 0 THEN %1 WHEN AccountAmount < 0 "
                                                 "THEN AccountAmount ELSE 0 END")
                                      .arg(moneySql(QStringLiteral("AccountAmount - ?")));
    return amount;
}

// Values: the amount twice, the time, true, the account.
const QString& bookStatement()
{
    static const QString book =
        QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = %1, DateLastModified = ?, BalanceNext = ? WHERE ID = ?")
            .arg(bookedAmount());
    return book;
}

// A minute's booking in one statement on the account's row alone, answering LoggedIn and the balance, made once
// per kind: a booking runs every minute on every workstation. With a computer, the account's marks of its open
// session test that the session is on that computer and that the key is newer, and take the minute and the key;
// LoggedIn is then true wherever it books, and SQLite answers the balance through cafe_answer (slot 0), not
// RETURNING, whose table of returned rows cost half again the booking's instructions.
// With the session's row, the account's marks must name that very session: a late booking of a session ended since
// books nothing on a later one of the account on the same computer, whose keys start anew.
// Values: [the time, [the key,]] the amount twice, the time, true, the account[, the computer[, the row][, the key]].
const QString& bookingStatement(bool pg, bool raises, bool keyed, bool onComputer, bool onRow)
{
    static const std::array<QString, 32> all = [] {
        std::array<QString, 32> made;
        for (int i = 0; i < 32; ++i) {
            const bool onPg = i & 8, raising = i & 4, withKey = i & 2, withComputer = i & 1, withRow = i & 16;
            const bool answering = withComputer && !onPg;
            QString set = QStringLiteral("UPDATE Tbl_Accounts SET ");
            if (withComputer)
                set += withKey ? QStringLiteral("SessionLastBooked = ?, SessionBookingKey = ?, ")
                               : QStringLiteral("SessionLastBooked = ?, ");
            set += QStringLiteral("AccountAmount = %1, DateLastModified = ?, BalanceNext = ?")
                       .arg(answering ? QStringLiteral("cafe_answer(0, %1)").arg(bookedAmount()) : bookedAmount());
            QString where = QStringLiteral(" WHERE ID = ?");
            if (withComputer) {
                where += QStringLiteral(" AND %1 AND SessionComputerID = ?").arg(loggedInByKey(onPg));
                if (withRow)
                    where += QStringLiteral(" AND SessionLogID = ?");
                if (withKey)
                    where += QStringLiteral(" AND (SessionBookingKey IS NULL OR SessionBookingKey < ?)");
            }
            if (raising)
                where += QStringLiteral(" AND AccountAmount IS NOT NULL");
            made[std::size_t(i)] = set + where + (answering ? QString() : QStringLiteral(" RETURNING LoggedIn, AccountAmount"));
        }
        return made;
    }();
    return all[std::size_t(
        (onRow ? 16 : 0) | (pg ? 8 : 0) | (raises ? 4 : 0) | (keyed ? 2 : 0) | (onComputer ? 1 : 0))];
}

// The rows of accounts a close or an owed booking is about to change, locked first, so that a booking of theirs
// either lands before the close reads its marks or finds the session closed, and every writer takes the account
// before the log row. SQLite's BEGIN IMMEDIATE already serialises them. Values: those of `where`, on Tbl_Accounts.
void lockAccountRows(Database& db, const QString& where, const QVariantList& values)
{
    if (db.backend() == Database::Backend::PostgreSQL)
        db.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ") + where + QStringLiteral(" FOR UPDATE"), values);
}

// Values: the account, its session's row.
const QString forgetSession = QStringLiteral(
    "UPDATE Tbl_Accounts SET SessionLogID = NULL, SessionComputerID = NULL, SessionLastBooked = NULL, "
    "SessionBookingKey = NULL WHERE ID = ? AND SessionLogID = ?");

// Whether the transaction holds the rows of the accounts a close is about.
enum class AccountsHeld { No, Already };

// Ends the open rows `where` selects (SQL on Tbl_ComputerLog's columns) as endOpenRow says, their accounts locked
// first unless the transaction holds them already; an account whose open session was one of them holds no marks of
// it any more. Answers the rows ended.
int endOpenRows(Database& db, const QString& where, const QVariantList& values, AccountsHeld held = AccountsHeld::No)
{
    if (held == AccountsHeld::No)
        lockAccountRows(db,
            QStringLiteral("ID IN (SELECT AccountID FROM Tbl_ComputerLog WHERE DateLoggedOut IS NULL AND %1)").arg(where),
            values);
    const ResultTable ended = db.query(endOpenRow() + where + QStringLiteral(" RETURNING ID, AccountID"), values);
    for (int i = 0; i < ended.rowCount(); ++i)
        db.exec(forgetSession, {ended.value(i, 1), ended.value(i, 0)});
    return ended.rowCount();
}

// What a session owes besides its minutes goes onto its session whether it is open or not: while it is open on
// the account, the account's marks take the key; once closed, its row's. The last booked minute stays, since no
// minute is booked.
struct OwedStatements {
    // Values: [the key,] the amount twice, the time, true, the account, the row, the computer[, the key].
    QString onAccount;
    // Values: [the key,] the row, the account, the computer[, the key].
    QString onRow;
};

const OwedStatements& owedStatements(bool keyed)
{
    static const std::array<OwedStatements, 2> all = [] {
        std::array<OwedStatements, 2> made;
        for (const bool withKey : {false, true}) {
            OwedStatements& s = made[withKey ? 1 : 0];
            s.onAccount = QStringLiteral("UPDATE Tbl_Accounts SET %2AccountAmount = %1, DateLastModified = ?, "
                                         "BalanceNext = ? WHERE ID = ? AND SessionLogID = ? AND SessionComputerID = ?%3")
                              .arg(bookedAmount(),
                                  withKey ? QStringLiteral("SessionBookingKey = ?, ") : QString(),
                                  withKey ? QStringLiteral(" AND (SessionBookingKey IS NULL OR SessionBookingKey < ?)")
                                          : QString());
            // Not while the account holds the session's marks: its row's key is not the last one then.
            s.onRow = QStringLiteral("UPDATE Tbl_ComputerLog SET LastBookingKey = %1 WHERE ID = ? AND AccountID = ? "
                                     "AND ComputerID = ?%2 AND NOT EXISTS (SELECT 1 FROM Tbl_Accounts a WHERE a.ID = "
                                     "Tbl_ComputerLog.AccountID AND a.SessionLogID = Tbl_ComputerLog.ID)")
                          .arg(withKey ? QStringLiteral("?") : QStringLiteral("LastBookingKey"),
                              withKey ? QStringLiteral(" AND (LastBookingKey IS NULL OR LastBookingKey < ?)")
                                      : QString());
        }
        return made;
    }();
    return all[keyed ? 1 : 0];
}

} // namespace

bool bookPeriod(Database& db, int AccountID, double BookAmount, double& ReturnAmount, const SessionClock& clock,
    UnbookableAccount unbookable, int ComputerID, int BookingKey, int SessionRow)
{
    // One statement on the account's row reads and books, so a charge booked meanwhile at the counter is kept;
    // LoggedIn is not changed by it and comes back as it stood. The tests of the session and of the key sit in it,
    // so a log-out at the counter cannot fall between test and booking, nor a retry book twice: a retry that waits
    // on the row of its first try sees that try's key. The account keeps the booking's time, where a workstation
    // killed now ends, until the close writes it onto the session's row.
    const bool raises = unbookable == UnbookableAccount::Raise;
    const bool onComputer = ComputerID != 0;
    const bool onRow = onComputer && SessionRow != 0;
    const bool pg = db.backend() == Database::Backend::PostgreSQL;
    QVariantList values;
    values.reserve(9);
    if (onComputer) {
        values << clock.now();
        if (BookingKey != 0)
            values << BookingKey;
    }
    values << BookAmount << BookAmount << clock.now() << true << AccountID;
    if (onComputer) {
        values << ComputerID;
        if (onRow)
            values << SessionRow;
        if (BookingKey != 0)
            values << BookingKey;
    }
    const QString& sql = bookingStatement(pg, raises, BookingKey != 0, onComputer, onRow);
    ResultTable after;
    if (onComputer && !pg) {
        QVariantList answered;
        if (SessionClock::execAnswering(db, sql, values, answered) == 1) {
            ReturnAmount = toDouble(answered.value(0));
            return true;
        }
    } else {
        after = SessionClock::queryPrepared(db, sql, values);
    }
    if (after.rowCount() == 0 && onComputer) {
        const ResultTable now = db.query(
            QStringLiteral("SELECT AccountAmount, CASE WHEN %1 AND SessionComputerID = ?%2 THEN 1 ELSE 0 END "
                           "FROM Tbl_Accounts WHERE ID = ?")
                .arg(loggedInByKey(pg), onRow ? QStringLiteral(" AND SessionLogID = ?") : QString()),
            onRow ? QVariantList{ComputerID, SessionRow, AccountID} : QVariantList{ComputerID, AccountID});
        if (now.rowCount() == 1 && !now.value(0, 0).isNull()) {
            ReturnAmount = toDouble(now.value(0, 0));
            return now.value(0, 1).toLongLong() != 0;
        }
    }
    if (after.rowCount() == 0) {
        if (raises)
            raiseNoCurrentRecord();
        ReturnAmount = 0.0;
        return false;
    }
    const bool loggedIn = toBool(after.value(0, 0));
    ReturnAmount = toDouble(after.value(0, 1));
    return loggedIn;
}

double bookOwed(Database& db, int AccountID, int ComputerID, int SessionRow, double BookAmount, int BookingKey,
    const SessionClock& clock)
{
    const bool keyed = BookingKey != 0;
    const OwedStatements& sql = owedStatements(keyed);
    const QVariantList key = keyed ? QVariantList{BookingKey} : QVariantList{};
    const QVariantList bookValues{BookAmount, BookAmount, clock.now(), true};
    Transaction tx(db);
    lockAccountRows(db, QStringLiteral("ID = ?"), {AccountID});
    // The account gives its session's marks up only at the close, under its lock: a row that is not its open
    // session now never becomes it again, so a miss here leaves the row's own key to test.
    if (SessionClock::exec(db, sql.onAccount,
            key + bookValues + QVariantList{AccountID, SessionRow, ComputerID} + key) == 0
        && db.exec(sql.onRow, key + QVariantList{SessionRow, AccountID, ComputerID} + key) > 0)
        SessionClock::exec(db, bookStatement(), bookValues + QVariantList{AccountID});
    const ResultTable after =
        db.query(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?"), {AccountID});
    tx.commit();
    return after.rowCount() == 0 || after.value(0, 0).isNull() ? 0.0 : toDouble(after.value(0, 0));
}

bool sessionOpen(Database& db, int AccountID, int ComputerID)
{
    // Every workstation asks every few seconds: PostgreSQL plans it once per connection, as it does the booking.
    // The account's marks name its open session, as the booking tests it.
    static const QString onSqlite = QStringLiteral(
        "SELECT COUNT(*) FROM Tbl_Accounts WHERE ID = ? AND %1 AND SessionComputerID = ?").arg(loggedInByKey(false));
    static const QString onPg = QStringLiteral(
        "SELECT COUNT(*) FROM Tbl_Accounts WHERE ID = ? AND %1 AND SessionComputerID = ?").arg(loggedInByKey(true));
    const bool pg = db.backend() == Database::Backend::PostgreSQL;
    const ResultTable found = db.queryPrepared(pg ? onPg : onSqlite, {AccountID, ComputerID});
    return found.rowCount() == 1 && found.value(0, 0).toLongLong() > 0;
}

namespace {

// Values: false, the time, true, the account; the condition follows.
const QString logOutAccount =
    QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ?, DateLastModified = ?, BalanceNext = ? WHERE ID = ? AND ");

// The session of the row SessionRow only: a later session of the account on the computer stays logged in and open.
void closeSessionRow(Database& db, int AccountID, int ComputerID, int SessionRow, const SessionClock& clock)
{
    const QString row = QStringLiteral("ID = ? AND AccountID = ? AND ComputerID = ?");
    const QVariantList rowValues{SessionRow, AccountID, ComputerID};
    Transaction tx(db);
    // The rows ended are the account's: logged out here, it is held already.
    const bool loggedOut = SessionClock::exec(db,
        logOutAccount + QStringLiteral("EXISTS (SELECT 1 FROM Tbl_ComputerLog WHERE DateLoggedOut IS NULL AND %1)")
                            .arg(row),
        QVariantList{false, clock.now(), true, AccountID} + rowValues) == 1;
    endOpenRows(db, row, rowValues, loggedOut ? AccountsHeld::Already : AccountsHeld::No);
    tx.commit();
}

} // namespace

void closeSession(Database& db, int AccountID, int ComputerID, const std::optional<QDateTime>& loginTime,
    const SessionClock& clock)
{
    Transaction tx(db);
    // An account logged in elsewhere since the counter closed this row stays so. The rows ended are the account's:
    // logged out here, it is held already.
    const AccountsHeld held =
        SessionClock::exec(db, logOutAccount + openSessionOn, {false, clock.now(), true, AccountID, AccountID, ComputerID})
            == 1
        ? AccountsHeld::Already
        : AccountsHeld::No;
    if (loginTime) {
        endOpenRows(db, QStringLiteral("DateLoggedIn = ? AND ComputerID = ? AND AccountID = ?"),
            {*loginTime, ComputerID, AccountID}, held);
    } else {
        endOpenRows(db,
            QStringLiteral("ID = (SELECT MAX(ID) FROM Tbl_ComputerLog WHERE AccountID = ? AND ComputerID = ?)"),
            {AccountID, ComputerID}, held);
    }
    tx.commit();
}

double bookAndCloseSession(Database& db, int AccountID, int ComputerID, int SessionRow, double BookAmount,
    int BookingKey, const SessionClock& clock)
{
    Transaction tx(db);
    const double balance = bookOwed(db, AccountID, ComputerID, SessionRow, BookAmount, BookingKey, clock);
    closeSessionRow(db, AccountID, ComputerID, SessionRow, clock);
    tx.commit();
    return balance;
}

int closeLeftSessions(Database& db, const QString& ComputerName, const SessionClock& clock)
{
    const keys::Match computerName = keys::computerNameIs(ComputerName);
    Transaction tx(db);
    lockComputerRows(db, computerName.sql, computerName.values);
    const ResultTable open = db.query(
        QStringLiteral("SELECT l.ID, l.AccountID FROM Tbl_ComputerLog l WHERE l.DateLoggedOut IS NULL AND "
                       "l.ComputerID IN (SELECT ID FROM Tbl_Computer WHERE ")
            + computerName.sql + QStringLiteral(") ORDER BY l.ID"),
        computerName.values);
    for (int i = 0; i < open.rowCount(); ++i) {
        // The session ran until its last booked minute: the time the client was dead is neither booked nor logged.
        endOpenRows(db, QStringLiteral("ID = ?"), {open.value(i, 0)});
        // Logged in elsewhere since (after a log-out at the counter) the account stays so.
        SessionClock::exec(db,
            QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ?, DateLastModified = ?, BalanceNext = ? "
                           "WHERE ID = ? AND LoggedIn = ? AND LastComputer = ?"),
            {false, clock.now(), true, open.value(i, 1), true, ComputerName});
    }
    tx.commit();
    return open.rowCount();
}

bool setComputerInOrder(Database& db, const QString& ComputerName, bool InOrder, OutOfOrderBy By)
{
    const keys::Match computerName = keys::computerNameIs(ComputerName);
    const QString column =
        By == OutOfOrderBy::Seat ? QStringLiteral("SeatOutOfOrder") : QStringLiteral("ClientOutOfOrder");
    return db.exec(QStringLiteral("UPDATE Tbl_Computer SET %1 = ? WHERE ").arg(column) + computerName.sql,
               QVariantList{!InOrder} + computerName.values)
        > 0;
}

const QString computerInUse = QStringLiteral("Enabled = ? AND ClientOutOfOrder = ? AND SeatOutOfOrder = ?");

QVariantList computerInUseValues()
{
    return {true, false, false};
}

void logOutAccounts(Database& db, const QString& where, const QVariantList& values, const SessionClock& clock)
{
    Transaction tx(db);
    // The session ends at its last booked minute: the time since is neither booked nor shown.
    endOpenRows(db, QStringLiteral("AccountID IN (SELECT ID FROM Tbl_Accounts WHERE %1)").arg(where), values);
    SessionClock::exec(db,
        QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ?, DateLastModified = ?, BalanceNext = ? WHERE ") + where,
        QVariantList{false, clock.now(), true} + values);
    tx.commit();
}

void changePassword(Database& db, int AccountID, const QString& Password, const SessionClock& clock)
{
    SessionClock::exec(db,
        QStringLiteral("UPDATE Tbl_Accounts SET PassWord = ?, DateLastModified = ?, BalanceNext = ? WHERE ID = ?"),
        {PasswordHash::hash(Password), clock.now(), true, AccountID});
}

// ---- Settings copy ----

void copyClientSettings(Database& source, Database& target, const SessionClock& clock)
{
    QVariantList offerValues{clock.current(source)};
    const ResultTable offers = source.query(QStringLiteral("SELECT * FROM Tbl_SpecialOffers"));
    for (const char* day : offerColumnDays()) {
        if (offers.rowCount() == 0) {
            offerValues << QTime(0, 0) << QTime(0, 0) << 0.0 << QString() << false;
            continue;
        }
        // A missing time, rate or switch has no meaning on the workstation: the copy fails.
        const QVariant start = offers.value(0, offerColumn(day, "Start"));
        const QVariant end = offers.value(0, offerColumn(day, "End"));
        const QVariant rate = offers.value(0, offerColumn(day, "Rate"));
        const QVariant file = offers.value(0, offerColumn(day, "File"));
        const QVariant active = offers.value(0, offerColumn(day, "Active"));
        if (start.isNull() || end.isNull() || rate.isNull() || active.isNull())
            raiseInvalidUseOfNull();
        offerValues << start << end << rate << (file.isNull() ? QVariant(QString()) : file) << active;
    }

    const ResultTable config = source.query(QStringLiteral("SELECT * FROM Tbl_ClientConfig"));
    QVariantList configValues;
    if (config.rowCount() > 0) {
        static const QStringList textColumns{
            QStringLiteral("DisclaimerPage"), QStringLiteral("RateDisplayString"), QStringLiteral("ShutDownWarning")};
        for (const QString& column : clientConfigColumns()) {
            const QVariant v = config.value(0, column);
            // The counter stores no shut-down time while the shut-down is off; the workstation reads none then.
            if (v.isNull() && column == QLatin1String("ShutDownAt"))
                configValues << v;
            else if (v.isNull() && !textColumns.contains(column))
                raiseInvalidUseOfNull();
            else
                configValues << (v.isNull() ? QVariant(QString()) : v);
        }
    }
    source.close();

    Transaction tx(target);
    target.exec(QStringLiteral("DELETE FROM Tbl_SpecialOffers"));
    target.exec(insertStatement(QStringLiteral("Tbl_SpecialOffers"), offerColumnList(true)), offerValues);
    target.exec(QStringLiteral("DELETE FROM Tbl_ClientConfig"));
    if (!configValues.isEmpty())
        target.exec(insertStatement(QStringLiteral("Tbl_ClientConfig"), clientConfigColumns()), configValues);
    tx.commit();
}

// ---- Phone prefixes, call log, orders ----

ResultTable phonePrefixes(Database& db)
{
    return db.query(QStringLiteral(
        "SELECT Prefix, PricePerMinute, ProviderPricePerMinute, Description FROM Tbl_IPPhone ORDER BY ID"));
}

int longestPrefixRow(const ResultTable& prefixes, const QString& PhoneNumber, NullPrefix nullPrefix)
{
    int best = -1;
    qsizetype bestLength = -1;
    for (int row = 0; row < prefixes.rowCount(); ++row) {
        const QVariant prefix = prefixes.value(row, 0);
        if (prefix.isNull() && nullPrefix == NullPrefix::Skip)
            continue;
        const QString text = prefix.toString();
        if (text.size() > bestLength && PhoneNumber.startsWith(text, Qt::CaseSensitive)) {
            best = row;
            bestLength = text.size();
        }
    }
    return best;
}

void writeCallLog(const QString& engineName, const std::function<Database()>& open,
    const std::function<QVariant(const QString&)>& timeOf,
    const std::function<EngineError(const std::exception&)>& toError, const CallLogRow& call)
{
    try {
        requireWriteKey(call.writeKey);
        // Money the row records, not moves: no cafe's call comes near the limit either way.
        for (const auto& [amount, column] : {std::pair{call.pricePerSecond, "PricePerSecond"},
                 std::pair{call.cost, "CostOfcall"}, std::pair{call.amountBooked, "AccountAmountBooked"},
                 std::pair{call.providerPricePerSecond, "ProviderPricePerSecond"},
                 std::pair{call.providerCost, "ProviderCallCost"}})
            requireAmount(amount, column, true);
        Database db = open();
        const QVariant start = timeOf(call.start);
        const QVariant end = timeOf(call.end);
        const QVariantList values{call.computerName, call.computerIp, call.userName, call.lastName, call.firstName,
            call.phoneLine, call.calledNumber, call.start, call.end, call.callLength, call.serverDelay,
            call.pricePerSecond, call.cost, call.amountBooked, call.providerPricePerSecond, call.providerCost};
        keyedWrite(db, {call.writeKey, QStringLiteral("WriteIpCallLog"), values}, [&] {
            return SessionClock::insert(db,
                QStringLiteral("INSERT INTO Tbl_IpCallLog (ComputerName, ComputerIP, UserName, Lastname, Firstname, "
                               "PhoneLine, CalledNumber, StartOfcall, EndOfcall, CallLength, ServerDelay, "
                               "PricePerSecond, CostOfcall, AccountAmountBooked, ProviderPricePerSecond, "
                               "ProviderCallCost) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {call.computerName, call.computerIp, call.userName, call.lastName, call.firstName, call.phoneLine,
                    call.calledNumber, start, end, call.callLength, call.serverDelay, call.pricePerSecond,
                    call.cost, call.amountBooked, call.providerPricePerSecond, call.providerCost});
        });
    } catch (const std::exception& e) {
        const EngineError error = toError(e);
        // Control characters are shown as \xNN, so that the line is neither cut at a NUL nor split.
        auto shown = [](const QString& text) {
            QString out;
            for (const QChar c : text) {
                if (c.unicode() < 0x20)
                    out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
                else
                    out += c;
            }
            return out;
        };
        const QString line = QStringLiteral("%1: call of %2 to %3 on %4 (%5, cost %6) not logged: error %7: %8\n")
                                 .arg(engineName, shown(call.start), shown(call.calledNumber), shown(call.computerName),
                                     shown(call.userName), Regional::numberText(call.cost),
                                     QString::number(error.number()), shown(error.text()));
        const QByteArray bytes = line.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
        std::fflush(stderr);
        if (!call.writeKey.isEmpty())
            throw error;
    }
}

qint64 placeOrder(Database& db, int UserID, int ComputerID, int EmployeeID, int PaymentFormID, double TotalPrice,
    bool Done, bool Payed, const SessionClock& clock)
{
    requireAmount(TotalPrice, "TotalPrice");
    return SessionClock::insert(db,
        QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, PaymentFormID, TotalPrice, %1, "
                       "DatePlaced) VALUES (?, ?, ?, ?, ?, %2, ?)")
            .arg(orders::placedColumns(), orders::placedValuesSql(db, orders::phaseOfFlags(Done, Payed))),
        QVariantList{UserID, ComputerID, EmployeeID, PaymentFormID, money(TotalPrice), clock.now()});
}

qint64 placeSessionOrder(Database& db, int UserID, int ComputerID, int EmployeeID, int PaymentFormID,
    double TotalPrice, const SessionClock& clock)
{
    requireAmount(TotalPrice, "TotalPrice");
    Transaction tx(db);
    const bool pg = db.backend() == Database::Backend::PostgreSQL;
    const bool open = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts a WHERE a.UserID = ? AND "
                                               "%1 AND EXISTS (SELECT 1 FROM Tbl_ComputerLog l WHERE "
                                               "l.AccountID = a.ID AND l.ComputerID = ? AND l.DateLoggedOut IS NULL)")
                                    .arg(loggedInByKey(pg, QStringLiteral("a.LoggedIn"))),
                          {UserID, ComputerID})
                          .toLongLong()
        > 0;
    if (!open)
        raise(Err::ERR_OPERATION_DENIED);
    const qint64 order = placeOrder(db, UserID, ComputerID, EmployeeID, PaymentFormID, TotalPrice, false, false, clock);
    tx.commit();
    return order;
}

qint64 placeKeyedSessionOrder(Database& db, int UserID, int ComputerID, const QList<OrderLine>& Lines,
    const QString& WriteKey, const SessionClock& clock)
{
    requireWriteKey(WriteKey);
    if (Lines.isEmpty())
        raiseInvalidArgument(QStringLiteral("Lines"));
    double total = 0;
    for (const OrderLine& line : Lines) {
        requireQuantity(line.quantity, 1, TypedQuantity::lineMaximum, "Quantity");
        requireAmount(line.price, "Price");
        total += money(line.price);
    }
    total = money(total);
    requireAmount(total, "TotalPrice");
    const KeyedWriteOf of{
        WriteKey, QStringLiteral("createWorkstationOrderAs"), {UserID, ComputerID, writeValues(Lines)}};
    return keyedWrite(db, of, [&] {
        const qint64 order = placeSessionOrder(db, UserID, ComputerID, 0, 0, total, clock);
        for (const OrderLine& line : Lines)
            shared::insertOrderDetail(db, int(order), line.stockId, line.quantity, line.price);
        return order;
    }).id;
}

} // namespace cafe::engine::session
