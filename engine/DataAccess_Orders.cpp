// Operations of orders, stock and payments.

#include "common/ConversionError.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "common/TextBuilder.h"
#include "common/TypedAmount.h"
#include "common/TypedQuantity.h"
#include "enginecore/EngineSupport.h"
#include "enginecore/OrderLife.h"
#include "enginecore/SessionSupport.h"
#include "enginecore/SharedReads.h"
#include "enginecore/WorkstationSession.h"
#include "enginecore/WriteKeys.h"
#include "engine/AccountsSupport.h"
#include "engine/EditorChanges.h"
#include "engine/clsDataAccess.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace cafe::KolmDataEngine {

using namespace cafe::engine;
using cafe::engine::session::requireFinite;

namespace {

QString accountPaysNoNegativeText()
{
    return errorText(Err::ERR_PAYMENT_NOT_POSSIBLE)
        + QStringLiteral(" Ein negativer Betrag kann nicht vom Account bezahlt werden.");
}

void requireStockTextsFit(const QString& StockName, const QString& Description, const QString& InputDate)
{
    session::requireName("StockName", StockName);
    session::requireTextFits("Tbl_Stocks", {{"StockName", StockName}, {"Description", Description}});
    session::requireTextFits("Tbl_WareHouse", {{"InputDate", InputDate}});
}

// A stock item's price and level as an editor stores them.
void requireStockValues(double SinglePrice, qint64 Quantity)
{
    session::requireAmount(SinglePrice, "SinglePrice");
    session::requireQuantity(Quantity, -TypedQuantity::stockMaximum, TypedQuantity::stockMaximum, "Quantity");
}

void requirePaymentFormTexts(const QString& PaymentForm, const QString& Description)
{
    session::requireName("PaymentForm", PaymentForm);
    session::requireTextFits("Tbl_PaymentForms", {{"PaymentForm", PaymentForm}, {"Description", Description}});
}

void takeOffStock(Database& db, int StockID, qint64 Quantity)
{
    // The subtraction happens in the database, so concurrent bookings do not lose each other.
    db.exec(QStringLiteral("UPDATE Tbl_WareHouse SET Quantity = Quantity - ? WHERE StockID = ?"), {Quantity, StockID});
}


// ---- order lists ----------------------------------------------------------------------------------------

// Quoted aliases keep the column names' case on PostgreSQL too.
const QString orderListColumns = QStringLiteral(
    "SELECT o.ID AS \"ID\", %1 AS \"UserID\", o.TotalPrice AS \"TotalPrice\", u.LastName AS \"LastName\", "
    "u.FirstName AS \"FirstName\", c.ComputerName AS \"ComputerName\", o.DatePlaced AS \"DatePlaced\" ");
const QString orderInnerJoins = QStringLiteral(
    "FROM Tbl_Orders o INNER JOIN Tbl_Users u ON u.ID = o.UserID INNER JOIN Tbl_Computer c ON c.ID = o.ComputerID ");
// Orders typed at the counter have neither customer nor computer and still belong in these lists.
const QString orderOuterJoins = QStringLiteral(
    "FROM Tbl_Orders o LEFT JOIN Tbl_Users u ON u.ID = o.UserID LEFT JOIN Tbl_Computer c ON c.ID = o.ComputerID ");
// Explicit NULL placement keeps both backends in one order: undated orders last, whatever the backend's default.
const QString newestFirst = QStringLiteral("ORDER BY o.DatePlaced DESC NULLS LAST, o.ID DESC");

// ---- payment lists --------------------------------------------------------------------------------------

const QString paymentColumns = QStringLiteral(
    "SELECT p.ID, p.EmployeeID, p.UserID, e.LastName AS EmployeeLastName, e.FirstName AS EmployeeFirstName, "
    "%1, p.Amount, f.PaymentForm, p.PaymentDate, p.AccountID ");
const QString customerNameColumns = QStringLiteral("u.LastName AS UserLastName, u.FirstName AS UserFirstName");
// An order paid at the desk has no customer: its names stay empty.
const QString anyCustomerNameColumns =
    QStringLiteral("COALESCE(u.LastName, '') AS UserLastName, COALESCE(u.FirstName, '') AS UserFirstName");
const QString paymentJoins = QStringLiteral(
    "FROM ((Tbl_Payments p INNER JOIN Tbl_Users u ON p.UserID = u.ID) "
    "INNER JOIN Tbl_Employees e ON p.EmployeeID = e.ID) "
    "INNER JOIN Tbl_PaymentForms f ON p.PaymentFormID = f.ID ");
const QString paymentJoinsAnyCustomer = QStringLiteral(
    "FROM ((Tbl_Payments p LEFT JOIN Tbl_Users u ON p.UserID = u.ID) "
    "INNER JOIN Tbl_Employees e ON p.EmployeeID = e.ID) "
    "INNER JOIN Tbl_PaymentForms f ON p.PaymentFormID = f.ID ");
const QString paymentsNewestFirst = QStringLiteral("ORDER BY p.PaymentDate DESC NULLS LAST, p.ID DESC");

// The ID and date of a row read, for a cut after it.
struct PaymentKey {
    QVariant id;
    QVariant date; // null when the payment has no date
};

// How often a character below 0x8000 occurs in a text, four characters at a time: a call to find each was a tenth
// of a long list's reading.
qsizetype countOf(QStringView text, char16_t c)
{
    constexpr quint64 low = 0x7FFF7FFF7FFF7FFFull;
    const quint64 pattern = quint64(c) * 0x0001000100010001ull;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype count = 0;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 word = 0;
        std::memcpy(&word, p + i, sizeof word);
        const quint64 x = word ^ pattern; // a zero character where c is
        // The top bit of each character that is zero, without a carry from one character into the next; the four
        // bits summed by one multiplication into the top character (a population count is a library call where the
        // processor's instruction may not be assumed).
        const quint64 zeros = (~(((x & low) + low) | x | low)) >> 15;
        count += qsizetype((zeros * 0x0001000100010001ull) >> 48);
    }
    for (; i < n; ++i)
        count += p[i] == c ? 1 : 0;
    return count;
}

