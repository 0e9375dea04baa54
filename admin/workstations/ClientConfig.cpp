/*
 * Runs the dialog that sets up a client remotely: start values go into named controls, changes
 * switch frames, and saving writes two groups of settings to the data access object. Saving goes
 * through the permission check, then the check of the typed values, then the client settings, then
 * the print settings, and stops at the first step that fails. The controls are the only store for
 * the input, so the save methods read and parse them again after the check has passed.
 */
#include "admin/workstations/ClientConfig.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"
#include "platform/SecurityInterface.h"
#include "platform/FailureMessage.h"


#include <QLocale>
#include <QTime>

#include <stdexcept>

namespace cafe::admin {

namespace {

const QString tabStrip = QStringLiteral("TabStrip");
// The order is that of the tabs: tab n shows entry n - 1. TabStrip_Click loops over exactly five
// entries, so a new frame needs that bound changed too.
const char* const frames[] = {"frameDisclaimer", "frameDisplay", "frameShutDown", "framePrinterManagement",
    "frameIPPhone"};

const QString shutDownTimeBox = QStringLiteral("cboShutDownTime");

// A time of day as the list writes it ("07:30") or typed without the leading zero.
bool isTimeOfDay(const QString& typed)
{
    // A single H takes one or two digits, so "7:30" and "07:30" both pass, while "25:00" fails.
    // Seconds are optional.
    const QString s = typed.trimmed();
    for (const char* format : {"H:mm", "H:mm:ss"})
        if (QTime::fromString(s, QString::fromLatin1(format)).isValid())
            return true;
    // Last resort is the default locale's own short format, such as one with AM and PM.
    return QLocale().toTime(s, QLocale::ShortFormat).isValid();
}

} // namespace

ClientConfig::ClientConfig(Services services, const QStringList& printers, QObject* parent)
    : DialogPresenter(QStringLiteral("frmClientConfig"), QStringLiteral("Client Konfiguration"), services, parent)
{
    for (const char* box : {"txtDisclaimer", "txtConfigString", "txtCalculationBase", "cboShutDownTime",
             "cboColorPrinter", "cboBlackWhitePrinter", "txtColorPagePrice", "txtBWPagePrice"})
        setField(QString::fromLatin1(box), QString());
    for (const char* check : {"chkActivateDisclaimer", "chkAutoShutDown", "chkBookCallsOnly",
             "chkActivatePrintManagement", "optAdvanced"})
        setField(QString::fromLatin1(check), false);
    setField(QStringLiteral("txtShutDownWarning"), QStringLiteral("Der Computer wird in 5 Minuten Heruntergefahren"));
    setItems(QStringLiteral("cboShutDownOption"),
        {QStringLiteral("Logoff"), QStringLiteral("Shutdown"), QStringLiteral("Restart")});
    setField(QStringLiteral("cboShutDownOption"), QStringLiteral("Shutdown"));
    setField(QStringLiteral("optStandard"), true);
    // Matches optStandard being checked above; onChange keeps the two in step from then on.
    setControlEnabled(QStringLiteral("frameExtendedDisplay"), false);

    // Form_Load: the times, the first tab's frame, this computer's printers.
    setItems(QStringLiteral("cboShutDownTime"), halfHourTimes());
    // Tabs count from 1, so this leaves frameDisclaimer visible and hides the other four.
    setField(tabStrip, 1);
    TabStrip_Click();
    setItems(QStringLiteral("cboColorPrinter"), printers);
    setItems(QStringLiteral("cboBlackWhitePrinter"), printers);
}

QString ClientConfig::hintText()
{
    return QStringLiteral("Hier können sie Remoteinstellungen für den Client vornehmen. Diese werden beim nächsten "
                          "Restart des Clients übernommen.");
}

// Case is ignored, so "shutdown" gives 1. Whatever is neither Logoff nor Shutdown, an empty text
// included, gives 2, the code for Restart.
int ClientConfig::shutDownOptionCode(const QString& option)
{
    if (option.compare(QLatin1String("Logoff"), Qt::CaseInsensitive) == 0)
        return 0;
    if (option.compare(QLatin1String("Shutdown"), Qt::CaseInsensitive) == 0)
        return 1;
    return 2;
}

void ClientConfig::onChange(const QString& control)
{
    // Either option button leads to the same line, because the frame's state is read from
    // optAdvanced alone, whichever of the two changed.
    if (control == tabStrip)
        TabStrip_Click();
    else if (control == QLatin1String("optAdvanced") || control == QLatin1String("optStandard"))
        setControlEnabled(QStringLiteral("frameExtendedDisplay"), isChecked(QStringLiteral("optAdvanced")));
}

void ClientConfig::TabStrip_Click()
{
    // With tab 2 only i = 1 matches, which shows frameDisplay. A value that is no number becomes 0
    // and hides all five.
    const int tab = field(tabStrip).toInt();
    for (int i = 0; i < 5; ++i)
        setControlVisible(QString::fromLatin1(frames[i]), i + 1 == tab);
}

void ClientConfig::cmdFileBrowse_Click()
{
    const std::optional<QString> file = m_s.prompter.askOpenFile(caption(),
        QStringLiteral("HTML oder Bilddateien (*htm *.html *.jpg *.bmp *.gif)"), text(QStringLiteral("txtDisclaimer")));
    // Without a chosen file the path already in the box stays.
    if (file)
        setField(QStringLiteral("txtDisclaimer"), *file);
}

bool ClientConfig::checkTyped()
{
    // The parsed amounts are dropped here; only the verdict counts. An exception leaves the lambda
    // at once, so boxes after the refused one are not looked at.
    return attempt(Icon::Exclamation, [&] {
        // The base counts only for the extended display; there it is an amount like any other.
        if (isChecked(QStringLiteral("optAdvanced")) || !text(QStringLiteral("txtCalculationBase")).trimmed().isEmpty())
            typedAmount(QStringLiteral("txtCalculationBase"), QStringLiteral("Berechnungsbasis"));
        // No time is needed while the shut-down is off.
        const QString time = text(shutDownTimeBox);
        // Switched on, an empty box is refused, as it is no time. Switched off, an empty box
        // passes but "25:00" is still refused, since the text is stored either way.
        if ((isChecked(QStringLiteral("chkAutoShutDown")) || !time.trimmed().isEmpty()) && !isTimeOfDay(time))
            throw ToldFailure(
                QStringLiteral("Shutdown Uhrzeit: \"%1\" ist keine Uhrzeit. Bitte geben Sie eine Uhrzeit wie 23:30 ein.")
                    .arg(time.trimmed()));
        // Both prices are checked even while chkActivatePrintManagement is off, because
        // savePrintSettings parses them regardless.
        typedAmount(QStringLiteral("txtColorPagePrice"), QStringLiteral("Preis pro Seite Farbe"));
        typedAmount(QStringLiteral("txtBWPagePrice"), QStringLiteral("Preis pro Seite SW"));
    });
}

bool ClientConfig::saveClientSettings(int level, const QString& path)
{
    try {
        // The engine reads the base as a plain number; an amount typed with its currency sign is one too.
        const bool noBase = text(QStringLiteral("txtCalculationBase")).trimmed().isEmpty();
        // An empty base is stored as 0 without being parsed; checkTyped lets it through only while
        // optAdvanced is off.
        const QString base =
            Regional::numberText(noBase ? 0 : typedAmount(QStringLiteral("txtCalculationBase"), QString()));
        const QString disclaimer = text(QStringLiteral("txtDisclaimer"));
        const bool disclaimerOn = isChecked(QStringLiteral("chkActivateDisclaimer"));
        const QString config = text(QStringLiteral("txtConfigString"));
        const bool standard = isChecked(QStringLiteral("optStandard"));
        const QString shutDownTime = text(QStringLiteral("cboShutDownTime"));
        const QString shutDownWarning = text(QStringLiteral("txtShutDownWarning"));
        const bool autoShutDown = isChecked(QStringLiteral("chkAutoShutDown"));
        const auto shutDownOption = shutDownOptionCode(text(QStringLiteral("cboShutDownOption")));
        const bool callsOnly = isChecked(QStringLiteral("chkBookCallsOnly"));
        bool stored = false;
        // Every control is read before this point, so the background work touches only locals.
        // They are captured by reference and stored is read right afterwards, so the call has to
        // be finished when run returns.
        BackgroundCall::run([&] {
            stored = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                         ->setClientConfig(path, level, disclaimer, disclaimerOn, config, standard, base, shutDownTime,
                             shutDownWarning, autoShutDown, shutDownOption, callsOnly);
        });
        return stored;
    } catch (const std::exception&) {
        // An exception and a refused write look the same to the caller, which shows one general
        // message for both.
        return false;
    }
}

bool ClientConfig::savePrintSettings(int level, const QString& path)
{
    try {
        const double color = typedAmount(QStringLiteral("txtColorPagePrice"), QString());
        const double blackWhite = typedAmount(QStringLiteral("txtBWPagePrice"), QString());
        const QString colorPrinter = text(QStringLiteral("cboColorPrinter"));
        const QString blackWhitePrinter = text(QStringLiteral("cboBlackWhitePrinter"));
        const bool managed = isChecked(QStringLiteral("chkActivatePrintManagement"));
        bool stored = false;
        BackgroundCall::run([&] {
            // Here the level comes before the path, the reverse of setClientConfig.
            stored = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                         ->setPrintManagement(level, path, colorPrinter, blackWhitePrinter, color, blackWhite, managed);
        });
        return stored;
    } catch (const std::exception&) {
        return false;
    }
}

void ClientConfig::CmdSave_Click()
{
    // Read once, so the permission check and both writes work with the same level, and both writes
    // with the same path.
    const int level = ModGlobal::getLoggedInSecurityLevel();
    const QString path = ModGlobal::getDataBasePath();
    bool allowed = false;
    try {
        allowed = ObjectFactory::createSecurity(modGeneral::securityProgId(), ModGlobal::getServerName())
                      ->allowAction(QStringLiteral("SetClientConfig"), level);
    } catch (const std::exception&) {
        // Unasked is refused.
    }
    if (!allowed) {
        tell(modGeneral::actionDeniedText(), Icon::Exclamation);
        return;
    }
    // A refused box names itself and nothing is written; the print settings follow only stored client settings.
    if (!checkTyped())
        return;
    // The dialog closes only when both writes succeed. If the second fails, the client settings
    // are already stored and the dialog stays open with its input; saving again writes both groups
    // anew.
    if (saveClientSettings(level, path) && savePrintSettings(level, path))
        unload(true);
    else
        tell(invalidInputText(), Icon::Exclamation);
}

} // namespace cafe::admin
