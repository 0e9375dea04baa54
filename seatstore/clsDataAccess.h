/*
 * Gives a workstation its operations on the server database behind the WorkstationDataAccess
 * interface: prices and settings to read, sessions to open, book and close, orders and calls to
 * record. A customer's session runs from UserLogin through repeated bookings to a logout, each a
 * separate call. What ties them together is passed in by the caller: connection string, account,
 * computer and, for the bookings that name them, session row and booking key. Failures mostly
 * arrive as errors; a few operations answer them in their own way, as TransferClientData does with
 * false.
 */
#pragma once

#include "platform/WorkstationDataAccess.h"

#include <QString>

namespace cafe::KolmSeatStore {

// The workstation's data engine on a PostgreSQL server database. Holds nothing between calls: every
// operation opens its own server session from its connection string and closes it before it returns.
class clsDataAccess final : public WorkstationDataAccess {
public:
    using WorkstationDataAccess::getPriceForPhonePrefix;

    QString getVersion() override;
    int countComputers(const QString& DatabaseName) override;
    void getPrefixListForClientInfo(ResultTable& Prefixes, const QString& DatabaseName) override;
    double getPriceForPhonePrefix(const QString& DatabaseName, const QString& PhoneNumber,
        double& ProviderPriceForPrefix, QString& Destination) override;
    // Leaves both names as they were when the user does not exist.
    void getNameOfUser(const QString& DatabaseName, int UserID, QString& LastName, QString& FirstName);
    QString getPrintManagement(const QString& DatabaseName) override;
    // The connection string as given; the server session's settings are added where it is opened.
    QString buildConnectionstring(const QString& DatabaseName);
    QString buildLocalConnectionString(const QString& DatabaseName);
    // False is the sole sign of a failure on either side; the cause is not passed on.
    bool TransferClientData(const QString& SourceDataBase, const QString& TargetDataBase) override;
    QString UserLogin(const QString& DatabaseName, const QString& UserName, const QString& Password,
        const QString& ComputerName) override;
    // Default arguments come from the type a call is made through, so these zeros hold for calls
    // on this class. A call through the base class takes the defaults declared there, and the two
    // should agree.
    bool updateAccountFromClient(const QString& DatabaseName, int AccountID, double BookAmount,
        double& ReturnAmount, int ComputerID = 0, int BookingKey = 0) override;
    bool bookSessionMinute(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
        double BookAmount, int BookingKey, double& ReturnAmount) override;
    double getAccountAmount(const QString& DatabaseName, int AccountID) override;
    bool isSessionOpen(const QString& DatabaseName, int AccountID, int ComputerID) override;
    void ChangePassword(const QString& DatabaseName, int AccountID, const QString& Password) override;
    double getCurrentRate(const QString& DatabaseName) override;
    // The level comes with the call because the object keeps none from the login.
    QStringList getStocks(const QString& DatabaseName, int SecurityLevel) override;
    QStringList getScreenSaverSites(const QString& DatabaseName, int SecurityLevel) override;
    QString setCafeRate(const QString& DatabaseName) override;
    // AccountAmount and LoginDate are ignored, so passing the last balance books nothing. An
    // amount still to be booked goes through bookAndLogout.
    void UserLogout(const QString& DatabaseName, int AccountID, int ComputerID, double AccountAmount,
        const QString& LoginDate) override;
    double bookAndLogout(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
        double BookAmount, int BookingKey) override;
    double bookOwed(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
        double BookAmount, int BookingKey) override;
    int closeLeftSessions(const QString& DatabaseName, const QString& ComputerName) override;
    bool setComputerInOrder(const QString& DatabaseName, const QString& ComputerName, bool InOrder,
        OutOfOrderBy By) override;
    void getNetworkCafes(const QString& DatabaseName, ResultTable& Recordset) override;
    QStringList getAvailableLanguages(const QString& DatabaseName) override;
    QStringList getLanguage(const QString& DatabaseName, const QString& LanguageDef) override;
    // Done and Payed have no effect: true is accepted for either, and the order still arrives
    // open.
    int createOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int ComputerID,
        int EmployeeID, int PaymentFormID, double TotalPrice, bool Done, bool Payed) override;
    int createOrderDetailAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID, int StockID,
        int Quantity, double Price) override;
    int createWorkstationOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int ComputerID,
        const QList<OrderLine>& Lines, const QString& WriteKey) override;
    // Returning normally is the success. A database that answers but has unsuitable case rules
    // fails the test too, with the problem described in the error's text.
    void TestConnection(const QString& DatabaseName) override;
    void WriteIpCallLog(const QString& DatabaseName, const QString& ComputerName, const QString& ComputerIP,
        const QString& UserName, const QString& LastName, const QString& FirstName, const QString& PhoneLine,
        const QString& CalledNumber, const QString& StartOfcall, const QString& EndOfcall, int CallLength,
        int ServerDelay, double PricePerSecond, double CostOfcall, double AccountAmountBooked,
        double ProviderPricePerSecond, double ProviderCallCost, const QString& WriteKey = {}) override;
};

} // namespace cafe::KolmSeatStore