// One record per row of paymentColumns, written straight from the statement's cells into a buffer that is made
// into the record's text once. The keys of the rows from `keysFrom` on go into `keys`. Returns the rows read.
int readPayments(Database& db, const QString& sql, const QVariantList& params, QStringList& records,
    int keysFrom = INT_MAX, std::vector<PaymentKey>* keys = nullptr)
{
    enum { Id, EmployeeId, UserId, EmployeeLast, EmployeeFirst, UserLast, UserFirst, Amount, Form, Date, AccountId };
    int rows = 0;
    TextBuilder record;
    const QChar separator = RecordString::separator();
    db.forEachRow(sql, params, [&](const RowCells& row) {
        record.clear();
        const auto field = [&](int c) { row.addText(c, record); };
        const auto next = [&] { record.add(separator); };
        field(Id);
        next();
        field(EmployeeId);
        next();
        field(UserId);
        next();
        field(EmployeeLast);
        record.add(u' ');
        field(EmployeeFirst);
        next();
        field(UserLast);
        record.add(u' ');
        field(UserFirst);
        next();
        field(Amount);
        next();
        field(Form);
        next();
        field(Date);
        next();
        field(AccountId);
        if (countOf(record.view(), separator.unicode()) != 8)
            throw std::invalid_argument("A record field holds the record separator");
        records.append(record.toString());
        if (rows++ >= keysFrom && keys)
            keys->push_back({row.value(Id), row.value(Date)});
    }, Database::Rows::Many);
    return rows;
}

QStringList paymentsWhere(Database& db, const QString& nameColumns, const QString& from, const QString& where,
    const QVariantList& params)
{
    QStringList records;
    readPayments(db, paymentColumns.arg(nameColumns) + from + where + paymentsNewestFirst, params, records);
    return records;
}

// The newest `count` payments, read as far as the count along the date index; payments sharing the date of the
// last one counted come along (after it in the order: smaller IDs), so that a cut never splits the payments of one
// moment. One row beyond the count shows whether there are such: mostly there are none, and the list is read in
// one round trip. The kind, a column that is 0 or NULL, holds for most payments. On SQLite, which keeps no
// statistics, the column carries a unary plus so that its index is not taken to sort every payment afterwards;
// PostgreSQL's statistics tell it so, while an expression would hide them and make it sort all the joined rows.
QStringList newestPayments(Database& db, const QString& nameColumns, const QString& from, const QString& noneColumn,
    int count)
{
    if (count <= 0)
        return {};
    const QString column = (db.backend() == Database::Backend::SQLite ? QStringLiteral("+") : QString()) + noneColumn;
    const QString where = QStringLiteral("WHERE (%1 = 0 OR %1 IS NULL) ").arg(column);
    QStringList records;
    records.reserve(std::min(count, 1 << 16) + 1); // a count far beyond the payments asks for no memory
    std::vector<PaymentKey> cut; // the last row counted and the one after it
    const int rows = readPayments(db,
        paymentColumns.arg(nameColumns) + from + where + paymentsNewestFirst + QStringLiteral(" LIMIT ?"),
        {qint64(count) + 1}, records, count - 1, &cut);
    if (rows <= count)
        return records;
    records.removeLast();
    const PaymentKey& last = cut.front();
    // Equal values are equal stored dates; a date stored in two forms only costs the statement below, which
    // compares what is stored.
    if (last.date != cut.back().date)
        return records;
    const QString sameDate = last.date.isNull()
        ? QStringLiteral("p.PaymentDate IS NULL ")
        : QStringLiteral("p.PaymentDate = (SELECT d.PaymentDate FROM Tbl_Payments d WHERE d.ID = ?) ");
    QVariantList params;
    if (!sameDate.contains(u'?'))
        params << last.id;
    else
        params << last.id << last.id;
    readPayments(db,
        paymentColumns.arg(nameColumns) + from + where + QStringLiteral("AND ") + sameDate + QStringLiteral("AND p.ID < ? ")
            + paymentsNewestFirst,
        params, records);
    return records;
}

ResultTable orderLines(Database& db, int OrderID)
{
    return db.query(QStringLiteral("SELECT d.ID, s.ID, s.StockName, d.Quantity, d.Price "
                                   "FROM Tbl_Stocks s INNER JOIN Tbl_OrderDetail d ON s.ID = d.StockID "
                                   "WHERE d.OrderID = ? ORDER BY d.ID"),
        {OrderID});
}

void deleteOrderWithLines(Database& db, int OrderID)
{
    db.exec(QStringLiteral("DELETE FROM Tbl_Orders WHERE ID = ?"), {OrderID});
    db.exec(QStringLiteral("DELETE FROM Tbl_OrderDetail WHERE OrderID = ?"), {OrderID});
}


} // namespace

// ---- stock items and payment forms: reads ---------------------------------------------------------------

