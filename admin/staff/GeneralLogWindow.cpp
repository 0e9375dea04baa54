/*
 * Exports a call or computer log to a text file and deletes selected entries or the whole log,
 * with the window's context telling which log is meant. Both deletions pass mayDelete() and a
 * confirmation, block the display, drop the rows from the list model, delete the stored data and
 * then rewrite the caption from the rows left. The export and the collecting of entries walk the
 * rows with one shared ProgressWindow, checking for a cancel at each row and letting events run at
 * the pace ProgressPace sets. A path that leaves after BlockDisplay() has to call relaseDisplay()
 * first.
 */
#include "admin/staff/GeneralLogWindow.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/lists/GeneralLogRenderer.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/Regional.h"
#include "common/TextBuilder.h"
#include "platform/SecurityInterface.h"
#include "platform/FailureMessage.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <optional>
#include <stdexcept>

namespace cafe::admin {

namespace {

const QString title = QStringLiteral("Zorvane");

void beginProgress(ProgressWindow& progress, int rows, const std::function<void()>& processEvents)
{
    progress.begin();
    progress.setMinimum(1);
    // The walks set row + 1 as the value: three rows give the range 1 to 4 and the values 1 to 3.
    // With no rows the range is 1 to 1, so the maximum does not fall below the minimum.
    progress.setMaximum(rows + 1);
    // The progress window is shared, so a cancel left from an earlier run would otherwise stop the
    // next walk at its first row.
    progress.setCancel(false);
    progress.show();
    if (processEvents)
        processEvents();
}

} // namespace

// The base class is built from the prompter and status in services before m_services takes the
// struct over, so the move comes after these uses.
GeneralLogWindow::GeneralLogWindow(
    ListWindow& window, Services services, modOperations& operations, modGeneral& general)
    : ListBehaviour(window, services.prompter, services.status, ListCommands{}), m_services(std::move(services)),
      m_operations(operations), m_general(general)
{
    m_commands.menuInMenuBar = true;
}

QString GeneralLogWindow::replaceQuestionText()
{
    return QStringLiteral("Eine Datei mit Diesem Namen existiert bereits. Wollen Sie die Datei ersetzen?");
}

// Reloads through modGeneral the log the context names; with another context nothing happens.
// ClearLog() also relies on it to bring the rows back after a failure.
void GeneralLogWindow::refreshData()
{
    if (m_window.getContext() == callLogView())
        m_general.showIpCallLog();
    else if (m_window.getContext() == computerLogView())
        m_general.showComputerLog();
}

void GeneralLogWindow::CreateReport()
{
    if (m_window.getContext() == callLogView())
        showIpCallReport(m_general);
}

void GeneralLogWindow::deselectList()
{
    m_window.list().setCurrentRow(-1);
}

void GeneralLogWindow::ExportData()
{
    // Answering No to the replace question opens the file dialog again; leaving the dialog without
    // a path ends the export. The dialog itself does not confirm overwriting, so the question is
    // asked here, and only for an existing file.
    for (;;) {
        const std::optional<QString> path =
            m_prompter.askSaveFileUnconfirmed(QString(), QStringLiteral("Text Dateien (*.txt)"));
        if (!path)
            return;
        if (QFileInfo(*path).isFile()
            && m_prompter.ask(Question{Icon::Exclamation, title, replaceQuestionText(), Buttons::YesNo, 0})
                == Answer::No)
            continue;
        writeExport(*path);
        return;
    }
}

bool GeneralLogWindow::writeExport(const QString& path)
{
    const ListModel& list = m_window.list();
    ProgressWindow& progress = m_services.progress;
    // FailureMessage exceptions thrown by the lambdas below also end in the catch. Leaving the
    // block without commit() destroys the QSaveFile, which discards the temporary file and leaves
    // an existing target as it was.
    try {
        // The lines go to a temporary file that replaces the target only once it is complete.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw FailureMessage::fileFailed(file);
        // The lines are gathered as the cells' texts are written and go out as UTF-8 many lines at a time: a
        // QString, a conversion and a write for each line or cell cost more than the texts themselves.
        TextBuilder lines;
        auto write = [&file, &lines] {
            const QByteArray bytes = lines.view().toUtf8();
            // A short write counts as a failure too, not just the -1 of an error.
            if (file.write(bytes) != bytes.size())
                throw FailureMessage::fileFailed(file);
            lines.clear();
        };
        auto endLine = [&lines, &write] {
            lines.addLatin1("\r\n", 2);
            // Checked only at line ends, so the buffer can exceed the limit by part of a line. It
            // counts the builder's text units, not the UTF-8 bytes that are written.
            if (lines.size() >= 32768)
                write();
        };
        const int columns = list.columnCount();
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                lines.add(u';');
            lines.add(list.columns().at(column).title);
        }
        endLine();

        const int rows = list.writtenRows();
        beginProgress(progress, rows, m_services.processEvents);
        ProgressPace pace(m_services.refreshEvery, m_services.elapsedMs);
        // The locale can change only while events run: the rows between take its forms once instead of looking at
        // the current locale for every date and number.
        std::optional<Regional::FormsHold> forms(std::in_place);
        for (int row = 0; row < rows; ++row) {
            if (progress.getCancel())
                break;
            if (pace.due()) {
                // Released before events run and taken again afterwards, so a locale changed in
                // between applies to the rows that follow.
                forms.reset();
                progress.setLblRender(QStringLiteral("Daten werden exportiert: ") + list.cell(row, 1).text);
                progress.setValue(row + 1);
                if (m_services.processEvents)
                    m_services.processEvents();
                forms.emplace();
            }
            for (int column = 0; column < columns; ++column) {
                if (column > 0)
                    lines.add(u';');
                list.appendText(row, column, lines);
            }
            endLine();
        }
        // Writes the lines still below the limit; in a short log that is the whole file, header
        // included. It has to come before commit().
        write();
        progress.end();
        if (!file.commit())
            throw FailureMessage::fileFailed(file);
        return true;
    } catch (const std::exception& error) {
        progress.end();
        m_prompter.tell(modDataAccess::shownText(error, modOperations::exportFailedText()), title, Icon::Critical);
        return false;
    }
}

