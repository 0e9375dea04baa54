#include "admin/workstations/ClientConfig.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"
#include "platform/SecurityInterface.h"


#include <cmath>
#include <optional>

namespace cafe::admin {

namespace {

const QString tabStrip = QStringLiteral("TabStrip");
const char* const frames[] = {"frameDisclaimer", "frameDisplay", "frameShutDown", "framePrinterManagement",
    "frameIPPhone"};

std::optional<double> pagePrice(const QString& typed)
{
    bool ok = false;
    const double value = Regional::parseNumber(typed.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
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
    setControlEnabled(QStringLiteral("frameExtendedDisplay"), false);

    // Form_Load: the times, the first tab's frame, this computer's printers.
    setItems(QStringLiteral("cboShutDownTime"), halfHourTimes());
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
    if (control == tabStrip)
        TabStrip_Click();
    else if (control == QLatin1String("optAdvanced") || control == QLatin1String("optStandard"))
        setControlEnabled(QStringLiteral("frameExtendedDisplay"), isChecked(QStringLiteral("optAdvanced")));
}

void ClientConfig::TabStrip_Click()
{
    const int tab = field(tabStrip).toInt();
    for (int i = 0; i < 5; ++i)
        setControlVisible(QString::fromLatin1(frames[i]), i + 1 == tab);
}

void ClientConfig::cmdFileBrowse_Click()
{
    const std::optional<QString> file = m_s.prompter.askOpenFile(caption(),
        QStringLiteral("HTML oder Bilddateien (*htm *.html *.jpg *.bmp *.gif)"), text(QStringLiteral("txtDisclaimer")));
    if (file)
        setField(QStringLiteral("txtDisclaimer"), *file);
}

bool ClientConfig::saveClientSettings(int level, const QString& path)
{
    try {
        return ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
            ->setClientConfig(path, level, text(QStringLiteral("txtDisclaimer")),
                isChecked(QStringLiteral("chkActivateDisclaimer")), text(QStringLiteral("txtConfigString")),
                isChecked(QStringLiteral("optStandard")), text(QStringLiteral("txtCalculationBase")),
                text(QStringLiteral("cboShutDownTime")), text(QStringLiteral("txtShutDownWarning")),
                isChecked(QStringLiteral("chkAutoShutDown")),
                shutDownOptionCode(text(QStringLiteral("cboShutDownOption"))),
                isChecked(QStringLiteral("chkBookCallsOnly")));
    } catch (const std::exception&) {
        return false;
    }
}

bool ClientConfig::savePrintSettings(int level, const QString& path)
{
    const std::optional<double> color = pagePrice(text(QStringLiteral("txtColorPagePrice")));
    const std::optional<double> blackWhite = pagePrice(text(QStringLiteral("txtBWPagePrice")));
    if (!color || !blackWhite)
        return false;
    try {
        return ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
            ->setPrintManagement(level, path, text(QStringLiteral("cboColorPrinter")),
                text(QStringLiteral("cboBlackWhitePrinter")), *color, *blackWhite,
                isChecked(QStringLiteral("chkActivatePrintManagement")));
    } catch (const std::exception&) {
        return false;
    }
}

void ClientConfig::CmdSave_Click()
{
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
    // The print settings are written even when the client settings failed; what was stored stays stored.
    const bool client = saveClientSettings(level, path);
    const bool print = savePrintSettings(level, path);
    if (client && print)
        unload(true);
    else
        tell(invalidInputText(), Icon::Exclamation);
}

} // namespace cafe::admin