QStringList clsDataAccess::getStocks(const QString& DatabaseName, int SecurityLevel)
{
    return guardedRead(QStringLiteral("ReadStockItem"), SecurityLevel, DatabaseName,
        [&](Database& db) { return shared::stocks(db); });
}

QStringList clsDataAccess::getStockByID(const QString& DatabaseName, int SecurityLevel, int StockID)
{
    return guardedRead(QStringLiteral("ReadStockItem"), SecurityLevel, DatabaseName, [&](Database& db) {
        return db
            .query(QStringLiteral(
                       "SELECT s.ID, s.StockName, s.SinglePrice, s.Description, w.Quantity, w.InputDate "
                       "FROM Tbl_Stocks s INNER JOIN Tbl_WareHouse w ON s.ID = w.StockID WHERE s.ID = ? "
                       "ORDER BY s.StockName ASC NULLS FIRST"),
                {StockID})
            .recordStrings();
    });
}

int clsDataAccess::countMinWarehouseQuantity(const QString& DatabaseName)
{
    return ownErrorOnFailure(Err::ERR_UNKNOWN, [&] {
        return withDatabase(DatabaseName, [&](Database& db) {
            const QVariant n = db.scalar(QStringLiteral("SELECT MIN(Quantity) AS N FROM Tbl_WareHouse"));
            // Without any stock row nothing can run low: the largest number stays above every warning limit.
            if (n.isNull())
                return std::numeric_limits<int>::max();
            return int(n.toLongLong());
        });
    });
}

QStringList clsDataAccess::getPaymentForms(const QString& DatabaseName, int SecurityLevel)
{
    return guardedRead(QStringLiteral("ReadPaymentForm"), SecurityLevel, DatabaseName, [&](Database& db) {
        return db
            .query(QStringLiteral(
                "SELECT ID, PaymentForm, Description FROM Tbl_PaymentForms ORDER BY PaymentForm ASC NULLS FIRST, ID"))
            .recordStrings();
    });
}

QStringList clsDataAccess::getPaymentFormByID(const QString& DatabaseName, int SecurityLevel, int PaymentFormID)
{
    return guardedRead(QStringLiteral("ReadPaymentForm"), SecurityLevel, DatabaseName, [&](Database& db) {
        return db
            .query(QStringLiteral("SELECT ID, PaymentForm, Description FROM Tbl_PaymentForms WHERE ID = ?"),
                {PaymentFormID})
            .recordStrings();
    });
}

// ---- stock items and payment forms: changes -------------------------------------------------------------

void clsDataAccess::createStockItemAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& StockName,
    double SinglePrice, const QString& Description, int Quantity, const QString& InputDate, const QString& WriteKey)
{
    guardedWrite(QStringLiteral("CreateStockItem"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        requireStockTextsFit(StockName, Description, InputDate);
        requireStockValues(SinglePrice, Quantity);
        requireWriteKey(WriteKey);
        // The first try under this key stored the item: a retry whose answer was lost is no taken name.
        keyedWrite(db,
            {WriteKey, QStringLiteral("createStockItemAs"),
                {StockName, session::money(SinglePrice), Description, Quantity, InputDate}},
            [&] {
                lockAgainstWriters(db, QStringLiteral("Tbl_Stocks"));
                if (!db.query(QStringLiteral("SELECT ID FROM Tbl_Stocks WHERE StockName = ?"), {StockName}).isEmpty())
                    raise(Err::ERR_STOCK_ITEM_EXISTS);
                const qint64 id = db.insert(
                    QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice, Description) VALUES (?, ?, ?)"),
                    {StockName, session::money(SinglePrice), Description});
                db.exec(QStringLiteral("INSERT INTO Tbl_WareHouse (StockID, Quantity, InputDate) VALUES (?, ?, ?)"),
                    {id, Quantity, InputDate});
                return id;
            });
    });
}

void clsDataAccess::updateStockItemAs(int SecurityLevelWrite, const QString& DatabaseName, int StockID,
    const QString& StockName, double SinglePrice, const QString& Description, int Quantity,
    const QString& LastInput)
{
    guardedWrite(QStringLiteral("EditStockItem"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        requireStockTextsFit(StockName, Description, LastInput);
        requireStockValues(SinglePrice, Quantity);
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE Tbl_Stocks SET StockName = ?, SinglePrice = ?, Description = ? WHERE ID = ?"),
            {StockName, session::money(SinglePrice), Description, StockID});
        db.exec(QStringLiteral("UPDATE Tbl_WareHouse SET Quantity = ?, InputDate = ? WHERE StockID = ?"),
            {Quantity, LastInput, StockID});
        tx.commit();
    });
}

