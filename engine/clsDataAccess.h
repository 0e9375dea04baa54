/*
 * Declares the concrete class that registerClasses() ties to the name
 * "KolmDataEngine.clsDataAccess", so callers can work through DataAccessInterface. Reads hand back
 * their result as a return value or through a non-const reference, and many writes accept a
 * WriteKey string. What links one call to the next is the IDs and values the caller carries, since
 * no connection outlives a call. Steps that must succeed or fail together therefore need one
 * method that takes all their data, not a chain of calls.
 */
#pragma once

#include "platform/DataAccessInterface.h"

namespace cafe::KolmDataEngine {

// The data engine on a cafe database (SQLite file or PostgreSQL). Holds nothing between calls: every
// operation opens its own connection from its database argument and closes it before it returns.
class clsDataAccess final : public DataAccessInterface {
public:
    using DataAccessInterface::getPriceForPhonePrefix;

    void getNetworkCafes(const QString& DatabaseName, ResultTable& Recordset) override;
    // The table to fill comes first here; the other methods with a ResultTable take the database
    // first.
    void getPrefixListForClientInfo(ResultTable& Prefixes, const QString& DatabaseName) override;
    // Gives three results: one price as the return value, the provider's price and the destination
    // through the references. The using declaration above keeps the base class's other overloads
    // of this name visible; without it this declaration would hide them from callers that hold a
    // clsDataAccess.
    double getPriceForPhonePrefix(const QString& DatabaseName, const QString& PhoneNumber,
        double& ProviderPriceForPrefix, QString& Destination) override;
    QString getPrintManagement(const QString& DatabaseName) override;
    // The one method without a database argument, so it can be asked before a database is chosen.
    QString getVersion() override;
    // Colour comes before black and white in both pairs, names and prices. Each pair shares one
    // type, so a swap compiles and charges the wrong page price.
    bool setPrintManagement(int SecurityLevelWrite, const QString& DatabaseName, const QString& ColorPrinterName,
        const QString& BWPrinterName, double ColorPagePrice, double BWPagePrice,
        bool ActivatePrintManagement) override;
    // Both databases are plain strings, source first; swapped arguments compile and turn the
    // direction of the transfer round.
    bool TransferClientData(const QString& SourceDataBase, const QString& TargetDataBase) override;
    QString createRateDisplay(const QString& DataBase) override;
    QStringList getAvailableLanguages(const QString& DatabaseName) override;
    QStringList getLanguage(const QString& DatabaseName, const QString& LanguageDef) override;
    // Takes no security level, so it can be called where no employee exists yet to have one. An
    // answer from hasAdministrator comes over another connection and may be out of date by the
    // time this runs.
    void createAdmin(const QString& DatabaseName, const QString& FirstName, const QString& LastName,
        const QString& Password, const QString& WriteKey = {}) override;
    bool hasAdministrator(const QString& DatabaseName) override;
    bool comparePassWord(const QString& DatabaseName, const QString& UserName, const QString& Password) override;
    bool existsAccount(const QString& DatabaseName, const QString& UserName) override;
    int getEmployeeID(const QString& DatabaseName, const QString& UserName, const QString& Password) override;
    QString getCafeNetworkInfo(const QString& DatabaseName, QString& CafeID, QString& CafeLongName) override;
    // Default arguments are chosen by the type the caller holds, not by the object: a call through
    // DataAccessInterface uses the defaults declared there. Change Mode or GetComputers in both
    // places, or the same call will mean two things.
    void getAccounts(const QString& DatabaseName, int SecurityLevel, ResultTable& Accounts, int Mode = 0,
        bool GetComputers = false) override;
    void getAccountsOLD(const QString& DatabaseName, int SecurityLevel, int Mode = 0) override;
    void getUsers(const QString& DatabaseName, int SecurityLevel, ResultTable& Users) override;
    void getBalanceUsers(const QString& DatabaseName, int SecurityLevel, ResultTable& Users) override;
    void getIPCallLog(const QString& DatabaseName, int SecurityLevel, ResultTable& Log) override;
    void getComputerLog(const QString& DatabaseName, int SecurityLevel, ResultTable& Log) override;
    QStringList getPhoneNumbers(const QString& DatabaseName, int SecurityLevel) override;
    void getUsersWithNoAccount(const QString& DatabaseName, int SecurityLevel, ResultTable& Users) override;
    QStringList getCafeInformation(const QString& DatabaseName, int SecurityLevel) override;
    QStringList getApplications(const QString& DatabaseName, int SecurityLevel, int ComputerID) override;
    QStringList getSpecialOffer(const QString& DatabaseName, int SecurityLevel) override;
    QString getClientConfig(const QString& DatabaseName, int SecurityLevel) override;
    QStringList getApplication(const QString& DatabaseName, int SecurityLevel, int ApplicationID,
        int ComputerID) override;
    QStringList getUsersLoggedIn(const QString& DatabaseName, int SecurityLevel) override;
    void getUsersLoggedInII(const QString& DatabaseName, int SecurityLevel, ResultTable& Recordset) override;
    QStringList getPaymentForms(const QString& DatabaseName, int SecurityLevel) override;
    QStringList getPaymentsForUser(const QString& DatabaseName, int SecurityLevel, int UserID) override;
    QStringList getPaymentsForEmployee(const QString& DatabaseName, int SecurityLevel, int EmployeeID) override;
    QStringList getLastAccountPayments(const QString& DatabaseName, int SecurityLevel, int PaymentCount) override;
    QStringList getLastOrderPayments(const QString& DatabaseName, int SecurityLevel, int PaymentCount) override;
    QStringList getStocks(const QString& DatabaseName, int SecurityLevel) override;
    QStringList getStockByID(const QString& DatabaseName, int SecurityLevel, int StockID) override;
    QStringList getPaymentFormByID(const QString& DatabaseName, int SecurityLevel, int PaymentFormID) override;
    QStringList getEmployees(const QString& DatabaseName, int SecurityLevel) override;
    // LastName comes before FirstName, against the order in the method's name. Both are strings,
    // so the compiler does not notice a swap.
    QStringList getEmployeesByFirstAndLastName(const QString& DatabaseName, const QString& LastName,
        const QString& FirstName) override;
    // An omitted EmployeeID arrives as 0, and the method cannot tell that from a 0 the caller
    // passed.
    QStringList getEmployeeLog(const QString& DatabaseName, int SecurityLevel, int EmployeeID = 0) override;
    void getOpenOrdersOLD(const QString& DatabaseName, int SecurityLevel) override;
    void getOpenOrders(const QString& DatabaseName, int SecurityLevel, ResultTable& Orders) override;
    void getAllOrdersOLD(const QString& DatabaseName, int SecurityLevel) override;
    void getAllOrders(const QString& DatabaseName, int SecurityLevel, ResultTable& Orders) override;
    void getNotPayedOrdersOLD(const QString& DatabaseName, int SecurityLevel, int UserID = 0) override;
    // UserID can have no default here because a parameter without one follows it. A caller that
    // wants what getNotPayedOrdersOLD passes by default has to write the 0.
    void getNotPayedOrders(const QString& DatabaseName, int SecurityLevel, int UserID, ResultTable& Orders) override;
    // More than a read: it takes the order in hand and so touches Done, which is where a WriteKey
    // has its place. Use viewOrderDetailByOrderID to look at an order without changing it.
    QStringList getOrderDetailByOrderID(const QString& DatabaseName, int SecurityLevel, int OrderID,
        const QString& WriteKey = {}) override;
    // Has the same name and parameters as the free function in engine/OrderDetailView.h. Inside
    // this class the member hides that function, so a body that means the free one must qualify
    // the name with its namespace, or it calls itself without end.
    QStringList viewOrderDetailByOrderID(const QString& DatabaseName, int SecurityLevel, int OrderID) override;
    QStringList getUserByID(const QString& DatabaseName, int SecurityLevel, int UserID) override;
    // LastName first, as in getEmployeesByFirstAndLastName, but getUserID below takes FirstName
    // first. Code that tries one and then the other has to turn the names round.
    QStringList getUserByFirstAndLastName(const QString& DatabaseName, const QString& LastName,
        const QString& FirstName) override;
    QStringList getEmployeeByID(const QString& DatabaseName, int SecurityLevel, int EmployeeID) override;
    QStringList getAccountByID(const QString& DatabaseName, int SecurityLevel, int AccountID) override;
    QStringList getTouristAccountByID(const QString& DatabaseName, int SecurityLevel, int AccountID) override;
    // The amount is a snapshot: another booking can change it before the caller's next call. Don't
    // add to it and store the sum; changeAccountAs takes the added amount by itself.
    double getAccountAmount(const QString& DatabaseName, int AccountID) override;
    // True or false holds only for the moment of the call, since the connection is closed again
    // before the caller can act on it.
    bool isSessionOpen(const QString& DatabaseName, int AccountID, int ComputerID) override;
    QStringList getAccountByUserName(const QString& DatabaseName, const QString& UserName) override;
    bool hasUserAccount(const QString& DatabaseName, int UserID) override;
    QStringList GetComputers(const QString& DatabaseName, int SecurityLevel) override;
    QStringList getScreenSaverSites(const QString& DatabaseName, int SecurityLevel) override;
    QStringList getProgressiveRate(const QString& DatabaseName, int SecurityLevel) override;
    QStringList getReportingPackages(const QString& DatabaseName, int SecurityLevel) override;
    QStringList getComputersByComputerName(const QString& DatabaseName, const QString& ComputerName) override;
    QStringList searchPhoneInfo(const QString& DatabaseName, const QString& Prefix,
        const QString& Destination) override;
    QStringList getComputerByID(const QString& DatabaseName, int SecurityLevel, int ComputerID) override;
    QStringList getPhoneNumberByID(const QString& DatabaseName, int SecurityLevel, int PhoneNumberID) override;
    QStringList getScreenSaverSiteByID(const QString& DatabaseName, int SecurityLevel,
        int ScreenSaverSiteID) override;
    int getUserID(const QString& DatabaseName, const QString& FirstName, const QString& LastName) override;
    // Takes a time and gives money, while getTimeForRate takes money and gives a time. Both are a
    // double in and a double out, so the compiler cannot catch the wrong one being called.
    double getRateForTime(const QString& DatabaseName, double Time) override;
    double getTimeForRate(const QString& DatabaseName, double Money) override;
    int getAccountID(const QString& DatabaseName, const QString& UserName) override;
    int getAccountIDbyUserName(const QString& DatabaseName, const QString& UserName) override;
    // Adds RootCafe to the search by user name, for callers that must tell apart equal names from
    // different cafes.
    int getAccountIDbyUserNameInCafe(const QString& DatabaseName, const QString& UserName,
        const QString& RootCafe) override;
    int getAccountIDbyUserID(const QString& DatabaseName, int UserID) override;
    int countFreeAccounts(const QString& DatabaseName) override;
    int countComputers(const QString& DatabaseName) override;
    int countAllComputers(const QString& DatabaseName) override;
    int countMinWarehouseQuantity(const QString& DatabaseName) override;
    int countUsersLoggedIn(const QString& DatabaseName) override;
    int getSecurityLevel(const QString& DatabaseName, int UserID) override;
    void setEmployeeLogDateStart(const QString& DatabaseName, int EmployeeID, const QString& DateStart) override;
    // No row ID is passed, so EmployeeID and DateStart are what the caller has to point out the
    // entry with. Keep the DateStart text given to setEmployeeLogDateStart and pass the same one
    // here.
    void setEmployeeLogDateEnd(const QString& DatabaseName, int EmployeeID, const QString& DateStart,
        const QString& DateEnd) override;
    void TestConnection(const QString& DatabaseName) override;
    // Returns nothing, so a caller that needs the new user's ID must look it up, for instance with
    // getUserID. The twelve personal fields from FirstName to HomePage are all strings in a fixed
    // order that updateUserAs shares; a new field belongs at the same place in both.
    void createUserAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& FirstName,
        const QString& LastName, const QString& BirthDate, const QString& Gender, const QString& Country,
        const QString& City, const QString& ZIP, const QString& Street, const QString& PhoneNumber,
        const QString& MobileNumber, const QString& EmailAddress, const QString& HomePage,
        const QString& WriteKey = {}) override;
    // The tax texts can be left out only from the end: to give TaxText3 a caller must also pass
    // the first two. The second number is a fax here, where the user and employee methods have a
    // mobile number in that position.
    void createGeneralInformationAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& CafeName,
        const QString& OwnerName, const QString& OpeningTimeStart, const QString& OpeningTimeEnd,
        const QString& Country, const QString& City, const QString& ZIP, const QString& Street,
        const QString& PhoneNumber, const QString& FaxNumber, const QString& EmailAddress, const QString& HomePage,
        const QString& TaxText1 = {}, const QString& TaxText2 = {}, const QString& TaxText3 = {},
        const QString& TaxText4 = {}) override;
    // ComputerID follows the two names here, but in updateApplicationAs it comes before them, next
    // to ApplicationID.
    void createApplicationAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& AppName,
        const QString& AppExeName, int ComputerID, const QString& WriteKey = {}) override;
    void updateUserAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, const QString& FirstName,
        const QString& LastName, const QString& BirthDate, const QString& Gender, const QString& Country,
        const QString& City, const QString& ZIP, const QString& Street, const QString& PhoneNumber,
        const QString& MobileNumber, const QString& EmailAddress, const QString& HomePage) override;
    // The database comes before the write level in this method and the two account log-outs below,
    // the reverse of the other methods that take SecurityLevelWrite.
    void updateUserLogOut(const QString& DatabaseName, int SecurityLevelWrite, int UserID) override;
    void updateAccountLogOut(const QString& DatabaseName, int SecurityLevelWrite, int AccountID) override;
    // The list holds QVariants, so the compiler does not check that its elements are account IDs.
    // The same goes for the batch deletes further down.
    void updateAccountLogOutBatch(const QString& DatabaseName, int SecurityLevelWrite,
        const QVariantList& AccountCollection) override;
    void setDoneFlagOnOrder(int SecurityLevelWrite, const QString& DatabaseName, int OrderID, bool Done,
        const QString& Hand = {}) override;
    // Carries two levels: SecurityLevelWrite comes first, and the SecurityLevel at the end belongs
    // to the employee's record. Password stands after HomePage here but directly after LastName in
    // createEmployeeAs, and as all of these are strings, arguments copied from one call to the
    // other compile and land in the wrong fields.
    void updateEmployeeAs(int SecurityLevelWrite, const QString& DatabaseName, int EmployeeID,
        const QString& FirstName, const QString& LastName, const QString& BirthDate, const QString& Gender,
        const QString& Country, const QString& City, const QString& ZIP, const QString& Street,
        const QString& PhoneNumber, const QString& MobileNumber, const QString& EmailAddress,
        const QString& HomePage, const QString& Password, int SecurityLevel) override;
    // Receives one set of values and nothing about what the editor showed before, so an old value
    // passed along looks the same as a deliberate change. Use changeAccountAs where others may be
    // working on the account too.
    void updateAccountAs(int SecurityLevelWrite, const QString& DatabaseName, int AccountID, const QString& UserName,
        const QString& RootCafe, const QString& Password, double AccountAmount, const QString& AccountType,
        double CurrentRate, bool LoggedIn, const QString& LastComputer, bool AllowPhoneCalls, bool Enabled,
        const QString& DateExpiring = {}) override;
    // Opened and Edited are the pair that EditorChanges::add compares with the stored value.
    // AmountAdded is a difference, not a balance: for an account opened at 10 and since booked
    // down to 8, adding 5 means 13, while a total of 15 worked out in the editor would undo the
    // booking. An empty Payment means that no payment comes with the change.
    int changeAccountAs(int SecurityLevelWrite, const QString& DatabaseName, int AccountID,
        const AccountFields& Opened, const AccountFields& Edited, const QString& Password, double AmountAdded,
        const std::optional<TopUpPayment>& Payment, const QString& WriteKey = {}) override;
    void ChangePassword(const QString& DatabaseName, int AccountID, const QString& Password) override;
    // ReturnAmount is an output in the middle of the list, with the optional ComputerID and
    // BookingKey after it. A caller that wants to pass a BookingKey must pass a ComputerID as
    // well.
    bool updateAccountFromClient(const QString& DatabaseName, int AccountID, double BookAmount,
        double& ReturnAmount, int ComputerID = 0, int BookingKey = 0) override;
    // Here ReturnAmount comes last and the session is named by its row, with no defaults.
    // AccountID, ComputerID and SessionRow are three ints side by side, so check their order at
    // each call.
    bool bookSessionMinute(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
        double BookAmount, int BookingKey, double& ReturnAmount) override;
    // Quantity is the whole stock figure as the caller knows it, so a sale made in the meantime
    // can be overwritten.
    void updateStockItemAs(int SecurityLevelWrite, const QString& DatabaseName, int StockID,
        const QString& StockName, double SinglePrice, const QString& Description, int Quantity,
        const QString& LastInput) override;
    // Takes the quantity as a difference: 20 items opened, 3 sold meanwhile and 10 added means 27,
    // not the 30 that the editor would work out.
    void changeStockItemAs(int SecurityLevelWrite, const QString& DatabaseName, int StockID,
        const StockFields& Opened, const StockFields& Edited, int QuantityAdded, const QString& WriteKey = {}) override;
    // FlagDelete appears in the user and account deletes, single and batch, and has no default, so
    // each caller has to decide.
    void deleteUserAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, bool FlagDelete) override;
    void deleteUserBatchAs(int SecurityLevelWrite, const QString& DatabaseName, const QVariantList& UserCollection,
        bool FlagDelete) override;
    void deleteBalanceDeleteNext(int SecurityLevelWrite, const QString& DatabaseName) override;
    void deleteEmployeeLogAs(int SecurityLevelWrite, const QString& DatabaseName) override;
    void deleteOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID) override;
    void deleteOrderBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) override;
    // The capital S belongs to the interface's spelling; with override, a respelling in this class
    // alone fails to compile.
    void deleteOrderDetailAS(int SecurityLevelWrite, const QString& DatabaseName, int OrderDetailID) override;
    // This and processOrderForOrderDetail each work on a connection of their own, so a failure
    // between the two calls leaves the first one's effect in place. processOrderAs takes an
    // order's lines in one call.
    void processWareHouseForOrderDetail(int SecurityLevelWrite, const QString& DatabaseName, int OrderDetailID,
        int StockID) override;
    void processOrderForOrderDetail(int SecurityLevelWrite, const QString& DatabaseName, int OrderID,
        double RealAmount) override;
    // Done lines come as OrderLineRef and open lines as bare IDs, so the two lists cannot be
    // swapped by mistake.
    int processOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID,
        const QList<OrderLineRef>& DoneLines, const QList<int>& OpenLines, const QString& WriteKey = {},
        const QString& Hand = {}) override;
    // PaymentForm is text here, whereas createOrderAs takes a PaymentFormID. OrderID, UserID and
    // EmployeeID are neighbouring ints; the account version below has no UserID, so a call cannot
    // be carried over by changing the first ID alone.
    int processPaymentForOrder(int SecurityLevelWrite, const QString& DatabaseName, int OrderID, int UserID,
        int EmployeeID, const QString& PaymentForm, double Amount, bool SpecialOffer,
        const QString& WriteKey = {}) override;
    int processPaymentForAccount(int SecurityLevelWrite, const QString& DatabaseName, int AccountID, int EmployeeID,
        const QString& PaymentForm, double Amount, bool SpecialOffer, const QString& WriteKey = {}) override;
    void deleteComputerAs(int SecurityLevelWrite, const QString& DatabaseName, int ComputerID) override;
    void deletePhoneNumberAs(int SecurityLevelWrite, const QString& DatabaseName, int PhoneNumberID) override;
    void deleteScreenSaverSiteAs(int SecurityLevelWrite, const QString& DatabaseName, int ScreenSaverSiteID) override;
    void deleteApplicationAs(int SecurityLevelWrite, const QString& DatabaseName, int ApplicationID,
        int ComputerID) override;
    void deleteEmployeeAs(int SecurityLevelWrite, const QString& DatabaseName, int EmployeeID) override;
    void deleteAccountAs(int SecurityLevelWrite, const QString& DatabaseName, int AccountID,
        bool FlagDelete) override;
    void deleteIpCallLogBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IpCallLogCollection) override;
    void deleteComputerLogBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& ComputerLogCollection) override;
    void ClearLog(int SecurityLevelWrite, const QString& DatabaseName, int LogType) override;
    void deleteAccountBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& AccountCollection, bool FlagDelete) override;
    void deleteStockItemAs(int SecurityLevelWrite, const QString& DatabaseName, int StockID) override;
    void deletePaymentFormAs(int SecurityLevelWrite, const QString& DatabaseName, int PaymentFormID) override;
    void deletePhoneNumberBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) override;
    void deleteComputerBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) override;
    void deleteScreenSaverSiteBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) override;
    void deleteStockItemBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) override;
    // One ComputerID serves the whole list, so applications of several computers need one call for
    // each computer.
    void deleteApplicationBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection, int ComputerID) override;
    void deletePaymentFormBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) override;
    void deleteEmployeeBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QVariantList& IDCollection) override;
    void createComputerAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& ComputerName,
        const QString& Processor, const QString& Clock, const QString& Ram, const QString& HD, bool Enabled,
        const QString& WriteKey = {}) override;
    // Both prices are strings and per minute, the customer's before the provider's. Elsewhere in
    // this class prices are doubles, so a caller has to turn them into text first.
    void createPhoneNumberAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& Prefix,
        const QString& PricePerMinute, const QString& ProviderPricePerMinute, const QString& Description,
        const QString& WriteKey = {}) override;
    void createScreenSaverSite(int SecurityLevelWrite, const QString& DatabaseName, const QString& URL,
        int DisplayTime, int UserTimeOut, bool Enabled, const QString& WriteKey = {}) override;
    // The whole rate list goes in with one call, in the same QStringList type that
    // getProgressiveRate returns.
    void createProgressiveRate(int SecurityLevelWrite, const QString& DatabaseName,
        const QStringList& RateCollection) override;
    void createReportingPackagesAs(int SecurityLevelWrite, const QString& DatabaseName,
        const QStringList& Packages) override;
    void updateComputerAs(int SecurityLevelWrite, const QString& DatabaseName, int ComputerID,
        const QString& ComputerName, const QString& Processor, const QString& Clock, const QString& Ram,
        const QString& HD, bool Enabled) override;
    // PrefixID has the place that PhoneNumberID has in getPhoneNumberByID and deletePhoneNumberAs.
    void updatePhoneNumberAs(int SecurityLevelWrite, const QString& DatabaseName, int PrefixID,
        const QString& Prefix, const QString& PricePerMinute, const QString& ProviderPricePerMinute,
        const QString& Description) override;
    void updateScreenSaverSiteAs(int SecurityLevelWrite, const QString& DatabaseName, int ScreenSaverSiteID,
        const QString& URL, int DisplayTime, int UserTimeOut, bool Enabled) override;
    // With no site ID this is one switch for the database, beside the Enabled value that each site
    // is given.
    void enableScreenSaverFunction(int SecurityLevelWrite, const QString& DatabaseName, bool Enabled) override;
    void updateApplicationAs(int SecurityLevelWrite, const QString& DatabaseName, int ApplicationID, int ComputerID,
        const QString& AppName, const QString& AppExeName) override;
    void updatePaymentFormAs(int SecurityLevelWrite, const QString& DatabaseName, int PaymentFormID,
        const QString& PaymentForm, const QString& Description) override;
    // AllowPhoneCalls is an int here but a bool in updateAccountAs; a bool passed here arrives as
    // 0 or 1. Expiry is a number of days, where updateAccountAs takes a date as text. To pass a
    // WriteKey a caller must also write out ExpiryDays.
    void createAccountAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& UserName,
        const QString& RootCafe, const QString& Password, const QString& AccountType, double AccountAmount,
        double CurrentRate, int UserID, const QString& LastComputer, int AllowPhoneCalls, bool Enabled,
        int ExpiryDays = 0, const QString& WriteKey = {}) override;
    // No user is passed in: UserID is an output, so the caller needs a variable for it. ExpiryDays
    // has no default here, unlike in createAccountAs.
    int createGuestAccountAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& UserName,
        const QString& RootCafe, const QString& Password, const QString& AccountType, double AccountAmount,
        double CurrentRate, int ExpiryDays, int& UserID, const QString& WriteKey = {}) override;
    // Both IDs come back through references, apart from the int returned. The account's values and
    // an optional payment travel in the same call, so a guest who pays at once needs no second
    // one.
    int storeGuestAs(int SecurityLevelWrite, const QString& DatabaseName, const AccountFields& Guest,
        const QString& RootCafe, const QString& Password, const std::optional<TopUpPayment>& Payment, int& UserID,
        int& AccountID, const QString& WriteKey = {}) override;
    // Done and Payed are neighbouring bools and easily swapped. The lines are added by separate
    // createOrderDetailAs calls, so other connections can see an order that still lacks some of
    // them; the two methods below take the lines together with the order.
    int createOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int ComputerID,
        int EmployeeID, int PaymentFormID, double TotalPrice, bool Done, bool Payed) override;
    int createOrderDetailAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID, int StockID,
        int Quantity, double Price) override;
    // WriteKey has no default here, unlike in createCounterOrderAs, so a workstation must supply
    // one. The order is tied to a user and a computer, the counter's to an employee.
    int createWorkstationOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int ComputerID,
        const QList<OrderLine>& Lines, const QString& WriteKey) override;
    int createCounterOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int EmployeeID, double TotalPrice,
        const QList<OrderLine>& Lines, const QString& WriteKey = {}) override;
    // Asks by key alone, without naming the kind of write. A key shared by two different writes
    // would make the answer ambiguous, so use a new one for each.
    int getStoredWrite(const QString& DatabaseName, const QString& WriteKey) override;
    void createPaymentFormAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& PaymentForm,
        const QString& Description, const QString& WriteKey = {}) override;
    void createStockItemAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& StockName,
        double SinglePrice, const QString& Description, int Quantity, const QString& InputDate,
        const QString& WriteKey = {}) override;
    // Password comes third among the strings after the database, ahead of BirthDate; see
    // updateEmployeeAs for the other order.
    void createEmployeeAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& FirstName,
        const QString& LastName, const QString& Password, const QString& BirthDate, const QString& Gender,
        const QString& Country, const QString& City, const QString& ZIP, const QString& Street,
        const QString& PhoneNumber, const QString& MobileNumber, const QString& EmailAddress,
        const QString& HomePage, int SecurityLevel, const QString& WriteKey = {}) override;
    void assignAccount(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int AccountID) override;
    // A call without TouristMinimumAmount passes 0, which the method cannot tell from a chosen 0.
    // To keep the present value, read it with getTouristMinimumAmount and pass it on. The rates go
    // in as minimum, maximum, current.
    void setRateAs(int SecurityLevelWrite, const QString& DatabaseName, double MinRate, double MaxRate,
        double CurrentRate, int WaitForRecalc, const QString& DynamicMode, double TouristMinimumAmount = 0) override;
    double getMinRate(const QString& DatabaseName) override;
    double getTouristMinimumAmount(const QString& DatabaseName) override;
    QString getDynamicMode(const QString& DatabaseName) override;
    QString setCafeRate(const QString& DatabaseName) override;
    // The arguments after SecurityLevel form eight blocks of five: start, end, rate, file, active.
    // The EveryDay block comes first, then Mo to So. The rate for Di, for example, is the third
    // value of the third block, so the thirteenth after SecurityLevel. Nothing has a default, so a
    // caller changing one day must pass the other seven blocks too.
    bool setSpecialOffer(const QString& DatabaseName, int SecurityLevel, const QString& EveryDaySpecialOfferStart,
        const QString& EveryDaySpecialOfferEnd, double EveryDaySpecialOfferRate,
        const QString& EveryDaySpecialOfferFile, bool EveryDaySpecialOfferActive, const QString& MoSpecialOfferStart,
        const QString& MoSpecialOfferEnd, double MoSpecialOfferRate, const QString& MoSpecialOfferFile,
        bool MoSpecialOfferActive, const QString& DiSpecialOfferStart, const QString& DiSpecialOfferEnd,
        double DiSpecialOfferRate, const QString& DiSpecialOfferFile, bool DiSpecialOfferActive,
        const QString& MiSpecialOfferStart, const QString& MiSpecialOfferEnd, double MiSpecialOfferRate,
        const QString& MiSpecialOfferFile, bool MiSpecialOfferActive, const QString& DoSpecialOfferStart,
        const QString& DoSpecialOfferEnd, double DoSpecialOfferRate, const QString& DoSpecialOfferFile,
        bool DoSpecialOfferActive, const QString& FrSpecialOfferStart, const QString& FrSpecialOfferEnd,
        double FrSpecialOfferRate, const QString& FrSpecialOfferFile, bool FrSpecialOfferActive,
        const QString& SaSpecialOfferStart, const QString& SaSpecialOfferEnd, double SaSpecialOfferRate,
        const QString& SaSpecialOfferFile, bool SaSpecialOfferActive, const QString& SoSpecialOfferStart,
        const QString& SoSpecialOfferEnd, double SoSpecialOfferRate, const QString& SoSpecialOfferFile,
        bool SoSpecialOfferActive) override;
    // RateDisplayCalculationBase is a QVariant, so it can be null or hold text or a number, and
    // the compiler does not check which. ShutDownActivate, ShutDownOption and BookCallsOnly are
    // bool, int, bool, which convert into each other silently when given in the wrong order.
    bool setClientConfig(const QString& DatabaseName, int SecurityLevel, const QString& Disclaimer,
        bool DisclaimerActive, const QString& RateDisplayString, bool RateDisplayOptionStandard,
        const QVariant& RateDisplayCalculationBase, const QString& ShutDownAt, const QString& ShutDownWarning,
        bool ShutDownActivate, int ShutDownOption, bool BookCallsOnly) override;
    double getMaxRate(const QString& DatabaseName) override;
    double getCurrentRate(const QString& DatabaseName) override;
    int getWaitForRecalc(const QString& DatabaseName) override;
    QString OLDUserLogin(const QString& DatabaseName, const QString& UserName, const QString& Password,
        const QString& ComputerName) override;
    QString UserLogin(const QString& DatabaseName, const QString& UserName, const QString& Password,
        const QString& ComputerName) override;
    // Is given an account amount and a login date, where bookAndLogout takes the amount to book
    // and the session's row.
    void UserLogout(const QString& DatabaseName, int AccountID, int ComputerID, double AccountAmount,
        const QString& LoginDate) override;
    // Booking and logging out share one call, so the caller has no gap between them to handle.
    // BookingKey is an int, not to be confused with the WriteKey strings.
    double bookAndLogout(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
        double BookAmount, int BookingKey) override;
    // Has exactly the parameters and return type of bookAndLogout, so calling the wrong one
    // compiles; only the names tell them apart.
    double bookOwed(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
        double BookAmount, int BookingKey) override;
    int closeLeftSessions(const QString& DatabaseName, const QString& ComputerName) override;
    // By has no default and must be given even when InOrder is true.
    bool setComputerInOrder(const QString& DatabaseName, const QString& ComputerName, bool InOrder,
        OutOfOrderBy By) override;
    // Prices here are per second, while phone prefixes are stored per minute: 0.60 a minute has to
    // be passed as 0.01. The customer's price and cost come before AccountAmountBooked and the
    // provider's after it, all as doubles, so a value in the wrong place still compiles.
    void WriteIpCallLog(const QString& DatabaseName, const QString& ComputerName, const QString& ComputerIP,
        const QString& UserName, const QString& LastName, const QString& FirstName, const QString& PhoneLine,
        const QString& CalledNumber, const QString& StartOfcall, const QString& EndOfcall, int CallLength,
        int ServerDelay, double PricePerSecond, double CostOfcall, double AccountAmountBooked,
        double ProviderPricePerSecond, double ProviderCallCost, const QString& WriteKey = {}) override;
};

} // namespace cafe::KolmDataEngine
