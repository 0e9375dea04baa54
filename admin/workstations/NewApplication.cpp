/*
 * Records a program for the current computer or changes the current program, depending on the
 * action set before saving. CmdSave_Click takes both texts first, then makes the engine call in
 * the background and closes the dialog only on success. The list is not written to from here.
 */
#include "admin/workstations/NewApplication.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "platform/ObjectFactory.h"

namespace cafe::admin {

NewApplication::NewApplication(Services services, QObject* parent)
    : DialogPresenter(QStringLiteral("frmNewApplication"), QStringLiteral("Neue Applikation"), services, parent)
{
    // The keyed save locks and unlocks the boxes through this hook.
    m_save.setFreeze([this](bool frozen) { freezeFields(frozen); });
    setField(QStringLiteral("txtAppName"), QString());
    setField(QStringLiteral("txtAppExeName"), QString());
}

QString NewApplication::hintText()
{
    return QStringLiteral("Sie bearbeiten jetzt eine Applikation für den ausgwählten Computer. Drücken Sie auf "
                          "Speichern wenn Sie damit fertig sind.");
}

void NewApplication::cmdBrowse_Click()
{
    // Programs on Linux carry no extension: every file may be one.
    const std::optional<QString> file = m_s.prompter.askOpenFile(caption(), QStringLiteral("Alle Dateien (*)"));
    // A cancelled choice keeps the path already in the box.
    if (file)
        setField(QStringLiteral("txtAppExeName"), *file);
}

void NewApplication::CmdSave_Click()
{
    const QString name = text(QStringLiteral("txtAppName"));
    const QString exe = text(QStringLiteral("txtAppExeName"));
    const bool saved = attempt(Icon::Critical, [&] {
        const int level = ModGlobal::getLoggedInSecurityLevel();
        const QString path = ModGlobal::getDataBasePath();
        // Both branches need the computer's id as a number; toInt gives 0 when the id holds none.
        const int computer = ModGlobal::getCurrentComputerID().toInt();
        TellsAfterCall tells(&m_s.prompter);
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            if (getAction() == QLatin1String("CreateApplication")) {
                // Only the creation carries the key, since a repeated creation could add a second
                // row.
                m_save.run(*engine, &tells, [&] {
                    engine->createApplicationAs(level, path, name, exe, computer, m_save.key());
                    return 0;
                });
            } else if (getAction() == QLatin1String("EditApplication")) {
                // The argument order differs from the creation: here the computer stands before
                // the two texts, there after them.
                engine->updateApplicationAs(level, path, ModGlobal::getCurrentApplicationID(), computer, name, exe);
            }
        });
        tells.tellNow();
    });
    if (saved)
        unload(true);
}

} // namespace cafe::admin
