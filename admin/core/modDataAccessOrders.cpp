/*
 * Passes the admin screens' order, load and payment requests to the engine and turns its failures
 * into something a caller can act on: false, an empty optional, a message or a passed-on
 * exception. Foreground requests run through call, readRecords or intoRecordset, whose Fail value
 * picks the treatment of a failure. The two background reads make an engine object of their own on
 * the worker and treat the failure in the completion handler. Writes that take an OrdersChanged
 * callback fire it when they are left, on success and failure alike. The processing of an order
 * and both payments send the engine the key of a KeyedWrite the caller owns.
 */
#include "admin/core/modDataAccess.h"

#include "admin/core/modDataAccessCall.h"
#include "common/RecordString.h"
#include "common/Regional.h"

#include <memory>
#include <optional>

// The orders (the open-order poll, their reads and writes), the cafe's load, and the payments.
namespace cafe::admin {

using namespace dataAccessCall;

namespace {

// After a write to the orders, whether it went through or not: a poll more costs one read.
class OrdersChangedAfter {
public:
    // Keeps a reference, not a copy, so the callback has to outlive the guard; the functions below
    // pass their own parameter.
    explicit OrdersChangedAfter(const modDataAccess::OrdersChanged& changed) : m_changed(changed) {}
    ~OrdersChangedAfter()
    {
        // An empty callback is allowed, since calling an empty std::function would throw. The
        // callback itself must not throw either: an exception leaving a destructor ends the
        // program.
        if (m_changed)
            m_changed();
    }
    // A copy would fire the callback a second time.
    OrdersChangedAfter(const OrdersChangedAfter&) = delete;
    OrdersChangedAfter& operator=(const OrdersChangedAfter&) = delete;

private:
    const modDataAccess::OrdersChanged& m_changed;
};

QString paymentFailedText(double amount, const EngineError& error)
{
    return bookingFailedText(QStringLiteral("die Zahlung von %1").arg(Regional::currencyText(amount)), error);
}
QString topUpFailedText(double amount, const EngineError& error)
{
    return bookingFailedText(
        QStringLiteral("die Aufladung von %1 mit Ihrer Zahlung").arg(Regional::currencyText(amount)), error);
}

// Counts by reading the whole open list. Path and level come in as arguments because this also
// runs on the worker, which is given values taken beforehand.
int openOrderCount(DataAccessInterface& e, const QString& path, int level)
{
    ResultTable orders;
    e.getOpenOrders(path, level, orders);
    return orders.rowCount();
}

// Three orders give "Offen: 3" and true; none gives "Offen: 0" and false.
bool showOpenOrderCount(int count, QString& txtQueue)
{
    txtQueue = QStringLiteral("Offen: ") + QString::number(count);
    return count != 0;
}

} // namespace

bool modDataAccess::checkOpenOrders(QString& txtQueue)
{
    // Becomes true only after the count has been read and its text written, so a throw in between
    // leaves it false and the text ends as unknown.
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

// Path and level are copied before the worker starts, but txtQueue is captured by reference and
// has to live until done has been called.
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
        [this, count, &txtQueue, done = std::move(done), quiet](const std::exception_ptr& failure) {
            bool read = false;
            // A retry of a failure the staff were told of logs its own instead of opening one more box.
            const bool waiting = handled(quiet ? Fail::Logs : Fail::Reports, [&] {
                // Thrown again here so that handled sees the worker's failure as if the engine
                // call had been made in this place.
                if (failure)
                    std::rethrow_exception(failure);
                read = true;
                return showOpenOrderCount(*count, txtQueue);
            });
            // A count that could not be read is shown as unknown, never as the last one or the 0 of the start.
            if (!read)
                txtQueue = unknownOpenOrdersText();
            // Three orders pass true, none passes an optional that holds false, and a failed read
            // passes an empty one. Test has_value before the bool, or "none" and "unknown" become
            // the same.
            done(read ? std::optional<bool>(waiting) : std::nullopt);
        });
}

