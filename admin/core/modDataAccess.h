#pragma once

#include "admin/core/FailureMessages.h"
#include "admin/core/KeyedWrite.h"
#include "platform/DataAccessInterface.h"
#include "platform/ResultTable.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QObject;

namespace cafe {
class EngineError;
class Prompter;
}

namespace cafe::admin {

// One wrapper per engine operation the counter uses. Each creates a fresh data engine on this computer, makes
// its call with the path and level of ModGlobal and the rows and employee it is given, releases the engine and
// fails in its own fixed style: it reports (critical box with the error's text, empty result), shows the fixed text
// unknownErrorText() (empty result), or passes the error on as EngineError with its number and text.
struct TopUpInPayment;

// The keys under which this counter takes orders in hand by opening them: kept until the order's lines were read, so
// that opening it again after a lost answer gets the order its first try took. The opening that read them holds the
// order: its OK and Abbrechen write under that hand, and under no other opening's.
class OrderOpenings {
public:
    QString keyFor(int order)
    {
        if (!m_keys.contains(order))
            m_keys.insert(order, KeyedWrite().key());
        return m_keys.value(order);
    }
    // An opening on its way holds nothing until its lines came back.
    void opening(int order) { m_hands.remove(order); }
    void read(int order) { m_hands.insert(order, m_keys.take(order)); }
    // The hand this counter holds the order by; empty when no opening of it read the lines.
    QString handOf(int order) const { return m_hands.value(order); }

private:
    QHash<int, QString> m_keys;
    QHash<int, QString> m_hands;
};

// The counter's session holds one (ZorvaneFlow: the login, then the main window and every window it opens), so that
// where a failure is told is the object's own and no window reaches a hidden one.
class modDataAccess {
public:
    static QString progId() { return QStringLiteral("KolmDataEngine.clsDataAccess"); }
    static QString title() { return QStringLiteral("Zorvane"); }
    static QString unknownErrorText()
    {
        return QStringLiteral("Ein unbekannter Fehler ist während dem Datenbankzugriff aufgetreten.");
    }

    // Reported errors go to the staff's prompter, one message per cause at a time.
    explicit modDataAccess(Prompter& prompter) : m_messages(prompter) {}
    modDataAccess(const modDataAccess&) = delete;
    modDataAccess& operator=(const modDataAccess&) = delete;

    Prompter& prompter() const { return m_messages.prompter(); }
    // The screen's hourglass (true: on), given by whoever shows the long lists; empty shows none.
    using Hourglass = std::function<void(bool)>;
    // Told after a write that may change which orders wait (a payment, a done flag, a deletion), whether it went
    // through or not: the count of the open orders and the new-order notice follow it at once rather than at the
    // next poll. The counter's main window gives it; empty tells no one.
    using OrdersChanged = std::function<void()>;

    // A failure as the staff see it, the one place every message of a failure passes: the site's words of what
    // failed (German, may be empty), then the cause chosen by the failure's kind; an engine's own failure by its own
    // text. The whole failure, statement and driver's words included, goes to the log only.
    static QString shownText(const std::exception& error, const QString& whatFailed = {});
    // A top-up stored unpaid that failed, as shownText words it: whether it was booked (not, or not known after a
    // lost answer, which `button` again books at most once) before the cause with its seconds; an engine's refusal
    // by its own text.
    static QString unpaidTopUpFailedText(double amount, const std::exception& error, const QString& button);
    // Shows a failure in a critical box as shownText words it, once per cause while its box is open.
    void tellFailure(const std::exception& error, const QString& whatFailed = {});
    // Thrown by a failed list read of a list command, once its message is shown: the command stops there, so that
    // the list stays as it was instead of being shown as empty.
    struct ReadShown final : std::exception {
        explicit ReadShown(QString shown) : text(std::move(shown)) {}
        const char* what() const noexcept override { return "list read failed"; }
        QString text; // what the message said
    };
    // What a list read whose failure it showed does next, as its caller says: give the empty result to a caller
    // that goes on, or end the list command that made the read with ReadShown. A read that passes its failure on
    // ends the command by that failure either way.
    enum class ReadFailure { GivesEmpty, EndsCommand };

    // A recordset is a ResultTable owned by the caller.
    static void createRecordset(ResultTable& recordset);
    static void closeRecordset(ResultTable& recordset);

