/*
 * Stands in for the data engine and makes its bookings fail at a chosen moment. A Scope registers
 * it with the object factory, and each engine made there wraps a real one of its own. A counted
 * booking runs refuseIfDue, then the real engine, then loseIfDue, and hands its result out only
 * after that; the other calls are forwarded. The two counters are shared between the test and the
 * engines made in the Scope, so a test can arm a failure at any time, even for an engine that
 * already exists.
 */
#pragma once

#include "engine/Registration.h"
#include "engine/clsDataAccess.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"

#include <memory>

namespace cafe::client::test {

// KolmDataEngine whose bookings are made but whose answers are lost, as when the connection drops after the commit:
// the next `lose` bookings (of minutes, of money owed, or an order) raise after the engine has booked. The next `refuse` bookings and log-outs raise before
// anything is booked, as when the server is not reached.
class LostAnswerEngine final : public WorkstationDataAccess {
public:
    // Both pointers must be non-null, since the counted bookings read them without a check. Left
    // out, refuse is a new counter at 0 that nobody else holds, so nothing is refused.
    explicit LostAnswerEngine(std::shared_ptr<int> lose, std::shared_ptr<int> refuse = std::make_shared<int>(0))
        : m_lose(std::move(lose)), m_refuse(std::move(refuse))
    {
    }

