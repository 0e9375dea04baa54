// The workstation's operations on the server database. Where an operation does what the main engine's
// does, the code both engines share runs on the server session; the session's own writes take the server's clock.

#include "seatstore/clsDataAccess.h"

#include "seatstore/ServerConnection.h"
#include "seatstore/clsSecurity.h"

#include "common/Regional.h"
#include "schema/NameKeys.h"
#include "enginecore/EngineSupport.h"
#include "enginecore/SharedReads.h"
#include "enginecore/SessionSupport.h"
#include "enginecore/WorkstationSession.h"

#include <optional>

namespace cafe::KolmSeatStore {

using namespace cafe::engine;
using namespace cafe::engine::session;

namespace {

constexpr int VersionMajor = 4;
constexpr int VersionMinor = 0;
constexpr int VersionRevision = 41;

// Refuses by raising, so callers have no result to test. The order methods call it before they
// build a locator or open a connection, so a denied order costs no server session.
void requireAction(const QString& action, int level)
{
    if (!clsSecurity().allowAction(action, level))
        raise(Err::ERR_OPERATION_DENIED);
}

// A shared read on a connection of the main engine's kind to the server's connection string.
template <class F>
auto sharedRead(const QString& DatabaseName, F&& body)
{
    return seatRun([&] { return withDatabase(serverLocator(DatabaseName), body); });
}

// A booking of the workstation: checked, then run in a transaction of its own under the booking's longer limit,
// which holds for this transaction only, so the connection goes back to the pool with the usual one and every call
// shares one locator (one pooled connection per workstation).
template <class F>
auto booking(const QString& DatabaseName, double BookAmount, int BookingKey, int ComputerID, F&& body)
{
    // body must return a value, since it is stored before the commit. The arguments here run
    // BookingKey, then ComputerID, while bookPeriod and its kin take ComputerID first; both are
    // int, so a swap compiles.
    return seatRun([&] {
        // Both checks come before openServer, so a bad amount or key is turned down without a
        // server session.
        requireBookAmount(BookAmount);
        requireBookingKey(BookingKey, ComputerID);
        Database db = openServer(DatabaseName);
        Transaction tx(db);
        // Must follow the Transaction: PostgreSQL keeps SET LOCAL until the transaction ends and
        // gives it no effect outside one. For the statements of body the usual 10000 ms become
        // 15000.
        db.exec(QStringLiteral("SET LOCAL statement_timeout = %1").arg(BookingTimeoutMs));
        // The answer waits for the commit: if that throws, the caller gets the error and not a
        // result that may not have been stored. If body throws, the commit is not reached.
        const auto result = body(db);
        tx.commit();
        return result;
    });
}

} // namespace

QString clsDataAccess::getVersion()
{
    return QStringLiteral("KolmSeatStore %1.%2 build %3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

QString clsDataAccess::buildConnectionstring(const QString& DatabaseName)
{
    // Adding the server settings here too would make serverLocator find its own options among the
    // caller's and append them again, and the timeout set here would then override the one chosen
    // at opening.
    return DatabaseName;
}

QString clsDataAccess::buildLocalConnectionString(const QString& DatabaseName)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + DatabaseName
        + QStringLiteral(";Persist Security Info=False");
}

void clsDataAccess::TestConnection(const QString& DatabaseName)
{
    // The finding is carried out of the lambda and raised after it. Thrown inside, it would pass
    // through ownErrorOnFailure like a failed connection, and its text and kind would depend on
    // what that makes of it.
    QString problem;
    ownErrorOnFailure(Err::ERR_CONNECTION_FAILED, [&] {
        Database db = openServer(DatabaseName);
        problem = engine::keys::caseRulesProblem(db);
    });
    // Empty means the test passed. The number is the one of a failed connection, so
    // FailureKind::CaseRules is what sets this case apart.
    if (!problem.isEmpty())
        throw EngineError(Err::ERR_CONNECTION_FAILED,
            errorText(Err::ERR_CONNECTION_FAILED) + QStringLiteral("\r\n\r\n") + problem, FailureKind::CaseRules);
}

// ---- Reads shared with the main engine ----
// The connection and the steps around it are the main engine's, on the server's connection string.

int clsDataAccess::countComputers(const QString& DatabaseName)
{
    // There is no seatRun here: failures, a refused connection string included, go to
    // ownErrorOnFailure with ERR_ACCOUNT_COUNT_FAILED and not to toSeatError.
    return ownErrorOnFailure(Err::ERR_ACCOUNT_COUNT_FAILED, [&] {
        Database db = openDatabase(serverLocator(DatabaseName));
        return shared::countComputers(db);
    });
}

void clsDataAccess::getPrefixListForClientInfo(ResultTable& Prefixes, const QString& DatabaseName)
{
    // Prefixes is assigned once the read has succeeded, so after a failure it still holds what the
    // caller put in, and the caller gets no sign of it.
    ignoreFailure([&] {
        Database db = openDatabase(serverLocator(DatabaseName));
        Prefixes = shared::prefixListForClientInfo(db);
    });
}

QString clsDataAccess::getPrintManagement(const QString& DatabaseName)
{
    return sharedRead(DatabaseName, [](Database& db) { return shared::printManagementRecord(db); });
}

double clsDataAccess::getAccountAmount(const QString& DatabaseName, int AccountID)
{
    return sharedRead(DatabaseName, [&](Database& db) { return shared::accountAmount(db, AccountID); });
}

double clsDataAccess::getCurrentRate(const QString& DatabaseName)
{
    return sharedRead(DatabaseName, [](Database& db) { return shared::currentRate(db); });
}

QString clsDataAccess::setCafeRate(const QString& DatabaseName)
{
    // The empty text carries no information: returning at all is the success, and a failure
    // arrives as an error.
    return sharedRead(DatabaseName, [](Database& db) {
        shared::recalculateCafeRate(db);
        return QString();
    });
}

QStringList clsDataAccess::getStocks(const QString& DatabaseName, int SecurityLevel)
{
    return seatRun([&] {
        return guardedRead(QStringLiteral("ReadStockItem"), SecurityLevel, serverLocator(DatabaseName),
            [](Database& db) { return shared::stocks(db); });
    });
}

QStringList clsDataAccess::getScreenSaverSites(const QString& DatabaseName, int SecurityLevel)
{
    return seatRun([&] {
        return guardedRead(QStringLiteral("ReadScreenSaverSite"), SecurityLevel, serverLocator(DatabaseName),
            [](Database& db) { return shared::screenSaverSites(db); });
    });
}

void clsDataAccess::getNetworkCafes(const QString& DatabaseName, ResultTable& Recordset)
{
    sharedRead(DatabaseName, [&](Database& db) {
        fillRecordset(Recordset, RecordsetRule::Keep, [&] { return shared::networkCafes(db); });
    });
}

QStringList clsDataAccess::getAvailableLanguages(const QString& DatabaseName)
{
    return sharedRead(DatabaseName, [](Database& db) { return shared::availableLanguages(db); });
}

QStringList clsDataAccess::getLanguage(const QString& DatabaseName, const QString& LanguageDef)
{
    return sharedRead(DatabaseName, [&](Database& db) { return shared::language(db, LanguageDef); });
}

int clsDataAccess::createOrderDetailAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID,
    int StockID, int Quantity, double Price)
{
    // requireAction and guardedWrite get the same action name and level, so the two must be
    // changed together.
    return seatRun([&] {
        requireAction(QStringLiteral("CreateOrder"), SecurityLevelWrite);
        return guardedWrite(QStringLiteral("CreateOrder"), SecurityLevelWrite, serverLocator(DatabaseName),
            [&](Database& db) { return int(shared::addOrderLine(db, OrderID, StockID, Quantity, Price)); });
    });
}

// ---- Reads of the server engine ----

double clsDataAccess::getPriceForPhonePrefix(const QString& DatabaseName, const QString& PhoneNumber,
    double& ProviderPriceForPrefix, QString& Destination)
{
    // A prefix without a value matches nothing, the empty prefix matches every number that nothing longer does.
    return withServer(DatabaseName, StatementTimeoutMs, [&](Database& db) {
        // The matching is done here, not in SQL. With the prefixes "", "49" and "4930", the number
        // 4930123 takes the row of "4930", 4989123 that of "49" and 331234 that of the empty
        // prefix.
        const ResultTable t = phonePrefixes(db);
        const int best = longestPrefixRow(t, PhoneNumber, NullPrefix::Skip);
        // No match gives 0.0 and leaves both outputs alone. A caller who must tell that from a
        // price of zero can clear Destination first: a match always fills it.
        if (best < 0)
            return 0.0;
        // The values are converted into locals before an output is written, so a conversion that
        // throws leaves both outputs unchanged.
        const double price = toDouble(t.value(best, 1));
        const double providerPrice = toDouble(t.value(best, 2));
        const QString description = Regional::valueText(t.value(best, 3));
        ProviderPriceForPrefix = providerPrice;
        Destination = description.isEmpty() ? QStringLiteral("N/A") : description;
        return price;
    });
}

void clsDataAccess::getNameOfUser(const QString& DatabaseName, int UserID, QString& LastName, QString& FirstName)
{
    withServer(DatabaseName, StatementTimeoutMs, [&](Database& db) {
        const ResultTable t =
            db.query(QStringLiteral("SELECT FirstName, LastName FROM Tbl_Users WHERE ID = ?"), {UserID});
        if (t.rowCount() == 0)
            return;
        // The query gives the first name first, the parameters take the last name first; both are
        // QString, so mixing them up compiles.
        const QString first = toText(t.value(0, 0));
        const QString last = toText(t.value(0, 1));
        FirstName = first;
        LastName = last;
    });
}

// ---- Workstation session ----

QString clsDataAccess::UserLogin(const QString& DatabaseName, const QString& UserName, const QString& Password,
    const QString& ComputerName)
{
    return withServer(DatabaseName, StatementTimeoutMs, [&](Database& db) {
        return openSession(db, UserName, Password, ComputerName, SessionClock(TimeSource::Server));
    });
}

bool clsDataAccess::updateAccountFromClient(const QString& DatabaseName, int AccountID, double BookAmount,
    double& ReturnAmount, int ComputerID, int BookingKey)
{
    // An account that is not there answers as one the counter logged out.
    return booking(DatabaseName, BookAmount, BookingKey, ComputerID, [&](Database& db) {
        // No session row is passed; bookSessionMinute is the variant that names one. Whatever
        // bookPeriod writes to ReturnAmount is written before the commit, so it counts only if the
        // call returns.
        return bookPeriod(db, AccountID, BookAmount, ReturnAmount, SessionClock(TimeSource::Server),
            UnbookableAccount::AnswerLoggedOut, ComputerID, BookingKey);
    });
}

bool clsDataAccess::bookSessionMinute(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
    double BookAmount, int BookingKey, double& ReturnAmount)
{
    return booking(DatabaseName, BookAmount, BookingKey, ComputerID, [&](Database& db) {
        // As part of body this runs inside the open transaction; a refusal throws before
        // bookPeriod is called, and the commit is skipped.
        requireSessionMinute(ComputerID, SessionRow, BookingKey);
        return bookPeriod(db, AccountID, BookAmount, ReturnAmount, SessionClock(TimeSource::Server),
            UnbookableAccount::AnswerLoggedOut, ComputerID, BookingKey, SessionRow);
    });
}

void clsDataAccess::UserLogout(const QString& DatabaseName, int AccountID, int ComputerID, double /*AccountAmount*/,
    const QString& /*LoginDate*/)
{
    // The session's row is the newest of this account on this computer; the login time is not needed. The balance
    // passed is not written back: a top-up made since the workstation's last booking would be lost.
    seatRun([&] {
        Database db = openServer(DatabaseName);
        closeSession(db, AccountID, ComputerID, std::nullopt, SessionClock(TimeSource::Server));
    });
}

double clsDataAccess::bookAndLogout(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
    double BookAmount, int BookingKey)
{
    // Booking and closing share one transaction, so both are committed or neither is. As two
    // calls, a lost connection between them could leave the amount booked and the session open.
    return booking(DatabaseName, BookAmount, BookingKey, ComputerID, [&](Database& db) {
        requireSessionRow(SessionRow);
        return bookAndCloseSession(
            db, AccountID, ComputerID, SessionRow, BookAmount, BookingKey, SessionClock(TimeSource::Server));
    });
}

double clsDataAccess::bookOwed(
    const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow, double BookAmount, int BookingKey)
{
    return booking(DatabaseName, BookAmount, BookingKey, ComputerID, [&](Database& db) {
        requireSessionRow(SessionRow);
        // The full name is needed: inside a member function a plain bookOwed finds this class's
        // own method, which hides the engine's. closeLeftSessions and setComputerInOrder below
        // need it too; changePassword does not, as it differs in case from ChangePassword.
        return cafe::engine::session::bookOwed(
            db, AccountID, ComputerID, SessionRow, BookAmount, BookingKey, SessionClock(TimeSource::Server));
    });
}

bool clsDataAccess::isSessionOpen(const QString& DatabaseName, int AccountID, int ComputerID)
{
    return withServer(DatabaseName, StatementTimeoutMs,
        [&](Database& db) { return sessionOpen(db, AccountID, ComputerID); });
}

int clsDataAccess::closeLeftSessions(const QString& DatabaseName, const QString& ComputerName)
{
    return seatRun([&] {
        Database db = openServer(DatabaseName);
        return cafe::engine::session::closeLeftSessions(db, ComputerName, SessionClock(TimeSource::Server));
    });
}

bool clsDataAccess::setComputerInOrder(const QString& DatabaseName, const QString& ComputerName, bool InOrder,
    OutOfOrderBy By)
{
    return seatRun([&] {
        Database db = openServer(DatabaseName);
        return cafe::engine::session::setComputerInOrder(db, ComputerName, InOrder, By);
    });
}

void clsDataAccess::ChangePassword(const QString& DatabaseName, int AccountID, const QString& Password)
{
    withServer(DatabaseName, StatementTimeoutMs,
        [&](Database& db) { changePassword(db, AccountID, Password, SessionClock(TimeSource::Server)); });
}

// ---- Settings copy into the workstation's local database ----

bool clsDataAccess::TransferClientData(const QString& SourceDataBase, const QString& TargetDataBase)
{
    // The copy carries the server's date.
    return answerOnFailure(false, [&] {
        // The target is opened by its name as given, since serverLocator refuses whatever is not
        // PostgreSQL. The server comes first, so when it cannot be reached the target is not
        // opened at all.
        Database source = openServer(SourceDataBase);
        Database target = openDatabase(TargetDataBase);
        copyClientSettings(source, target, SessionClock(TimeSource::Server));
        return true;
    });
}

// ---- Orders and call log ----

int clsDataAccess::createOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int ComputerID,
    int EmployeeID, int PaymentFormID, double TotalPrice, bool /*Done*/, bool /*Payed*/)
{
    // An order from the workstation always arrives open; its ID comes from the insert itself.
    return seatRun([&] {
        // Permission and total are settled before a connection is opened. Without requireFinite, a
        // NaN or an infinity would go on to the order as its total.
        requireAction(QStringLiteral("CreateOrder"), SecurityLevelWrite);
        requireFinite(TotalPrice, "TotalPrice");
        Database db = openServer(DatabaseName);
        return int(placeSessionOrder(
            db, UserID, ComputerID, EmployeeID, PaymentFormID, TotalPrice, SessionClock(TimeSource::Server)));
    });
}