    // Without a level
    // Whether the database holds an employee of level 0; failures pass on.
    bool dbHasAdministrator();
    bool dbComparePassWord(const QString& userName, const QString& password);
    int dbGetEmployeeID(const QString& userName, const QString& password);
    int dbGetSecurityLevel(int employeeID);
    void dbGetCafeNetworkInfo(QString& cafeID, QString& cafeLongName);
    void dbSetEmployeeLogDateStart(int employeeID, const QString& dateStart);
    void dbSetEmployeeLogDateEnd(int employeeID, const QString& dateStart, const QString& dateEnd);
    // Money per hour: the engine's per-minute rates times 60.
    double dbGetMinRate();
    double dbGetMaxRate();
    double dbGetCurrentRate();
    double dbGetTouristMinimumAmount();
    QString dbGetDynamicMode();
    int dbGetWaitForRecalc();
    // The rate dialog's values as stored (rates per hour), read together; none when they could not be read, the
    // failure shown once by what failed, so that no box shows a 0 the cafe never set and OK cannot store it.
    struct RateSettings {
        double minRate = 0;
        double maxRate = 0;
        double currentRate = 0;
        double touristMinimum = 0;
        int waitForRecalcMs = 0;
        QString dynamicMode;
    };
    std::optional<RateSettings> dbReadRateSettings();
    // The same for the minimum, maximum and current rate alone, as the login takes them.
    std::optional<RateSettings> dbReadCafeRates();
    static QString rateSettingsUnreadText();
    // The guest accounts' minimum, as the guest's dialog loads it; none when it could not be read (shown as above).
    std::optional<double> dbReadTouristMinimumAmount();
    static QString touristMinimumUnreadText();
    int dbCountUsersLoggedIn();
    // The search results, for the search window's renderers. Each asks the logged-in employee's right to read
    // that kind first (ReadUser, ReadEmployee, ReadComputer, ReadPhoneNumber, ReadAccount); a refusal shows
    // the access-denied text and, like a failed read, gives nothing, so the grid keeps what it shows.
    std::optional<QStringList> dbSearchUsers(const QString& lastName, const QString& firstName);
    std::optional<QStringList> dbSearchEmployees(const QString& lastName, const QString& firstName);
    std::optional<QStringList> dbSearchComputers(const QString& computerName);
    std::optional<QStringList> dbSearchPhoneNumbers(const QString& prefix, const QString& destination);
    std::optional<QStringList> dbSearchAccounts(const QString& userName);
    // The open-order poll: true when orders wait; writes "Offen: n" into txtQueue, unknownOpenOrdersText() when the
    // count could not be read (the failure is shown).
    static QString unknownOpenOrdersText() { return QStringLiteral("Offen: ?"); }
    bool checkOpenOrders(QString& txtQueue);
    // The same poll with its read on the worker, for the order timer: the window takes typing and paints on
    // meanwhile. `done` gets the answer above on the window's thread, or nothing after a failure is shown (or,
    // `quiet`, only logged); txtQueue must live as long as context.
    void checkOpenOrders(
        QObject* context, QString& txtQueue, std::function<void(std::optional<bool>)> done, bool quiet = false);

    // The cafe-load poll with its reads on the worker: the customers logged in and the cafe rate per hour, each
    // none when its read failed (the failure shown once, as dbCountUsersLoggedIn and dbGetCurrentRate show it).
    struct CafeLoad {
        std::optional<int> loggedIn;
        std::optional<double> rate;
        QString rateDisplay; // the engine's words of the rate, empty when they could not be read
    };
    void readCafeLoad(QObject* context, std::function<void(const CafeLoad&)> done);

    // Into the caller's recordset, level second
    void dbGetOpenOrders(ResultTable& rs, ReadFailure failure = ReadFailure::GivesEmpty);
    void dbGetAllOrders(ResultTable& rs, ReadFailure failure = ReadFailure::GivesEmpty);
    void dbGetNotPayedOrders(ResultTable& rs, int userID, ReadFailure failure = ReadFailure::GivesEmpty);
    // Whether the order is done and not yet paid, as a payment needs it; none after a failed read is shown.
    std::optional<bool> dbIsOrderPayable(int orderID);
    // The long lists: the hourglass is on while they are read, off before a failure is shown.
    void dbGetAllAccounts(
        ResultTable& rs, const Hourglass& hourglass, ReadFailure failure = ReadFailure::GivesEmpty);
    void dbGetFreeAccounts(
        ResultTable& rs, const Hourglass& hourglass, ReadFailure failure = ReadFailure::GivesEmpty);
    void dbGetLoggedInAccounts(
        ResultTable& rs, const Hourglass& hourglass, ReadFailure failure = ReadFailure::GivesEmpty);
    void dbGetExpiredGuestAccounts(
        ResultTable& rs, const Hourglass& hourglass, ReadFailure failure = ReadFailure::GivesEmpty);
    void dbGetExpiredCustomerAccounts(
        ResultTable& rs, const Hourglass& hourglass, ReadFailure failure = ReadFailure::GivesEmpty);
    void dbGetCustomerAccounts(
        ResultTable& rs, const Hourglass& hourglass, ReadFailure failure = ReadFailure::GivesEmpty);
    void dbGetBalanceAccounts(
        ResultTable& rs, const Hourglass& hourglass, ReadFailure failure = ReadFailure::GivesEmpty);
    void dbGetIpCallLog(
        ResultTable& rs, const Hourglass& hourglass, ReadFailure failure = ReadFailure::GivesEmpty);
    void dbGetComputerLog(
        ResultTable& rs, const Hourglass& hourglass, ReadFailure failure = ReadFailure::GivesEmpty);
    void dbGetUsers(ResultTable& rs, ReadFailure failure = ReadFailure::GivesEmpty);
    void dbGetBalanceUsers(ResultTable& rs, ReadFailure failure = ReadFailure::GivesEmpty);
    void dbGetUsersWithNoAccount(ResultTable& rs, ReadFailure failure = ReadFailure::GivesEmpty);

