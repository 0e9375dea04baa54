#include "admin/core/modDataAccess.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/FailureMessages.h"
#include "admin/core/modDataAccessCall.h"
#include "common/Prompter.h"
#include "common/Regional.h"
#include "platform/FailureMessage.h"

#include <QtGlobal>

#include <exception>
#include <optional>

namespace cafe::admin {

namespace dataAccessCall {

QString causeOf(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const EngineError*>(&error); e && e->kind() != FailureKind::Own)
        return QStringLiteral("kind:%1").arg(int(e->kind()));
    return {};
}

QString bookingFailedText(const QString& what, const EngineError& error, const QString& button)
{
    if (outcomeUnknown(error.kind()))
        return QStringLiteral("Ob %1 gebucht wurde, ist nicht bekannt; %2 noch einmal bucht sie höchstens einmal.")
            .arg(what, button);
    return QStringLiteral("%1 wurde nicht gebucht.").arg(what.left(1).toUpper() + what.mid(1));
}

} // namespace dataAccessCall

using namespace dataAccessCall;

QString modDataAccess::tell(const QString& shown, const QString& cause)
{
    m_messages.tell(shown, title(), cause);
    return shown;
}

QString modDataAccess::show(const std::exception& error, const QString& whatFailed)
{
    const QString cause = causeOf(error);
    return tell(shownText(error, cause.isEmpty() ? QString() : whatFailed), cause);
}

QString modDataAccess::fail(Fail style, const EngineError& error)
{
    switch (style) {
    case Fail::Reports:
        return show(error);
    case Fail::FixedText:
        qWarning("%s", qPrintable(FailureMessage::logText(error)));
        return tell(unknownErrorText(), causeOf(error));
    case Fail::Logs:
        qWarning("%s", qPrintable(FailureMessage::logText(error)));
        return {};
    case Fail::PassesOn:
        break;
    }
    throw error;
}

void modDataAccess::failRead(Fail style, const EngineError& e, ReadFailure failure)
{
    const QString shown = fail(style, e);
    if (failure == ReadFailure::EndsCommand)
        throw ReadShown(shown);
}

void modDataAccess::intoRecordset(ResultTable& rs, Fail style, const Hourglass& hourglass, ReadFailure failure,
    const std::function<void(DataAccessInterface&)>& body)
{
    try {
        call(Fail::PassesOn, hourglass, body);
    } catch (const EngineError& e) {
        rs = ResultTable(); // a failed read leaves nothing behind
        failRead(style, e, failure);
    }
}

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

// A read whose value a window would show or store: its failure is shown once, by what failed, and gives none.
template <class F>
auto modDataAccess::readOrTell(const QString& whatFailed, F&& body)
    -> std::optional<std::invoke_result_t<F, DataAccessInterface&>>
{
    try {
        return call(Fail::PassesOn, Wait::No, std::forward<F>(body));
    } catch (const EngineError& e) {
        show(e, whatFailed);
    }
    return std::nullopt;
}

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

} // namespace cafe::admin
