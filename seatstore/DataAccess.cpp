// The workstation's operations on the server database. Where an operation does what the main engine's
// does, the main engine's code runs on the server session; the session's own writes take the server's clock.

#include "seatstore/clsDataAccess.h"

#include "seatstore/ServerConnection.h"
#include "seatstore/clsSecurity.h"

#include "common/RecordString.h"
#include "common/Regional.h"
#include "engine/EngineSupport.h"
#include "engine/SessionSupport.h"
#include "engine/clsDataAccess.h"
#include "platform/PasswordHash.h"

#include <cmath>
#include <cstdio>

namespace cafe::KolmSeatStore {

using namespace cafe::engine;
using namespace cafe::engine::session;

namespace {

constexpr int VersionMajor = 4;
constexpr int VersionMinor = 0;
constexpr int VersionRevision = 41;

// The server's clock, in this computer's wall-clock time (the session's time zone is set on connecting).
const QString ServerNow = QStringLiteral("LOCALTIMESTAMP(0)");

void requireAction(const QString& action, int level)
{
    if (!clsSecurity().allowAction(action, level))
        raise(Err::ERR_OPERATION_DENIED);
}

void requireFinite(double value, const char* name)
{
    if (!std::isfinite(value))
        raiseInvalidArgument(QString::fromLatin1(name));
}

// The forty offer values and the copy's date, weekdays first as the tables list their columns.
QStringList offerColumnList()
{
    QStringList columns{QStringLiteral("SystemDate")};
    for (const char* day : offerColumnDays())
        for (const char* field : offerFields())
            columns << offerColumn(day, field);
    return columns;
}

} // namespace

QString clsDataAccess::getVersion()
{
    return QStringLiteral("KolmSeatStore %1.%2 build %3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

QString clsDataAccess::buildConnectionstring(const QString& DatabaseName)
{
    return DatabaseName;
}

QString clsDataAccess::buildLocalConnectionString(const QString& DatabaseName)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + DatabaseName
        + QStringLiteral(";Persist Security Info=False");
}

void clsDataAccess::TestConnection(const QString& DatabaseName)
{
    ownErrorOnFailure(Err::ERR_CONNECTION_FAILED, [&] { openServer(DatabaseName).close(); });
}

// ---- Reads shared with the main engine ----

int clsDataAccess::countComputers(const QString& DatabaseName)
{
    return ownErrorOnFailure(Err::ERR_ACCOUNT_COUNT_FAILED,
        [&] { return KolmDataEngine::clsDataAccess().countComputers(serverLocator(DatabaseName)); });
}

void clsDataAccess::getPrefixListForClientInfo(ResultTable& Prefixes, const QString& DatabaseName)
{
    ignoreFailure(
        [&] { KolmDataEngine::clsDataAccess().getPrefixListForClientInfo(Prefixes, serverLocator(DatabaseName)); });
}

QString clsDataAccess::getPrintManagement(const QString& DatabaseName)
{
    return seatRun([&] { return KolmDataEngine::clsDataAccess().getPrintManagement(serverLocator(DatabaseName)); });
}

double clsDataAccess::getAccountAmount(const QString& DatabaseName, int AccountID)
{
    return seatRun(
        [&] { return KolmDataEngine::clsDataAccess().getAccountAmount(serverLocator(DatabaseName), AccountID); });
}

double clsDataAccess::getCurrentRate(const QString& DatabaseName)
{
    return seatRun([&] { return KolmDataEngine::clsDataAccess().getCurrentRate(serverLocator(DatabaseName)); });
}

QString clsDataAccess::setCafeRate(const QString& DatabaseName)
{
    return seatRun([&] { return KolmDataEngine::clsDataAccess().setCafeRate(serverLocator(DatabaseName)); });
}

QStringList clsDataAccess::getStocks(const QString& DatabaseName, int SecurityLevel)
{
    return seatRun(
        [&] { return KolmDataEngine::clsDataAccess().getStocks(serverLocator(DatabaseName), SecurityLevel); });
}

QStringList clsDataAccess::getScreenSaverSites(const QString& DatabaseName, int SecurityLevel)
{
    return seatRun([&] {
        return KolmDataEngine::clsDataAccess().getScreenSaverSites(serverLocator(DatabaseName), SecurityLevel);
    });
}

void clsDataAccess::getNetworkCafes(const QString& DatabaseName, ResultTable& Recordset)
{
    seatRun([&] { KolmDataEngine::clsDataAccess().getNetworkCafes(serverLocator(DatabaseName), Recordset); });
}

QStringList clsDataAccess::getAvailableLanguages(const QString& DatabaseName)
{
    return seatRun(
        [&] { return KolmDataEngine::clsDataAccess().getAvailableLanguages(serverLocator(DatabaseName)); });
}

QStringList clsDataAccess::getLanguage(const QString& DatabaseName, const QString& LanguageDef)
{
    return seatRun(
        [&] { return KolmDataEngine::clsDataAccess().getLanguage(serverLocator(DatabaseName), LanguageDef); });
}

int clsDataAccess::createOrderDetailAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID,
    int StockID, int Quantity, double Price)
{
    return seatRun([&] {
        requireAction(QStringLiteral("CreateOrder"), SecurityLevelWrite);
        return KolmDataEngine::clsDataAccess().createOrderDetailAs(
            SecurityLevelWrite, serverLocator(DatabaseName), OrderID, StockID, Quantity, Price);
    });
}

// ---- Reads of the server engine ----

double clsDataAccess::getPriceForPhonePrefix(const QString& DatabaseName, const QString& PhoneNumber,
    double& ProviderPriceForPrefix, QString& Destination)
{
    // The longest stored prefix that begins the number wins, with exact letter case; a prefix without a
    // value matches nothing, the empty prefix matches every number that nothing longer does.
    return withServer(DatabaseName, StatementTimeoutMs, [&](Database& db) {
        const ResultTable t = db.query(QStringLiteral(
            "SELECT Prefix, PricePerMinute, ProviderPricePerMinute, Description FROM Tbl_IPPhone ORDER BY ID"));
        int best = -1;
        qsizetype bestLength = -1;
        for (int row = 0; row < t.rowCount(); ++row) {
            const QVariant prefix = t.value(row, 0);
            if (prefix.isNull())
                continue;
            const QString text = prefix.toString();
            if (text.size() > bestLength && PhoneNumber.startsWith(text, Qt::CaseSensitive)) {
                best = row;
                bestLength = text.size();
            }
        }
        if (best < 0)
            return 0.0;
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
    return withServer(DatabaseName, StatementTimeoutMs, [&](Database& db) -> QString {
        const ResultTable computer = db.query(
            QStringLiteral("SELECT ID FROM Tbl_Computer WHERE ComputerName = ? AND Enabled = TRUE ORDER BY ID"),
            {ComputerName});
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
        const ResultTable candidates = db.query(
            QStringLiteral("SELECT ID, UserID, PassWord, AllowPhoneCalls, AccountType, CurrentRate, AccountAmount, "
                           "LoggedIn, DateExpiring, Enabled FROM Tbl_Accounts WHERE UserName = ? ORDER BY ID"),
            {UserName});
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
        // The session's login time is this computer's; the database takes the server's.
        const QDateTime now = Clock::now();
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

        const QString result = RecordString::join({lastName, firstName, Regional::valueText(column("ID")),
            Regional::valueText(column("AllowPhoneCalls")), Regional::valueText(column("UserID")),
            Regional::valueText(column("AccountType")), Regional::valueText(column("CurrentRate")),
            Regional::valueText(amount), loginDateText(now), Regional::integerText(computerId),
            Regional::numberText(minRate), Regional::numberText(maxRate), Regional::numberText(cafeRate)});

        // Only the caller whose update still finds the account logged out opens the session.
        Transaction tx(db);
        const int marked = db.exec(QStringLiteral("UPDATE Tbl_Accounts SET LastLogin = %1, LoggedIn = TRUE, "
                                                  "LastComputer = ?, DateLastModified = %1, BalanceNext = TRUE "
                                                  "WHERE ID = ? AND LoggedIn = FALSE")
                                       .arg(ServerNow),
            {ComputerName, accountId});
        if (marked != 1)
            raise(Err::ERR_ALREADY_LOGGED_IN);
        db.exec(QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn) VALUES (?, ?, %1)")
                    .arg(ServerNow),
            {computerId, accountId});
        tx.commit();
        return result;
    });
}

bool clsDataAccess::updateAccountFromClient(const QString& DatabaseName, int AccountID, double BookAmount,
    double& ReturnAmount)
{
    return seatRun([&] {
        if (!std::isfinite(BookAmount) || BookAmount < 0.0)
            raiseInvalidArgument(QStringLiteral("BookAmount"));
        Database db = openServer(DatabaseName, BookingTimeoutMs);
        // One statement: a charge booked meanwhile at the counter is kept, and LoggedIn is answered as the
        // booking found it.
        const ResultTable booked = db.query(
            QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = GREATEST(AccountAmount - ?, 0), "
                           "DateLastModified = %1, BalanceNext = TRUE WHERE ID = ? RETURNING LoggedIn, AccountAmount")
                .arg(ServerNow),
            {BookAmount, AccountID});
        if (booked.rowCount() == 0) {
            ReturnAmount = 0.0;
            return false;
        }
        const bool loggedIn = toBool(booked.value(0, 0));
        ReturnAmount = toDouble(booked.value(0, 1));
        return loggedIn;
    });
}

void clsDataAccess::UserLogout(const QString& DatabaseName, int AccountID, int ComputerID, double AccountAmount,
    const QString& /*LoginDate*/)
{
    // The session's row is the newest of this account on this computer; the login time is not needed.
    seatRun([&] {
        requireFinite(AccountAmount, "AccountAmount");
        Database db = openServer(DatabaseName);
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = ?, LoggedIn = FALSE, DateLastModified = %1, "
                               "BalanceNext = TRUE WHERE ID = ?")
                    .arg(ServerNow),
            {AccountAmount, AccountID});
        db.exec(QStringLiteral("UPDATE Tbl_ComputerLog SET DateLoggedOut = %1 WHERE ID = "
                               "(SELECT MAX(ID) FROM Tbl_ComputerLog WHERE AccountID = ? AND ComputerID = ?)")
                    .arg(ServerNow),
            {AccountID, ComputerID});
        tx.commit();
    });
}

