#include "enginecore/SharedReads.h"

#include "enginecore/OrderLife.h"

#include "enginecore/EngineSupport.h"
#include "enginecore/SessionSupport.h"
#include "enginecore/WorkstationSession.h"

#include "common/RecordString.h"
#include "common/Regional.h"
#include "common/TypedQuantity.h"

#include <cmath>

namespace cafe::engine::shared {

using namespace cafe::engine::session;

int countComputers(Database& db)
{
    // A computer out of order takes no customer, as one the staff switched off.
    return int(db.scalar(QStringLiteral("SELECT COUNT(*) AS N FROM Tbl_Computer WHERE ") + computerInUse,
                     computerInUseValues())
                   .toLongLong());
}

ResultTable prefixListForClientInfo(Database& db)
{
    return db.query(QStringLiteral("SELECT Description AS \"Description\", Prefix AS \"Prefix\", "
                                   "PricePerMinute AS \"PricePerMinute\" FROM Tbl_IPPhone "
                                   "ORDER BY Description ASC NULLS FIRST"));
}

QString printManagementRecord(Database& db)
{
    const ResultTable t = db.query(QStringLiteral("SELECT * FROM Tbl_PrintManagement ORDER BY ID"));
    if (t.rowCount() == 0)
        return RecordString::join({QString(), QStringLiteral("0"), QString(), QStringLiteral("0"),
            QStringLiteral("False")});
    QStringList fields;
    for (const char* column :
        {"ColorPrinterName", "ColorPagePrice", "BWPrinterName", "BWPagePrice", "ActivatePrintManagement"})
        fields << Regional::valueText(t.value(0, QString::fromLatin1(column)));
    return RecordString::join(fields);
}

double accountAmount(Database& db, int AccountID)
{
    return db.scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?"), {AccountID}).toDouble();
}

QVariant rateSetting(Database& db, const QString& column, const QVariant& fallback)
{
    const ResultTable t = db.query(QStringLiteral("SELECT %1 FROM Tbl_Rate").arg(column));
    if (t.rowCount() == 0)
        return fallback;
    return t.value(0, 0);
}

double currentRate(Database& db)
{
    return toDouble(rateSetting(db, QStringLiteral("CurrentRate"), 0.0));
}

void recalculateCafeRate(Database& db)
{
    // Each caller writes the rate of the counts it read, the last one wins; the one statement that writes
    // comes after every check, so a failure leaves the stored rate alone.
    // One round trip for the settings and both counts: every workstation asks at each login and logout.
    const ResultTable settings = db.query(
        QStringLiteral("SELECT MinRate, MaxRate, DynamicMode, (SELECT COUNT(*) FROM Tbl_Computer WHERE %1) AS Computers, "
                       "(SELECT COUNT(*) FROM Tbl_Accounts WHERE LoggedIn = ?) AS LoggedIn FROM Tbl_Rate")
            .arg(computerInUse),
        computerInUseValues() + QVariantList{true});
    if (settings.rowCount() == 0)
        raise(Err::ERR_RATE_NOT_SET);
    const double minRate = toDouble(settings.value(0, 0));
    const double maxRate = toDouble(settings.value(0, 1));
    const QString mode = toText(settings.value(0, 2)).toUpper();
    const double computers = settings.value(0, 3).toDouble();
    const double loggedIn = settings.value(0, 4).toDouble();
    double rate = 0.0;
    if (mode == QLatin1String("LINEAR")) {
        rate = (maxRate - minRate) * divide(loggedIn, computers) + minRate;
    } else if (mode == QLatin1String("EXPONENTIAL")) {
        rate = minRate * std::exp(divide(loggedIn, computers));
        if (rate > maxRate)
            rate = maxRate;
        if (rate < minRate)
            rate = minRate;
    }
    // Only a finite rate is ever stored.
    if (!std::isfinite(rate))
        raiseOverflow();
    // A rate that is stored already is not written again: many callers at once (every workstation at a login)
    // mostly count the same, and each write would queue behind the others' row lock and commit.
    db.exec(QStringLiteral("UPDATE Tbl_Rate SET CurrentRate = ? WHERE CurrentRate IS NULL OR CurrentRate <> ?"),
        {rate, rate});
}

QStringList stocks(Database& db)
{
    return db
        .query(QStringLiteral(
            "SELECT s.ID, s.StockName, s.SinglePrice, s.Description, w.Quantity, w.InputDate "
            "FROM Tbl_Stocks s LEFT JOIN Tbl_WareHouse w ON s.ID = w.StockID ORDER BY s.StockName ASC NULLS FIRST, s.ID"))
        .recordStrings();
}

QStringList screenSaverSites(Database& db)
{
    return db
        .query(QStringLiteral("SELECT ID, URL, DisplayTime, UserTimeOut, Enable FROM Tbl_ScreenSaverSites "
                              "ORDER BY URL ASC NULLS FIRST"))
        .recordStrings();
}

ResultTable networkCafes(Database& db)
{
    return db.query(QStringLiteral("SELECT CafeID AS \"CafeID\", CafeLongName AS \"CafeLongName\", "
                                   "Active AS \"Active\", IsLocal AS \"IsLocal\", "
                                   "IPAddress AS \"IPAddress\", Port AS \"Port\" "
                                   "FROM Tbl_NetworkCafes WHERE Active = ?"),
        {true});
}

QStringList availableLanguages(Database& db)
{
    const ResultTable t =
        db.query(QStringLiteral("SELECT DISTINCT Language FROM Tbl_Translations ORDER BY Language ASC NULLS FIRST"));
    QStringList languages;
    for (int row = 0; row < t.rowCount(); ++row)
        languages << Regional::valueText(t.value(row, 0));
    return languages;
}

QStringList language(Database& db, const QString& LanguageDef)
{
    return db
        .query(QStringLiteral("SELECT ID, ControlName, CaptionName FROM Tbl_Translations WHERE Language = ? ORDER BY ID"),
            {LanguageDef})
        .recordStrings();
}

qint64 insertOrderDetail(Database& db, int OrderID, int StockID, int Quantity, double Price)
{
    // A line is a number of pieces and what they cost: no wrapped or negative count reaches the stock.
    session::requireQuantity(Quantity, 1, TypedQuantity::lineMaximum, "Quantity");
    session::requireAmount(Price, "Price");
    return db.insert(
        QStringLiteral("INSERT INTO Tbl_OrderDetail (OrderID, StockID, Quantity, Price) VALUES (?, ?, ?, ?)"),
        {OrderID, StockID, Quantity, session::money(Price)});
}

qint64 addOrderLine(Database& db, int OrderID, int StockID, int Quantity, double Price)
{
    session::requireQuantity(Quantity, 1, TypedQuantity::lineMaximum, "Quantity");
    session::requireAmount(Price, "Price");
    Transaction tx(db);
    // Not while a counter reads the lines, nor once paid: the line would be neither processed nor charged.
    orders::move(db, OrderID, orders::Step::AddLine);
    const qint64 line = insertOrderDetail(db, OrderID, StockID, Quantity, Price);
    tx.commit();
    return line;
}

} // namespace cafe::engine::shared
