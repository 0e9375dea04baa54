#include "admin/core/modDataAccess.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/FailureMessages.h"
#include "admin/core/KeyedWrite.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "common/Prompter.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "platform/EngineError.h"
#include "platform/FailureMessage.h"
#include "platform/ObjectFactory.h"

#include <QtGlobal>

#include <exception>
#include <optional>
#include <memory>
#include <type_traits>
#include <utility>

namespace cafe::admin {

namespace {

// Where the failures are told: the staff's prompter, one message per cause at a time.
std::optional<FailureMessages> g_messages;
Prompter* shownPrompter() { return g_messages ? &g_messages->prompter() : nullptr; }

// After a write to the orders, whether it went through or not: a poll more costs one read.
class OrdersChangedAfter {
public:
    explicit OrdersChangedAfter(const modDataAccess::OrdersChanged& changed) : m_changed(changed) {}
    ~OrdersChangedAfter()
    {
        if (m_changed)
            m_changed();
    }
    OrdersChangedAfter(const OrdersChangedAfter&) = delete;
    OrdersChangedAfter& operator=(const OrdersChangedAfter&) = delete;

private:
    const modDataAccess::OrdersChanged& m_changed;
};

enum class Fail { Reports, FixedText, Logs, PassesOn };
enum class Wait { No };

// The hourglass goes off when the call ends, before any failure is shown.
class HourglassScope {
public:
    explicit HourglassScope(const modDataAccess::Hourglass& hourglass) : m_hourglass(hourglass)
    {
        if (m_hourglass)
            m_hourglass(true);
    }
    ~HourglassScope()
    {
        if (m_hourglass)
            m_hourglass(false);
    }
    HourglassScope(const HourglassScope&) = delete;
    HourglassScope& operator=(const HourglassScope&) = delete;

private:
    const modDataAccess::Hourglass& m_hourglass;
};

QString tell(const QString& shown, const QString& cause = {})
{
    if (g_messages)
        g_messages->tell(shown, modDataAccess::title(), cause);
    return shown;
}

// A failure of the database's own (no answer, a lock, no connection) is one cause wherever it struck; an engine's
// refusal is told by its own text.
QString causeOf(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const EngineError*>(&error); e && e->kind() != FailureKind::Own)
        return QStringLiteral("kind:%1").arg(int(e->kind()));
    return {};
}

// `whatFailed` leads a failure of the database (no answer, a lock): an engine's refusal says itself what it refused.
QString show(const std::exception& error, const QString& whatFailed = {})
{
    const QString cause = causeOf(error);
    return tell(modDataAccess::shownText(error, cause.isEmpty() ? QString() : whatFailed), cause);
}

// What a payment that failed was, before its cause. Without the server's answer it may have been stored: OK again
// books it at most once, under its key.
QString bookingFailedText(const QString& what, const EngineError& error, const QString& button = QStringLiteral("OK"))
{
    if (outcomeUnknown(error.kind()))
        return QStringLiteral("Ob %1 gebucht wurde, ist nicht bekannt; %2 noch einmal bucht sie höchstens einmal.")
            .arg(what, button);
    return QStringLiteral("%1 wurde nicht gebucht.").arg(what.left(1).toUpper() + what.mid(1));
}
QString paymentFailedText(double amount, const EngineError& error)
{
    return bookingFailedText(QStringLiteral("die Zahlung von %1").arg(Regional::currencyText(amount)), error);
}
QString topUpFailedText(double amount, const EngineError& error)
{
    return bookingFailedText(
        QStringLiteral("die Aufladung von %1 mit Ihrer Zahlung").arg(Regional::currencyText(amount)), error);
}

// The text shown.
QString fail(Fail style, const EngineError& error)
{
    switch (style) {
    case Fail::Reports:
        return show(error);
    case Fail::FixedText:
        qWarning("%s", qPrintable(FailureMessage::logText(error)));
        return tell(modDataAccess::unknownErrorText(), causeOf(error));
    case Fail::Logs:
        qWarning("%s", qPrintable(FailureMessage::logText(error)));
        return {};
    case Fail::PassesOn:
        break;
    }
    throw error;
}

// The body's result, or its failure handled in the given style and the empty result.
template <class F>
auto handled(Fail style, F&& body) -> std::invoke_result_t<F>
{
    try {
        return body();
    } catch (const EngineError& e) {
        fail(style, e);
    } catch (const std::exception& e) {
        fail(style, EngineError(440, QString::fromLocal8Bit(e.what()), FailureKind::Internal));
    }
    if constexpr (!std::is_void_v<std::invoke_result_t<F>>)
        return {};
}

// One engine object for one wrapper call: created, used, released, also when the call fails. It runs beside the
// windows (BackgroundCall), which keep painting and show the wait; a server that does not answer holds no window.
template <class F>
auto call(Fail style, const modDataAccess::Hourglass& hourglass, F&& body)
    -> std::invoke_result_t<F, DataAccessInterface&>
{
    using R = std::invoke_result_t<F, DataAccessInterface&>;
    return handled(style, [&]() -> R {
        auto withEngine = [&]() -> R { return body(*ObjectFactory::createDataAccess(modDataAccess::progId())); };
        HourglassScope waiting(hourglass);
        if constexpr (std::is_void_v<R>) {
            BackgroundCall::run(withEngine);
        } else {
            R result{};
            BackgroundCall::run([&] { result = withEngine(); });
            return result;
        }
    });
}

template <class F>
auto call(Fail style, Wait, F&& body) -> std::invoke_result_t<F, DataAccessInterface&>
{
    return call(style, modDataAccess::Hourglass(), std::forward<F>(body));
}

QString path() { return ModGlobal::getDataBasePath(); }
int level() { return ModGlobal::getLoggedInSecurityLevel(); }

using ReadFailure = modDataAccess::ReadFailure;

// A list read's failure: a list command that made the read ends once it is reported.
void failRead(Fail style, const EngineError& e, ReadFailure failure)
{
    const QString shown = fail(style, e);
    if (failure == ReadFailure::EndsCommand)
        throw modDataAccess::ReadShown(shown);
}

void intoRecordset(ResultTable& rs, Fail style, const modDataAccess::Hourglass& hourglass, ReadFailure failure,
    const std::function<void(DataAccessInterface&)>& body)
{
    try {
        call(Fail::PassesOn, hourglass, body);
    } catch (const EngineError& e) {
        rs = ResultTable(); // a failed read leaves nothing behind
        failRead(style, e, failure);
    }
}

template <class F>
auto readRecords(Fail style, F&& body, ReadFailure failure = ReadFailure::GivesEmpty)
    -> std::invoke_result_t<F, DataAccessInterface&>
{
    try {
        return call(Fail::PassesOn, Wait::No, std::forward<F>(body));
    } catch (const EngineError& e) {
        failRead(style, e, failure);
    }
    return {};
}

} // namespace