    // Record strings, level second
    QStringList dbGetUserByID(int userID);
    QStringList dbGetFoundUser(int userID, ReadFailure failure = ReadFailure::GivesEmpty);
    QStringList dbGetEmployeeByID(int employeeID);
    QStringList dbGetAccountByID(int accountID);
    QStringList dbGetTouristAccountByID(int accountID);
    QStringList dbGetApplication(int applicationID, int computerID);
    QStringList dbGetComputerByID(int computerID);
    QStringList dbGetPhoneNumberByID(int phoneNumberID);
    QStringList dbGetScreenSaverSiteByID(int siteID);
    QStringList dbGetStockByID(int stockID);
    QStringList dbGetPaymentFormByID(int paymentFormID);
    QStringList dbGetOrderDetailByOrderID(int orderID, OrderOpenings& openings);
    // The order's lines without taking it in hand.
    QStringList dbViewOrderDetailByOrderID(int orderID);
    QStringList dbGetEmployeeLog(int employeeID);
    QStringList dbGetEmployees();
    QStringList dbGetCafeInformation();
    // As dbGetCafeInformation; nothing when the read failed (the failure is shown).
    std::optional<QStringList> dbReadCafeInformation();
    QStringList dbGetReportingPackages();
    QStringList dbGetComputers();
    QStringList dbGetPhoneNumbers();
    QStringList dbGetScreenSaverSites();
    QStringList dbGetApplications(int computerID);
    QStringList dbGetSpecialOffer();
    QString dbGetClientConfig();
    QStringList dbGetPaymentsForUser(int userID);
    QStringList dbGetPaymentsForEmployee(int employeeID);
    QStringList dbGetLastAccountPayments(int count);
    QStringList dbGetLastOrderPayments(int count);
    QStringList dbGetStocks();
    QStringList dbGetProgressiveRate();
    QStringList dbGetPaymentForms();

    // Log-outs at the counter, level second. Null: the ID given; otherwise every ID in the list.
    void dbUpdateUserLogout(int userID);
    void dbLogoutAccounts(int accountID, const QVariantList* accounts = nullptr);
    // Recomputes the cafe rate after log-outs that did not.
    void dbSetCafeRate();