void clsDataAccess::changeStockItemAs(int SecurityLevelWrite, const QString& DatabaseName, int StockID,
    const StockFields& Opened, const StockFields& Edited, int QuantityAdded, const QString& WriteKey)
{
    run([&] {
        requireWriteKey(WriteKey);
        requireFinite(Edited.singlePrice, "SinglePrice");
        requireFinite(Opened.singlePrice, "SinglePrice");
        requireStockTextsFit(Edited.stockName, Edited.description, Edited.lastInput);
        session::requireAmount(Edited.singlePrice, "SinglePrice");
        session::requireQuantity(
            QuantityAdded, -2 * TypedQuantity::stockMaximum, 2 * TypedQuantity::stockMaximum, "Quantity");
    });
    guardedWrite(QStringLiteral("EditStockItem"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        // The first try under this key changed the item: a retry whose answer was lost adds nothing again.
        const KeyedWriteOf of{WriteKey, QStringLiteral("changeStockItemAs"),
            QVariantList{StockID} + writeValues(Opened) + writeValues(Edited) + QVariantList{QuantityAdded}};
        keyedWrite(db, of, [&] {
            lockAgainstWriters(db, QStringLiteral("Tbl_Stocks"));
            const ResultTable stored = db.query(
                QStringLiteral("SELECT s.StockName AS \"StockName\", s.SinglePrice AS \"SinglePrice\", "
                               "s.Description AS \"Description\", w.InputDate AS \"InputDate\" FROM Tbl_Stocks s "
                               "LEFT JOIN Tbl_WareHouse w ON w.StockID = s.ID WHERE s.ID = ?"),
                {StockID});
            if (stored.rowCount() == 0)
                raise(Err::ERR_STOCK_ITEM_CHANGED_MEANWHILE);
            using Kind = EditorChanges::Kind;
            EditorChanges item;
            item.add(QStringLiteral("StockName"), Kind::Text, stored.value(0, "StockName"), Opened.stockName,
                Edited.stockName);
            // At the four decimals the column keeps now: a price an older version stored with more is not a change.
            item.add(QStringLiteral("SinglePrice"), Kind::Number,
                session::money(stored.value(0, "SinglePrice").toDouble()), session::money(Opened.singlePrice),
                session::money(Edited.singlePrice));
            item.add(QStringLiteral("Description"), Kind::Text, stored.value(0, "Description"), Opened.description,
                Edited.description);
            EditorChanges warehouse;
            warehouse.add(QStringLiteral("InputDate"), Kind::Text, stored.value(0, "InputDate"), Opened.lastInput,
                Edited.lastInput);
            EditorChanges::refuseConflicts(Err::ERR_STOCK_ITEM_CHANGED_MEANWHILE, {&item, &warehouse});
            if (!item.values().isEmpty())
                db.exec(QStringLiteral("UPDATE Tbl_Stocks SET ") + item.setClause().mid(2)
                        + QStringLiteral(" WHERE ID = ?"),
                    item.values() + QVariantList{StockID});
            // By difference, in the same statement: what orders took meanwhile stays taken. The level it gives is
            // kept within the stock's limit, so that no column wraps.
            const int changed = db.exec(QStringLiteral("UPDATE Tbl_WareHouse SET Quantity = Quantity + ?")
                    + warehouse.setClause() + QStringLiteral(" WHERE StockID = ? AND Quantity + ? BETWEEN ? AND ?"),
                QVariantList{QuantityAdded} + warehouse.values()
                    + QVariantList{StockID, QuantityAdded, -TypedQuantity::stockMaximum, TypedQuantity::stockMaximum});
            if (changed == 0
                && !db.query(QStringLiteral("SELECT StockID FROM Tbl_WareHouse WHERE StockID = ?"), {StockID})
                        .isEmpty())
                throw EngineError(session::ERR_INVALID_ARGUMENT,
                    QStringLiteral("Quantity: ")
                        + TypedQuantity::outOfRangeText(-TypedQuantity::stockMaximum, TypedQuantity::stockMaximum));
            return qint64(StockID);
        });
    });
}

void clsDataAccess::deleteStockItemAs(int SecurityLevelWrite, const QString& DatabaseName, int StockID)
{
    guardedWrite(QStringLiteral("DeleteStockItem"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM Tbl_Stocks WHERE ID = ?"), {StockID});
        db.exec(QStringLiteral("DELETE FROM Tbl_WareHouse WHERE StockID = ?"), {StockID});
        tx.commit();
    });
}

void clsDataAccess::deleteStockItemBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QVariantList& IDCollection)
{
    deleteInSets(QStringLiteral("DeleteStockItem"), SecurityLevelWrite, DatabaseName, IDCollection,
        {QStringLiteral("DELETE FROM Tbl_Stocks WHERE ID %1"),
            QStringLiteral("DELETE FROM Tbl_WareHouse WHERE StockID %1")});
}

void clsDataAccess::createPaymentFormAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QString& PaymentForm, const QString& Description, const QString& WriteKey)
{
    run([&] {
        requirePaymentFormTexts(PaymentForm, Description);
        if (isReservedPaymentForm(PaymentForm))
            raise(Err::ERR_RESERVED_KEYWORD);
        requireWriteKey(WriteKey);
    });
    guardedWrite(QStringLiteral("CreatePaymentForm"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        // The first try under this key stored the form: a retry whose answer was lost is no taken name.
        keyedWrite(db, {WriteKey, QStringLiteral("createPaymentFormAs"), {PaymentForm, Description}}, [&] {
            lockAgainstWriters(db, QStringLiteral("Tbl_PaymentForms"));
            if (!db.query(QStringLiteral("SELECT ID FROM Tbl_PaymentForms WHERE PaymentForm = ?"), {PaymentForm})
                     .isEmpty())
                raise(Err::ERR_PAYMENT_FORM_EXISTS);
            return db.insert(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm, Description) VALUES (?, ?)"),
                {PaymentForm, Description});
        });
    });
}