void modDataAccess::setPrompter(Prompter* prompter)
{
    if (prompter == shownPrompter())
        return;
    g_messages.reset();
    if (prompter)
        g_messages.emplace(*prompter);
}

Prompter* modDataAccess::prompter() { return shownPrompter(); }

QString modDataAccess::shownText(const std::exception& error, const QString& whatFailed)
{
    qWarning("%s", qPrintable(FailureMessage::logText(error)));
    return FailureMessage::of(error, whatFailed);
}

QString modDataAccess::unpaidTopUpFailedText(double amount, const std::exception& error, const QString& button)
{
    const auto* e = dynamic_cast<const EngineError*>(&error);
    if (!e || causeOf(*e).isEmpty())
        return shownText(error);
    return shownText(
        error, bookingFailedText(QStringLiteral("die Aufladung von %1").arg(Regional::currencyText(amount)), *e, button));
}

void modDataAccess::tellFailure(const std::exception& error, const QString& whatFailed)
{
    show(error, whatFailed);
}


void modDataAccess::createRecordset(ResultTable& recordset) { recordset = ResultTable(); }
void modDataAccess::closeRecordset(ResultTable& recordset) { recordset = ResultTable(); }

// ---- without a level

bool modDataAccess::dbHasAdministrator()
{
    return call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) { return e.hasAdministrator(path()); });
}

bool modDataAccess::dbComparePassWord(const QString& userName, const QString& password)
{
    return call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) { return e.comparePassWord(path(), userName, password); });
}

int modDataAccess::dbGetEmployeeID(const QString& userName, const QString& password)
{
    return call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) { return e.getEmployeeID(path(), userName, password); });
}

int modDataAccess::dbGetSecurityLevel(int employeeID)
{
    return call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) { return e.getSecurityLevel(path(), employeeID); });
}

void modDataAccess::dbGetCafeNetworkInfo(QString& cafeID, QString& cafeLongName)
{
    call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) { e.getCafeNetworkInfo(path(), cafeID, cafeLongName); });
}

void modDataAccess::dbSetEmployeeLogDateStart(int employeeID, const QString& dateStart)
{
    // An entry this counter left open was ended by a kill: its end is unknown, so it ends at its start (0 hours),
    // which the work-time log shows apart from a real end.
    const QStringList left = AdminSettings::readOpenWorkTime().split(QLatin1Char(';'));
    if (left.size() == 2) {
        call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
            e.setEmployeeLogDateEnd(path(), left[0].toInt(), left[1], left[1]);
        });
    }
    // Kept before the entry is written, in a form that reads the same in every locale (the next start may run in
    // another): an entry stored though its answer was lost is ended by the next start as a killed one is.
    bool ok = false;
    const QDateTime start = Regional::parseDateTime(dateStart, &ok);
    AdminSettings::writeOpenWorkTime(
        QString::number(employeeID) + QLatin1Char(';') + (ok ? start.toString(Qt::ISODate) : dateStart));
    call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) { e.setEmployeeLogDateStart(path(), employeeID, dateStart); });
}