    // Puts it in the data engine's place until the scope ends.
    class Scope {
    public:
        // The engines made in one Scope count down the same numbers: with lose at 1 and two
        // engines, whichever books first loses its answer and the other works normally.
        explicit Scope(std::shared_ptr<int> lose, std::shared_ptr<int> refuse = std::make_shared<int>(0))
        {
            // The pointers are captured by value, so the counters live as long as the registered
            // factory, whatever the caller does with its own copies.
            ObjectFactory::registerClass(QStringLiteral("KolmDataEngine.clsDataAccess"),
                [lose, refuse] { return std::make_unique<LostAnswerEngine>(lose, refuse); });
        }
        // Registers the data engine's own classes again instead of bringing back what stood there
        // before, so Scopes should not be nested. An engine already made in the Scope stays a
        // LostAnswerEngine.
        ~Scope() { KolmDataEngine::registerClasses(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // The new amount goes into a local first. When the answer is lost, the account is booked but
    // ReturnAmount keeps the value the caller had in it, as if no reply had come.
    bool updateAccountFromClient(const QString& DatabaseName, int AccountID, double BookAmount, double& ReturnAmount,
        int ComputerID, int BookingKey) override
    {
        // Must come before the engine call, so that a refused booking writes nothing. With both
        // counters at 1, the first call is refused and leaves lose alone, the second books and
        // then throws, and the third returns normally.
        refuseIfDue();
        double returned = 0;
        const bool loggedIn =
            m_engine.updateAccountFromClient(DatabaseName, AccountID, BookAmount, returned, ComputerID, BookingKey);
        // Reached only if the engine has returned; a booking that fails by itself does not use up
        // a lost answer.
        loseIfDue();
        ReturnAmount = returned;
        return loggedIn;
    }
    // Losing the answer takes both results from the caller: the amount and whether the session was
    // still open.
    bool bookSessionMinute(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
        double BookAmount, int BookingKey, double& ReturnAmount) override
    {
        refuseIfDue();
        double returned = 0;
        const bool open = m_engine.bookSessionMinute(
            DatabaseName, AccountID, ComputerID, SessionRow, BookAmount, BookingKey, returned);
        loseIfDue();
        ReturnAmount = returned;
        return open;
    }
    // The balance is held in a local because loseIfDue has to run between the booking and the
    // return.
    double bookOwed(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow, double BookAmount,
        int BookingKey) override
    {
        refuseIfDue();
        const double balance =
            m_engine.bookOwed(DatabaseName, AccountID, ComputerID, SessionRow, BookAmount, BookingKey);
        loseIfDue();
        return balance;
    }

    // From here to bookAndLogout the calls touch neither counter, so a login or a balance read
    // between two bookings does not use up a failure meant for a booking.
    QString getVersion() override { return m_engine.getVersion(); }
    int countComputers(const QString& DatabaseName) override { return m_engine.countComputers(DatabaseName); }
    void getPrefixListForClientInfo(ResultTable& Prefixes, const QString& DatabaseName) override
    {
        m_engine.getPrefixListForClientInfo(Prefixes, DatabaseName);
    }
    double getPriceForPhonePrefix(const QString& DatabaseName, const QString& PhoneNumber,
        double& ProviderPriceForPrefix, QString& Destination) override
    {
        return m_engine.getPriceForPhonePrefix(DatabaseName, PhoneNumber, ProviderPriceForPrefix, Destination);
    }
    QString getPrintManagement(const QString& DatabaseName) override
    {
        return m_engine.getPrintManagement(DatabaseName);
    }
    bool TransferClientData(const QString& SourceDataBase, const QString& TargetDataBase) override
    {
        return m_engine.TransferClientData(SourceDataBase, TargetDataBase);
    }
    QString UserLogin(const QString& DatabaseName, const QString& UserName, const QString& Password,
        const QString& ComputerName) override
    {
        return m_engine.UserLogin(DatabaseName, UserName, Password, ComputerName);
    }
    double getAccountAmount(const QString& DatabaseName, int AccountID) override
    {
        return m_engine.getAccountAmount(DatabaseName, AccountID);
    }
    bool isSessionOpen(const QString& DatabaseName, int AccountID, int ComputerID) override
    {
        return m_engine.isSessionOpen(DatabaseName, AccountID, ComputerID);
    }
    void ChangePassword(const QString& DatabaseName, int AccountID, const QString& Password) override
    {
        m_engine.ChangePassword(DatabaseName, AccountID, Password);
    }
    double getCurrentRate(const QString& DatabaseName) override { return m_engine.getCurrentRate(DatabaseName); }
    QStringList getStocks(const QString& DatabaseName, int SecurityLevel) override
    {
        return m_engine.getStocks(DatabaseName, SecurityLevel);
    }
    QStringList getScreenSaverSites(const QString& DatabaseName, int SecurityLevel) override
    {
        return m_engine.getScreenSaverSites(DatabaseName, SecurityLevel);
    }
    QString setCafeRate(const QString& DatabaseName) override { return m_engine.setCafeRate(DatabaseName); }
    void UserLogout(const QString& DatabaseName, int AccountID, int ComputerID, double AccountAmount,
        const QString& LoginDate) override
    {
        m_engine.UserLogout(DatabaseName, AccountID, ComputerID, AccountAmount, LoginDate);
    }
    // Can be refused, but its answer is not lost: with lose at 1 it returns normally and the 1
    // waits for the next counted booking.
    double bookAndLogout(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
        double BookAmount, int BookingKey) override
    {
        refuseIfDue();
        return m_engine.bookAndLogout(DatabaseName, AccountID, ComputerID, SessionRow, BookAmount, BookingKey);
    }
    void getNetworkCafes(const QString& DatabaseName, ResultTable& Recordset) override
    {
        m_engine.getNetworkCafes(DatabaseName, Recordset);
    }
    QStringList getAvailableLanguages(const QString& DatabaseName) override
    {
        return m_engine.getAvailableLanguages(DatabaseName);
    }
    QStringList getLanguage(const QString& DatabaseName, const QString& LanguageDef) override
    {
        return m_engine.getLanguage(DatabaseName, LanguageDef);
    }
    // Not counted, and neither is createOrderDetailAs; among the order calls only
    // createWorkstationOrderAs can be made to fail.
    int createOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int ComputerID, int EmployeeID,
        int PaymentFormID, double TotalPrice, bool Done, bool Payed) override
    {
        return m_engine.createOrderAs(SecurityLevelWrite, DatabaseName, UserID, ComputerID, EmployeeID, PaymentFormID,
            TotalPrice, Done, Payed);
    }
    int createOrderDetailAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID, int StockID,
        int Quantity, double Price) override
    {
        return m_engine.createOrderDetailAs(SecurityLevelWrite, DatabaseName, OrderID, StockID, Quantity, Price);
    }
    // The order and all its lines count as one booking. When the answer is lost, the order has
    // been made but its number does not reach the caller.
    int createWorkstationOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int ComputerID,
        const QList<OrderLine>& Lines, const QString& WriteKey) override
    {
        refuseIfDue();
        const int order = m_engine.createWorkstationOrderAs(SecurityLevelWrite, DatabaseName, UserID, ComputerID,
            Lines, WriteKey);
        loseIfDue();
        return order;
    }
    void TestConnection(const QString& DatabaseName) override { m_engine.TestConnection(DatabaseName); }
    // A default argument is taken from the type the call is made through, so the empty WriteKey
    // here applies only to calls on a LostAnswerEngine itself.
    void WriteIpCallLog(const QString& DatabaseName, const QString& ComputerName, const QString& ComputerIP,
        const QString& UserName, const QString& LastName, const QString& FirstName, const QString& PhoneLine,
        const QString& CalledNumber, const QString& StartOfcall, const QString& EndOfcall, int CallLength,
        int ServerDelay, double PricePerSecond, double CostOfcall, double AccountAmountBooked,
        double ProviderPricePerSecond, double ProviderCallCost, const QString& WriteKey = {}) override
    {
        m_engine.WriteIpCallLog(DatabaseName, ComputerName, ComputerIP, UserName, LastName, FirstName, PhoneLine,
            CalledNumber, StartOfcall, EndOfcall, CallLength, ServerDelay, PricePerSecond, CostOfcall,
            AccountAmountBooked, ProviderPricePerSecond, ProviderCallCost, WriteKey);
    }
    int closeLeftSessions(const QString& DatabaseName, const QString& ComputerName) override
    {
        return m_engine.closeLeftSessions(DatabaseName, ComputerName);
    }
    bool setComputerInOrder(const QString& DatabaseName, const QString& ComputerName, bool InOrder,
        OutOfOrderBy By) override
    {
        return m_engine.setComputerInOrder(DatabaseName, ComputerName, InOrder, By);
    }

private:
    // Throws once for each count and then stops by itself: from 2, two bookings throw and the
    // third returns. Zero or less does nothing.
    void loseIfDue()
    {
        if (*m_lose > 0) {
            // Counted down before the throw, as nothing after it would run and the failure would
            // never end.
            --*m_lose;
            throw EngineError(-2147467259, QStringLiteral("The connection was lost"), FailureKind::ConnectionLost);
        }
    }
    // Counts like loseIfDue but reports NoConnection instead of ConnectionLost, so a caller can
    // tell a booking that was not reached from one whose outcome is unknown.
    void refuseIfDue()
    {
        if (*m_refuse > 0) {
            --*m_refuse;
            throw EngineError(-2147467259, QStringLiteral("The server is not reached"), FailureKind::NoConnection);
        }
    }

    KolmDataEngine::clsDataAccess m_engine;
    // A plain int without a lock: set it from the thread that books.
    std::shared_ptr<int> m_lose;
    std::shared_ptr<int> m_refuse;
};

} // namespace cafe::client::test