void clsDataAccess::updatePaymentFormAs(int SecurityLevelWrite, const QString& DatabaseName, int PaymentFormID,
    const QString& PaymentForm, const QString& Description)
{
    run([&] {
        requirePaymentFormTexts(PaymentForm, Description);
        if (isReservedPaymentForm(PaymentForm))
            raise(Err::ERR_RESERVED_KEYWORD);
    });
    guardedWrite(QStringLiteral("EditPaymentForm"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        // Payment from an account depends on the reserved row keeping its name.
        const QVariant current =
            db.scalar(QStringLiteral("SELECT PaymentForm FROM Tbl_PaymentForms WHERE ID = ?"), {PaymentFormID});
        if (isReservedPaymentForm(current.toString()))
            raise(Err::ERR_RESERVED_KEYWORD);
        db.exec(QStringLiteral("UPDATE Tbl_PaymentForms SET PaymentForm = ?, Description = ? WHERE ID = ?"),
            {PaymentForm, Description, PaymentFormID});
        tx.commit();
    });
}

void clsDataAccess::deletePaymentFormAs(int SecurityLevelWrite, const QString& DatabaseName, int PaymentFormID)
{
    guardedWrite(QStringLiteral("DeletePaymentForm"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        const QVariant current =
            db.scalar(QStringLiteral("SELECT PaymentForm FROM Tbl_PaymentForms WHERE ID = ?"), {PaymentFormID});
        if (isReservedPaymentForm(current.toString()))
            raise(Err::ERR_RESERVED_KEYWORD);
        db.exec(QStringLiteral("DELETE FROM Tbl_PaymentForms WHERE ID = ?"), {PaymentFormID});
        tx.commit();
    });
}

void clsDataAccess::deletePaymentFormBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QVariantList& IDCollection)
{
    auto refusals = [](Database& db, const IdSet& ids) {
        const ResultTable names = db.query(
            QStringLiteral("SELECT PaymentForm FROM Tbl_PaymentForms WHERE ID %1").arg(ids.sql), {ids.value});
        for (int row = 0; row < names.rowCount(); ++row)
            if (isReservedPaymentForm(names.value(row, 0).toString()))
                raise(Err::ERR_RESERVED_KEYWORD);
    };
    deleteInSets(QStringLiteral("DeletePaymentForm"), SecurityLevelWrite, DatabaseName, IDCollection,
        {QStringLiteral("DELETE FROM Tbl_PaymentForms WHERE ID %1")}, refusals);
}

// ---- order lists and lines --------------------------------------------------------------------------------

void clsDataAccess::getOpenOrdersOLD(const QString& /*DatabaseName*/, int /*SecurityLevel*/)
{
}

void clsDataAccess::getAllOrdersOLD(const QString& /*DatabaseName*/, int /*SecurityLevel*/)
{
}

void clsDataAccess::getNotPayedOrdersOLD(const QString& /*DatabaseName*/, int /*SecurityLevel*/, int /*UserID*/)
{
}

void clsDataAccess::getOpenOrders(const QString& DatabaseName, int SecurityLevel, ResultTable& Orders)
{
    fillRecordset(Orders, RecordsetRule::ClearOnFailure, [&] {
        return guardedRead(QStringLiteral("ReadOrder"), SecurityLevel, DatabaseName, [&](Database& db) {
            // An order whose hand lapsed is open again: its counter died or left it.
            return db.query(orderListColumns.arg(QStringLiteral("u.ID")) + orderInnerJoins + QStringLiteral("WHERE ")
                    + orders::openSql(db, QStringLiteral("o"))
                    + QStringLiteral(" ORDER BY o.DatePlaced NULLS FIRST, o.ID"));
        });
    });
}

void clsDataAccess::getAllOrders(const QString& DatabaseName, int SecurityLevel, ResultTable& Orders)
{
    fillRecordset(Orders, RecordsetRule::ClearOnFailure, [&] {
        return guardedRead(QStringLiteral("ReadOrder"), SecurityLevel, DatabaseName, [&](Database& db) {
            return db.query(orderListColumns.arg(QStringLiteral("o.UserID")) + orderOuterJoins + newestFirst, {},
                Database::Rows::Many);
        });
    });
}

void clsDataAccess::getNotPayedOrders(const QString& DatabaseName, int SecurityLevel, int UserID,
    ResultTable& Orders)
{
    fillRecordset(Orders, RecordsetRule::ClearOnFailure, [&] {
        return guardedRead(QStringLiteral("ReadOrder"), SecurityLevel, DatabaseName, [&](Database& db) {
            const QString columns = orderListColumns.arg(QStringLiteral("o.UserID"));
            // Processed and not paid: an order still in a counter's hand has taken no stock and is not to be paid.
            // One in a hand without a key is Done as the single steps' callers set it, and paid so.
            const QString inHand = QStringLiteral("WHERE (%1 = %2 OR (%1 = %3 AND o.HeldBy IS NULL)) ")
                                       .arg(orders::phaseSql(QStringLiteral("o")))
                                       .arg(int(orders::Phase::Processed))
                                       .arg(int(orders::Phase::InHand));
            if (UserID != 0)
                return db.query(columns + orderInnerJoins + inHand + QStringLiteral("AND o.UserID = ? ") + newestFirst,
                    {UserID});
            return db.query(columns + orderOuterJoins + inHand + newestFirst);
        });
    });
}

