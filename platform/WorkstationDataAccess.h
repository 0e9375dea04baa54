#pragma once

#include "platform/EngineObject.h"
#include "platform/ResultTable.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cafe {

// A line of an order, from a workstation or taken at the counter: the goods, how many, and the line's total.
struct OrderLine {
    int stockId = 0;
    int quantity = 0;
    double price = 0;
};

// Who at the workstation says it cannot take a customer. Each keeps a word of its own at the counter, apart from
// each other and from the staff's switch: none takes back what another said.
enum class OutOfOrderBy {
    Client, // a desktop not put back, a log-out that did not land
    Seat,   // no display manager's session came back (the runner, from the seat helper's word)
};

// What a workstation calls on its data engine; both engines implement it, in the order of the second engine's
// interface. Every operation opens its own connection from its database argument and raises EngineError.
class WorkstationDataAccess : public EngineObject {
public:
    virtual QString getVersion() = 0;
    virtual int countComputers(const QString& DatabaseName) = 0;
    virtual void getPrefixListForClientInfo(ResultTable& Prefixes, const QString& DatabaseName) = 0;
    virtual double getPriceForPhonePrefix(const QString& DatabaseName, const QString& PhoneNumber,
        double& ProviderPriceForPrefix, QString& Destination) = 0;
    virtual QString getPrintManagement(const QString& DatabaseName) = 0;
    virtual bool TransferClientData(const QString& SourceDataBase, const QString& TargetDataBase) = 0;
    virtual QString UserLogin(const QString& DatabaseName, const QString& UserName, const QString& Password,
        const QString& ComputerName) = 0;
    // With the workstation's ComputerID the booking books only while the account is logged in there, so a minute
    // after a log-out at the counter is not charged: false, and the balance as it stands. A BookingKey (above 0,
    // with a ComputerID) books only when it is newer than the session's last one, so a retry whose first try was
    // booked but not answered books nothing and answers the balance and LoggedIn as they stand; 0 books as ever.
    virtual bool updateAccountFromClient(const QString& DatabaseName, int AccountID, double BookAmount,
        double& ReturnAmount, int ComputerID = 0, int BookingKey = 0) = 0;
    // The workstation's minute: booked as updateAccountFromClient books with its ComputerID and BookingKey, but only
    // while the session whose computer-log row is SessionRow (field 14 of the login's answer) is open. A late booking
    // of a session ended since books nothing, also when a later session of the account runs on the computer (whose
    // keys start anew), and answers false with the balance as it stands: the session's end, not a failure.
    virtual bool bookSessionMinute(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
        double BookAmount, int BookingKey, double& ReturnAmount) = 0;
    virtual double getAccountAmount(const QString& DatabaseName, int AccountID) = 0;
    // What a session owes besides its minutes (its calls), booked as updateAccountFromClient books (under its key,
    // once) whether the session is still open or was ended meanwhile, at the counter or elsewhere: the row's last
    // booked minute stays. SessionRow is the session's computer-log row, field 14 of the login's answer: the money
    // goes there only, never onto a later session of the account, whose keys start anew. Answers the balance after.
    virtual double bookOwed(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
        double BookAmount, int BookingKey) = 0;
    // Whether the account's session on the computer is still open: the counter's log-out ends it, and the
    // workstation asks often, so that it locks within seconds.
    virtual bool isSessionOpen(const QString& DatabaseName, int AccountID, int ComputerID) = 0;
    virtual void ChangePassword(const QString& DatabaseName, int AccountID, const QString& Password) = 0;
    virtual double getCurrentRate(const QString& DatabaseName) = 0;
    virtual QStringList getStocks(const QString& DatabaseName, int SecurityLevel) = 0;
    virtual QStringList getScreenSaverSites(const QString& DatabaseName, int SecurityLevel) = 0;
    virtual QString setCafeRate(const QString& DatabaseName) = 0;
    // Closes the session; AccountAmount is not written, the balance stays as the bookings left it.
    virtual void UserLogout(const QString& DatabaseName, int AccountID, int ComputerID, double AccountAmount,
        const QString& LoginDate) = 0;
    // The workstation's log-out: books what is still owed as bookOwed does and closes the session as UserLogout
    // does, both on the session's row SessionRow, in one transaction; answers the balance after.
    virtual double bookAndLogout(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
        double BookAmount, int BookingKey) = 0;
    virtual void getNetworkCafes(const QString& DatabaseName, ResultTable& Recordset) = 0;
    virtual QStringList getAvailableLanguages(const QString& DatabaseName) = 0;
    virtual QStringList getLanguage(const QString& DatabaseName, const QString& LanguageDef) = 0;
    // The published order and line, each a write of its own: an order stored without all its lines stays, and OK again
    // stores a second one. Where a retry is possible, createWorkstationOrderAs is the one write to use.
    virtual int createOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int ComputerID,
        int EmployeeID, int PaymentFormID, double TotalPrice, bool Done, bool Payed) = 0;
    virtual int createOrderDetailAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID, int StockID,
        int Quantity, double Price) = 0;
    // A workstation's order with all its lines in one transaction, open (neither done nor paid), its total the sum
    // of the lines' totals; only while the customer's session on that computer is open (error 70). WriteKey, made
    // when the order window opened, is stored with it: a retry with it stores nothing again and answers the first
    // try's order, also when the session has ended since. Returns the order's ID.
    virtual int createWorkstationOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID,
        int ComputerID, const QList<OrderLine>& Lines, const QString& WriteKey) = 0;
    virtual void TestConnection(const QString& DatabaseName) = 0;
    // A finished call's row. Without a WriteKey a failure is only reported on standard error; with one (made when
    // the call ended) the row is written once under it, a retry after a lost answer writes nothing again, and a
    // failure is raised, so that the caller keeps the row and writes it again.
    virtual void WriteIpCallLog(const QString& DatabaseName, const QString& ComputerName, const QString& ComputerIP,
        const QString& UserName, const QString& LastName, const QString& FirstName, const QString& PhoneLine,
        const QString& CalledNumber, const QString& StartOfcall, const QString& EndOfcall, int CallLength,
        int ServerDelay, double PricePerSecond, double CostOfcall, double AccountAmountBooked,
        double ProviderPricePerSecond, double ProviderCallCost, const QString& WriteKey = {}) = 0;

    // Ends what a killed client of the computer left open, as UserLogout would have at its last booking; the
    // number of sessions ended.
    virtual int closeLeftSessions(const QString& DatabaseName, const QString& ComputerName) = 0;
    // A workstation that cannot take a customer says so under its own word (`By`), so the counter sees it and no
    // login is taken there while any word stands, and takes that word back once it can again. The staff's switch
    // (Enabled) is never touched. False when no computer has that name.
    virtual bool setComputerInOrder(const QString& DatabaseName, const QString& ComputerName, bool InOrder,
        OutOfOrderBy By) = 0;
    // Destination is optional for the caller.
    double getPriceForPhonePrefix(const QString& DatabaseName, const QString& PhoneNumber,
        double& ProviderPriceForPrefix)
    {
        QString destination;
        return getPriceForPhonePrefix(DatabaseName, PhoneNumber, ProviderPriceForPrefix, destination);
    }
};

} // namespace cafe