    // Writes, level first
    void dbDeleteUsers(int userID, const QVariantList* users, bool flagDelete);
    void dbDeleteAccounts(int accountID, bool flagDelete, const QVariantList* accounts);
    // logType "AnrufProtokoll" or "ComputerProtokoll"; any other text calls nothing.
    void dbDeleteLogEntries(const QVariantList& entries, const QString& logType);
    void dbClearLog(const QString& logType);
    void dbDeleteEmployeeLog();
    void dbDeleteComputer(int computerID);
    void dbDeletePhoneNumber(int phoneNumberID);
    void dbDeleteScreenSaverSite(int siteID);
    void dbDeletePaymentForm(int paymentFormID);
    void dbDeleteEmployee(int employeeID);
    void dbDeleteStockItem(int stockID);
    void dbDeleteApplication(int applicationID, int computerID);
    // The set forms for the rows a list deletes together: one engine call, one transaction.
    void dbDeletePhoneNumbers(const QVariantList& ids);
    void dbDeleteComputers(const QVariantList& ids);
    void dbDeleteScreenSaverSites(const QVariantList& ids);
    void dbDeleteStockItems(const QVariantList& ids);
    // Programs of the computer `computerID`.
    void dbDeleteApplications(const QVariantList& ids, int computerID);
    void dbDeletePaymentForms(const QVariantList& ids);
    void dbDeleteEmployees(const QVariantList& ids);
    void dbDeleteBalanceDeleteNext();
    void dbAssignAccount(int userID, int accountID);
    bool dbDeleteOrderBatch(const QVariantList& orders, const OrdersChanged& changed);
    void dbDeleteOrder(int orderID);
    void dbDeleteOrderDetail(int orderDetailID);
    // `hand`: the key of the opening that holds the order (OrderOpenings::handOf), empty for none.
    void dbSetDoneFlagOnOrder(int orderID, bool done, const QString& hand, const OrdersChanged& changed);
    // The order's processing: the stock of its done lines, their total and the deletion of its open lines in
    // one write under the key of its detail window (`processing`), so that OK again after a lost answer takes
    // nothing twice and a refusal deletes nothing; `hand` as above. True when it was stored; a failure is shown.
    bool dbProcessOrder(int orderID, const QString& hand, KeyedWrite& processing,
        const QList<OrderLineRef>& doneLines, const QList<int>& openLines, const OrdersChanged& changed);
    // Who a payment is for and who takes it: the order (or account) paid, its customer, the employee at the counter.
    struct PaidBy {
        int employeeID = 0;
        int orderID = 0;
        int userID = 0;
        int accountID = 0;
    };
    // Both store the new payment's ID with ModGlobal::setLastPaymentID. An order's payment is written under the
    // key of its dialog (`payment`), so that OK again after a lost answer finds that dialog's first try and never an
    // earlier dialog's payment of the same order. A failure in mode "PayOrder" calls showCancel, which shows and
    // enables the payment dialog's cancel button.
    bool dbProcessPaymentForOrder(const PaidBy& by, KeyedWrite& payment, double amount, const QString& paymentForm,
        bool specialOffer, const QString& mode, const OrdersChanged& changed,
        const std::function<void()>& showCancel = {});
    // With a top-up that waits for this payment, the payment stores the top-up with it in one transaction (under the
    // top-up's key); else it is booked alone under the dialog's `payment`.
    bool dbProcessPaymentForAccount(const PaidBy& by, KeyedWrite& payment, double amount, const QString& paymentForm,
        bool specialOffer, TopUpInPayment* topUp = nullptr);

    // A save of an editor with the payment it is booked with (none: stored unpaid); the payment's ID, 0 without.
    using TopUpStore = std::function<int(DataAccessInterface&, const std::optional<TopUpPayment>&)>;

    // The account as an editor opens it; none when it cannot be read.
    struct OpenedAccount {
        AccountFields fields;
        double amount = 0;
    };
    std::optional<OpenedAccount> dbGetOpenedAccount(int accountID);

private:
    // How the wrappers call the engine and show its failures (modDataAccessCall.h).
    enum class Fail { Reports, FixedText, Logs, PassesOn };
    enum class Wait { No };

    QString tell(const QString& shown, const QString& cause = {});
    // `whatFailed` leads a failure of the database (no answer, a lock): an engine's refusal says itself what it
    // refused.
    QString show(const std::exception& error, const QString& whatFailed = {});
    // The text shown.
    QString fail(Fail style, const EngineError& error);
    // A list read's failure: a list command that made the read ends once it is reported.
    void failRead(Fail style, const EngineError& e, ReadFailure failure);
    void intoRecordset(ResultTable& rs, Fail style, const Hourglass& hourglass, ReadFailure failure,
        const std::function<void(DataAccessInterface&)>& body);
    template <class F>
    auto handled(Fail style, F&& body) -> std::invoke_result_t<F>;
    template <class F>
    auto call(Fail style, const Hourglass& hourglass, F&& body) -> std::invoke_result_t<F, DataAccessInterface&>;
    template <class F>
    auto call(Fail style, Wait, F&& body) -> std::invoke_result_t<F, DataAccessInterface&>;
    template <class F>
    auto readRecords(Fail style, F&& body, ReadFailure failure = ReadFailure::GivesEmpty)
        -> std::invoke_result_t<F, DataAccessInterface&>;
    template <class F>
    auto readOrTell(const QString& whatFailed, F&& body)
        -> std::optional<std::invoke_result_t<F, DataAccessInterface&>>;
    template <class F>
    std::optional<QStringList> search(const QString& action, F&& body);

    FailureMessages m_messages;
};

// A top-up waiting for its payment, with the key its payment books it under: the editor's save owns it while its
// payment dialog is open. Booked, its store is emptied, so that a second OK books no second top-up.
struct TopUpInPayment {
    modDataAccess::TopUpStore store;
    KeyedWrite write;
};

} // namespace cafe::admin