QStringList clsDataAccess::getOrderDetailByOrderID(const QString& DatabaseName, int SecurityLevel, int OrderID,
    const QString& WriteKey)
{
    run([&] { requireWriteKey(WriteKey); });
    return guardedRead(QStringLiteral("ReadOrder"), SecurityLevel, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        // The lines are read under the order's lock: one added meanwhile would be neither shown, processed nor
        // deleted.
        const std::optional<orders::Order> order = orders::lockOrder(db, OrderID);
        const ResultTable lines = orderLines(db, OrderID);
        // The key stays this opening's; its retry after a lost answer is told, as any opening, where the order
        // stands now.
        const bool retried
            = claimWriteKey(db, {WriteKey, QStringLiteral("getOrderDetailByOrderID"), {OrderID}}).has_value();
        // Reading the lines at the counter takes the order in hand under this opening's key, which its retry holds
        // still; an order without lines stays as it is. Another counter's hand is refused until it lapses, a
        // processed or paid order always, also from a list read before.
        if (order && !lines.isEmpty())
            orders::move(db, OrderID, *order, orders::Step::Take, WriteKey);
        if (!retried)
            storeWriteResult(db, WriteKey, OrderID);
        tx.commit();
        return lines.recordStrings();
    });
}

QStringList clsDataAccess::viewOrderDetailByOrderID(const QString& DatabaseName, int SecurityLevel, int OrderID)
{
    return guardedRead(QStringLiteral("ReadOrder"), SecurityLevel, DatabaseName,
        [&](Database& db) { return orderLines(db, OrderID).recordStrings(); });
}

// ---- order changes --------------------------------------------------------------------------------------

int clsDataAccess::createOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID, int ComputerID,
    int EmployeeID, int PaymentFormID, double TotalPrice, bool Done, bool Payed)
{
    return guardedWrite(QStringLiteral("CreateOrder"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        const session::SessionClock clock(session::TimeSource::Host);
        // A workstation's order needs its customer's open session there; the counter's is typed by an employee.
        if (EmployeeID == 0)
            return int(
                session::placeSessionOrder(db, UserID, ComputerID, EmployeeID, PaymentFormID, TotalPrice, clock));
        return int(session::placeOrder(db, UserID, ComputerID, EmployeeID, PaymentFormID, TotalPrice, Done, Payed, clock));
    });
}

int clsDataAccess::createOrderDetailAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID,
    int StockID, int Quantity, double Price)
{
    return guardedWrite(QStringLiteral("CreateOrder"), SecurityLevelWrite, DatabaseName,
        [&](Database& db) { return int(shared::addOrderLine(db, OrderID, StockID, Quantity, Price)); });
}

int clsDataAccess::createWorkstationOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int UserID,
    int ComputerID, const QList<OrderLine>& Lines, const QString& WriteKey)
{
    return guardedWrite(QStringLiteral("CreateOrder"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        return int(session::placeKeyedSessionOrder(
            db, UserID, ComputerID, Lines, WriteKey, session::SessionClock(session::TimeSource::Host)));
    });
}

int clsDataAccess::createCounterOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int EmployeeID,
    double TotalPrice, const QList<OrderLine>& Lines, const QString& WriteKey)
{
    run([&] {
        requireAction(QStringLiteral("EditOrder"), SecurityLevelWrite);
        requireWriteKey(WriteKey);
    });
    run([&] {
        session::requireAmount(TotalPrice, "TotalPrice");
        for (const OrderLine& line : Lines) {
            session::requireQuantity(line.quantity, 1, TypedQuantity::lineMaximum, "Quantity");
            session::requireAmount(line.price, "Price");
        }
    });
    return guardedWrite(QStringLiteral("CreateOrder"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        const KeyedWriteOf of{WriteKey, QStringLiteral("createCounterOrderAs"),
            {EmployeeID, session::money(TotalPrice), writeValues(Lines)}};
        return int(keyedWrite(db, of, [&] {
            // Typed in the counter's hand, its lines delivered at once: processed, to be paid.
            const qint64 order = session::placeOrder(db, 0, 0, EmployeeID, 0, TotalPrice, true, false,
                session::SessionClock(session::TimeSource::Host));
            for (const OrderLine& line : Lines) {
                const qint64 id = shared::insertOrderDetail(db, int(order), line.stockId, line.quantity, line.price);
                if (orders::markStockTaken(db, id))
                    takeOffStock(db, line.stockId, line.quantity);
            }
            orders::move(db, int(order), orders::Step::Process);
            return order;
        }).id);
    });
}

int clsDataAccess::getStoredWrite(const QString& DatabaseName, const QString& WriteKey)
{
    return run([&] {
        requireWriteKey(WriteKey);
        return withDatabase(DatabaseName, [&](Database& db) { return storedWrite(db, WriteKey).value_or(0); });
    });
}

void clsDataAccess::setDoneFlagOnOrder(
    int SecurityLevelWrite, const QString& DatabaseName, int OrderID, bool Done, const QString& Hand)
{
    guardedWrite(QStringLiteral("EditOrder"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        // An order that is not there changes nothing. A processed order's stock was taken: open again, it would be
        // processed and taken a second time. Another counter's hand is its own.
        if (const std::optional<orders::Order> order = orders::lockOrder(db, OrderID))
            orders::move(db, OrderID, *order, Done ? orders::Step::MarkDone : orders::Step::GiveBack, Hand);
        tx.commit();
    });
}

void clsDataAccess::deleteOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID)
{
    guardedWrite(QStringLiteral("DeleteOrder"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        deleteOrderWithLines(db, OrderID);
        tx.commit();
    });
}

void clsDataAccess::deleteOrderBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QVariantList& IDCollection)
{
    // A few statements over sets of orders: one statement per order made a batch of thousands crawl.
    deleteInSets(QStringLiteral("DeleteOrder"), SecurityLevelWrite, DatabaseName, IDCollection,
        {QStringLiteral("DELETE FROM Tbl_Orders WHERE ID %1"),
            QStringLiteral("DELETE FROM Tbl_OrderDetail WHERE OrderID %1")});
}

