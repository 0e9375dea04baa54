// Operations of the workstation session, rates, offers and client configuration.

#include "enginecore/EngineSupport.h"
#include "enginecore/SharedReads.h"
#include "enginecore/SessionSupport.h"
#include "enginecore/WorkstationSession.h"
#include "engine/clsDataAccess.h"
#include "engine/clsSecurity.h"

#include "common/ConversionError.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "common/TypedAmount.h"

#include <QVector>

#include <cmath>
#include <optional>

namespace cafe::KolmDataEngine {

using namespace cafe::engine;
using namespace cafe::engine::session;

namespace {

// One setting of the rate row, or the fallback when the row is missing.
QVariant rateSetting(const QString& DatabaseName, const QString& column, const QVariant& fallback)
{
    return withDatabase(DatabaseName, [&](Database& db) { return shared::rateSetting(db, column, fallback); });
}

double maxRateOf(Database& db)
{
    const ResultTable t = db.query(QStringLiteral("SELECT MaxRate FROM Tbl_Rate"));
    return t.rowCount() == 0 ? 0.0 : toDouble(t.value(0, 0));
}

// Time and Money of every step.
ResultTable progressiveSteps(Database& db)
{
    return db.query(QStringLiteral("SELECT Time, Money FROM Tbl_ProgressiveRate ORDER BY Time NULLS FIRST, Money NULLS FIRST"));
}

// Numbers are compared as their 15-digit texts, so a computed 0.1 + 0.2 finds the step stored as 0.3.
bool sameAt15Digits(double a, double b)
{
    return QString::number(a, 'g', 15) == QString::number(b, 'g', 15);
}

// The other value of the first step whose column (0: Time, 1: Money) equals the value; none when no step does.
std::optional<QVariant> otherOfStep(Database& db, int column, double value)
{
    const ResultTable t = progressiveSteps(db);
    for (int row = 0; row < t.rowCount(); ++row) {
        const QVariant stored = t.value(row, column);
        if (!stored.isNull() && sameAt15Digits(stored.toDouble(), value))
            return t.value(row, 1 - column);
    }
    return std::nullopt;
}

struct DayOffer {
    QString start;
    QString end;
    double rate;
    QString file;
    bool active;
};

bool saveSpecialOffers(const QString& DatabaseName, int SecurityLevel, const QVector<DayOffer>& offers)
{
    return answerOnFailure(false, [&] {
        if (!clsSecurity().allowAction(QStringLiteral("SetSpecialOffer"), SecurityLevel))
            return false;
        // Every value is checked before the old row goes, so a bad one keeps it.
        QVariantList values;
        // The offers come EveryDay first, the columns list it last.
        for (int i = 1; i <= offers.size(); ++i) {
            const DayOffer& offer = offers[i % offers.size()];
            QTime start;
            QTime end;
            if (!parseTimeOfDay(offer.start, &start) || !parseTimeOfDay(offer.end, &end))
                return false;
            if (!std::isfinite(offer.rate) || offer.rate < 0 || !TypedAmount::withinMaximum(offer.rate))
                return false;
            values << start << end << session::money(offer.rate / 60.0) << offer.file << offer.active;
        }
        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM Tbl_SpecialOffers"));
        db.exec(insertStatement(QStringLiteral("Tbl_SpecialOffers"), offerColumnList(false)), values);
        tx.commit();
        return true;
    });
}

} // namespace

// ---- Client configuration and print management ----

QString clsDataAccess::getClientConfig(const QString& DatabaseName, int SecurityLevel)
{
    return guardedRead(QStringLiteral("ShowClientConfig"), SecurityLevel, DatabaseName, [&](Database& db) {
        const ResultTable t = db.query(QStringLiteral("SELECT * FROM Tbl_ClientConfig"));
        QStringList fields;
        if (t.rowCount() == 0) {
            fields = {QString(), QStringLiteral("True"), QString(), QStringLiteral("1"), QStringLiteral("True"),
                QString(), QStringLiteral("01:00"), QStringLiteral("False"), QStringLiteral("1"),
                QStringLiteral("False")};
        } else {
            for (const QString& column : clientConfigColumns())
                fields << Regional::valueText(t.value(0, column));
        }
        return RecordString::join(fields) + RecordString::separator() + shared::printManagementRecord(db);
    });
}

QString clsDataAccess::getPrintManagement(const QString& DatabaseName)
{
    return withDatabase(DatabaseName, [&](Database& db) { return shared::printManagementRecord(db); });
}

bool clsDataAccess::setPrintManagement(int SecurityLevelWrite, const QString& DatabaseName,
    const QString& ColorPrinterName, const QString& BWPrinterName, double ColorPagePrice, double BWPagePrice,
    bool ActivatePrintManagement)
{
    return guardedWrite(QStringLiteral("SetRate"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        session::requireAmount(ColorPagePrice, "ColorPagePrice");
        session::requireAmount(BWPagePrice, "BWPagePrice");
        Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM Tbl_PrintManagement"));
        db.exec(QStringLiteral("INSERT INTO Tbl_PrintManagement "
                               "(ID,ColorPrinterName,BWPrinterName,ColorPagePrice,BWPagePrice,ActivatePrintManagement) "
                               "VALUES (1,?,?,?,?,?)"),
            {ColorPrinterName, BWPrinterName, money(ColorPagePrice), money(BWPagePrice), ActivatePrintManagement});
        tx.commit();
        return true;
    });
}

bool clsDataAccess::setClientConfig(const QString& DatabaseName, int SecurityLevel, const QString& Disclaimer,
    bool DisclaimerActive, const QString& RateDisplayString, bool RateDisplayOptionStandard,
    const QVariant& RateDisplayCalculationBase, const QString& ShutDownAt, const QString& ShutDownWarning,
    bool ShutDownActivate, int ShutDownOption, bool BookCallsOnly)
{
    return answerOnFailure(false, [&] {
        if (!clsSecurity().allowAction(QStringLiteral("SetClientConfig"), SecurityLevel))
            return false;
        // No time is needed while the shut-down is off: an empty one is stored as none.
        QVariant shutDownAt;
        QTime at;
        if (parseTimeOfDay(ShutDownAt, &at))
            shutDownAt = at;
        else if (ShutDownActivate || !ShutDownAt.trimmed().isEmpty())
            return false;
        double base = 0.0;
        bool ok = false;
        if (RateDisplayCalculationBase.isNull() || !RateDisplayCalculationBase.isValid())
            return false;
        if (RateDisplayCalculationBase.typeId() == QMetaType::QString)
            base = Regional::parseNumber(RateDisplayCalculationBase.toString(), &ok);
        else
            base = RateDisplayCalculationBase.toDouble(&ok);
        if (!ok || !std::isfinite(base))
            return false;

        Database db = openDatabase(DatabaseName);
        Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM Tbl_ClientConfig"));
        db.exec(insertStatement(QStringLiteral("Tbl_ClientConfig"), clientConfigColumns()),
            {Disclaimer, DisclaimerActive, RateDisplayString, money(base), RateDisplayOptionStandard, shutDownAt,
                ShutDownWarning, ShutDownActivate, ShutDownOption, BookCallsOnly});
        tx.commit();
        return true;
    });
}

bool clsDataAccess::TransferClientData(const QString& SourceDataBase, const QString& TargetDataBase)
{
    return answerOnFailure(false, [&] {
        Database source = openDatabase(SourceDataBase);
        Database target = openDatabase(TargetDataBase);
        copyClientSettings(source, target, SessionClock(TimeSource::Host));
        return true;
    });
}

// ---- Special offers ----

QStringList clsDataAccess::getSpecialOffer(const QString& DatabaseName, int SecurityLevel)
{
    return guardedRead(QStringLiteral("ShowSpecialOffer"), SecurityLevel, DatabaseName, [&](Database& db) {
        const ResultTable t = db.query(QStringLiteral("SELECT * FROM Tbl_SpecialOffers"));
        QStringList records;
        for (const char* day : offerDays()) {
            if (t.rowCount() == 0) {
                records << RecordString::join({QStringLiteral("00:00"), QStringLiteral("00:00"), QStringLiteral("0"),
                    QString(), QStringLiteral("False")});
                continue;
            }
            const QVariant rate = t.value(0, offerColumn(day, "Rate"));
            records << RecordString::join({Regional::valueText(t.value(0, offerColumn(day, "Start"))),
                Regional::valueText(t.value(0, offerColumn(day, "End"))),
                rate.isNull() ? QString() : Regional::numberText(Regional::roundHalfEven(rate.toDouble() * 60.0, 2)),
                Regional::valueText(t.value(0, offerColumn(day, "File"))),
                Regional::valueText(t.value(0, offerColumn(day, "Active")))});
        }
        return records;
    });
}

bool clsDataAccess::setSpecialOffer(const QString& DatabaseName, int SecurityLevel,
    const QString& EveryDaySpecialOfferStart, const QString& EveryDaySpecialOfferEnd, double EveryDaySpecialOfferRate,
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
    bool SoSpecialOfferActive)
{
    const QVector<DayOffer> offers{
        {EveryDaySpecialOfferStart, EveryDaySpecialOfferEnd, EveryDaySpecialOfferRate, EveryDaySpecialOfferFile,
            EveryDaySpecialOfferActive},
        {MoSpecialOfferStart, MoSpecialOfferEnd, MoSpecialOfferRate, MoSpecialOfferFile, MoSpecialOfferActive},
        {DiSpecialOfferStart, DiSpecialOfferEnd, DiSpecialOfferRate, DiSpecialOfferFile, DiSpecialOfferActive},
        {MiSpecialOfferStart, MiSpecialOfferEnd, MiSpecialOfferRate, MiSpecialOfferFile, MiSpecialOfferActive},
        {DoSpecialOfferStart, DoSpecialOfferEnd, DoSpecialOfferRate, DoSpecialOfferFile, DoSpecialOfferActive},
        {FrSpecialOfferStart, FrSpecialOfferEnd, FrSpecialOfferRate, FrSpecialOfferFile, FrSpecialOfferActive},
        {SaSpecialOfferStart, SaSpecialOfferEnd, SaSpecialOfferRate, SaSpecialOfferFile, SaSpecialOfferActive},
        {SoSpecialOfferStart, SoSpecialOfferEnd, SoSpecialOfferRate, SoSpecialOfferFile, SoSpecialOfferActive},
    };
    return saveSpecialOffers(DatabaseName, SecurityLevel, offers);
}

// ---- Progressive rate steps ----

QStringList clsDataAccess::getProgressiveRate(const QString& DatabaseName, int SecurityLevel)
{
    return guardedRead(QStringLiteral("SetRate"), SecurityLevel, DatabaseName, [&](Database& db) {
        return db.query(QStringLiteral("SELECT Time, Money FROM Tbl_ProgressiveRate ORDER BY Time ASC NULLS FIRST"))
            .recordStrings();
    });
}

void clsDataAccess::createProgressiveRate(int SecurityLevelWrite, const QString& DatabaseName,
    const QStringList& RateCollection)
{
    guardedWrite(QStringLiteral("SetRate"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        // All entries are read before the old steps go, so a bad entry keeps them.
        QList<QVariantList> steps;
        for (const QString& entry : RateCollection) {
            const qsizetype cut = entry.indexOf(RecordString::separator());
            if (cut < 0)
                throw ConversionError(entry);
            bool minutesOk = false;
            bool amountOk = false;
            const double minutes = Regional::parseNumber(entry.left(cut), &minutesOk);
            const double amount = Regional::parseNumber(entry.mid(cut + 1), &amountOk);
            if (!minutesOk || !amountOk)
                throw ConversionError(entry);
            session::requireAmount(amount, "Money");
            steps << QVariantList{minutes, session::money(amount)};
        }
        Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM Tbl_ProgressiveRate"));
        for (const QVariantList& step : steps)
            db.exec(QStringLiteral("INSERT INTO Tbl_ProgressiveRate (Time, Money) VALUES (?, ?)"), step);
        tx.commit();
    });
}

double clsDataAccess::getRateForTime(const QString& DatabaseName, double Time)
{
    return withDatabase(DatabaseName, [&](Database& db) {
        const std::optional<QVariant> money = otherOfStep(db, 0, Time);
        if (!money)
            return maxRateOf(db);
        return divide(toDouble(*money), Time);
    });
}

double clsDataAccess::getTimeForRate(const QString& DatabaseName, double Money)
{
    return withDatabase(DatabaseName, [&](Database& db) {
        const std::optional<QVariant> time = otherOfStep(db, 1, Money);
        if (!time)
            return divide(Money, maxRateOf(db));
        return toDouble(*time);
    });
}

// ---- Cafe rate ----

void clsDataAccess::setRateAs(int SecurityLevelWrite, const QString& DatabaseName, double MinRate, double MaxRate,
    double CurrentRate, int WaitForRecalc, const QString& DynamicMode, double TouristMinimumAmount)
{
    guardedWrite(QStringLiteral("SetRate"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        session::requireAmount(MinRate, "MinRate");
        session::requireAmount(MaxRate, "MaxRate");
        session::requireAmount(CurrentRate, "CurrentRate");
        session::requireAmount(TouristMinimumAmount, "TouristMinimumAmount");
        const QVariantList values{session::money(MinRate), session::money(MaxRate), session::money(CurrentRate),
            WaitForRecalc, DynamicMode, session::money(TouristMinimumAmount)};
        Transaction tx(db);
        if (db.scalar(QStringLiteral("SELECT COUNT(*) AS N FROM Tbl_Rate")).toLongLong() == 0) {
            db.exec(QStringLiteral("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, "
                                   "DynamicMode, TouristMinimumAmount) VALUES (?, ?, ?, ?, ?, ?)"),
                values);
        } else {
            db.exec(QStringLiteral("UPDATE Tbl_Rate SET MinRate = ?, MaxRate = ?, CurrentRate = ?, "
                                   "WaitForRecalcAfterLogin = ?, DynamicMode = ?, TouristMinimumAmount = ?"),
                values);
        }
        tx.commit();
    });
}

double clsDataAccess::getMinRate(const QString& DatabaseName)
{
    return toDouble(rateSetting(DatabaseName, QStringLiteral("MinRate"), 0.0));
}

double clsDataAccess::getMaxRate(const QString& DatabaseName)
{
    return toDouble(rateSetting(DatabaseName, QStringLiteral("MaxRate"), 0.0));
}

double clsDataAccess::getCurrentRate(const QString& DatabaseName)
{
    return toDouble(rateSetting(DatabaseName, QStringLiteral("CurrentRate"), 0.0));
}

double clsDataAccess::getTouristMinimumAmount(const QString& DatabaseName)
{
    return toDouble(rateSetting(DatabaseName, QStringLiteral("TouristMinimumAmount"), 0.0));
}

int clsDataAccess::getWaitForRecalc(const QString& DatabaseName)
{
    return int(toDouble(rateSetting(DatabaseName, QStringLiteral("WaitForRecalcAfterLogin"), 1)));
}

QString clsDataAccess::getDynamicMode(const QString& DatabaseName)
{
    const QVariant mode = rateSetting(DatabaseName, QStringLiteral("DynamicMode"), QStringLiteral("Linear"));
    return mode.isNull() ? QStringLiteral("Linear") : mode.toString();
}

QString clsDataAccess::setCafeRate(const QString& DatabaseName)
{
    return withDatabase(DatabaseName, [&](Database& db) {
        shared::recalculateCafeRate(db);
        return QString();
    });
}

QString clsDataAccess::createRateDisplay(const QString& DataBase)
{
    double rate = 0.0;
    QString text;
    double base = 0.0;
    bool standard = false;
    ignoreFailure([&] {
        Database db = openDatabase(DataBase);
        ignoreFailure([&] {
            const ResultTable t = db.query(QStringLiteral("SELECT CurrentRate FROM Tbl_Rate"));
            if (t.rowCount() > 0)
                rate = toDouble(t.value(0, 0));
        });
        ignoreFailure([&] {
            const ResultTable t = db.query(
                QStringLiteral("SELECT RateDisplayString, RateDisplayBase, RateDisplayOptionStandard FROM Tbl_ClientConfig"));
            if (t.rowCount() == 0) {
                standard = true;
                return;
            }
            text = t.value(0, 0).toString();
            ignoreFailure([&] { base = toDouble(t.value(0, 1)); });
            standard = !t.value(0, 2).isNull() && t.value(0, 2).toBool();
        });
    });
    if (standard)
        return Regional::currencyText(rate * 60.0) + QStringLiteral("/h");
    if (rate == 0.0)
        return QStringLiteral("Free");
    const double minutes = Regional::roundHalfEven(base / rate, 0);
    const QString minutesText = std::isfinite(minutes) && std::fabs(minutes) < 1e15
        ? Regional::integerText(qint64(minutes))
        : Regional::numberText(minutes);
    text.replace(QLatin1Char('$'), Regional::numberText(base));
    text.replace(QChar(0x00A7), minutesText);
    return text;
}

// ---- Workstation session ----

QString clsDataAccess::OLDUserLogin(const QString& /*DatabaseName*/, const QString& /*UserName*/,
    const QString& /*Password*/, const QString& /*ComputerName*/)
{
    return QString();
}

QString clsDataAccess::UserLogin(const QString& DatabaseName, const QString& UserName, const QString& Password,
    const QString& ComputerName)
{
    return withDatabase(DatabaseName, [&](Database& db) {
        return openSession(db, UserName, Password, ComputerName, SessionClock(TimeSource::Host));
    });
}

bool clsDataAccess::updateAccountFromClient(const QString& DatabaseName, int AccountID, double BookAmount,
    double& ReturnAmount, int ComputerID, int BookingKey)
{
    return run([&] {
        requireBookAmount(BookAmount);
        requireBookingKey(BookingKey, ComputerID);
        return withDatabase(DatabaseName, [&](Database& db) {
            return bookPeriod(db, AccountID, BookAmount, ReturnAmount, SessionClock(TimeSource::Host),
                UnbookableAccount::Raise, ComputerID, BookingKey);
        });
    });
}

bool clsDataAccess::bookSessionMinute(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
    double BookAmount, int BookingKey, double& ReturnAmount)
{
    return run([&] {
        requireBookAmount(BookAmount);
        requireSessionMinute(ComputerID, SessionRow, BookingKey);
        return withDatabase(DatabaseName, [&](Database& db) {
            return bookPeriod(db, AccountID, BookAmount, ReturnAmount, SessionClock(TimeSource::Host),
                UnbookableAccount::Raise, ComputerID, BookingKey, SessionRow);
        });
    });
}

void clsDataAccess::UserLogout(const QString& DatabaseName, int AccountID, int ComputerID, double /*AccountAmount*/,
    const QString& LoginDate)
{
    // The balance the workstation passes is not written back: a top-up made since its last booking would be lost.
    run([&] {
        QDateTime loginTime;
        if (!parseLoginDate(LoginDate, &loginTime))
            throw ConversionError(LoginDate);
        withDatabase(DatabaseName,
            [&](Database& db) { closeSession(db, AccountID, ComputerID, loginTime, SessionClock(TimeSource::Host)); });
    });
}

double clsDataAccess::bookAndLogout(const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow,
    double BookAmount, int BookingKey)
{
    return run([&] {
        requireSessionRow(SessionRow);
        requireBookAmount(BookAmount);
        requireBookingKey(BookingKey, ComputerID);
        return withDatabase(DatabaseName, [&](Database& db) {
            return bookAndCloseSession(
                db, AccountID, ComputerID, SessionRow, BookAmount, BookingKey, SessionClock(TimeSource::Host));
        });
    });
}

double clsDataAccess::bookOwed(
    const QString& DatabaseName, int AccountID, int ComputerID, int SessionRow, double BookAmount, int BookingKey)
{
    return run([&] {
        requireSessionRow(SessionRow);
        requireBookAmount(BookAmount);
        requireBookingKey(BookingKey, ComputerID);
        return withDatabase(DatabaseName, [&](Database& db) {
            return cafe::engine::session::bookOwed(
                db, AccountID, ComputerID, SessionRow, BookAmount, BookingKey, SessionClock(TimeSource::Host));
        });
    });
}

bool clsDataAccess::isSessionOpen(const QString& DatabaseName, int AccountID, int ComputerID)
{
    return withDatabase(DatabaseName, [&](Database& db) { return sessionOpen(db, AccountID, ComputerID); });
}

int clsDataAccess::closeLeftSessions(const QString& DatabaseName, const QString& ComputerName)
{
    return withDatabase(DatabaseName,
        [&](Database& db) { return cafe::engine::session::closeLeftSessions(db, ComputerName, SessionClock(TimeSource::Host)); });
}

bool clsDataAccess::setComputerInOrder(const QString& DatabaseName, const QString& ComputerName, bool InOrder,
    OutOfOrderBy By)
{
    return withDatabase(DatabaseName,
        [&](Database& db) { return cafe::engine::session::setComputerInOrder(db, ComputerName, InOrder, By); });
}

void clsDataAccess::ChangePassword(const QString& DatabaseName, int AccountID, const QString& Password)
{
    withDatabase(DatabaseName,
        [&](Database& db) { changePassword(db, AccountID, Password, SessionClock(TimeSource::Host)); });
}

} // namespace cafe::KolmDataEngine
