#pragma once

#include "platform/ResultTable.h"
#include "platform/WorkstationDataAccess.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace cafe {

// What the account editor shows of an account besides its password: as it stood when the editor opened, or as
// the employee left it.
struct AccountFields {
    QString userName;
    QString accountType;
    double currentRate = 0;
    bool loggedIn = false;
    QString lastComputer;
    bool allowPhoneCalls = false;
    bool enabled = false;
    QString dateExpiring; // empty: the account never expires
    // The balance the editor worked its change out from (the one it opened with, or read again for "Löschen").
    double accountAmount = 0;
};

// What the stock editor shows of an item besides its quantity.
struct StockFields {
    QString stockName;
    double singlePrice = 0;
    QString description;
    QString lastInput;
};

// The payment a top-up is booked with.
struct TopUpPayment {
    int employeeID = 0;
    QString paymentForm;
    double amount = 0;
    bool specialOffer = false;
    // Made when the dialog opened: a retry with it books nothing again (empty: no key).
    QString key;
};

// A line of a stored order as the counter names it: the line's ID and its stock item.
struct OrderLineRef {
    int lineId = 0;
    int stockId = 0;
};

// The complete data engine in the order of its method table. The workstation's operations are repeated here
// at their places so that the list reads as one table.
class DataAccessInterface : public WorkstationDataAccess {
public:
    using WorkstationDataAccess::getPriceForPhonePrefix;

