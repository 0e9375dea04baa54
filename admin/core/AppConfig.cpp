/*
 * Drives the settings form: fillAppConfig puts the stored settings into the controls, slider moves
 * are copied into their text boxes, and ok writes everything back through saveAppConfig. Saving
 * first turns all controls into a list of pending writes and checks the typed numbers, so a bad
 * entry is reported before anything is stored. Controls are addressed by name, and a name has to
 * be spelled alike in filling, saving and the slider table. m_filling separates slider changes
 * made by the program from those made by the user.
 */
#include "admin/core/AppConfig.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modDataAccess.h"
#include "common/Prompter.h"
#include "common/Regional.h"
#include "platform/DbLocator.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"

#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <optional>
#include <variant>

namespace cafe::admin {

namespace {

const QString appConfigTitle = QStringLiteral("Zorvane");

QString text(const FieldForm& form, const char* control)
{
    return form.field(QLatin1String(control)).toString();
}

bool checked(const FieldForm& form, const char* control)
{
    return form.field(QLatin1String(control)).toBool();
}

// False for NaN and infinities too. Conversions to int rely on this test, since casting a double
// outside the range is undefined behaviour.
bool inIntRange(double value)
{
    return std::isfinite(value) && value >= std::numeric_limits<int>::min()
        && value <= std::numeric_limits<int>::max();
}

// nullopt means the box does not hold a finite number; the save then names that box to the user.
std::optional<double> number(const QString& typed)
{
    bool ok = false;
    const double value = Regional::parseNumber(typed.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The regional conversion to a 32-bit whole number: halves go to the even neighbour.
std::optional<int> wholeNumber(const QString& typed)
{
    const auto value = number(typed);
    if (!value)
        return std::nullopt;
    // "2.5" becomes 2 and "3.5" becomes 4. The range is tested after rounding, since rounding can
    // still carry a value past the limit.
    const double rounded = Regional::roundHalfEven(*value, 0);
    if (!inIntRange(rounded))
        return std::nullopt;
    return static_cast<int>(rounded);
}

// A count typed without a fraction, at least `minimum`.
std::optional<int> count(const QString& typed, int minimum)
{
    const auto value = number(typed);
    // A fraction is refused here, not rounded: with a minimum of 4, "4.5" and "3" both fail while
    // "6" passes.
    if (!value || std::floor(*value) != *value || !inIntRange(*value) || *value < minimum)
        return std::nullopt;
    return static_cast<int>(*value);
}

int secondsOf(int milliseconds)
{
    // Dividing by 1000.0 keeps the fraction for floor to cut, so 1500 gives 1 and -500 gives -1,
    // where an integer division would give 0.
    return static_cast<int>(std::floor(milliseconds / 1000.0));
}

// One setting ready to write.
using Value = std::variant<QString, bool, int, double>;
// Pairs a value with the function that stores it, so that saveAppConfig can collect settings of
// different types in one list and write them later in one loop.
struct Pending {
    Value value;
    // A plain function pointer, so a lambda used here cannot capture anything. It has to fetch the
    // alternative that value really holds; std::get throws std::bad_variant_access otherwise,
    // which the save does not catch.
    void (*write)(const Value&);
};

// Wraps a setter of AdminSettings as a Pending::write. T is the setter's parameter type as
// declared, for instance const QString&; decay_t strips it to QString, the type stored in the
// variant.
template <class T, void (*W)(T)>
void writeAs(const Value& v)
{
    W(std::get<std::decay_t<T>>(v));
}

} // namespace

// Each entry ties a slider to the text box that shows its value, and sliderChanged looks the pair
// up here. The list is a static local, so the returned reference stays valid after the call.
const QList<AppConfig::SliderSpec>& AppConfig::sliders()
{
    static const QList<SliderSpec> list{
        {"SliderTimerIntervalForNewOrders", "txtOrderTimerInterval", 15, 60, 1},
        {"SliderUpdateLoad", "txtUpdateLoadInterval", 15, 60, 2},
        {"SliderMinTimeAmount", "txtMinTimeAmountForFlatRate", 1, 60, 1},
        {"SlideLowStock", "txtLowStock", 1, 500, 10},
    };
    return list;
}

AppConfig::AppConfig(FieldForm& form, Services services, QObject* parent)
    : QObject(parent), m_form(form), m_services(std::move(services))
{
}

QString AppConfig::backColorSetting(quint32 rgb)
{
    // Swaps red and blue, because the stored number has blue in the high byte. 0xFF8000 has r =
    // 255, g = 128 and b = 0, which gives 128 * 256 + 255 and the text "33023".
    const quint32 r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return QString::number((b << 16) | (g << 8) | r);
}

void AppConfig::load()
{
    // A first value for the server box; fillAppConfig replaces it with the configured server name
    // when it runs afterwards.
    m_form.setField(QStringLiteral("txtServerName"), ModGlobal::getLocalComputerName());
}

// Reads the settings afresh and sets the controls one by one. A reader that raises ends the
// filling at that point, with the controls before it already set. CboPrinters is set twice, first
// with the list of printers and then with the stored printer, and that order has to stay.
void AppConfig::fillAppConfig()
{
    // Setting a slider must not overwrite its box: the box shows the stored value as it is.
    m_filling = true;
    // Clears the flag on every way out, including an EngineError from one of the readers. If it
    // stayed set, sliderChanged would ignore the user's moves from then on.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_filling};

    auto set = [this](const char* control, const QVariant& value) { m_form.setField(QLatin1String(control), value); };
    // Never the database password on the screen; an untouched box saves the locator as it was.
    set("txtDataBaseName", maskedLocator(ModGlobal::getDataBasePath()));
    set("txtServerName", ModGlobal::getServerName());
    // The setting is in milliseconds and the form works in seconds: 60000 is shown as 60. A part
    // of a second is cut off for display.
    const int orderSeconds = secondsOf(ModGlobal::getOrderTimerInterval());
    set("SliderTimerIntervalForNewOrders", orderSeconds);
    set("txtOrderTimerInterval", Regional::integerText(orderSeconds));
    set("chkBeepOnNewOrder", ModGlobal::getBeepOnNewOrder());
    set("picAppBackColor", m_services.mainBackColor ? m_services.mainBackColor() : 0u);
    set("TabStrip", 1);
    set("txtRandomAccountSeed", AdminSettings::readRandomAccountSeed());
    set("txtTouristAccountSeed", AdminSettings::readTouristAccountSeed());
    set("txtDefaultPassword", AdminSettings::readDefaultPassword());
    // One stored truth value feeds two opposite option buttons. Saving reads only
    // optUserNameFirstLast, so the other one has to remain its exact opposite.
    const bool firstLast = AdminSettings::readUseUserFirstLastname();
    set("optUserNameFirstLast", firstLast);
    set("OptUserNameFirstFirstLast", !firstLast);
    set("txtSeparator", AdminSettings::readAccountSeparator());
    set("chkAlwaysNewAccount", AdminSettings::readAlwaysNewAccount());
    const int loadSeconds = secondsOf(AdminSettings::readUpdateLoadInterval());
    set("txtUpdateLoadInterval", Regional::integerText(loadSeconds));
    set("SliderUpdateLoad", loadSeconds);
    const double minimumTime = AdminSettings::readMinimumTimeAmount();
    set("txtMinTimeAmountForFlatRate", Regional::numberText(minimumTime));
    // The slider takes whole numbers, so 7.5 minutes puts it at 8 while the box keeps the
    // fraction. A value beyond int sets the slider to 0 and leaves the box as stored.
    const double minimumSlider = Regional::roundHalfEven(minimumTime, 0);
    set("SliderMinTimeAmount", inIntRange(minimumSlider) ? static_cast<int>(minimumSlider) : 0);
    set("txtCurrencySymbol", QLocale().currencySymbol());
    set("txtCurrencyExample", Regional::currencyText(10.51));
    const int lowStock = AdminSettings::readWarnForLowStockItem();
    set("SlideLowStock", lowStock);
    set("txtLowStock", Regional::integerText(lowStock));
    set("txtTouristExpiryDays", Regional::integerText(AdminSettings::readTouristAccountExpiryDays()));
    set("txtRandomPasswordLength", Regional::integerText(AdminSettings::readRandomPWDLength()));
    set("txtInfoForTouristAccountHeader", AdminSettings::readTouristInfoHeader());
    set("txtInfoForTouristAccountFooter", AdminSettings::readTouristInfoFooter());
    set("chkUse8CharDataForTouristAccount", AdminSettings::readActivate8ChrRandomTouristUserName());
    set("chkTouristAccountFlat", AdminSettings::readTouristAccountAlwaysFlatRate() != 0);
    set("txtLastPaymentsCount", Regional::integerText(AdminSettings::readLastPayments()));
    set("chkBalanceDelete", AdminSettings::readBalanceDelete());
    set("CboPrinters", m_services.printers ? m_services.printers() : QStringList());
    set("CboPrinters", AdminSettings::readTicketPrinter());
    set("chkTouristLowercase", AdminSettings::readTouristLowerCase());
}

void AppConfig::activate()
{
    // The label is filled from the panel read back, so both show the same text. unload empties the
    // panel again.
    m_services.status.setPanelText(3, activeText());
    m_form.setField(QStringLiteral("lblMessage"), m_services.status.panelText(3));
}

void AppConfig::unload()
{
    m_services.status.setPanelText(3, QString());
}

void AppConfig::sliderChanged(const QString& slider, int value)
{
    if (m_filling)
        return;
    // The number goes into the box, and the box is what saveAppConfig reads; the slider's own
    // position is not saved. A name that is not in the table changes nothing.
    for (const SliderSpec& s : sliders())
        if (slider == QLatin1String(s.slider))
            m_form.setField(QLatin1String(s.textBox), Regional::integerText(value));
}

void AppConfig::browseDataBase()
{
    const auto path = prompter().askOpenFile(QStringLiteral("Datenbank"), QString(), text(m_form, "txtDataBaseName"));
    // Without a chosen file the box keeps its text.
    if (path)
        m_form.setField(QStringLiteral("txtDataBaseName"), *path);
}

// Tests what the boxes hold now, so a server or database can be tried before it is saved.
void AppConfig::testConnection()
{
    try {
        // Both boxes are read before the background call, so the lambda works on plain strings and
        // does not touch the form. It captures them by reference, so run() has to wait for its
        // end.
        const QString server = text(m_form, "txtServerName");
        // The box may show the masked locator. typedLocator gets the stored one as well, so an
        // untouched box tests the real locator and not the masked text.
        const QString locator = typedLocator(text(m_form, "txtDataBaseName"), ModGlobal::getDataBasePath());
        BackgroundCall::run(
            [&] { ObjectFactory::createDataAccess(modDataAccess::progId(), server)->TestConnection(locator); });
    } catch (...) {
        // The engine's own text may name the server or the file; the employee gets the plain verdict.
        prompter().tell(QStringLiteral("Verbindungstest fehlgeschlagen"), appConfigTitle, Icon::Critical);
        return;
    }
    prompter().tell(QStringLiteral("Verbindungstest erfolgreich"), appConfigTitle, Icon::Information);
}

void AppConfig::deleteBalanceDeleteNext()
{
    const Answer answer =
        prompter().ask(Question{Icon::Exclamation, appConfigTitle, deleteQuestionText(), Buttons::YesNo, 0});
    if (answer == Answer::No)
        return;
    try {
        // A std::exception from the deletion ends here as a message and does not reach the caller.
        m_services.data.dbDeleteBalanceDeleteNext();
    } catch (const std::exception& error) {
        prompter().tell(modDataAccess::shownText(error), appConfigTitle, Icon::Critical);
    }
}

void AppConfig::openRegionalSettings()
{
    // The same message covers a missing opener and one that reports failure.
    if (!m_services.openRegionalSettings || !m_services.openRegionalSettings())
        prompter().tell(QStringLiteral("Ländereinstellungen nicht anzeigbar."), appConfigTitle, Icon::Critical);
}

void AppConfig::chooseBackColor()
{
    const quint32 current = m_form.field(QStringLiteral("picAppBackColor")).toUInt();
    // The mask drops the top byte and leaves 0xRRGGBB, the form backColorSetting takes apart:
    // 0xFF336699 is kept as 0x336699.
    if (const auto colour = prompter().askColor(QString(), current))
        m_form.setField(QStringLiteral("picAppBackColor"), *colour & 0xFFFFFFu);
}

// Works in two passes. The first reads every control into pending and notes the first bad number;
// the second writes, and runs only if there was none. A new setting needs its entry in pending
// here and its counterpart in fillAppConfig.
bool AppConfig::saveAppConfig()
{
    QList<Pending> pending;
    QString failedField;
    QString failedBox;
    // Keeps the first failure only, so the message and the focus go to the first bad box in the
    // order of the checks below. The checks go on after it.
    auto fail = [&](const QString& label, const char* box) {
        if (!failedField.isEmpty())
            return;
        failedField = label;
        failedBox = QLatin1String(box);
    };

    pending.append({typedLocator(text(m_form, "txtDataBaseName"), ModGlobal::getDataBasePath()),
        writeAs<const QString&, AdminSettings::writeDataBaseName>});
    pending.append({text(m_form, "txtServerName"), writeAs<const QString&, AdminSettings::writeServerName>});
    pending.append({checked(m_form, "chkBeepOnNewOrder"), writeAs<bool, AdminSettings::writeBeepOnNewOrder>});
    {
        // Accepts fractions of a second: "1.5" is stored as 1500 milliseconds, and whatever lies
        // below one millisecond is cut off.
        const auto seconds = number(text(m_form, "txtOrderTimerInterval"));
        const double ms = seconds ? std::floor(*seconds * 1000.0) : 0;
        if (!seconds || !inIntRange(ms))
            fail(QStringLiteral("Eingang von Bestellungen kontrollieren [sec]"), "txtOrderTimerInterval");
        pending.append({static_cast<int>(seconds ? ms : 0), writeAs<int, AdminSettings::writeTimerInterval>});
    }
    pending.append({backColorSetting(m_form.field(QStringLiteral("picAppBackColor")).toUInt()),
        writeAs<const QString&, AdminSettings::writeBACKCOLOR>});
    pending.append({text(m_form, "txtDefaultPassword"), writeAs<const QString&, AdminSettings::writeDefaultPassword>});
    pending.append(
        {text(m_form, "txtTouristAccountSeed"), writeAs<const QString&, AdminSettings::writeTouristAccountSeed>});
    pending.append(
        {text(m_form, "txtRandomAccountSeed"), writeAs<const QString&, AdminSettings::writeRandomAccountSeed>});
    pending.append(
        {checked(m_form, "optUserNameFirstLast"), writeAs<bool, AdminSettings::writeUseUserFirstLastname>});
    pending.append({text(m_form, "txtSeparator"), writeAs<const QString&, AdminSettings::writeAccountSeparator>});
    pending.append({checked(m_form, "chkAlwaysNewAccount"), writeAs<bool, AdminSettings::writeAlwaysNewAccount>});
    {
        // Rounds to whole seconds first, unlike the order interval above: "2.5" is stored as 2000
        // milliseconds.
        const auto seconds = wholeNumber(text(m_form, "txtUpdateLoadInterval"));
        // Multiplied as double, so a large entry cannot overflow before the range test. 3000000
        // seconds would be 3000000000 milliseconds, more than an int holds, and is refused.
        const double ms = seconds ? *seconds * 1000.0 : 0;
        if (!seconds || !inIntRange(ms))
            fail(QStringLiteral("Anzeige der Cafeauslastung neu laden [sec.]"), "txtUpdateLoadInterval");
        // After a failed check the entry holds 0 merely to fill its place; the save returns before
        // it would be written.
        pending.append({static_cast<int>(inIntRange(ms) ? ms : 0), writeAs<int, AdminSettings::writeUpdateLoadInterval>});
    }
    {
        // Neither rounded nor limited to a range; any finite number of minutes is stored with its
        // fraction.
        const auto minutes = number(text(m_form, "txtMinTimeAmountForFlatRate"));
        if (!minutes)
            fail(QStringLiteral("Mindest Zeitintervall für Flat Rate Accounts"), "txtMinTimeAmountForFlatRate");
        pending.append({minutes.value_or(0), writeAs<double, AdminSettings::writeMinimumTimeAmount>});
    }
    {
        const auto low = wholeNumber(text(m_form, "txtLowStock"));
        if (!low)
            fail(QStringLiteral("Warnung für Lagerbestand wenn Bestand unter:"), "txtLowStock");
        pending.append({low.value_or(0), writeAs<int, AdminSettings::writeWarnForLowStockItem>});
    }
    {
        // 0 is allowed, a negative number or a fraction is not. The checked number goes on as
        // text, because the setter takes a QVariant and the entry's lambda expects a QString.
        const auto days = count(text(m_form, "txtTouristExpiryDays"), 0);
        if (!days)
            fail(QStringLiteral("Ablauf nach Erstellung (Tage)"), "txtTouristExpiryDays");
        pending.append({Regional::integerText(days.value_or(0)), [](const Value& v) {
                            AdminSettings::writeTouristAccountExpiryDays(std::get<QString>(v));
                        }});
    }
    {
        // Fewer than 4 characters are refused here, as the reader of this setting does not apply
        // that limit.
        const auto length = count(text(m_form, "txtRandomPasswordLength"), 4);
        if (!length)
            fail(QStringLiteral("Passwortlänge (mindestens 4)"), "txtRandomPasswordLength");
        pending.append({Regional::integerText(length.value_or(0)),
            [](const Value& v) { AdminSettings::writeRandomPWDLength(std::get<QString>(v)); }});
    }
    pending.append({text(m_form, "txtInfoForTouristAccountHeader"),
        writeAs<const QString&, AdminSettings::writeTouristInfoHeader>});
    pending.append({text(m_form, "txtInfoForTouristAccountFooter"),
        writeAs<const QString&, AdminSettings::writeTouristInfoFooter>});
    pending.append({checked(m_form, "chkUse8CharDataForTouristAccount"),
        writeAs<bool, AdminSettings::writeActivate8ChrRandomTouristUserName>});
    // This setting is stored as a number, so the check box becomes 1 or 0; fillAppConfig turns it
    // back with != 0.
    pending.append({checked(m_form, "chkTouristAccountFlat") ? 1 : 0,
        writeAs<int, AdminSettings::writeTouristAccountAlwaysFlatRate>});
    pending.append({text(m_form, "CboPrinters"), writeAs<const QString&, AdminSettings::writeTicketPrinter>});
    pending.append({checked(m_form, "chkTouristLowercase"), writeAs<bool, AdminSettings::writeTouristLowerCase>});
    {
        // Rounded like the stock limit: "10.5" counts as 10.
        const auto last = wholeNumber(text(m_form, "txtLastPaymentsCount"));
        if (!last)
            fail(QStringLiteral("Anzahl der zuletzt gebuchten Zahlungen (Anzeige)"), "txtLastPaymentsCount");
        pending.append({last.value_or(0), writeAs<int, AdminSettings::writeLastPayments>});
    }
    pending.append({checked(m_form, "chkBalanceDelete"), writeAs<bool, AdminSettings::writeBalanceDelete>});

    if (!failedField.isEmpty()) {
        // A slip of the keyboard, not a fault of the program: the message names the box and what it holds, and the
        // typing goes on there.
        prompter().tell(badNumberText(failedField, m_form.field(failedBox).toString()), appConfigTitle, Icon::Critical);
        Q_EMIT focusRequested(failedBox);
        return false;
    }
    // The settings are written one after another with no way back. If one raises, those before it
    // stay stored and those after it keep their old values. Setters that ignore a failed save do
    // not show up here.
    try {
        for (const Pending& p : pending)
            p.write(p.value);
    } catch (const EngineError& error) {
        prompter().tell(modDataAccess::shownText(error, saveFailedText()), appConfigTitle, Icon::Critical);
        return false;
    }
    return true;
}

bool AppConfig::ok()
{
    // After a failed save the form stays open with its entries, and no restart message appears.
    if (!saveAppConfig())
        return false;
    Q_EMIT hideRequested();
    prompter().tell(restartText(), appConfigTitle, Icon::Exclamation);
    return true;
}

bool startRegionalSettings()
{
    struct Program {
        const char* name;
        QStringList args;
    };
    const QList<Program> known{
        {"gnome-control-center", {QStringLiteral("region")}},
        {"cinnamon-settings", {QStringLiteral("region")}},
        {"systemsettings", {QStringLiteral("kcm_regionandlang")}},
        {"systemsettings5", {QStringLiteral("formats")}},
    };
    // Starts the first of these programs that is installed and returns whether that worked; the
    // later ones are not tried after a failed start. A detached process goes on running when this
    // program ends.
    for (const Program& p : known) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(p.name));
        if (!path.isEmpty())
            return QProcess::startDetached(path, p.args);
    }
    // None of the programs was found.
    return false;
}

} // namespace cafe::admin