void modDataAccess::dbSetEmployeeLogDateEnd(int employeeID, const QString& dateStart, const QString& dateEnd)
{
    call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
        e.setEmployeeLogDateEnd(path(), employeeID, dateStart, dateEnd);
    });
    AdminSettings::writeOpenWorkTime(QString());
}

double modDataAccess::dbGetMinRate()
{
    return call(Fail::FixedText, Wait::No, [&](DataAccessInterface& e) { return e.getMinRate(path()) * 60; });
}

double modDataAccess::dbGetMaxRate()
{
    return call(Fail::FixedText, Wait::No, [&](DataAccessInterface& e) { return e.getMaxRate(path()) * 60; });
}

double modDataAccess::dbGetCurrentRate()
{
    return call(Fail::FixedText, Wait::No, [&](DataAccessInterface& e) { return e.getCurrentRate(path()) * 60; });
}

double modDataAccess::dbGetTouristMinimumAmount()
{
    return call(Fail::FixedText, Wait::No, [&](DataAccessInterface& e) { return e.getTouristMinimumAmount(path()); });
}

QString modDataAccess::dbGetDynamicMode()
{
    return call(Fail::FixedText, Wait::No, [&](DataAccessInterface& e) { return e.getDynamicMode(path()); });
}

int modDataAccess::dbGetWaitForRecalc()
{
    return call(Fail::FixedText, Wait::No, [&](DataAccessInterface& e) { return e.getWaitForRecalc(path()); });
}

namespace {

// A read whose value a window would show or store: its failure is shown once, by what failed, and gives none.
template <class F>
auto readOrTell(const QString& whatFailed, F&& body) -> std::optional<std::invoke_result_t<F, DataAccessInterface&>>
{
    try {
        return call(Fail::PassesOn, Wait::No, std::forward<F>(body));
    } catch (const EngineError& e) {
        show(e, whatFailed);
    }
    return std::nullopt;
}

} // namespace

QString modDataAccess::rateSettingsUnreadText()
{
    return QStringLiteral("Die Stundensätze konnten nicht gelesen werden.");
}

std::optional<modDataAccess::RateSettings> modDataAccess::dbReadRateSettings()
{
    return readOrTell(rateSettingsUnreadText(), [&](DataAccessInterface& e) {
        RateSettings r;
        r.minRate = e.getMinRate(path()) * 60;
        r.maxRate = e.getMaxRate(path()) * 60;
        r.currentRate = e.getCurrentRate(path()) * 60;
        r.touristMinimum = e.getTouristMinimumAmount(path());
        r.waitForRecalcMs = e.getWaitForRecalc(path());
        r.dynamicMode = e.getDynamicMode(path());
        return r;
    });
}

std::optional<modDataAccess::RateSettings> modDataAccess::dbReadCafeRates()
{
    return readOrTell(rateSettingsUnreadText(), [&](DataAccessInterface& e) {
        RateSettings r;
        r.minRate = e.getMinRate(path()) * 60;
        r.maxRate = e.getMaxRate(path()) * 60;
        r.currentRate = e.getCurrentRate(path()) * 60;
        return r;
    });
}

QString modDataAccess::touristMinimumUnreadText()
{
    return QStringLiteral("Der Mindestbetrag für Tourist Accounts konnte nicht gelesen werden.");
}

std::optional<double> modDataAccess::dbReadTouristMinimumAmount()
{
    return readOrTell(touristMinimumUnreadText(),
        [&](DataAccessInterface& e) { return e.getTouristMinimumAmount(path()); });
}

int modDataAccess::dbCountUsersLoggedIn()
{
    return call(Fail::Reports, Wait::No, [&](DataAccessInterface& e) { return e.countUsersLoggedIn(path()); });
}

namespace {

// A search reads only what the employee may read; refused or failed, it hands the grid nothing.
template <class F>
std::optional<QStringList> search(const QString& action, F&& body)
{
    bool read = false;
    // On the worker, as the lists: a search over many rows must not stall the window.
    QStringList found = call(
        Fail::Reports, Wait::No,
        [&](DataAccessInterface& e) {
            // The permission object is made where the wrapper makes its engine.
            modGeneral::requireAction(*ObjectFactory::createSecurity(modGeneral::securityProgId()), action);
            QStringList records = body(e);
            read = true;
            return records;
        });
    if (!read)
        return std::nullopt;
    return found;
}

} // namespace

std::optional<QStringList> modDataAccess::dbSearchUsers(const QString& lastName, const QString& firstName)
{
    return search(QStringLiteral("ReadUser"),
        [&](DataAccessInterface& e) { return e.getUserByFirstAndLastName(path(), lastName, firstName); });
}

