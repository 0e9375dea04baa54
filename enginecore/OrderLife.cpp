#include "enginecore/OrderLife.h"

#include "common/Clock.h"
#include "enginecore/EngineSupport.h"

#include <algorithm>

namespace cafe::engine::orders {

namespace {

enum class Refusal { None, HeldElsewhere, Processed, Paid, NotInHand, NotProcessed };

struct Outcome {
    Phase to = Phase::Placed;
    Refusal refusal = Refusal::None;
};

Outcome to(Phase phase)
{
    return {phase, Refusal::None};
}

Outcome refused(Refusal why)
{
    return {Phase::Placed, why};
}

// Every transition of an order, once.
Outcome decide(Phase from, Step step, bool handIsMine, bool handLapsed)
{
    const auto inPhase = [&](Refusal placed, Refusal inHand, Refusal processed) {
        switch (from) {
        case Phase::Placed: return placed == Refusal::None ? to(from) : refused(placed);
        case Phase::InHand: return inHand == Refusal::None ? to(from) : refused(inHand);
        case Phase::Processed: return processed == Refusal::None ? to(from) : refused(processed);
        case Phase::Paid: break;
        }
        return refused(Refusal::Paid);
    };
    switch (step) {
    case Step::Take:
        if (from == Phase::Placed || (from == Phase::InHand && (handIsMine || handLapsed)))
            return to(Phase::InHand);
        return inPhase(Refusal::None, Refusal::HeldElsewhere, Refusal::Processed);
    case Step::GiveBack:
        if (from == Phase::InHand)
            return to(Phase::Placed);
        return inPhase(Refusal::None, Refusal::None, Refusal::Processed);
    case Step::MarkDone:
        if (from == Phase::Placed)
            return to(Phase::InHand);
        return from == Phase::Paid ? to(from) : inPhase(Refusal::None, Refusal::None, Refusal::None);
    case Step::AddLine:
        // A line added while a counter reads the lines would be neither processed nor given back.
        return inPhase(Refusal::None, Refusal::HeldElsewhere, Refusal::None);
    case Step::TakeStock:
        return inPhase(Refusal::NotInHand, Refusal::None, Refusal::None);
    case Step::Process:
        if (from == Phase::InHand)
            return to(Phase::Processed);
        return inPhase(Refusal::NotInHand, Refusal::None, Refusal::Processed);
    case Step::Pay:
        if (from == Phase::Processed)
            return to(Phase::Paid);
        return inPhase(Refusal::NotProcessed, Refusal::NotProcessed, Refusal::None);
    }
    return refused(Refusal::NotInHand);
}

QString causeText(Refusal why, const Order& order)
{
    switch (why) {
    case Refusal::HeldElsewhere:
        if (order.heldSince.isValid())
            return QStringLiteral("Die Bestellung wird seit %1 Uhr an einer anderen Kasse bearbeitet. Wird sie dort "
                                  "nicht abgeschlossen, kann sie ab %2 Uhr hier geöffnet werden.")
                .arg(order.heldSince.toString(QStringLiteral("HH:mm")),
                    order.heldSince.addSecs(handMinutes * 60).toString(QStringLiteral("HH:mm")));
        return QStringLiteral("Die Bestellung wird an einer anderen Kasse bearbeitet.");
    case Refusal::Processed:
        return QStringLiteral("Die Bestellung ist schon bearbeitet worden.");
    case Refusal::Paid:
        return QStringLiteral("Die Bestellung ist schon bezahlt.");
    case Refusal::NotInHand:
        return QStringLiteral("Die Bestellung ist an keiner Kasse in Bearbeitung; öffnen Sie sie aus den offenen "
                              "Bestellungen.");
    case Refusal::NotProcessed:
        return order.phase == Phase::InHand
            ? QStringLiteral("Die Bestellung ist an einer Kasse in Bearbeitung und noch nicht bearbeitet worden.")
            : QStringLiteral("Die Bestellung ist noch nicht bearbeitet worden.");
    case Refusal::None:
        break;
    }
    return {};
}

[[noreturn]] void refuse(Step step, Refusal why, const Order& order)
{
    // A payment keeps its number and text, and says which of the two it is.
    if (step == Step::Pay)
        raise(Err::ERR_ORDER_NOT_PAYABLE, errorText(Err::ERR_ORDER_NOT_PAYABLE) + QStringLiteral(". ")
                + causeText(why, order));
    raise(Err::ERR_ORDER_TAKEN, causeText(why, order) + QStringLiteral(" Es wurde nichts gebucht."));
}

// The Done and Payed of a phase; in hand also has a hand's time.
struct Marks {
    bool done;
    bool payed;
};

Marks marksOf(Phase phase)
{
    switch (phase) {
    case Phase::Placed: return {false, false};
    case Phase::InHand:
    case Phase::Processed: return {true, false};
    case Phase::Paid: break;
    }
    return {true, true};
}

} // namespace

QString phaseSql(const QString& alias)
{
    return QStringLiteral("(CASE WHEN COALESCE(%1.Payed, FALSE) THEN 3 WHEN NOT COALESCE(%1.Done, FALSE) THEN 0 "
                          "WHEN %1.HeldSince IS NOT NULL THEN 1 ELSE 2 END)")
        .arg(alias);
}

QString openSql(const QString& alias)
{
    return QStringLiteral("(%1 = 0 OR (%1 = 1 AND (%2.HeldSince IS NULL OR %2.HeldSince <= ?)))")
        .arg(phaseSql(alias), alias);
}

QDateTime handCutoff(const QDateTime& now)
{
    return now.addSecs(-handMinutes * 60);
}

Phase phaseOfFlags(bool done, bool payed)
{
    // An order the counter stores done has its stock taken with it: it is processed.
    return payed ? Phase::Paid : done ? Phase::Processed : Phase::Placed;
}

QString placedColumns()
{
    return QStringLiteral("Done, Payed");
}

QVariantList placedValues(Phase phase)
{
    const Marks m = marksOf(phase);
    return {m.done, m.payed};
}

std::optional<Order> lockOrder(Database& db, int OrderID)
{
    const bool pg = db.backend() == Database::Backend::PostgreSQL;
    const ResultTable row = db.query(QStringLiteral("SELECT %1, o.HeldBy, o.HeldSince FROM Tbl_Orders o WHERE o.ID = ?%2")
                                         .arg(phaseSql(QStringLiteral("o")),
                                             pg ? QStringLiteral(" FOR UPDATE") : QString()),
        {OrderID});
    if (row.isEmpty())
        return std::nullopt;
    Order order;
    order.phase = Phase(std::clamp(row.value(0, 0).toInt(), 0, 3));
    order.heldBy = row.value(0, 1).toString();
    order.heldSince = row.value(0, 2).toDateTime();
    return order;
}

Phase move(Database& db, int OrderID, const Order& order, Step step, const QString& hand, const QDateTime& at)
{
    // Stored to the second, as every time of the cafe database.
    QDateTime now = at;
    now.setTime(QTime(at.time().hour(), at.time().minute(), at.time().second()));
    const bool mine = !hand.isEmpty() && order.heldBy == hand;
    const bool lapsed = !order.heldSince.isValid() || order.heldSince <= handCutoff(now);
    const Outcome outcome = decide(order.phase, step, mine, lapsed);
    if (outcome.refusal != Refusal::None)
        refuse(step, outcome.refusal, order);
    const bool taken = step == Step::Take && !mine;
    if (outcome.to == order.phase && !taken)
        return order.phase;
    const Marks m = marksOf(outcome.to);
    const bool inHand = outcome.to == Phase::InHand;
    db.exec(QStringLiteral("UPDATE Tbl_Orders SET Done = ?, Payed = ?, HeldBy = ?, HeldSince = ? WHERE ID = ?"),
        {m.done, m.payed, inHand && !hand.isEmpty() ? QVariant(hand) : QVariant(QMetaType(QMetaType::QString)),
            inHand ? QVariant(now) : QVariant(QMetaType(QMetaType::QDateTime)), OrderID});
    return order.phase;
}

Phase move(Database& db, int OrderID, Step step, const QString& hand)
{
    const std::optional<Order> order = lockOrder(db, OrderID);
    if (!order)
        raise(Err::ERR_ORDER_NOT_FOUND);
    return move(db, OrderID, *order, step, hand, cafe::Clock::current().now());
}

} // namespace cafe::engine::orders
