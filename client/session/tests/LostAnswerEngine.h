#pragma once

#include "engine/Registration.h"
#include "engine/clsDataAccess.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"

#include <memory>

namespace cafe::client::test {

// KolmDataEngine whose bookings are made but whose answers are lost, as when the connection drops after the commit:
// the next `lose` bookings raise after the engine has booked.
class LostAnswerEngine final : public WorkstationDataAccess {
public:
    explicit LostAnswerEngine(std::shared_ptr<int> lose) : m_lose(std::move(lose)) {}

    // Puts it in the data engine's place until the scope ends.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<int> lose)
        {
            ObjectFactory::registerClass(QStringLiteral("KolmDataEngine.clsDataAccess"),
                [lose] { return std::make_unique<LostAnswerEngine>(lose); });
        }
        ~Scope() { KolmDataEngine::registerClasses(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    bool updateAccountFromClient(const QString& DatabaseName, int AccountID, double BookAmount, double& ReturnAmount,
        int ComputerID, int BookingKey) override
    {
        double returned = 0;
        const bool loggedIn =
            m_engine.updateAccountFromClient(DatabaseName, AccountID, BookAmount, returned, ComputerID, BookingKey);
        if (*m_lose > 0) {
            --*m_lose;
            throw EngineError(-2147467259, QStringLiteral("The connection was lost"));
        }
        ReturnAmount = returned;
        return loggedIn;
    }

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
    void TestConnection(const QString& DatabaseName) override { m_engine.TestConnection(DatabaseName); }
    void WriteIpCallLog(const QString& DatabaseName, const QString& ComputerName, const QString& ComputerIP,
        const QString& UserName, const QString& LastName, const QString& FirstName, const QString& PhoneLine,
        const QString& CalledNumber, const QString& StartOfcall, const QString& EndOfcall, int CallLength,
        int ServerDelay, double PricePerSecond, double CostOfcall, double AccountAmountBooked,
        double ProviderPricePerSecond, double ProviderCallCost) override
    {
        m_engine.WriteIpCallLog(DatabaseName, ComputerName, ComputerIP, UserName, LastName, FirstName, PhoneLine,
            CalledNumber, StartOfcall, EndOfcall, CallLength, ServerDelay, PricePerSecond, CostOfcall,
            AccountAmountBooked, ProviderPricePerSecond, ProviderCallCost);
    }
    int closeLeftSessions(const QString& DatabaseName, const QString& ComputerName) override
    {
        return m_engine.closeLeftSessions(DatabaseName, ComputerName);
    }
    void setComputerInOrder(const QString& DatabaseName, const QString& ComputerName, bool InOrder) override
    {
        m_engine.setComputerInOrder(DatabaseName, ComputerName, InOrder);
    }

private:
    KolmDataEngine::clsDataAccess m_engine;
    std::shared_ptr<int> m_lose;
};

} // namespace cafe::client::test