void clsDataAccess::ChangePassword(const QString& DatabaseName, int AccountID, const QString& Password)
{
    withServer(DatabaseName, StatementTimeoutMs, [&](Database& db) {
        db.exec(QStringLiteral("UPDATE Tbl_Accounts SET PassWord = ?, DateLastModified = %1, BalanceNext = TRUE "
                               "WHERE ID = ?")
                    .arg(ServerNow),
            {PasswordHash::hash(Password), AccountID});
    });
}

// ---- Settings copy into the workstation's local database ----

bool clsDataAccess::TransferClientData(const QString& SourceDataBase, const QString& TargetDataBase)
{
    return answerOnFailure(false, [&] {
        Database source = openServer(SourceDataBase);
        Database target = openDatabase(TargetDataBase);

        // The server is read completely before the local tables are touched.
        const QVariant systemDate = source.scalar(QStringLiteral("SELECT %1").arg(ServerNow));
        const ResultTable offers = source.query(QStringLiteral("SELECT * FROM Tbl_SpecialOffers"));
        QVariantList offerValues{systemDate};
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
                if (v.isNull() && !textColumns.contains(column))
                    raiseInvalidUseOfNull();
                configValues << (v.isNull() ? QVariant(QString()) : v);
            }
        }
        source.close();

        Transaction tx(target);
        target.exec(QStringLiteral("DELETE FROM Tbl_SpecialOffers"));
        target.exec(insertStatement(QStringLiteral("Tbl_SpecialOffers"), offerColumnList()), offerValues);
        target.exec(QStringLiteral("DELETE FROM Tbl_ClientConfig"));
        if (!configValues.isEmpty())
            target.exec(insertStatement(QStringLiteral("Tbl_ClientConfig"), clientConfigColumns()), configValues);
        tx.commit();
        return true;
    });
}

