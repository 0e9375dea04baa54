#include "enginecore/OrderLife.h"

#include "enginecore/EngineSupport.h"

#include <algorithm>
#include <array>

namespace cafe::engine::orders {

namespace {

bool isPg(const Database& db)
{
    return db.backend() == Database::Backend::PostgreSQL;
}

// The database's clock, never the caller's: counters whose clocks differ see one hand.
QString nowSql(const Database& db)
{
    return isPg(db) ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now', 'localtime')");
}

QString lapsedBeforeSql(const Database& db)
{
    return isPg(db) ? QStringLiteral("LOCALTIMESTAMP(0) - interval '%1 minutes'").arg(handMinutes)
                    : QStringLiteral("datetime('now', 'localtime', '-%1 minutes')").arg(handMinutes);
}

QString todaySql(const Database& db)
{
    return isPg(db) ? QStringLiteral("CAST(LOCALTIMESTAMP AS date)") : QStringLiteral("date('now', 'localtime')");
}

// One cell of the table: the phase the step leaves, or its refusal.
struct Rule {
    Phase to;
    Refusal refusal;
    bool newHand;
};

constexpr Rule go(Phase to)
{
    return {to, Refusal::None, false};
}

constexpr Rule take()
{
    return {Phase::InHand, Refusal::None, true};
}

constexpr Rule no(Refusal why)
{
    return {Phase::Placed, why, false};
}

// A step in a phase: for the hand's holder, another whose hand lives, another whose hand lapsed. Outside the hand the
// three are one.
struct Row {
    Step step;
    Phase from;
    Rule holder;
    Rule other;
    Rule lapsed;
};

constexpr Row all(Step step, Phase from, Rule rule)
{
    return {step, from, rule, rule, rule};
}

// Every transition of an order, once. A step that needs the hand (give back, add or delete a line, take stock,
// process) is the holder's; a payment without a key pays a processed order, or one in a hand taken without a key
// (Done set by a caller of the single steps, which pays it so).
constexpr std::array table{
    all(Step::Take, Phase::Placed, take()),
    Row{Step::Take, Phase::InHand, go(Phase::InHand), no(Refusal::HeldElsewhere), take()},
    all(Step::Take, Phase::Processed, no(Refusal::Processed)),
    all(Step::Take, Phase::Paid, no(Refusal::Paid)),

    all(Step::MarkDone, Phase::Placed, take()),
    Row{Step::MarkDone, Phase::InHand, go(Phase::InHand), go(Phase::InHand), take()},
    all(Step::MarkDone, Phase::Processed, go(Phase::Processed)),
    all(Step::MarkDone, Phase::Paid, go(Phase::Paid)),

    all(Step::GiveBack, Phase::Placed, go(Phase::Placed)),
    Row{Step::GiveBack, Phase::InHand, go(Phase::Placed), no(Refusal::NotYours), go(Phase::Placed)},
    all(Step::GiveBack, Phase::Processed, no(Refusal::Processed)),
    all(Step::GiveBack, Phase::Paid, no(Refusal::Paid)),

    all(Step::AddLine, Phase::Placed, go(Phase::Placed)),
    Row{Step::AddLine, Phase::InHand, go(Phase::InHand), no(Refusal::HeldElsewhere), no(Refusal::HeldElsewhere)},
    all(Step::AddLine, Phase::Processed, no(Refusal::Processed)),
    all(Step::AddLine, Phase::Paid, no(Refusal::Paid)),

    all(Step::DeleteLine, Phase::Placed, go(Phase::Placed)),
    Row{Step::DeleteLine, Phase::InHand, go(Phase::InHand), no(Refusal::NotYours), no(Refusal::NotYours)},
    all(Step::DeleteLine, Phase::Processed, no(Refusal::Processed)),
    all(Step::DeleteLine, Phase::Paid, no(Refusal::Paid)),

    all(Step::TakeStock, Phase::Placed, no(Refusal::NotInHand)),
    Row{Step::TakeStock, Phase::InHand, go(Phase::InHand), no(Refusal::NotYours), no(Refusal::NotYours)},
    all(Step::TakeStock, Phase::Processed, no(Refusal::Processed)),
    all(Step::TakeStock, Phase::Paid, no(Refusal::Paid)),

    all(Step::Process, Phase::Placed, no(Refusal::NotInHand)),
    Row{Step::Process, Phase::InHand, go(Phase::Processed), no(Refusal::NotYours), no(Refusal::NotYours)},
    all(Step::Process, Phase::Processed, no(Refusal::Processed)),
    all(Step::Process, Phase::Paid, no(Refusal::Paid)),

    all(Step::Pay, Phase::Placed, no(Refusal::NotProcessed)),
    Row{Step::Pay, Phase::InHand, go(Phase::Paid), no(Refusal::NotProcessed), no(Refusal::NotProcessed)},
    all(Step::Pay, Phase::Processed, go(Phase::Paid)),
    all(Step::Pay, Phase::Paid, no(Refusal::Paid)),
};

QString timeText(const QDateTime& at, const QDate& today)
{
    // A hand of another day says which.
    return at.toString(at.date() == today ? QStringLiteral("HH:mm") : QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString causeText(Refusal why, const Order& order)
{
    switch (why) {
    case Refusal::HeldElsewhere:
        if (order.heldSince.isValid())
            return QStringLiteral("Die Bestellung wird seit %1 Uhr an einer anderen Kasse bearbeitet. Wird sie dort "
                                  "nicht abgeschlossen, kann sie ab %2 Uhr hier geöffnet werden.")
                .arg(timeText(order.heldSince, order.today),
                    timeText(order.heldSince.addSecs(handMinutes * 60), order.today));
        return QStringLiteral("Die Bestellung wird an einer anderen Kasse bearbeitet.");
    case Refusal::NotYours:
        return QStringLiteral(
            "Die Bestellung ist inzwischen an einer anderen Kasse geöffnet worden und kann hier nicht mehr bearbeitet "
            "werden.");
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

// Done, Payed and Processed of a phase, as SQL; in hand also has a hand.
std::array<QString, 3> flagsOf(Phase phase)
{
    const QString yes = QStringLiteral("TRUE");
    const QString no = QStringLiteral("FALSE");
    switch (phase) {
    case Phase::Placed: return {no, no, no};
    case Phase::InHand: return {yes, no, no};
    case Phase::Processed: return {yes, no, yes};
    case Phase::Paid: break;
    }
    return {yes, yes, yes};
}

QDate dateOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QDate ? value.toDate() : QDate::fromString(value.toString(), Qt::ISODate);
}

} // namespace

Outcome decide(Phase from, Step step, Caller caller)
{
    for (const Row& row : table) {
        if (row.step != step || row.from != from)
            continue;
        const Rule& rule = caller == Caller::Holder ? row.holder : caller == Caller::Other ? row.other : row.lapsed;
        return {rule.refusal == Refusal::None ? rule.to : from, rule.refusal, rule.newHand};
    }
    return {from, Refusal::NotInHand, false};
}

QString phaseSql(const QString& alias)
{
    return QStringLiteral("(CASE WHEN COALESCE(%1.Payed, FALSE) THEN 3 WHEN NOT COALESCE(%1.Done, FALSE) THEN 0 "
                          "WHEN COALESCE(%1.Processed, FALSE) THEN 2 ELSE 1 END)")
        .arg(alias);
}

QString openSql(const Database& db, const QString& alias)
{
    // A hand without a time is another program's, which is not known to have ended.
    return QStringLiteral("(%1 = 0 OR (%1 = 1 AND %2.HeldSince <= %3))")
        .arg(phaseSql(alias), alias, lapsedBeforeSql(db));
}

Phase phaseOfFlags(bool done, bool payed)
{
    // An order the counter stores done is in its hand, to be processed line by line and paid.
    return payed ? Phase::Paid : done ? Phase::InHand : Phase::Placed;
}

QString placedColumns()
{
    return QStringLiteral("Done, Payed, Processed, HeldSince");
}

QString placedValuesSql(const Database& db, Phase phase)
{
    const std::array<QString, 3> f = flagsOf(phase);
    return QStringLiteral("%1, %2, %3, %4")
        .arg(f[0], f[1], f[2], phase == Phase::InHand ? nowSql(db) : QStringLiteral("NULL"));
}

std::optional<Order> lockOrder(Database& db, int OrderID)
{
    const ResultTable row = db.query(
        QStringLiteral("SELECT %1, o.HeldBy, o.HeldSince, CASE WHEN o.HeldSince <= %2 THEN 1 ELSE 0 END, %3 "
                       "FROM Tbl_Orders o WHERE o.ID = ?%4")
            .arg(phaseSql(QStringLiteral("o")), lapsedBeforeSql(db), todaySql(db),
                isPg(db) ? QStringLiteral(" FOR UPDATE") : QString()),
        {OrderID});
    if (row.isEmpty())
        return std::nullopt;
    Order order;
    order.phase = Phase(std::clamp(row.value(0, 0).toInt(), 0, 3));
    order.heldBy = row.value(0, 1).toString();
    const QVariant since = row.value(0, 2);
    order.heldSince = since.typeId() == QMetaType::QDateTime ? since.toDateTime()
                                                              : Database::storedDateTime(since.toString());
    order.lapsed = row.value(0, 3).toInt() == 1;
    order.today = dateOf(row.value(0, 4));
    return order;
}

Phase move(Database& db, int OrderID, const Order& order, Step step, const QString& hand)
{
    // A caller without a key holds a hand taken without one, for every step but an opening: a second opening without
    // a key cannot show that it is the same caller.
    const bool holder = hand.isEmpty() ? order.heldBy.isEmpty() && step != Step::Take : order.heldBy == hand;
    const Caller caller = holder ? Caller::Holder : order.lapsed ? Caller::OtherLapsed : Caller::Other;
    const Outcome outcome = decide(order.phase, step, caller);
    if (outcome.refusal != Refusal::None)
        refuse(step, outcome.refusal, order);
    if (outcome.newHand) {
        db.exec(QStringLiteral("UPDATE Tbl_Orders SET Done = TRUE, Payed = FALSE, Processed = FALSE, HeldBy = ?, "
                               "HeldSince = %1 WHERE ID = ?")
                    .arg(nowSql(db)),
            {hand.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(hand), OrderID});
    } else if (outcome.to != order.phase) {
        const std::array<QString, 3> f = flagsOf(outcome.to);
        db.exec(QStringLiteral("UPDATE Tbl_Orders SET Done = %1, Payed = %2, Processed = %3, HeldBy = NULL, "
                               "HeldSince = NULL WHERE ID = ?")
                    .arg(f[0], f[1], f[2]),
            {OrderID});
    }
    return order.phase;
}

Phase move(Database& db, int OrderID, Step step, const QString& hand)
{
    const std::optional<Order> order = lockOrder(db, OrderID);
    if (!order)
        raise(Err::ERR_ORDER_NOT_FOUND);
    return move(db, OrderID, *order, step, hand);
}

bool markStockTaken(Database& db, qint64 lineId)
{
    return db.exec(QStringLiteral("UPDATE Tbl_OrderDetail SET StockTaken = TRUE WHERE ID = ? AND "
                                  "NOT COALESCE(StockTaken, FALSE)"),
               {lineId})
        == 1;
}

} // namespace cafe::engine::orders
