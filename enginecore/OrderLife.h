#pragma once

#include "platform/Database.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace cafe::engine::orders {

// An order's life. Placed at a workstation, taken in hand by the counter that opens its lines, processed when its
// delivered lines' stock is taken and charged (a counter order is processed as it is typed), paid. The order's row
// keeps it in Done and Payed and the hand's holder and time (HeldBy, HeldSince: set while in hand only);
// only this module reads or writes them.
enum class Phase { Placed, InHand, Processed, Paid };

// What an engine call does to an order.
enum class Step {
    Take, // the counter opens its lines (getOrderDetailByOrderID)
    GiveBack, // the counter leaves them without processing (setDoneFlagOnOrder with false)
    MarkDone, // setDoneFlagOnOrder with true
    AddLine, // createOrderDetailAs
    TakeStock, // processWareHouseForOrderDetail
    Process, // processOrderAs, processOrderForOrderDetail
    Pay, // processPaymentForOrder
};

// A hand lapses after this long: an order whose counter died or left it without OK goes back to the open orders,
// and the next counter that opens it takes it. Opening and processing an order takes a minute or two.
inline constexpr int handMinutes = 10;

// The phase of the order row `alias` as an SQL expression. A row stored without a hand (another program's) is what
// its flags say: Done and not Payed is in hand to be paid, that is processed.
QString phaseSql(const QString& alias);

// The open orders' condition: placed, or in a hand that lapsed before `cutoff` (bound as its one value).
QString openSql(const QString& alias);
QDateTime handCutoff(const QDateTime& now);

// The phase a new order is stored in from its Done and Payed.
Phase phaseOfFlags(bool done, bool payed);

// The columns and values of a new order in `phase`, for its insert.
QString placedColumns();
QVariantList placedValues(Phase phase);

struct Order {
    Phase phase = Phase::Placed;
    QString heldBy;
    QDateTime heldSince;
};

// The order, locked for this write transaction; nothing when there is none.
std::optional<Order> lockOrder(Database& db, int OrderID);

// Checks `step` against the order's phase and moves it, in the caller's transaction; a refusal raises its true cause
// and moves nothing. `hand` is the opening's key (Take). Answers the phase the order was in.
Phase move(Database& db, int OrderID, const Order& order, Step step, const QString& hand, const QDateTime& now);

// Locks the order and moves it; 210 when there is none.
Phase move(Database& db, int OrderID, Step step, const QString& hand = {});

} // namespace cafe::engine::orders
