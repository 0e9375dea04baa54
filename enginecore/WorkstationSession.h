#pragma once

// The workstation's session steps as both engines run them on an open connection. What differs between the
// engines is passed in: where the times written come from, and how a few rows without a value are taken.
// Opening the connection and the numbers under which its failures reach the caller stay with each engine.

#include "platform/Database.h"
#include "platform/EngineError.h"
#include "platform/ResultTable.h"
#include "platform/WorkstationDataAccess.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <functional>
#include <optional>

namespace cafe::engine::session {

// Where the times a session writes come from.
enum class TimeSource {
    Host,    // this computer's clock (cafe::Clock::current().now()), bound as a value
    Server,  // the server's clock, LOCALTIMESTAMP(0): PostgreSQL only
};

class SessionClock {
public:
    explicit SessionClock(TimeSource source);

    // This computer's time, taken once: what the workstation keeps as its login time and the day by which
    // an expiry is judged, whichever clock the database writes.
    const QDateTime& hostNow() const { return m_hostNow; }

    // The time a statement writes, as one of its values; the statement must run through exec/query/insert.
    QVariant now() const;
    // The time as a value that is read back: the host's, or the server's from `db`.
    QVariant current(Database& db) const;

    // Database::exec/query/insert that put the server's clock in place of each placeholder whose value is it.
    static int exec(Database& db, const QString& sql, const QVariantList& values = {});
    static ResultTable query(Database& db, const QString& sql, const QVariantList& values = {});
    static ResultTable queryPrepared(Database& db, const QString& sql, const QVariantList& values = {});
    static int execAnswering(Database& db, const QString& sql, const QVariantList& values, QVariantList& answered);
    static qint64 insert(Database& db, const QString& sql, const QVariantList& values = {});

private:
    TimeSource m_source;
    QDateTime m_hostNow;
};

// UserLogin: the refusals in their order, then the account marked and the computer-log row opened in one
// transaction. Returns the LoginResult with the ID of the session's computer-log row as a 14th field (what the
// workstation names its session by), or an empty text for a wrong user name or password.
QString openSession(Database& db, const QString& UserName, const QString& Password, const QString& ComputerName,
    const SessionClock& clock);

// How the booking answers an account it cannot book.
enum class UnbookableAccount {
    Raise,             // no such account, or one without a balance: error 3021
    AnswerLoggedOut,   // no such account: false with a balance of 0; a balance without value books to 0
};

// Refuses a booking amount that is not a finite number of 0 or more, or one past the limit of every money call.
void requireBookAmount(double BookAmount);
// Refuses a negative booking key, and a key without the computer whose session keeps it.
void requireBookingKey(int BookingKey, int ComputerID);
// Refuses a session row that is no row's ID.
void requireSessionRow(int SessionRow);
// Refuses a minute's booking of a session that names no row, no computer or a bad key.
void requireSessionMinute(int ComputerID, int SessionRow, int BookingKey);

// updateAccountFromClient: books in one statement on the account's row alone, never below zero, and answers
// LoggedIn as it stood. With a ComputerID other than 0 it books only while the account's session on that computer is
// open, and otherwise answers false with the balance as it stands; the account keeps the booking's time as its
// session's last booked minute. A BookingKey above 0 books only when it is newer than the session's last key, which
// the account holds while the session is open, and stores it there with the booking; an older or equal one books
// nothing and answers the balance and whether the session is open as they stand. Every close of the session writes
// the last booked minute and key onto its computer-log row. A SessionRow other than 0 (with a computer) books only
// while that very session is open: a late booking of a session ended since books nothing and answers false, also
// when a later session of the account runs on the computer.
bool bookPeriod(Database& db, int AccountID, double BookAmount, double& ReturnAmount, const SessionClock& clock,
    UnbookableAccount unbookable, int ComputerID = 0, int BookingKey = 0, int SessionRow = 0);

// What a session owes besides its minutes (its calls), booked as a minute is (by difference, never below zero, a
// debt left as it is) on the session's own row, SessionRow (its ID as the login answered it), whether the session
// is still open or was ended meanwhile (at the counter, elsewhere): money owed is never lost with the session, and
// never goes onto a later session of the account, whose keys start anew. A BookingKey above 0 books only when it is
// newer than the session's last one (the account's while the session is open there, the row's once it is closed)
// and is stored there; the last booked minute stays, since no minute is booked. A row that is not the account's on the computer books nothing. Answers the balance as it stands after
// (0 without an account).
double bookOwed(Database& db, int AccountID, int ComputerID, int SessionRow, double BookAmount, int BookingKey,
    const SessionClock& clock);

// Whether the account is logged in with its session on the computer open, as the booking tests it.
bool sessionOpen(Database& db, int AccountID, int ComputerID);

// UserLogout: clears LoggedIn and closes the session's computer-log row in one transaction; the balance is left as
// the bookings made it, so a top-up made at the counter since the last one stays. The row is the one opened at
// `loginTime`, or without it the newest of the account and computer. A session the counter has ended already stays
// as the counter left it; any other whose row is still open ends at its last booked minute (its login when none).
void closeSession(Database& db, int AccountID, int ComputerID, const std::optional<QDateTime>& loginTime,
    const SessionClock& clock);

// The workstation's log-out: books what the session still owes (bookOwed, also after the counter's log-out) and
// closes the session as closeSession does, both on its row SessionRow, in one transaction. Answers the balance as
// it stands after.
double bookAndCloseSession(Database& db, int AccountID, int ComputerID, int SessionRow, double BookAmount,
    int BookingKey, const SessionClock& clock);

// A workstation that starts ends what its computer left open (a client that was killed): each open computer-log
// row of the computer is closed at the session's last booking (its login time when nothing was booked since), and
// an account still logged in on this computer is logged out with the balance as the last booking left it. Returns
// the number of rows closed.
int closeLeftSessions(Database& db, const QString& ComputerName, const SessionClock& clock);

// The workstation's own word that it cannot take a customer (`By`'s column), set and taken back by it alone; the
// staff's Enabled is left to them. False when no computer has that name.
bool setComputerInOrder(Database& db, const QString& ComputerName, bool InOrder, OutOfOrderBy By);

// A computer that takes customers: the staff switched it on and no word of its own says it is out of order. SQL
// on Tbl_Computer's columns, with computerInUseValues() bound.
extern const QString computerInUse;
QVariantList computerInUseValues();

// The counter's log-out of accounts: LoggedIn cleared and their open computer-log rows closed at their last booked
// minute (at the login when none was booked). `where` selects
// the accounts (SQL of the engine's own on Tbl_Accounts), `values` are its values.
void logOutAccounts(Database& db, const QString& where, const QVariantList& values, const SessionClock& clock);

// ChangePassword: the hash of the new password.
void changePassword(Database& db, int AccountID, const QString& Password, const SessionClock& clock);

// TransferClientData: the source is read completely and closed before the target's offer and configuration
// rows are replaced in one transaction. The copy's date is the clock's current time.
void copyClientSettings(Database& source, Database& target, const SessionClock& clock);

// The phone prefixes in the order the lookup walks them: Prefix, PricePerMinute, ProviderPricePerMinute,
// Description.
ResultTable phonePrefixes(Database& db);

// How a prefix without a value takes part in the lookup.
enum class NullPrefix {
    Skip,        // matches nothing
    MatchesAll,  // like the empty prefix: the last resort when nothing longer matches
};

// The row of the longest prefix that begins `PhoneNumber`, compared with exact letter case and chosen here
// rather than by a text ordering a collation could change; -1 when none does.
int longestPrefixRow(const ResultTable& prefixes, const QString& PhoneNumber, NullPrefix nullPrefix);

// One row of the IP call log, the times as the workstation passed them.
struct CallLogRow {
    QString computerName;
    QString computerIp;
    QString userName;
    QString lastName;
    QString firstName;
    QString phoneLine;
    QString calledNumber;
    QString start;
    QString end;
    int callLength = 0;
    int serverDelay = 0;
    double pricePerSecond = 0.0;
    double cost = 0.0;
    double amountBooked = 0.0;
    double providerPricePerSecond = 0.0;
    double providerCost = 0.0;
    QString writeKey; // none: a failure is only reported
};

// WriteIpCallLog: a billed call that could not be logged is reported on standard error, never lost without a
// trace. Without a write key nothing is raised; with one the row is written once under it and a failure is raised,
// so that the workstation keeps the row and writes it again.
// `timeOf` turns a time text of the call into the value written: a bound time or the server's clock.
void writeCallLog(const QString& engineName, const std::function<Database()>& open,
    const std::function<QVariant(const QString&)>& timeOf,
    const std::function<EngineError(const std::exception&)>& toError, const CallLogRow& call);

// A new order as the workstation places it; its ID comes from the insert itself.
qint64 placeOrder(Database& db, int UserID, int ComputerID, int EmployeeID, int PaymentFormID, double TotalPrice,
    bool Done, bool Payed, const SessionClock& clock);

// An order from a workstation: only for a customer logged in with his session on that computer open, so that a
// window left over after the session's end stores nothing (error 70). Checked and placed in one transaction. It is
// placed, whatever flags its caller gave: neither paid without a payment nor to be paid with its stock not taken.
qint64 placeSessionOrder(Database& db, int UserID, int ComputerID, int EmployeeID, int PaymentFormID,
    double TotalPrice, const SessionClock& clock);

// A workstation's order with all its lines, open, its total their sum, checked as placeSessionOrder checks and stored
// in one transaction under WriteKey: a retry whose first try was stored stores nothing and answers that order, also
// when the session has ended since.
qint64 placeKeyedSessionOrder(Database& db, int UserID, int ComputerID, const QList<OrderLine>& Lines,
    const QString& WriteKey, const SessionClock& clock);

} // namespace cafe::engine::session
