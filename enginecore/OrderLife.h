#pragma once

#include "platform/Database.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace cafe::engine::orders {

// An order's life. Placed at a workstation, taken in hand by the counter that opens its lines, processed when its
// delivered lines' stock is taken and charged, paid. The order's row keeps it in Done, Payed and Processed and the
// hand's holder and time (HeldBy, HeldSince: set while in hand only); a line keeps whether its stock was taken
// (StockTaken). Only this module reads or writes them.
//
// A hand is held by the key of the opening that took it, or by no key: the single published steps carry none, and
// one caller without a key is not told from another (only a second opening without a key is refused). The hand's
// time is the database's. A row that another program set Done without a hand's time stays in that program's hand
// until it gives it back or pays it: it never lapses.
enum class Phase { Placed, InHand, Processed, Paid };

// What an engine call does to an order.
enum class Step {
    Take, // the counter opens its lines (getOrderDetailByOrderID)
    GiveBack, // the counter leaves them without processing (setDoneFlagOnOrder with false)
    MarkDone, // setDoneFlagOnOrder with true
    AddLine, // createOrderDetailAs
    DeleteLine, // deleteOrderDetailAS
    TakeStock, // processWareHouseForOrderDetail
    Process, // processOrderAs, processOrderForOrderDetail
    Pay, // processPaymentForOrder
};

// The caller as the order's hand sees it: holding it (its key, or no key on a hand taken without one), or not, with
// the other's hand lapsed or live.
enum class Caller { Holder, Other, OtherLapsed };

// What a step does: the phase it leaves, or why it is refused.
enum class Refusal { None, HeldElsewhere, NotYours, Processed, Paid, NotInHand, NotProcessed };
struct Outcome {
    Phase to = Phase::Placed;
    Refusal refusal = Refusal::None;
    bool newHand = false; // the caller takes the hand: its key and the database's time are stored
};

// The whole table of the life: which step moves which phase for which caller.
Outcome decide(Phase from, Step step, Caller caller);

// A hand lapses after this long: an order whose counter died or left it without OK goes back to the open orders,
// and the next counter that opens it takes it. Opening and processing an order takes a minute or two.
inline constexpr int handMinutes = 10;

// The phase of the order row `alias` as an SQL expression.
QString phaseSql(const QString& alias);

// The open orders' condition: placed, or in a hand that lapsed by the database's clock.
QString openSql(const Database& db, const QString& alias);

// The phase a new order is stored in from its Done and Payed; a workstation's order is placed whatever it says.
Phase phaseOfFlags(bool done, bool payed);

// The columns and values of a new order in `phase`, for its insert (a hand's time as the database's now).
QString placedColumns();
QString placedValuesSql(const Database& db, Phase phase);

struct Order {
    Phase phase = Phase::Placed;
    QString heldBy;
    QDateTime heldSince; // invalid: a hand without a time, which never lapses
    bool lapsed = false;
    QDate today; // the database's
};

// The order, locked for this write transaction; nothing when there is none.
std::optional<Order> lockOrder(Database& db, int OrderID);

// Checks `step` against the order's phase and the caller's `hand` (its opening's key, empty for a caller without
// one) and moves it, in the caller's transaction; a refusal raises its true cause and moves nothing. Answers the phase
// the order was in.
Phase move(Database& db, int OrderID, const Order& order, Step step, const QString& hand);

// Locks the order and moves it; 210 when there is none.
Phase move(Database& db, int OrderID, Step step, const QString& hand = {});

// A line's stock, taken once: the line is marked in the same statement that finds it unmarked. Answers whether this
// call marked it (and the caller takes the stock).
bool markStockTaken(Database& db, qint64 lineId);

} // namespace cafe::engine::orders