void clsDataAccess::deleteOrderDetailAS(int SecurityLevelWrite, const QString& DatabaseName, int OrderDetailID)
{
    guardedWrite(QStringLiteral("DeleteOrder"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        // A line that is not there, or whose order is gone, deletes nothing. Not from another counter's hand, nor
        // once the order is processed: its lines are what was charged.
        const QVariant order =
            db.scalar(QStringLiteral("SELECT OrderID FROM Tbl_OrderDetail WHERE ID = ?"), {OrderDetailID});
        if (!order.isNull()) {
            if (const std::optional<orders::Order> held = orders::lockOrder(db, order.toInt()))
                orders::move(db, order.toInt(), *held, orders::Step::DeleteLine, {});
        }
        db.exec(QStringLiteral("DELETE FROM Tbl_OrderDetail WHERE ID = ?"), {OrderDetailID});
        tx.commit();
    });
}

void clsDataAccess::processWareHouseForOrderDetail(int SecurityLevelWrite, const QString& DatabaseName,
    int OrderDetailID, int StockID)
{
    guardedWrite(QStringLiteral("EditOrder"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        const ResultTable line = db.query(
            QStringLiteral("SELECT Quantity, OrderID FROM Tbl_OrderDetail WHERE ID = ? AND StockID = ?"),
            {OrderDetailID, StockID});
        if (line.isEmpty())
            raise(Err::ERR_ORDER_DETAIL_NOT_FOUND);
        // Only an order in the caller's hand gives its stock: not one still open at the workstation, another counter's,
        // nor one processed or paid. A line gives it once: a retry, or one after the processing, takes nothing.
        orders::move(db, line.value(0, 1).toInt(), orders::Step::TakeStock);
        if (orders::markStockTaken(db, OrderDetailID))
            takeOffStock(db, StockID, line.value(0, 0).toLongLong());
        tx.commit();
    });
}

void clsDataAccess::processOrderForOrderDetail(int SecurityLevelWrite, const QString& DatabaseName, int OrderID,
    double RealAmount)
{
    run([&] { session::requireAmount(RealAmount, "TotalPrice"); });
    guardedWrite(QStringLiteral("EditOrder"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        Transaction tx(db);
        orders::move(db, OrderID, orders::Step::Process);
        db.exec(QStringLiteral("UPDATE Tbl_Orders SET TotalPrice = ? WHERE ID = ?"), {session::money(RealAmount), OrderID});
        tx.commit();
    });
}

int clsDataAccess::processOrderAs(int SecurityLevelWrite, const QString& DatabaseName, int OrderID,
    const QList<OrderLineRef>& DoneLines, const QList<int>& OpenLines, const QString& WriteKey, const QString& Hand)
{
    run([&] {
        requireAction(QStringLiteral("EditOrder"), SecurityLevelWrite);
        // Lines are deleted only by a level that may delete them.
        if (!OpenLines.isEmpty())
            requireAction(QStringLiteral("DeleteOrder"), SecurityLevelWrite);
        requireWriteKey(WriteKey);
    });
    return guardedWrite(QStringLiteral("EditOrder"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        // The window's own first try, stored though its answer was lost: nothing is taken again.
        QVariantList openLines;
        for (const int line : OpenLines)
            openLines << line;
        const KeyedWriteOf of{WriteKey, QStringLiteral("processOrderAs"), {OrderID, writeValues(DoneLines), openLines}};
        return int(keyedWrite(db, of, [&] {
            // The order's row is locked first: a second counter, or one with a list read before, waits for the first
            // one's transaction and is told where the order stands; a counter whose hand another took over is refused.
            orders::move(db, OrderID, orders::Step::Process, Hand);
            double total = 0;
            QList<int> taken;
            for (const OrderLineRef& line : DoneLines) {
                if (taken.contains(line.lineId))
                    continue;
                taken.append(line.lineId);
                const ResultTable row = db.query(QStringLiteral("SELECT Quantity, Price FROM Tbl_OrderDetail "
                                                                "WHERE ID = ? AND OrderID = ? AND StockID = ?"),
                    {line.lineId, OrderID, line.stockId});
                if (row.isEmpty())
                    raise(Err::ERR_ORDER_DETAIL_NOT_FOUND);
                // A line whose stock a single step took is charged, not taken again.
                if (orders::markStockTaken(db, line.lineId))
                    takeOffStock(db, line.stockId, row.value(0, 0).toLongLong());
                total += session::money(row.value(0, 1).toDouble());
            }
            total = session::money(total);
            session::requireAmount(total, "TotalPrice");
            db.exec(QStringLiteral("UPDATE Tbl_Orders SET TotalPrice = ? WHERE ID = ?"), {total, OrderID});
            // The lines not delivered go with the same write: a refused processing leaves them. One deleted before is
            // gone already.
            for (const int line : OpenLines)
                if (!taken.contains(line))
                    db.exec(
                        QStringLiteral("DELETE FROM Tbl_OrderDetail WHERE ID = ? AND OrderID = ?"), {line, OrderID});
            return qint64(OrderID);
        }).id);
    });
}

// ---- payments -----------------------------------------------------------------------------------------------