    void getNetworkCafes(const QString& DatabaseName, ResultTable& Recordset) override = 0;
    void getPrefixListForClientInfo(ResultTable& Prefixes, const QString& DatabaseName) override = 0;
    double getPriceForPhonePrefix(const QString& DatabaseName, const QString& PhoneNumber,
        double& ProviderPriceForPrefix, QString& Destination) override = 0;
    QString getPrintManagement(const QString& DatabaseName) override = 0;
    QString getVersion() override = 0;
    virtual bool setPrintManagement(int SecurityLevelWrite, const QString& DatabaseName,
        const QString& ColorPrinterName, const QString& BWPrinterName, double ColorPagePrice, double BWPagePrice,
        bool ActivatePrintManagement) = 0;
    bool TransferClientData(const QString& SourceDataBase, const QString& TargetDataBase) override = 0;
    virtual QString createRateDisplay(const QString& DataBase) = 0;
    QStringList getAvailableLanguages(const QString& DatabaseName) override = 0;
    QStringList getLanguage(const QString& DatabaseName, const QString& LanguageDef) override = 0;
    // WriteKey, made when the first run opened, is stored with the administrator: a retry with it stores nothing
    // again and is not refused as a second administrator.
    virtual void createAdmin(const QString& DatabaseName, const QString& FirstName, const QString& LastName,
        const QString& Password, const QString& WriteKey = {}) = 0;
    // Whether an employee of level 0 exists, that is whether createAdmin is closed; the counter offers its
    // first run to a database without one.
    virtual bool hasAdministrator(const QString& DatabaseName) = 0;
    virtual bool comparePassWord(const QString& DatabaseName, const QString& UserName, const QString& Password) = 0;
    virtual bool existsAccount(const QString& DatabaseName, const QString& UserName) = 0;
    virtual int getEmployeeID(const QString& DatabaseName, const QString& UserName, const QString& Password) = 0;
    virtual QString getCafeNetworkInfo(const QString& DatabaseName, QString& CafeID, QString& CafeLongName) = 0;
    virtual void getAccounts(const QString& DatabaseName, int SecurityLevel, ResultTable& Accounts, int Mode = 0,
        bool GetComputers = false) = 0;
    virtual void getAccountsOLD(const QString& DatabaseName, int SecurityLevel, int Mode = 0) = 0;
    virtual void getUsers(const QString& DatabaseName, int SecurityLevel, ResultTable& Users) = 0;
    virtual void getBalanceUsers(const QString& DatabaseName, int SecurityLevel, ResultTable& Users) = 0;
    virtual void getIPCallLog(const QString& DatabaseName, int SecurityLevel, ResultTable& Log) = 0;
    virtual void getComputerLog(const QString& DatabaseName, int SecurityLevel, ResultTable& Log) = 0;
    virtual QStringList getPhoneNumbers(const QString& DatabaseName, int SecurityLevel) = 0;
    virtual void getUsersWithNoAccount(const QString& DatabaseName, int SecurityLevel, ResultTable& Users) = 0;
    virtual QStringList getCafeInformation(const QString& DatabaseName, int SecurityLevel) = 0;
    virtual QStringList getApplications(const QString& DatabaseName, int SecurityLevel, int ComputerID) = 0;
    virtual QStringList getSpecialOffer(const QString& DatabaseName, int SecurityLevel) = 0;
    virtual QString getClientConfig(const QString& DatabaseName, int SecurityLevel) = 0;
    virtual QStringList getApplication(const QString& DatabaseName, int SecurityLevel, int ApplicationID,
        int ComputerID) = 0;
    virtual QStringList getUsersLoggedIn(const QString& DatabaseName, int SecurityLevel) = 0;
    virtual void getUsersLoggedInII(const QString& DatabaseName, int SecurityLevel, ResultTable& Recordset) = 0;
    virtual QStringList getPaymentForms(const QString& DatabaseName, int SecurityLevel) = 0;
    virtual QStringList getPaymentsForUser(const QString& DatabaseName, int SecurityLevel, int UserID) = 0;
    virtual QStringList getPaymentsForEmployee(const QString& DatabaseName, int SecurityLevel, int EmployeeID) = 0;
    virtual QStringList getLastAccountPayments(const QString& DatabaseName, int SecurityLevel, int PaymentCount) = 0;
    virtual QStringList getLastOrderPayments(const QString& DatabaseName, int SecurityLevel, int PaymentCount) = 0;
    QStringList getStocks(const QString& DatabaseName, int SecurityLevel) override = 0;
    virtual QStringList getStockByID(const QString& DatabaseName, int SecurityLevel, int StockID) = 0;
    virtual QStringList getPaymentFormByID(const QString& DatabaseName, int SecurityLevel, int PaymentFormID) = 0;
    virtual QStringList getEmployees(const QString& DatabaseName, int SecurityLevel) = 0;
    virtual QStringList getEmployeesByFirstAndLastName(const QString& DatabaseName, const QString& LastName,
        const QString& FirstName) = 0;
    virtual QStringList getEmployeeLog(const QString& DatabaseName, int SecurityLevel, int EmployeeID = 0) = 0;
    virtual void getOpenOrdersOLD(const QString& DatabaseName, int SecurityLevel) = 0;
    virtual void getOpenOrders(const QString& DatabaseName, int SecurityLevel, ResultTable& Orders) = 0;
    virtual void getAllOrdersOLD(const QString& DatabaseName, int SecurityLevel) = 0;
    virtual void getAllOrders(const QString& DatabaseName, int SecurityLevel, ResultTable& Orders) = 0;
    virtual void getNotPayedOrdersOLD(const QString& DatabaseName, int SecurityLevel, int UserID = 0) = 0;
    virtual void getNotPayedOrders(const QString& DatabaseName, int SecurityLevel, int UserID,
        ResultTable& Orders) = 0;
    // The order's lines, taking an order with lines in hand (Done) for this opening: one in another opening's hand,
    // processed or paid is refused (error 211, its text naming which) and stays as it is, so that no two counters
    // process one order. A hand lapses after some minutes (the counter died or left it): the order is open again,
    // and the next opening takes it. WriteKey, made for one opening and kept until it succeeded, is the hand: a
    // retry after a lost answer gets the lines of the order its first try took.
    virtual QStringList getOrderDetailByOrderID(const QString& DatabaseName, int SecurityLevel, int OrderID,
        const QString& WriteKey = {}) = 0;
    // The same lines without taking the order in hand: for browsing orders that are not in the open queue.
    virtual QStringList viewOrderDetailByOrderID(const QString& DatabaseName, int SecurityLevel, int OrderID) = 0;
    virtual QStringList getUserByID(const QString& DatabaseName, int SecurityLevel, int UserID) = 0;
    virtual QStringList getUserByFirstAndLastName(const QString& DatabaseName, const QString& LastName,
        const QString& FirstName) = 0;
    virtual QStringList getEmployeeByID(const QString& DatabaseName, int SecurityLevel, int EmployeeID) = 0;
    virtual QStringList getAccountByID(const QString& DatabaseName, int SecurityLevel, int AccountID) = 0;
    virtual QStringList getTouristAccountByID(const QString& DatabaseName, int SecurityLevel, int AccountID) = 0;
    double getAccountAmount(const QString& DatabaseName, int AccountID) override = 0;
    virtual QStringList getAccountByUserName(const QString& DatabaseName, const QString& UserName) = 0;
    virtual bool hasUserAccount(const QString& DatabaseName, int UserID) = 0;
    // ComputerRecords: ID, ComputerName, Processor, Clock, RAM, HD, Enabled (the staff's switch), and OutOfOrder
    // (the workstation's own word, apart from the switch); getComputerByID the same.
    virtual QStringList GetComputers(const QString& DatabaseName, int SecurityLevel) = 0;
    QStringList getScreenSaverSites(const QString& DatabaseName, int SecurityLevel) override = 0;
    virtual QStringList getProgressiveRate(const QString& DatabaseName, int SecurityLevel) = 0;
    virtual QStringList getReportingPackages(const QString& DatabaseName, int SecurityLevel) = 0;
    virtual QStringList getComputersByComputerName(const QString& DatabaseName, const QString& ComputerName) = 0;
    virtual QStringList searchPhoneInfo(const QString& DatabaseName, const QString& Prefix,
        const QString& Destination) = 0;
    virtual QStringList getComputerByID(const QString& DatabaseName, int SecurityLevel, int ComputerID) = 0;
    virtual QStringList getPhoneNumberByID(const QString& DatabaseName, int SecurityLevel, int PhoneNumberID) = 0;
    virtual QStringList getScreenSaverSiteByID(const QString& DatabaseName, int SecurityLevel,
        int ScreenSaverSiteID) = 0;
    virtual int getUserID(const QString& DatabaseName, const QString& FirstName, const QString& LastName) = 0;
    virtual double getRateForTime(const QString& DatabaseName, double Time) = 0;
    virtual double getTimeForRate(const QString& DatabaseName, double Money) = 0;
    virtual int getAccountID(const QString& DatabaseName, const QString& UserName) = 0;
    virtual int getAccountIDbyUserName(const QString& DatabaseName, const QString& UserName) = 0;
    // The account of that name in that cafe (a name may be used in several cafes); error 41 when there is none.
    virtual int getAccountIDbyUserNameInCafe(const QString& DatabaseName, const QString& UserName,
        const QString& RootCafe) = 0;
    virtual int getAccountIDbyUserID(const QString& DatabaseName, int UserID) = 0;
    virtual int countFreeAccounts(const QString& DatabaseName) = 0;
    int countComputers(const QString& DatabaseName) override = 0;
    virtual int countAllComputers(const QString& DatabaseName) = 0;
    virtual int countMinWarehouseQuantity(const QString& DatabaseName) = 0;
    virtual int countUsersLoggedIn(const QString& DatabaseName) = 0;
    virtual int getSecurityLevel(const QString& DatabaseName, int UserID) = 0;
    virtual void setEmployeeLogDateStart(const QString& DatabaseName, int EmployeeID, const QString& DateStart) = 0;
    virtual void setEmployeeLogDateEnd(const QString& DatabaseName, int EmployeeID, const QString& DateStart,
        const QString& DateEnd) = 0;
    void TestConnection(const QString& DatabaseName) override = 0;
    // WriteKey, made when the dialog opened, is stored with the new customer's ID: a retry with it stores nothing
    // again.
    virtual void createUserAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& FirstName,
        const QString& LastName, const QString& BirthDate, const QString& Gender, const QString& Country,
        const QString& City, const QString& ZIP, const QString& Street, const QString& PhoneNumber,
        const QString& MobileNumber, const QString& EmailAddress, const QString& HomePage,
        const QString& WriteKey = {}) = 0;
    virtual void createGeneralInformationAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QString& CafeName, const QString& OwnerName, const QString& OpeningTimeStart,
        const QString& OpeningTimeEnd, const QString& Country, const QString& City, const QString& ZIP,
        const QString& Street, const QString& PhoneNumber, const QString& FaxNumber, const QString& EmailAddress,
        const QString& HomePage, const QString& TaxText1 = {}, const QString& TaxText2 = {},
        const QString& TaxText3 = {}, const QString& TaxText4 = {}) = 0;
    // WriteKey, made when the editor opened, is stored with the new program's ID: a retry with it stores nothing
    // again.
    virtual void createApplicationAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& AppName,
        const QString& AppExeName, int ComputerID, const QString& WriteKey = {}) = 0;
    virtual void updateUserAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID,
        const QString& FirstName, const QString& LastName, const QString& BirthDate, const QString& Gender,
        const QString& Country, const QString& City, const QString& ZIP, const QString& Street,
        const QString& PhoneNumber, const QString& MobileNumber, const QString& EmailAddress,
        const QString& HomePage) = 0;
    virtual void updateUserLogOut(const QString& DatabaseName, int SecurityLevelWrite, int UserID) = 0;
    virtual void updateAccountLogOut(const QString& DatabaseName, int SecurityLevelWrite, int AccountID) = 0;
    virtual void updateAccountLogOutBatch(const QString& DatabaseName, int SecurityLevelWrite,
        const QVariantList& AccountCollection) = 0;
    // False gives an order in hand back to the open orders; an order processed at the counter is never made open
    // again (error 211): its stock was taken. Hand is the key of the opening that took the order in hand (empty for a
    // caller without one): another's live hand is not given back (211).
    virtual void setDoneFlagOnOrder(int SecurityLevelWrite, const QString& DatabaseName, int OrderID, bool Done,
        const QString& Hand = {}) = 0;
    virtual void updateEmployeeAs(int SecurityLevelWrite, const QString& DatabaseName, int EmployeeID,
        const QString& FirstName, const QString& LastName, const QString& BirthDate, const QString& Gender,
        const QString& Country, const QString& City, const QString& ZIP, const QString& Street,
        const QString& PhoneNumber, const QString& MobileNumber, const QString& EmailAddress,
        const QString& HomePage, const QString& Password, int SecurityLevel) = 0;
    virtual void updateAccountAs(int SecurityLevelWrite, const QString& DatabaseName, int AccountID,
        const QString& UserName, const QString& RootCafe, const QString& Password, double AccountAmount,
        const QString& AccountType, double CurrentRate, bool LoggedIn, const QString& LastComputer,
        bool AllowPhoneCalls, bool Enabled, const QString& DateExpiring = {}) = 0;
    // An editor's save: the balance grows by AmountAdded as it stands now, and a field is written only where
    // Edited differs from Opened. A field someone else changed since the editor opened refuses the whole save
    // with error 102; the rate, which the editor derives from the balance and the minutes, is never such a field.
    // A lowering (AmountAdded below 0) is money paid out: it is written only while the balance is still
    // Opened.accountAmount and holds it, else refused with 102 and the balance now; its payment pays out no more
    // than leaves the account (else 200).
    // An empty password keeps the stored one. The payment, if any, is booked in the same transaction; its ID comes
    // back, 0 without one. A save is keyed by its payment's key, or without a payment (stored unpaid) by WriteKey,
    // made when the editor opened: a retry after a lost answer stores nothing again.
    virtual int changeAccountAs(int SecurityLevelWrite, const QString& DatabaseName, int AccountID,
        const AccountFields& Opened, const AccountFields& Edited, const QString& Password, double AmountAdded,
        const std::optional<TopUpPayment>& Payment, const QString& WriteKey = {}) = 0;
    void ChangePassword(const QString& DatabaseName, int AccountID, const QString& Password) override = 0;
    bool updateAccountFromClient(const QString& DatabaseName, int AccountID, double BookAmount,
        double& ReturnAmount, int ComputerID = 0, int BookingKey = 0) override = 0;
    virtual void updateStockItemAs(int SecurityLevelWrite, const QString& DatabaseName, int StockID,
        const QString& StockName, double SinglePrice, const QString& Description, int Quantity,
        const QString& LastInput) = 0;
    // The stock editor's save: the quantity grows by QuantityAdded as it stands now; the other fields as in
    // changeAccountAs, error 142 when someone else changed one since the editor opened. WriteKey, made when the
    // editor opened, is stored with the item's ID: a retry with it changes nothing again.
    virtual void changeStockItemAs(int SecurityLevelWrite, const QString& DatabaseName, int StockID,
        const StockFields& Opened, const StockFields& Edited, int QuantityAdded, const QString& WriteKey = {}) = 0;
    virtual void deleteUserAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, bool FlagDelete) = 0;
    virtual void deleteUserBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& UserCollection, bool FlagDelete) = 0;
    virtual void deleteBalanceDeleteNext(int SecurityLevelWrite, const QString& DatabaseName) = 0;
    virtual void deleteEmployeeLogAs(int SecurityLevelWrite, const QString& DatabaseName) = 0;
    virtual void deleteOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID) = 0;
    virtual void deleteOrderBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) = 0;
    virtual void deleteOrderDetailAS(int SecurityLevelWrite, const QString& DatabaseName, int OrderDetailID) = 0;
    // A processing's single published steps, each a write of its own, for the caller that holds the order in hand
    // without a key (error 211 otherwise): one line's stock, taken once (a retry, or the processing after it, takes
    // it no more), then the delivered total, which marks the order processed.
    virtual void processWareHouseForOrderDetail(int SecurityLevelWrite, const QString& DatabaseName,
        int OrderDetailID, int StockID) = 0;
    virtual void processOrderForOrderDetail(int SecurityLevelWrite, const QString& DatabaseName, int OrderID,
        double RealAmount) = 0;
    // The counter's processing of a workstation's order in hand, in one transaction: each line of DoneLines (a line
    // of this order and its stock item) is taken off its stock by its quantity, the sum of their prices becomes the
    // order's total, the lines of OpenLines (not delivered) are deleted, and the order is processed. An order
    // processed before, at any counter, is refused (error 211) and so is one not in hand or paid, each told so; a
    // line not of the order, 160; nothing is taken or deleted then. WriteKey, made when the detail window opened, is
    // stored with it: a retry with it does nothing again and answers the order's ID, which it returns. Hand is the
    // key of the opening that took the order in hand: an order another counter has taken over since is refused (211).
    // A done line whose stock was taken before is charged and not taken again.
    virtual int processOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID,
        const QList<OrderLineRef>& DoneLines, const QList<int>& OpenLines, const QString& WriteKey = {},
        const QString& Hand = {}) = 0;
    // WriteKey, made when the payment dialog opened, is stored with the payment: a retry with it stores nothing
    // again and returns the first try's payment, and getStoredWrite tells only that dialog's payment by it.
    virtual int processPaymentForOrder(int SecurityLevelWrite, const QString& DatabaseName, int OrderID, int UserID,
        int EmployeeID, const QString& PaymentForm, double Amount, bool SpecialOffer,
        const QString& WriteKey = {}) = 0;
    // The same for a payment of an account without a top-up: WriteKey, made when the dialog opened, books it once.
    virtual int processPaymentForAccount(int SecurityLevelWrite, const QString& DatabaseName, int AccountID,
        int EmployeeID, const QString& PaymentForm, double Amount, bool SpecialOffer,
        const QString& WriteKey = {}) = 0;
    virtual void deleteComputerAs(int SecurityLevelWrite, const QString& DatabaseName, int ComputerID) = 0;
    virtual void deletePhoneNumberAs(int SecurityLevelWrite, const QString& DatabaseName, int PhoneNumberID) = 0;
    virtual void deleteScreenSaverSiteAs(int SecurityLevelWrite, const QString& DatabaseName,
        int ScreenSaverSiteID) = 0;
    virtual void deleteApplicationAs(int SecurityLevelWrite, const QString& DatabaseName, int ApplicationID,
        int ComputerID) = 0;
    virtual void deleteEmployeeAs(int SecurityLevelWrite, const QString& DatabaseName, int EmployeeID) = 0;
    virtual void deleteAccountAs(int SecurityLevelWrite, const QString& DatabaseName, int AccountID,
        bool FlagDelete) = 0;
    virtual void deleteIpCallLogBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IpCallLogCollection) = 0;
    virtual void deleteComputerLogBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& ComputerLogCollection) = 0;
    virtual void ClearLog(int SecurityLevelWrite, const QString& DatabaseName, int LogType) = 0;
    virtual void deleteAccountBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& AccountCollection, bool FlagDelete) = 0;
    virtual void deleteStockItemAs(int SecurityLevelWrite, const QString& DatabaseName, int StockID) = 0;
    virtual void deletePaymentFormAs(int SecurityLevelWrite, const QString& DatabaseName, int PaymentFormID) = 0;
    // The rows a list deletes together, each as its delete above would and with the same permission, by a few
    // statements over sets of IDs in one transaction; a batch with an item that is no whole number is refused whole.
    virtual void deletePhoneNumberBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) = 0;
    virtual void deleteComputerBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) = 0;
    virtual void deleteScreenSaverSiteBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) = 0;
    virtual void deleteStockItemBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) = 0;
    // The programs of one computer.
    virtual void deleteApplicationBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection, int ComputerID) = 0;
    // A set holding a reserved form, or a person above the writer's level or the last ones with every right, is
    // refused whole, with the error that row's own delete gives.
    virtual void deletePaymentFormBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) = 0;
    virtual void deleteEmployeeBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) = 0;
    // WriteKey, made when the editor opened, is stored with the new row's ID: a retry with it stores nothing again.
    virtual void createComputerAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& ComputerName,
        const QString& Processor, const QString& Clock, const QString& Ram, const QString& HD, bool Enabled,
        const QString& WriteKey = {}) = 0;
    virtual void createPhoneNumberAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& Prefix,
        const QString& PricePerMinute, const QString& ProviderPricePerMinute, const QString& Description,
        const QString& WriteKey = {}) = 0;
    virtual void createScreenSaverSite(int SecurityLevelWrite, const QString& DatabaseName, const QString& URL,
        int DisplayTime, int UserTimeOut, bool Enabled, const QString& WriteKey = {}) = 0;
    virtual void createProgressiveRate(int SecurityLevelWrite, const QString& DatabaseName,
        const QStringList& RateCollection) = 0;
    virtual void createReportingPackagesAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QStringList& Packages) = 0;
    virtual void updateComputerAs(int SecurityLevelWrite, const QString& DatabaseName, int ComputerID,
        const QString& ComputerName, const QString& Processor, const QString& Clock, const QString& Ram,
        const QString& HD, bool Enabled) = 0;
    virtual void updatePhoneNumberAs(int SecurityLevelWrite, const QString& DatabaseName, int PrefixID,
        const QString& Prefix, const QString& PricePerMinute, const QString& ProviderPricePerMinute,
        const QString& Description) = 0;
    virtual void updateScreenSaverSiteAs(int SecurityLevelWrite, const QString& DatabaseName, int ScreenSaverSiteID,
        const QString& URL, int DisplayTime, int UserTimeOut, bool Enabled) = 0;
    virtual void enableScreenSaverFunction(int SecurityLevelWrite, const QString& DatabaseName, bool Enabled) = 0;
    virtual void updateApplicationAs(int SecurityLevelWrite, const QString& DatabaseName, int ApplicationID,
        int ComputerID, const QString& AppName, const QString& AppExeName) = 0;
    virtual void updatePaymentFormAs(int SecurityLevelWrite, const QString& DatabaseName, int PaymentFormID,
        const QString& PaymentForm, const QString& Description) = 0;
    // WriteKey, made when the editor opened, is stored with the account: a retry with it stores nothing again.
    virtual void createAccountAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& UserName,
        const QString& RootCafe, const QString& Password, const QString& AccountType, double AccountAmount,
        double CurrentRate, int UserID, const QString& LastComputer, int AllowPhoneCalls, bool Enabled,
        int ExpiryDays = 0, const QString& WriteKey = {}) = 0;
    // A guest's customer (the name as first and last name) and his account in one transaction: both are stored or
    // neither. Returns the account's ID, the customer's in UserID. A retry under WriteKey stores nothing again and
    // answers the guest stored under it.
    virtual int createGuestAccountAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& UserName,
        const QString& RootCafe, const QString& Password, const QString& AccountType, double AccountAmount,
        double CurrentRate, int ExpiryDays, int& UserID, const QString& WriteKey = {}) = 0;
    // A guest typed at the counter: his customer, his account as typed (its balance Guest.accountAmount) and, when
    // given, the payment of it, in one transaction: no guest is stored without his money. A retry under the
    // payment's key (WriteKey when he is stored unpaid) stores nothing again and answers the guest stored under it.
    // Returns the payment's ID (0 without one); the customer's and the account's IDs in UserID and AccountID.
    virtual int storeGuestAs(int SecurityLevelWrite, const QString& DatabaseName, const AccountFields& Guest,
        const QString& RootCafe, const QString& Password, const std::optional<TopUpPayment>& Payment, int& UserID,
        int& AccountID, const QString& WriteKey = {}) = 0;
    int createOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int ComputerID,
        int EmployeeID, int PaymentFormID, double TotalPrice, bool Done, bool Payed) override = 0;
    int createOrderDetailAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID, int StockID,
        int Quantity, double Price) override = 0;
    int createWorkstationOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int ComputerID,
        const QList<OrderLine>& Lines, const QString& WriteKey) override = 0;
    // A done order of the counter with its lines and their goods taken off the stock, in one transaction: all of
    // it is stored or nothing. Returns the order's ID. WriteKey, made when the dialog opened, is stored with the
    // order: a retry with it stores nothing again and returns the first try's order.
    virtual int createCounterOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int EmployeeID,
        double TotalPrice, const QList<OrderLine>& Lines, const QString& WriteKey = {}) = 0;
    // The ID a keyed write of the counter stored with its key (a payment's or an order's); 0 when none did.
    virtual int getStoredWrite(const QString& DatabaseName, const QString& WriteKey) = 0;
    // WriteKey, made when the dialog opened, is stored with the new form's ID: a retry with it stores nothing again.
    virtual void createPaymentFormAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& PaymentForm,
        const QString& Description, const QString& WriteKey = {}) = 0;
    // WriteKey, made when the editor opened, is stored with the new item's ID: a retry with it stores nothing again.
    virtual void createStockItemAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& StockName,
        double SinglePrice, const QString& Description, int Quantity, const QString& InputDate,
        const QString& WriteKey = {}) = 0;
    // WriteKey, made when the dialog opened, is stored with the new employee's ID: a retry with it stores nothing
    // again.
    virtual void createEmployeeAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& FirstName,
        const QString& LastName, const QString& Password, const QString& BirthDate, const QString& Gender,
        const QString& Country, const QString& City, const QString& ZIP, const QString& Street,
        const QString& PhoneNumber, const QString& MobileNumber, const QString& EmailAddress,
        const QString& HomePage, int SecurityLevel, const QString& WriteKey = {}) = 0;
    virtual void assignAccount(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int AccountID) = 0;
    virtual void setRateAs(int SecurityLevelWrite, const QString& DatabaseName, double MinRate, double MaxRate,
        double CurrentRate, int WaitForRecalc, const QString& DynamicMode, double TouristMinimumAmount = 0) = 0;
    virtual double getMinRate(const QString& DatabaseName) = 0;
    virtual double getTouristMinimumAmount(const QString& DatabaseName) = 0;
    virtual QString getDynamicMode(const QString& DatabaseName) = 0;
    QString setCafeRate(const QString& DatabaseName) override = 0;
    virtual bool setSpecialOffer(const QString& DatabaseName, int SecurityLevel,
        const QString& EveryDaySpecialOfferStart, const QString& EveryDaySpecialOfferEnd,
        double EveryDaySpecialOfferRate, const QString& EveryDaySpecialOfferFile, bool EveryDaySpecialOfferActive,
        const QString& MoSpecialOfferStart, const QString& MoSpecialOfferEnd, double MoSpecialOfferRate,
        const QString& MoSpecialOfferFile, bool MoSpecialOfferActive, const QString& DiSpecialOfferStart,
        const QString& DiSpecialOfferEnd, double DiSpecialOfferRate, const QString& DiSpecialOfferFile,
        bool DiSpecialOfferActive, const QString& MiSpecialOfferStart, const QString& MiSpecialOfferEnd,
        double MiSpecialOfferRate, const QString& MiSpecialOfferFile, bool MiSpecialOfferActive,
        const QString& DoSpecialOfferStart, const QString& DoSpecialOfferEnd, double DoSpecialOfferRate,
        const QString& DoSpecialOfferFile, bool DoSpecialOfferActive, const QString& FrSpecialOfferStart,
        const QString& FrSpecialOfferEnd, double FrSpecialOfferRate, const QString& FrSpecialOfferFile,
        bool FrSpecialOfferActive, const QString& SaSpecialOfferStart, const QString& SaSpecialOfferEnd,
        double SaSpecialOfferRate, const QString& SaSpecialOfferFile, bool SaSpecialOfferActive,
        const QString& SoSpecialOfferStart, const QString& SoSpecialOfferEnd, double SoSpecialOfferRate,
        const QString& SoSpecialOfferFile, bool SoSpecialOfferActive) = 0;
    virtual bool setClientConfig(const QString& DatabaseName, int SecurityLevel, const QString& Disclaimer,
        bool DisclaimerActive, const QString& RateDisplayString, bool RateDisplayOptionStandard,
        const QVariant& RateDisplayCalculationBase, const QString& ShutDownAt, const QString& ShutDownWarning,
        bool ShutDownActivate, int ShutDownOption, bool BookCallsOnly) = 0;
    virtual double getMaxRate(const QString& DatabaseName) = 0;
    double getCurrentRate(const QString& DatabaseName) override = 0;
    virtual int getWaitForRecalc(const QString& DatabaseName) = 0;
    virtual QString OLDUserLogin(const QString& DatabaseName, const QString& UserName, const QString& Password,
        const QString& ComputerName) = 0;
    QString UserLogin(const QString& DatabaseName, const QString& UserName, const QString& Password,
        const QString& ComputerName) override = 0;
    void UserLogout(const QString& DatabaseName, int AccountID, int ComputerID, double AccountAmount,
        const QString& LoginDate) override = 0;
    double bookAndLogout(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
        double BookAmount, int BookingKey) override = 0;
    double bookOwed(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
        double BookAmount, int BookingKey) override = 0;
    int closeLeftSessions(const QString& DatabaseName, const QString& ComputerName) override = 0;
    bool setComputerInOrder(const QString& DatabaseName, const QString& ComputerName, bool InOrder,
        OutOfOrderBy By) override = 0;
    void WriteIpCallLog(const QString& DatabaseName, const QString& ComputerName, const QString& ComputerIP,
        const QString& UserName, const QString& LastName, const QString& FirstName, const QString& PhoneLine,
        const QString& CalledNumber, const QString& StartOfcall, const QString& EndOfcall, int CallLength,
        int ServerDelay, double PricePerSecond, double CostOfcall, double AccountAmountBooked,
        double ProviderPricePerSecond, double ProviderCallCost, const QString& WriteKey = {}) override = 0;
};

} // namespace cafe
