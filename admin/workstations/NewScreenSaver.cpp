/*
 * Creates an advertising page or changes the current one, depending on the action. CmdSave_Click
 * converts both times with seconds() before the attempt begins and refuses inside it, so that a
 * bad time, an empty address and a failed engine call all end in the same message. After a change
 * the list row is rewritten, and the dialog closes only on success.
 */
#include "admin/workstations/NewScreenSaver.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/SourceRow.h"
#include "admin/core/modDataAccess.h"
#include "admin/lists/WorkstationGrid.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"

#include <cmath>
#include <stdexcept>

namespace cafe::admin {

NewScreenSaver::NewScreenSaver(Services services, ListWindows& windows, QObject* parent)
    : DialogPresenter(QStringLiteral("frmNewScreenSaver"), QStringLiteral("Neue Screensaver Seite"), services, parent),
      m_windows(windows)
{
    m_save.setFreeze([this](bool frozen) { freezeFields(frozen); });
    setField(QStringLiteral("txtURL"), QString());
    // Both times start inside the accepted range, so a new page needs only its address.
    setField(QStringLiteral("txtDisplayTime"), QStringLiteral("30"));
    setField(QStringLiteral("txtUserTimeout"), QStringLiteral("30"));
    setField(QStringLiteral("chkEnableSite"), true);
}

QString NewScreenSaver::hintText()
{
    return QStringLiteral("Sie bearbeiten jetzt eine Screensaverseite für Ihre Clients. Klicken Sie auf Speichern "
                          "wenn Sie damit fertig sind.");
}

// The range is checked before rounding: 9.6 is refused although it would round to 10, and 60.4 is
// refused although it would round to 60. Spaces around the number are ignored.
std::optional<int> NewScreenSaver::seconds(const QString& typed)
{
    bool ok = false;
    const double value = Regional::parseNumber(typed.trimmed(), &ok);
    // The test for a finite value is needed because a NaN compares false with both bounds and
    // would pass them.
    if (!ok || !std::isfinite(value) || value < 10 || value > 60)
        return std::nullopt;
    // A half goes to the even neighbour: 30.5 becomes 30 and 31.5 becomes 32. The result stays
    // within 10 to 60.
    return int(Regional::roundHalfEven(value, 0));
}

void NewScreenSaver::cmdBrowse_Click()
{
    const std::optional<QString> file = m_s.prompter.askOpenFile(caption(),
        QStringLiteral("HTML Dateien und Bilder (*.htm *.html *.jpg *.jpeg *.png *.gif *.bmp)"));
    // A cancelled choice keeps the address already typed.
    if (file)
        setField(QStringLiteral("txtURL"), *file);
}

void NewScreenSaver::CmdSave_Click()
{
    const QString url = text(QStringLiteral("txtURL"));
    const std::optional<int> displayTime = seconds(text(QStringLiteral("txtDisplayTime")));
    const std::optional<int> userTimeout = seconds(text(QStringLiteral("txtUserTimeout")));
    const bool enabled = isChecked(QStringLiteral("chkEnableSite"));
    const bool saved = attempt(Icon::Critical, [&] {
        // The exception only ends the attempt; the user sees invalidInputText(), passed at its
        // end. The engine calls below dereference both times and rely on this check.
        if (!displayTime || !userTimeout || url.isEmpty())
            throw std::invalid_argument("invalid input");
        const int level = ModGlobal::getLoggedInSecurityLevel();
        const QString path = ModGlobal::getDataBasePath();
        TellsAfterCall tells(&m_s.prompter);
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            if (getAction() == QLatin1String("CreateScreenSaverSite")) {
                m_save.run(*engine, &tells, [&] {
                    engine->createScreenSaverSite(level, path, url, *displayTime, *userTimeout, enabled, m_save.key());
                    return 0;
                });
            } else if (getAction() == QLatin1String("EditScreenSaverSite")) {
                engine->updateScreenSaverSiteAs(level, path, ModGlobal::getCurrentScreenSaverSiteID(), url, *displayTime,
                    *userTimeout, enabled);
            }
        });
        tells.tellNow();
        // Shown in the list once stored.
        if (getAction() == QLatin1String("EditScreenSaverSite"))
            renderToSourceForm();
    }, invalidInputText());
    if (saved)
        unload(true);
}

void NewScreenSaver::renderToSourceForm()
{
    const QString form = QStringLiteral("frmScreenSaver");
    // The active state is a picture without text: a ticked box gives picOnline, an empty one
    // picOffline.
    writeBackToSource(m_windows, form,
        {{ScreenSaverColumns::URL, Cell{text(QStringLiteral("txtURL"))}},
            {ScreenSaverColumns::DisplayTime, Cell{text(QStringLiteral("txtDisplayTime"))}},
            {ScreenSaverColumns::UserTimeOut, Cell{text(QStringLiteral("txtUserTimeout"))}},
            {ScreenSaverColumns::Active,
                Cell{{}, isChecked(QStringLiteral("chkEnableSite")) ? picOnline : picOffline}}});
}

} // namespace cafe::admin