std::optional<QStringList> modDataAccess::dbSearchEmployees(const QString& lastName, const QString& firstName)
{
    return search(QStringLiteral("ReadEmployee"),
        [&](DataAccessInterface& e) { return e.getEmployeesByFirstAndLastName(path(), lastName, firstName); });
}

std::optional<QStringList> modDataAccess::dbSearchComputers(const QString& computerName)
{
    return search(QStringLiteral("ReadComputer"),
        [&](DataAccessInterface& e) { return e.getComputersByComputerName(path(), computerName); });
}

std::optional<QStringList> modDataAccess::dbSearchPhoneNumbers(const QString& prefix, const QString& destination)
{
    return search(QStringLiteral("ReadPhoneNumber"),
        [&](DataAccessInterface& e) { return e.searchPhoneInfo(path(), prefix, destination); });
}

std::optional<QStringList> modDataAccess::dbSearchAccounts(const QString& userName)
{
    return search(QStringLiteral("ReadAccount"),
        [&](DataAccessInterface& e) { return e.getAccountByUserName(path(), userName); });
}

// ---- open-order poll and recordsets

namespace {

int openOrderCount(DataAccessInterface& e, const QString& path, int level)
{
    ResultTable orders;
    e.getOpenOrders(path, level, orders);
    return orders.rowCount();
}

bool showOpenOrderCount(int count, QString& txtQueue)
{
    txtQueue = QStringLiteral("Offen: ") + QString::number(count);
    return count != 0;
}

} // namespace

bool modDataAccess::checkOpenOrders(QString& txtQueue)
{
    bool read = false;
    const bool waiting = call(Fail::Reports, Wait::No, [&](DataAccessInterface& e) {
        const bool any = showOpenOrderCount(openOrderCount(e, path(), level()), txtQueue);
        read = true;
        return any;
    });
    if (!read)
        txtQueue = unknownOpenOrdersText();
    return waiting;
}

void modDataAccess::checkOpenOrders(
    QObject* context, QString& txtQueue, std::function<void(std::optional<bool>)> done, bool quiet)
{
    // The worker writes the count before the answer is posted; only the main thread reads it then.
    auto count = std::make_shared<int>(0);
    BackgroundCall::start(
        context,
        [count, path = path(), level = level()] {
            *count = openOrderCount(*ObjectFactory::createDataAccess(progId()), path, level);
        },
        [count, &txtQueue, done = std::move(done), quiet](const std::exception_ptr& failure) {
            bool read = false;
            // A retry of a failure the staff were told of logs its own instead of opening one more box.
            const bool waiting = handled(quiet ? Fail::Logs : Fail::Reports, [&] {
                if (failure)
                    std::rethrow_exception(failure);
                read = true;
                return showOpenOrderCount(*count, txtQueue);
            });
            // A count that could not be read is shown as unknown, never as the last one or the 0 of the start.
            if (!read)
                txtQueue = unknownOpenOrdersText();
            done(read ? std::optional<bool>(waiting) : std::nullopt);
        });
}

void modDataAccess::readCafeLoad(QObject* context, std::function<void(const CafeLoad&)> done)
{
    auto read = std::make_shared<CafeLoad>();
    auto rateFailure = std::make_shared<std::exception_ptr>();
    BackgroundCall::start(
        context,
        [read, rateFailure, path = path()] {
            auto e = ObjectFactory::createDataAccess(progId());
            read->loggedIn = e->countUsersLoggedIn(path);
            // The same server: its rate is asked only once it answered the count.
            try {
                read->rate = e->getCurrentRate(path) * 60;
            } catch (...) {
                *rateFailure = std::current_exception();
                return;
            }
            try {
                read->rateDisplay = e->createRateDisplay(path);
            } catch (const std::exception&) {
            }
        },
        [read, rateFailure, done = std::move(done)](const std::exception_ptr& failure) {
            if (failure)
                handled(Fail::Reports, [&] { std::rethrow_exception(failure); });
            else if (*rateFailure)
                handled(Fail::FixedText, [&] { std::rethrow_exception(*rateFailure); });
            done(*read);
        });
}

#define CAFE_RECORDSET(Wrapper, style, ...)                                                                \
    void modDataAccess::Wrapper(ResultTable& rs, ReadFailure failure)                                      \
    {                                                                                                      \
        intoRecordset(rs, Fail::style, Hourglass(), failure, [&](DataAccessInterface& e) { __VA_ARGS__; });\
    }
#define CAFE_LONG_LIST(Wrapper, style, ...)                                                                \
    void modDataAccess::Wrapper(ResultTable& rs, const Hourglass& hourglass, ReadFailure failure)          \
    {                                                                                                      \
        intoRecordset(rs, Fail::style, hourglass, failure, [&](DataAccessInterface& e) { __VA_ARGS__; });  \
    }

