/*
 * Registers a computer or changes the current one, depending on the action. One table of box names
 * drives the emptying of the boxes, the reading of the texts and the writing back into the list,
 * so these three share one order. CmdSave_Click checks the name, makes the engine call in the
 * background and, for a change, updates the list row before the dialog closes.
 */
#include "admin/workstations/NewComputer.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/lists/WorkstationGrid.h"
#include "admin/core/SourceRow.h"
#include "platform/ObjectFactory.h"

namespace cafe::admin {

namespace {
// The order is fixed twice: CmdSave_Click passes the texts to the engine by position, t[0] to
// t[4], and renderToSourceForm counts the list columns up along it. A box moved here would land in
// the wrong argument and column.
const char* const texts[] = {"txtComputerName", "txtCPU", "txtClock", "txtRam", "txtHardDisk"};
} // namespace

NewComputer::NewComputer(Services services, ListWindows& windows, QObject* parent)
    : DialogPresenter(QStringLiteral("frmNewComputer"), QStringLiteral("Neuer Computer"), services, parent),
      m_windows(windows)
{
    // The keyed save locks and unlocks the boxes through this hook.
    m_save.setFreeze([this](bool frozen) { freezeFields(frozen); });
    for (const char* box : texts)
        setField(QString::fromLatin1(box), QString());
    // A computer is registered to be used: it starts active, so that its first customer is let in.
    setField(QStringLiteral("chkActivateComputer"), true);
}

QString NewComputer::hintText()
{
    return QStringLiteral("Sie konfigurieren jetzt einen Computer für Ihr Cafe. Klicken Sie auf Speichern wenn Sie "
                          "damit fertig sind.");
}

void NewComputer::CmdSave_Click()
{
    QStringList t;
    for (const char* box : texts)
        t << text(QString::fromLatin1(box));
    const bool enabled = isChecked(QStringLiteral("chkActivateComputer"));
    // The name check inside is called for its refusal alone: its result is dropped and the engine
    // gets t[0], the text as read above.
    const bool saved = attempt(Icon::Critical, [&] {
        // A workstation finds its row by this name.
        typedName(QStringLiteral("txtComputerName"), QStringLiteral("Computername"));
        const int level = ModGlobal::getLoggedInSecurityLevel();
        const QString path = ModGlobal::getDataBasePath();
        TellsAfterCall tells(&m_s.prompter);
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            if (getAction() == QLatin1String("CreateComputer")) {
                m_save.run(*engine, &tells, [&] {
                    engine->createComputerAs(level, path, t[0], t[1], t[2], t[3], t[4], enabled, m_save.key());
                    return 0;
                });
            } else if (getAction() == QLatin1String("EditComputer")) {
                engine->updateComputerAs(level, path, ModGlobal::getCurrentComputerID().toInt(), t[0], t[1], t[2], t[3],
                    t[4], enabled);
            }
        });
        tells.tellNow();
        // Shown in the list once stored.
        if (getAction() == QLatin1String("EditComputer"))
            renderToSourceForm();
    });
    if (saved)
        unload(true);
}

void NewComputer::renderToSourceForm()
{
    QList<QPair<int, Cell>> cells;
    // The five columns follow one another from ComputerName: txtComputerName goes to that column,
    // txtCPU to the next, txtHardDisk to the fourth after it.
    int column = ComputerColumns::ComputerName;
    for (const char* box : texts)
        cells.append({column++, Cell{text(QString::fromLatin1(box))}});
    // The computer's own word is not the editor's: the row keeps showing it.
    const bool outOfOrder =
        showsOutOfOrder(sourceCell(m_windows, QStringLiteral("frmComputers"), ComputerColumns::Active).icon);
    // The cell has no text, only a picture made from the check box and the out-of-order state.
    // That state is read from the row above, before the write replaces the picture it comes from.
    cells.append({ComputerColumns::Active,
        Cell{{}, activePicture(isChecked(QStringLiteral("chkActivateComputer")), outOfOrder)}});
    writeBackToSource(m_windows, QStringLiteral("frmComputers"), cells);
}

} // namespace cafe::admin