int clsDataAccess::processPaymentForOrder(int SecurityLevelWrite, const QString& DatabaseName, int OrderID,
    int UserID, int EmployeeID, const QString& PaymentForm, double Amount, bool SpecialOffer, const QString& WriteKey)
{
    run([&] {
        requireAction(QStringLiteral("EditOrder"), SecurityLevelWrite);
        requireWriteKey(WriteKey);
    });
    return guardedWrite(QStringLiteral("EditOrder"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        session::requireAmount(Amount, "Amount", true);
        // Money paid back goes out in hand: from the account it would raise the balance for a paid order.
        if (isReservedPaymentForm(PaymentForm) && !(Amount >= 0))
            raise(Err::ERR_PAYMENT_NOT_POSSIBLE, accountPaysNoNegativeText());
        const QDateTime paidAt = cafe::Clock::current().now();
        // The dialog's own first try, stored though its answer was lost: nothing is booked again.
        const KeyedWriteOf of{WriteKey, QStringLiteral("processPaymentForOrder"),
            {OrderID, UserID, EmployeeID, PaymentForm, session::money(Amount), SpecialOffer}};
        return int(keyedWrite(db, of, [&] {
            const int paymentFormId = lookUpPaymentForm(db, PaymentForm);

            // The order's row is locked while its phase is tested and moved: only one of two simultaneous payments
            // passes, and only an order processed, whose stock was taken.
            const std::optional<orders::Order> order = orders::lockOrder(db, OrderID);
            if (!order)
                raise(Err::ERR_ORDER_NOT_PAYABLE);
            orders::move(db, OrderID, *order, orders::Step::Pay, {});
            db.exec(QStringLiteral("UPDATE Tbl_Orders SET PaymentFormID = ? WHERE ID = ?"), {paymentFormId, OrderID});

            if (isReservedPaymentForm(PaymentForm)) {
                const QVariant accountId = db.scalar(
                    QStringLiteral("SELECT a.ID FROM Tbl_Users u INNER JOIN Tbl_Accounts a ON u.ID = a.UserID "
                                   "WHERE u.ID = ? ORDER BY a.ID"),
                    {UserID});
                if (accountId.isNull())
                    raise(Err::ERR_PAYMENT_NOT_POSSIBLE);
                // The balance is tested where it is taken down, so two charges cannot overdraw it together.
                if (db.exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = %1, "
                                           "DateLastModified = ?, BalanceNext = TRUE "
                                           "WHERE ID = ? AND AccountAmount - ? >= 0")
                                .arg(session::moneySql(QStringLiteral("AccountAmount - ?"))),
                        {Amount, paidAt, accountId, Amount})
                    == 0)
                    raise(Err::ERR_INSUFFICIENT_FUNDS);
            }

            return db.insert(
                QStringLiteral("INSERT INTO Tbl_Payments (UserID, EmployeeID, PaymentFormID, Amount, PaymentDate, "
                               "OrderID, IsSpecialOffer) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {UserID, EmployeeID, paymentFormId, session::money(Amount), paidAt, OrderID, SpecialOffer});
        }).id);
    });
}

int clsDataAccess::processPaymentForAccount(int SecurityLevelWrite, const QString& DatabaseName, int AccountID,
    int EmployeeID, const QString& PaymentForm, double Amount, bool SpecialOffer, const QString& WriteKey)
{
    run([&] {
        if (isReservedPaymentForm(PaymentForm))
            raise(Err::ERR_SELF_PAYMENT);
        session::requireAmount(Amount, "Amount", true);
        requireWriteKey(WriteKey);
    });
    return guardedWrite(QStringLiteral("EditAccount"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        // The dialog's own first try, stored though its answer was lost: nothing is booked again.
        const KeyedWriteOf of{WriteKey, QStringLiteral("processPaymentForAccount"),
            {AccountID, EmployeeID, PaymentForm, session::money(Amount), SpecialOffer}};
        return int(keyedWrite(db, of, [&] {
            return qint64(bookAccountPayment(db, AccountID, EmployeeID, PaymentForm, Amount, SpecialOffer));
        }).id);
    });
}

QStringList clsDataAccess::getPaymentsForUser(const QString& DatabaseName, int SecurityLevel, int UserID)
{
    return guardedRead(QStringLiteral("ReadPayment"), SecurityLevel, DatabaseName, [&](Database& db) {
        return paymentsWhere(db, customerNameColumns, paymentJoins, QStringLiteral("WHERE p.UserID = ? "), {UserID});
    });
}

QStringList clsDataAccess::getPaymentsForEmployee(const QString& DatabaseName, int SecurityLevel, int EmployeeID)
{
    return guardedRead(QStringLiteral("ReadPayment"), SecurityLevel, DatabaseName, [&](Database& db) {
        return paymentsWhere(
            db, customerNameColumns, paymentJoins, QStringLiteral("WHERE p.EmployeeID = ? "), {EmployeeID});
    });
}

QStringList clsDataAccess::getLastAccountPayments(const QString& DatabaseName, int SecurityLevel, int PaymentCount)
{
    return guardedRead(QStringLiteral("ReadPayment"), SecurityLevel, DatabaseName, [&](Database& db) {
        return newestPayments(db, customerNameColumns, paymentJoins,
            QStringLiteral("p.OrderID"), PaymentCount);
    });
}

QStringList clsDataAccess::getLastOrderPayments(const QString& DatabaseName, int SecurityLevel, int PaymentCount)
{
    return guardedRead(QStringLiteral("ReadPayment"), SecurityLevel, DatabaseName, [&](Database& db) {
        return newestPayments(db, anyCustomerNameColumns, paymentJoinsAnyCustomer,
            QStringLiteral("p.AccountID"), PaymentCount);
    });
}

} // namespace cafe::KolmDataEngine