CAFE_RECORDSET(dbGetOpenOrders, FixedText, e.getOpenOrders(path(), level(), rs))
CAFE_RECORDSET(dbGetAllOrders, FixedText, e.getAllOrders(path(), level(), rs))
void modDataAccess::dbGetNotPayedOrders(ResultTable& rs, int userID, ReadFailure failure)
{
    intoRecordset(rs, Fail::FixedText, Hourglass(), failure,
        [&](DataAccessInterface& e) { e.getNotPayedOrders(path(), level(), userID, rs); });
}

std::optional<bool> modDataAccess::dbIsOrderPayable(int orderID)
{
    ResultTable unpaid;
    try {
        call(Fail::PassesOn, Wait::No,
            [&](DataAccessInterface& e) { e.getNotPayedOrders(path(), level(), 0, unpaid); });
    } catch (const EngineError& e) {
        show(e);
        return std::nullopt;
    }
    const int id = unpaid.columnIndex(QStringLiteral("ID"));
    for (int row = 0; row < unpaid.rowCount(); ++row)
        if (unpaid.value(row, id).toInt() == orderID)
            return true;
    return false;
}

CAFE_LONG_LIST(dbGetAllAccounts, Reports, e.getAccounts(path(), level(), rs, 0))
CAFE_LONG_LIST(dbGetFreeAccounts, PassesOn, e.getAccounts(path(), level(), rs, 1))
CAFE_LONG_LIST(dbGetLoggedInAccounts, Reports, e.getAccounts(path(), level(), rs, 3, true))
CAFE_LONG_LIST(dbGetExpiredGuestAccounts, PassesOn, e.getAccounts(path(), level(), rs, 4))
CAFE_LONG_LIST(dbGetExpiredCustomerAccounts, PassesOn, e.getAccounts(path(), level(), rs, 5))
CAFE_LONG_LIST(dbGetCustomerAccounts, PassesOn, e.getAccounts(path(), level(), rs, 6))
CAFE_LONG_LIST(dbGetBalanceAccounts, PassesOn, e.getAccounts(path(), level(), rs, 7))
CAFE_LONG_LIST(dbGetIpCallLog, Reports, e.getIPCallLog(path(), level(), rs))
CAFE_LONG_LIST(dbGetComputerLog, Reports, e.getComputerLog(path(), level(), rs))
CAFE_RECORDSET(dbGetUsers, Reports, e.getUsers(path(), level(), rs))
CAFE_RECORDSET(dbGetBalanceUsers, Reports, e.getBalanceUsers(path(), level(), rs))
CAFE_RECORDSET(dbGetUsersWithNoAccount, Reports, e.getUsersWithNoAccount(path(), level(), rs))

#undef CAFE_RECORDSET
#undef CAFE_LONG_LIST

// ---- record strings, level second

#define CAFE_RECORDS(Type, Wrapper, style, ...)                                                            \
    Type modDataAccess::Wrapper()                                                                          \
    {                                                                                                      \
        return readRecords(Fail::style, [&](DataAccessInterface& e) { return __VA_ARGS__; });            \
    }
#define CAFE_RECORDS_OF(Wrapper, style, Params, ...)                                                       \
    QStringList modDataAccess::Wrapper Params                                                              \
    {                                                                                                      \
        return readRecords(Fail::style, [&](DataAccessInterface& e) { return __VA_ARGS__; });            \
    }

CAFE_RECORDS_OF(dbGetUserByID, PassesOn, (int userID),
    e.getUserByID(path(), level(), userID))
QStringList modDataAccess::dbGetFoundUser(int userID, ReadFailure failure)
{
    return readRecords(
        Fail::Reports, [&](DataAccessInterface& e) { return e.getUserByID(path(), level(), userID); }, failure);
}
CAFE_RECORDS_OF(dbGetEmployeeByID, PassesOn, (int employeeID),
    e.getEmployeeByID(path(), level(), employeeID))
CAFE_RECORDS_OF(dbGetAccountByID, PassesOn, (int accountID),
    e.getAccountByID(path(), level(), accountID))
CAFE_RECORDS_OF(dbGetTouristAccountByID, PassesOn, (int accountID),
    e.getTouristAccountByID(path(), level(), accountID))
CAFE_RECORDS_OF(dbGetApplication, PassesOn, (int applicationID, int computerID),
    e.getApplication(path(), level(), applicationID, computerID))
CAFE_RECORDS_OF(dbGetComputerByID, PassesOn, (int computerID),
    e.getComputerByID(path(), level(), computerID))
CAFE_RECORDS_OF(dbGetPhoneNumberByID, PassesOn, (int phoneNumberID),
    e.getPhoneNumberByID(path(), level(), phoneNumberID))