int clsDataAccess::createWorkstationOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID,
    int ComputerID, const QList<OrderLine>& Lines, const QString& WriteKey)
{
    return seatRun([&] {
        requireAction(QStringLiteral("CreateOrder"), SecurityLevelWrite);
        Database db = openServer(DatabaseName);
        // The order and its lines go over in one call, where createOrderAs needs a further
        // createOrderDetailAs for each line. No total is passed here.
        return int(placeKeyedSessionOrder(db, UserID, ComputerID, Lines, WriteKey, SessionClock(TimeSource::Server)));
    });
}

void clsDataAccess::WriteIpCallLog(const QString& DatabaseName, const QString& ComputerName,
    const QString& ComputerIP, const QString& UserName, const QString& LastName, const QString& FirstName,
    const QString& PhoneLine, const QString& CalledNumber, const QString& StartOfcall, const QString& EndOfcall,
    int CallLength, int ServerDelay, double PricePerSecond, double CostOfcall, double AccountAmountBooked,
    double ProviderPricePerSecond, double ProviderCallCost, const QString& WriteKey)
{
    // The call is logged at the server's time, whatever times the workstation passes.
    const SessionClock server(TimeSource::Server);
    // Opening, clock and error conversion are handed over as callables, so toSeatError is applied
    // without a seatRun around the call. The clock lambda ignores the text it gets. The values in
    // braces go by position: nine strings in a row, then two integers and five doubles, so a
    // swapped pair compiles and logs wrong data.
    writeCallLog(
        QStringLiteral("KolmSeatStore"), [&] { return openServer(DatabaseName); },
        [&](const QString&) { return server.now(); }, [](const std::exception& e) { return toSeatError(e); },
        {ComputerName, ComputerIP, UserName, LastName, FirstName, PhoneLine, CalledNumber, StartOfcall, EndOfcall,
            CallLength, ServerDelay, PricePerSecond, CostOfcall, AccountAmountBooked, ProviderPricePerSecond,
            ProviderCallCost, WriteKey});
}

} // namespace cafe::KolmSeatStore