// ---- Orders and call log ----

int clsDataAccess::createOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int ComputerID,
    int EmployeeID, int PaymentFormID, double TotalPrice, bool /*Done*/, bool /*Payed*/)
{
    // An order from the workstation always arrives open; its ID comes from the insert itself.
    return seatRun([&] {
        requireAction(QStringLiteral("CreateOrder"), SecurityLevelWrite);
        requireFinite(TotalPrice, "TotalPrice");
        Database db = openServer(DatabaseName);
        return int(db.insert(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, PaymentFormID, "
                                            "TotalPrice, Done, Payed, DatePlaced) "
                                            "VALUES (?, ?, ?, ?, ?, FALSE, FALSE, %1)")
                                 .arg(ServerNow),
            {UserID, ComputerID, EmployeeID, PaymentFormID, TotalPrice}));
    });
}

void clsDataAccess::WriteIpCallLog(const QString& DatabaseName, const QString& ComputerName,
    const QString& ComputerIP, const QString& UserName, const QString& LastName, const QString& FirstName,
    const QString& PhoneLine, const QString& CalledNumber, const QString& StartOfcall, const QString& /*EndOfcall*/,
    int CallLength, int ServerDelay, double PricePerSecond, double CostOfcall, double AccountAmountBooked,
    double ProviderPricePerSecond, double ProviderCallCost)
{
    // The call is logged at the server's time; the workstation's call flow goes on whatever happens here,
    // but a call that could not be logged is reported rather than lost without a trace.
    try {
        Database db = openServer(DatabaseName);
        db.exec(QStringLiteral("INSERT INTO Tbl_IpCallLog (ComputerName, ComputerIP, UserName, Lastname, Firstname, "
                               "PhoneLine, CalledNumber, StartOfcall, EndOfcall, CallLength, ServerDelay, "
                               "PricePerSecond, CostOfcall, AccountAmountBooked, ProviderPricePerSecond, "
                               "ProviderCallCost) VALUES (?, ?, ?, ?, ?, ?, ?, %1, %1, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(ServerNow),
            {ComputerName, ComputerIP, UserName, LastName, FirstName, PhoneLine, CalledNumber, CallLength,
                ServerDelay, PricePerSecond, CostOfcall, AccountAmountBooked, ProviderPricePerSecond,
                ProviderCallCost});
    } catch (const std::exception& e) {
        const EngineError error = toSeatError(e);
        const QString line = QStringLiteral("KolmSeatStore: call of %1 to %2 on %3 (%4, cost %5) not logged: "
                                            "error %6: %7\n")
                                 .arg(StartOfcall, CalledNumber, ComputerName, UserName,
                                     Regional::numberText(CostOfcall), QString::number(error.number()), error.text());
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
}

} // namespace cafe::KolmSeatStore