CAFE_RECORDS_OF(dbGetScreenSaverSiteByID, PassesOn, (int siteID),
    e.getScreenSaverSiteByID(path(), level(), siteID))
CAFE_RECORDS_OF(dbGetStockByID, PassesOn, (int stockID),
    e.getStockByID(path(), level(), stockID))
CAFE_RECORDS_OF(dbGetPaymentFormByID, PassesOn, (int paymentFormID),
    e.getPaymentFormByID(path(), level(), paymentFormID))
QStringList modDataAccess::dbGetOrderDetailByOrderID(int order, OrderOpenings& openings)
{
    const QString key = openings.keyFor(order);
    openings.opening(order);
    const QStringList lines = readRecords(
        Fail::PassesOn, [&](DataAccessInterface& e) { return e.getOrderDetailByOrderID(path(), level(), order, key); });
    openings.read(order);
    return lines;
}
CAFE_RECORDS_OF(dbViewOrderDetailByOrderID, PassesOn, (int orderID),
    e.viewOrderDetailByOrderID(path(), level(), orderID))
CAFE_RECORDS_OF(dbGetEmployeeLog, PassesOn, (int employeeID),
    e.getEmployeeLog(path(), level(), employeeID))
CAFE_RECORDS(QStringList, dbGetEmployees, PassesOn, e.getEmployees(path(), level()))
CAFE_RECORDS(QStringList, dbGetCafeInformation, Reports, e.getCafeInformation(path(), level()))
CAFE_RECORDS(QStringList, dbGetReportingPackages, PassesOn, e.getReportingPackages(path(), level()))
CAFE_RECORDS(QStringList, dbGetComputers, PassesOn, e.GetComputers(path(), level()))
CAFE_RECORDS(QStringList, dbGetPhoneNumbers, PassesOn, e.getPhoneNumbers(path(), level()))
CAFE_RECORDS(QStringList, dbGetScreenSaverSites, PassesOn, e.getScreenSaverSites(path(), level()))
CAFE_RECORDS_OF(dbGetApplications, PassesOn, (int computerID),
    e.getApplications(path(), level(), computerID))
CAFE_RECORDS(QStringList, dbGetSpecialOffer, PassesOn, e.getSpecialOffer(path(), level()))
CAFE_RECORDS(QString, dbGetClientConfig, PassesOn, e.getClientConfig(path(), level()))
CAFE_RECORDS_OF(dbGetPaymentsForUser, PassesOn, (int userID),
    e.getPaymentsForUser(path(), level(), userID))
CAFE_RECORDS_OF(dbGetPaymentsForEmployee, PassesOn, (int employeeID),
    e.getPaymentsForEmployee(path(), level(), employeeID))
CAFE_RECORDS(QStringList, dbGetStocks, PassesOn, e.getStocks(path(), level()))
CAFE_RECORDS(QStringList, dbGetProgressiveRate, PassesOn, e.getProgressiveRate(path(), level()))
CAFE_RECORDS(QStringList, dbGetPaymentForms, PassesOn, e.getPaymentForms(path(), level()))

#undef CAFE_RECORDS
#undef CAFE_RECORDS_OF

std::optional<QStringList> modDataAccess::dbReadCafeInformation()
{
    bool read = false;
    QStringList records = call(Fail::Reports, Wait::No, [&](DataAccessInterface& e) {
        QStringList r = e.getCafeInformation(path(), level());
        read = true;
        return r;
    });
    if (!read)
        return std::nullopt;
    return records;
}

QStringList modDataAccess::dbGetLastAccountPayments(int count)
{
    return call(Fail::PassesOn, Wait::No,
        [&](DataAccessInterface& e) { return e.getLastAccountPayments(path(), level(), count); });
}

QStringList modDataAccess::dbGetLastOrderPayments(int count)
{
    return call(Fail::PassesOn, Wait::No,
        [&](DataAccessInterface& e) { return e.getLastOrderPayments(path(), level(), count); });
}

// ---- log-outs, level second

void modDataAccess::dbUpdateUserLogout(int userID)
{
    call(Fail::Reports, Wait::No,
        [&](DataAccessInterface& e) { e.updateUserLogOut(path(), level(), userID); });
}

void modDataAccess::dbLogoutAccounts(int accountID, const QVariantList* accounts)
{
    call(Fail::Reports, Wait::No, [&](DataAccessInterface& e) {
        if (accounts)
            e.updateAccountLogOutBatch(path(), level(), *accounts);
        else
            e.updateAccountLogOut(path(), level(), accountID);
        e.setCafeRate(path());
    });
}

void modDataAccess::dbSetCafeRate()
{
    call(Fail::Reports, Wait::No, [&](DataAccessInterface& e) { e.setCafeRate(path()); });
}

// ---- writes, level first