// The worker fills one shared CafeLoad step by step. After a failure done still gets it, with the
// fields not reached at their initial values.
void modDataAccess::readCafeLoad(QObject* context, std::function<void(const CafeLoad&)> done)
{
    auto read = std::make_shared<CafeLoad>();
    // Holds a null exception_ptr until the rate read fails. Kept apart from the handler's failure
    // argument because the count is valid by then and the message is treated differently.
    auto rateFailure = std::make_shared<std::exception_ptr>();
    BackgroundCall::start(
        context,
        [read, rateFailure, path = path()] {
            auto e = ObjectFactory::createDataAccess(progId());
            read->loggedIn = e->countUsersLoggedIn(path);
            // The same server: its rate is asked only once it answered the count.
            try {
                // Scaled by 60: an engine value of 0.05 is stored as 3.
                read->rate = e->getCurrentRate(path) * 60;
            } catch (...) {
                *rateFailure = std::current_exception();
                // Leaves the worker normally, with the count kept and the display not asked for.
                return;
            }
            try {
                // A failure here is dropped without a message; count and rate are still delivered.
                read->rateDisplay = e->createRateDisplay(path);
            } catch (const std::exception&) {
            }
        },
        [this, read, rateFailure, done = std::move(done)](const std::exception_ptr& failure) {
            if (failure)
                handled(Fail::Reports, [&] { std::rethrow_exception(failure); });
            else if (*rateFailure)
                handled(Fail::FixedText, [&] { std::rethrow_exception(*rateFailure); });
            done(*read);
        });
}

// The three recordset reads share this form and differ in the engine call. The empty Hourglass
// passes no pointer switch, and failure lets the caller choose whether a failed read also ends its
// command.
void modDataAccess::dbGetOpenOrders(ResultTable& rs, ReadFailure failure)
{
    intoRecordset(rs, Fail::FixedText, Hourglass(), failure,
        [&](DataAccessInterface& e) { e.getOpenOrders(path(), level(), rs); });
}

void modDataAccess::dbGetAllOrders(ResultTable& rs, ReadFailure failure)
{
    intoRecordset(rs, Fail::FixedText, Hourglass(), failure,
        [&](DataAccessInterface& e) { e.getAllOrders(path(), level(), rs); });
}

void modDataAccess::dbGetNotPayedOrders(ResultTable& rs, int userID, ReadFailure failure)
{
    intoRecordset(rs, Fail::FixedText, Hourglass(), failure,
        [&](DataAccessInterface& e) { e.getNotPayedOrders(path(), level(), userID, rs); });
}