bool GeneralLogWindow::mayDelete()
{
    // A lower number means more rights: an effective level of 2 passes, 3 gets the denial message.
    if (effectiveSecurityLevel(ModGlobal::getLoggedInSecurityLevel()) <= 2)
        return true;
    m_prompter.tell(modGeneral::actionDeniedText(), title, Icon::Critical);
    return false;
}

void GeneralLogWindow::deleteEntry()
{
    // The level is checked first, so an employee without the right is not asked to confirm.
    if (!mayDelete() || !confirmDelete(m_prompter))
        return;
    m_window.BlockDisplay();
    ListModel& list = m_window.list();
    ProgressWindow& progress = m_services.progress;
    const int rows = list.writtenRows();
    beginProgress(progress, rows, m_services.processEvents);

    const QList<int> selectedRows = list.selectedRows();
    // A set keeps the lookup for each row cheap however many rows are selected.
    const QSet<int> selected(selectedRows.cbegin(), selectedRows.cend());
    QVariantList ids;
    QList<int> kept;
    ProgressPace pace(m_services.refreshEvery, m_services.elapsedMs);
    int row = 0;
    for (; row < rows; ++row) {
        if (progress.getCancel())
            break;
        if (pace.due()) {
            progress.setLblRender(QStringLiteral("Informationen sammeln ") + list.cell(row, 0).text);
            progress.setValue(row + 1);
            if (m_services.processEvents)
                m_services.processEvents();
        }
        // The first column holds the entry's id. A selected row whose text there is no whole
        // number cannot be deleted by id and stays in the list: with rows 1 and 2 of 0 to 3
        // selected and no id in row 2, only row 1 goes and rows 0, 2 and 3 are kept.
        const std::optional<int> id = plainWholeNumber(list.cell(row, 0).text);
        if (selected.contains(row) && id)
            ids << *id;
        else
            kept << row;
    }
    // A cancel ends the collecting; the entries collected until then are still deleted.
    for (; row < rows; ++row)
        kept << row;
    list.keepRows(kept);

    progress.setLblRender(QStringLiteral("Daten werden gelöscht. Bitte warten..."));
    // From here the deletion can no longer be cancelled.
    progress.setBarVisible(false);
    progress.setCancelEnabled(false);
    if (m_services.processEvents)
        m_services.processEvents();
    m_operations.deleteLogEntries(ids, m_window.getContext());
    showDeleted();
    progress.end();
    deselectList();
    m_window.relaseDisplay();
}

void GeneralLogWindow::ClearLog()
{
    if (!mayDelete() || !confirmDelete(m_prompter))
        return;
    m_window.BlockDisplay();
    ProgressWindow& progress = m_services.progress;
    progress.begin();
    progress.setLblRender(QStringLiteral("Daten werden gelöscht. Bitte warten..."));
    // From here the deletion can no longer be cancelled.
    progress.setBarVisible(false);
    progress.setCancelEnabled(false);
    if (m_services.processEvents)
        m_services.processEvents();
    ListModel& list = m_window.list();
    // The view is emptied before the data is cleared, which is why the failure branch has to
    // reload it.
    list.keepRows({});
    try {
        m_services.data.dbClearLog(m_window.getContext());
    } catch (const std::exception& error) {
        // The log is still there: say why and show what it holds.
        progress.end();
        // Released before the message and the reload, since this branch returns without reaching
        // the release at the end.
        m_window.relaseDisplay();
        m_prompter.tell(modDataAccess::shownText(error, QStringLiteral("Das Protokoll konnte nicht geleert werden.")),
            title, Icon::Critical);
        refreshData();
        return;
    }
    showDeleted();
    progress.end();
    deselectList();
    m_window.relaseDisplay();
}

// Counts the rows still in the model, so it has to run after keepRows(). The message label repeats
// the caption just set.
void GeneralLogWindow::showDeleted()
{
    m_window.setCaption(QStringLiteral("Log [") + QString::number(m_window.list().writtenRows())
        + QStringLiteral("] Letzte Aktualisierung [") + Regional::dateText(m_services.clock.now())
        + QStringLiteral("]"));
    m_status.setPanelText(3, QStringLiteral("Sie sehen jetzt Logs ihres Cafes. Doppelklicken sie einen Eintrag um "
                                            "diesen zu bearbeiten."));
    m_window.setLblMessage(m_window.caption());
}

} // namespace cafe::admin