void modDataAccess::dbDeleteUsers(int userID, const QVariantList* users, bool flagDelete)
{
    call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
        if (users)
            e.deleteUserBatchAs(level(), path(), *users, flagDelete);
        else
            e.deleteUserAs(level(), path(), userID, flagDelete);
    });
}

void modDataAccess::dbDeleteAccounts(int accountID, bool flagDelete, const QVariantList* accounts)
{
    call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
        if (accounts)
            e.deleteAccountBatchAs(level(), path(), *accounts, flagDelete);
        else
            e.deleteAccountAs(level(), path(), accountID, flagDelete);
    });
}

void modDataAccess::dbDeleteLogEntries(const QVariantList& entries, const QString& logType)
{
    const bool callLog = logType == QLatin1String("AnrufProtokoll");
    if (!callLog && logType != QLatin1String("ComputerProtokoll"))
        return;
    call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
        if (callLog)
            e.deleteIpCallLogBatchAs(level(), path(), entries);
        else
            e.deleteComputerLogBatchAs(level(), path(), entries);
    });
}

void modDataAccess::dbClearLog(const QString& logType)
{
    int type = -1;
    if (logType == QLatin1String("AnrufProtokoll"))
        type = 2;
    else if (logType == QLatin1String("ComputerProtokoll"))
        type = 0;
    else
        return;
    call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) { e.ClearLog(level(), path(), type); });
}

#define CAFE_WRITE(Wrapper, style, ...)                                                                    \
    void modDataAccess::Wrapper()                                                                          \
    {                                                                                                      \
        call(Fail::style, Wait::No, [&](DataAccessInterface& e) { __VA_ARGS__; });         \
    }
#define CAFE_WRITE_OF(Wrapper, style, Params, ...)                                                         \
    void modDataAccess::Wrapper Params                                                                     \
    {                                                                                                      \
        call(Fail::style, Wait::No, [&](DataAccessInterface& e) { __VA_ARGS__; });                         \
    }

CAFE_WRITE(dbDeleteEmployeeLog, PassesOn, e.deleteEmployeeLogAs(level(), path()))
CAFE_WRITE_OF(dbDeleteComputer, PassesOn, (int computerID),
    e.deleteComputerAs(level(), path(), computerID))
CAFE_WRITE_OF(dbDeletePhoneNumber, PassesOn, (int phoneNumberID),
    e.deletePhoneNumberAs(level(), path(), phoneNumberID))
CAFE_WRITE_OF(dbDeleteScreenSaverSite, PassesOn, (int siteID),
    e.deleteScreenSaverSiteAs(level(), path(), siteID))
CAFE_WRITE_OF(dbDeletePaymentForm, PassesOn, (int paymentFormID),
    e.deletePaymentFormAs(level(), path(), paymentFormID))
CAFE_WRITE_OF(dbDeleteEmployee, PassesOn, (int employeeID),
    e.deleteEmployeeAs(level(), path(), employeeID))
CAFE_WRITE_OF(dbDeleteStockItem, PassesOn, (int stockID),
    e.deleteStockItemAs(level(), path(), stockID))
CAFE_WRITE_OF(dbDeleteApplication, PassesOn, (int applicationID, int computerID),
    e.deleteApplicationAs(level(), path(), applicationID, computerID))
CAFE_WRITE(dbDeleteBalanceDeleteNext, PassesOn, e.deleteBalanceDeleteNext(level(), path()))

#define CAFE_WRITE_SET(Wrapper, ...)                                                                       \
    void modDataAccess::Wrapper(const QVariantList& ids)                                                   \
    {                                                                                                      \
        call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) { __VA_ARGS__; });      \
    }

CAFE_WRITE_SET(dbDeletePhoneNumbers, e.deletePhoneNumberBatchAs(level(), path(), ids))
CAFE_WRITE_SET(dbDeleteComputers, e.deleteComputerBatchAs(level(), path(), ids))
CAFE_WRITE_SET(dbDeleteScreenSaverSites, e.deleteScreenSaverSiteBatchAs(level(), path(), ids))
CAFE_WRITE_SET(dbDeleteStockItems, e.deleteStockItemBatchAs(level(), path(), ids))
CAFE_WRITE_SET(dbDeletePaymentForms, e.deletePaymentFormBatchAs(level(), path(), ids))
CAFE_WRITE_SET(dbDeleteEmployees, e.deleteEmployeeBatchAs(level(), path(), ids))

#undef CAFE_WRITE_SET

void modDataAccess::dbDeleteApplications(const QVariantList& ids, int computerID)
{
    call(Fail::PassesOn, Wait::No,
        [&](DataAccessInterface& e) { e.deleteApplicationBatchAs(level(), path(), ids, computerID); });
}
CAFE_WRITE_OF(dbAssignAccount, PassesOn, (int userID, int accountID),
    e.assignAccount(level(), path(), userID, accountID))
CAFE_WRITE_OF(dbDeleteOrder, Reports, (int orderID),
    e.deleteOrderAs(level(), path(), orderID))