// Looks for the order among the unpaid ones. With unpaid IDs 4, 7 and 9, order 7 gives true and
// order 5 false; an empty list gives false, and a failed read gives an empty optional after its
// message.
std::optional<bool> modDataAccess::dbIsOrderPayable(int orderID)
{
    ResultTable unpaid;
    try {
        // Passed on rather than reported, so that the catch below can tell a failed read from an
        // order that is not in the list. The user is given as 0 because only the order is known
        // here.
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

// The order is entered in openings before the engine is asked and marked as read only after it
// answered. A failure throws past the last step, so the opening stays as opening() left it.
QStringList modDataAccess::dbGetOrderDetailByOrderID(int order, OrderOpenings& openings)
{
    const QString key = openings.keyFor(order);
    openings.opening(order);
    const QStringList lines = readRecords(
        Fail::PassesOn, [&](DataAccessInterface& e) { return e.getOrderDetailByOrderID(path(), level(), order, key); });
    openings.read(order);
    return lines;
}

// Takes no key and touches no OrderOpenings, which makes it the read for looking at an order
// without opening it.
QStringList modDataAccess::dbViewOrderDetailByOrderID(int orderID)
{
    return readRecords(
        Fail::PassesOn, [&](DataAccessInterface& e) { return e.viewOrderDetailByOrderID(path(), level(), orderID); });
}

// Takes no OrdersChanged callback, unlike the batch deletion, so a caller that shows the open
// count has to refresh it itself. The engine's writes take level before path, the reverse of its
// reads.
void modDataAccess::dbDeleteOrder(int orderID)
{
    call(Fail::Reports, Wait::No, [&](DataAccessInterface& e) { e.deleteOrderAs(level(), path(), orderID); });
}

void modDataAccess::dbDeleteOrderDetail(int orderDetailID)
{
    call(Fail::Reports, Wait::No,
        [&](DataAccessInterface& e) { e.deleteOrderDetailAS(level(), path(), orderDetailID); });
}

bool modDataAccess::dbProcessOrder(int order, const QString& hand, KeyedWrite& processing,
    const QList<OrderLineRef>& doneLines, const QList<int>& openLines, const OrdersChanged& changed)
{
    // Declared before tells and so destroyed after it: the callback runs last.
    const OrdersChangedAfter told(changed);
    TellsAfterCall tells(&prompter());
    return call(Fail::Reports, Wait::No, [&](DataAccessInterface& e) {
        processing.run(e, &tells,
            [&] {
                // The key is read when run makes the engine call, not when the lambda is built.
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

// Returns nothing: a failure is reported to the staff, and the callback fires either way.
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
    TellsAfterCall tells(&prompter());
    try {
        // Passed on because the message has to name the amount, which call does not know.
        return call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
            // Reached only with an ID from the engine; a failed payment leaves the previous last
            // ID in place.
            ModGlobal::setLastPaymentID(payment.run(e, &tells, [&] {
                return e.processPaymentForOrder(level(), path(), by.orderID, by.userID, by.employeeID, paymentForm,
                    amount, specialOffer, payment.key());
            }));
            return true;
        });
    } catch (const EngineError& e) {
        // Brings what tells holds ahead of the failure message.
        tells.tellNow();
        show(e, paymentFailedText(amount, e));
        // Another mode, or an empty showCancel, gets the message and false alone.
        if (mode == QLatin1String("PayOrder") && showCancel)
            showCancel();
        return false;
    }
}

bool modDataAccess::dbProcessPaymentForAccount(
    const PaidBy& by, KeyedWrite& payment, double amount, const QString& paymentForm, bool specialOffer, TopUpInPayment* topUp)
{
    TellsAfterCall tells(&prompter());
    // Fixed before the booking because success empties topUp->store, and the catch needs to know
    // which of the two was tried.
    const bool withTopUp = topUp && topUp->store;
    try {
        return call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
            const int employee = by.employeeID;
            // A local copy of the store is called, and an empty one, also the result of a null
            // topUp, leads to the plain account payment below. On the top-up route payment itself
            // is not run and lends only its freeze; the key is that of pending.write.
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

// Gives an empty optional without a message when the engine fails, no record comes back, the
// record is too short or a number cannot be parsed. Callers cannot tell these apart.
std::optional<modDataAccess::OpenedAccount> modDataAccess::dbGetOpenedAccount(int accountID)
{
    try {
        const QStringList records = call(Fail::PassesOn, Wait::No, [&](DataAccessInterface& e) {
            return e.getAccountByID(path(), level(), accountID);
        });
        if (records.isEmpty())
            return std::nullopt;
        const QStringList f = RecordString::split(records.first());
        // The highest index read below is 17, so a record needs at least 18 fields.
        if (f.size() < 18)
            return std::nullopt;
        bool amountOk = false;
        bool rateOk = false;
        const double amount = Regional::parseNumber(f.at(9), &amountOk);
        const double rate = Regional::parseNumber(f.at(17), &rateOk);
        // An unreadable amount or rate rejects the whole account instead of opening it with a
        // wrong number.
        if (!amountOk || !rateOk)
            return std::nullopt;
        // The amount goes in twice, among the editable fields and beside them as the value read at
        // opening.
        return OpenedAccount{AccountFields{f.at(5), f.at(8), rate, Regional::parseBool(f.at(11)), f.at(14),
                                 Regional::parseBool(f.at(15)), Regional::parseBool(f.at(16)), f.at(13), amount},
            amount};
    } catch (const EngineError&) {
        return std::nullopt;
    }
}

} // namespace cafe::admin