CAFE_WRITE_OF(dbDeleteOrderDetail, Reports, (int orderDetailID),
    e.deleteOrderDetailAS(level(), path(), orderDetailID))

#undef CAFE_WRITE
#undef CAFE_WRITE_OF

bool modDataAccess::dbProcessOrder(int order, const QString& hand, KeyedWrite& processing,
    const QList<OrderLineRef>& doneLines, const QList<int>& openLines, const OrdersChanged& changed)
{
    const OrdersChangedAfter told(changed);
    TellsAfterCall tells(shownPrompter());
    return call(Fail::Reports, Wait::No, [&](DataAccessInterface& e) {
        processing.run(e, &tells,
            [&] {
                return e.processOrderAs(level(), path(), order, doneLines, openLines, processing.key(), hand);
            });
        return true;
    });
}

bool modDataAccess::dbDeleteOrderBatch(const QVariantList& orders, const OrdersChanged& changed)
{
    const OrdersChangedAfter told(changed);
    return call(Fail::Reports, Wait::No, [&](DataAccessInterface& e) {
        e.deleteOrderBatchAs(level(), path(), orders);
        return true;
    });
}

void modDataAccess::dbSetDoneFlagOnOrder(int orderID, bool done, const QString& hand, const OrdersChanged& changed)
{
    const OrdersChangedAfter told(changed);
    call(Fail::Reports, Wait::No,
        [&](DataAccessInterface& e) { e.setDoneFlagOnOrder(level(), path(), orderID, done, hand); });
}

bool modDataAccess::dbProcessPaymentForOrder(const PaidBy& by, KeyedWrite& payment, double amount,
    const QString& paymentForm, bool specialOffer, const QString& mode, const OrdersChanged& changed,
    const std::function<void()>& showCancel)
{
    const OrdersChangedAfter told(changed);
    TellsAfterCall tells(shownPrompter());
    try {
        return call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
            ModGlobal::setLastPaymentID(payment.run(e, &tells, [&] {
                return e.processPaymentForOrder(level(), path(), by.orderID, by.userID, by.employeeID, paymentForm,
                    amount, specialOffer, payment.key());
            }));
            return true;
        });
    } catch (const EngineError& e) {
        tells.tellNow();
        show(e, paymentFailedText(amount, e));
        if (mode == QLatin1String("PayOrder") && showCancel)
            showCancel();
        return false;
    }
}

bool modDataAccess::dbProcessPaymentForAccount(
    const PaidBy& by, KeyedWrite& payment, double amount, const QString& paymentForm, bool specialOffer, TopUpInPayment* topUp)
{
    TellsAfterCall tells(shownPrompter());
    const bool withTopUp = topUp && topUp->store;
    try {
        return call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
            const int employee = by.employeeID;
            if (const TopUpStore store = withTopUp ? topUp->store : TopUpStore()) {
                TopUpInPayment& pending = *topUp;
                // The payment dialog's values are what the top-up books.
                pending.write.setFreeze(payment.freeze());
                ModGlobal::setLastPaymentID(pending.write.run(e, &tells, [&] {
                    return store(e, TopUpPayment{employee, paymentForm, amount, specialOffer, pending.write.key()});
                }));
                // Booked: a second OK of the dialog books no second top-up.
                pending.store = {};
                return true;
            }
            ModGlobal::setLastPaymentID(payment.run(e, &tells, [&] {
                return e.processPaymentForAccount(level(), path(), by.accountID, employee,
                    paymentForm, amount, specialOffer, payment.key());
            }));
            return true;
        });
    } catch (const EngineError& e) {
        tells.tellNow();
        // What failed, not the server's words alone: the top-up with its payment, or the payment.
        show(e, withTopUp ? topUpFailedText(amount, e) : paymentFailedText(amount, e));
        return false;
    }
}

std::optional<modDataAccess::OpenedAccount> modDataAccess::dbGetOpenedAccount(int accountID)
{
    try {
        const QStringList records = call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
            return e.getAccountByID(path(), level(), accountID);
        });
        if (records.isEmpty())
            return std::nullopt;
        const QStringList f = RecordString::split(records.first());
        if (f.size() < 18)
            return std::nullopt;
        bool amountOk = false;
        bool rateOk = false;
        const double amount = Regional::parseNumber(f.at(9), &amountOk);
        const double rate = Regional::parseNumber(f.at(17), &rateOk);
        if (!amountOk || !rateOk)
            return std::nullopt;
        return OpenedAccount{AccountFields{f.at(5), f.at(8), rate, Regional::parseBool(f.at(11)), f.at(14),
                                 Regional::parseBool(f.at(15)), Regional::parseBool(f.at(16)), f.at(13), amount},
            amount};
    } catch (const EngineError&) {
        return std::nullopt;
    }
}

} // namespace cafe::admin
