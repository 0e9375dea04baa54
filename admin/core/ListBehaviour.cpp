/*
 * Carries out the buttons and menu of a list window through the callbacks in ListCommands. An
 * action on a row reads the ID in column 0, makes it current through takeId and moreIds, and then
 * calls a command that takes no arguments, so the taking must come first. Deletes run as one set
 * or row by row, and either drop the rows from the list or read it again. A read may close the
 * window and destroy this object with it, which decides what may still be touched after a
 * callback. Batches bracket their work with collectSelected and endBatch, which share
 * m_batchShown.
 */
#include "admin/core/ListBehaviour.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/MainMenus.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/SourceRow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/modOperations.h"
#include "common/Prompter.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace cafe::admin {

// The window becomes the QObject parent: that is how of() finds the behaviour and what deletes it
// along with the window.
ListBehaviour::ListBehaviour(ListWindow& window, Prompter& prompter, StatusPanel& status, ListCommands commands)
    : QObject(&window), m_window(window), m_prompter(prompter), m_status(status), m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("ListBehaviour"));
}

// When the window's destruction deletes this child, the ListWindow part of it is already gone, so
// m_window must not be used here. The status panel and whatever the toolbar callback reaches must
// still be alive.
ListBehaviour::~ListBehaviour()
{
    // Form_Unload: the window's hint and toolbar go with it.
    switchToolbars(false);
    m_status.setPanelText(3, QString());
}

void ListBehaviour::setToolbarSwitch(std::function<void(const QString&, bool)> setVisible)
{
    m_setToolbarVisible = std::move(setVisible);
}

void ListBehaviour::switchToolbars(bool activating)
{
    if (!m_setToolbarVisible || m_commands.toolbar.isEmpty())
        return;
    // The first toolbar of the table counts as the general one, so the order of that table
    // matters, and it must not be empty.
    const QString general = MainMenus::toolbars().front().name;
    for (const Toolbar& bar : MainMenus::toolbars()) {
        if (m_commands.keptToolbars.contains(bar.name))
            continue;
        if (activating)
            m_setToolbarVisible(bar.name, bar.name == m_commands.toolbar);
        else
            m_setToolbarVisible(bar.name, bar.name == general);
    }
}

void ListBehaviour::freezeDrawing(bool frozen)
{
    if (m_freeze)
        m_freeze(frozen);
}

// The empty name matches a child of any name. The search stops at direct children, so a behaviour
// deeper in the object tree is not taken for this window's own.
ListBehaviour* ListBehaviour::of(ListWindow* window)
{
    return window ? window->findChild<ListBehaviour*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The test below is for a null hint, not an empty one: a default ListCommands leaves the panel as
// it is, while a hint set to a non-null empty string would clear it.
void ListBehaviour::Form_Activate()
{
    switchToolbars(true);
    // A window without a hint of its own leaves the one its filler wrote.
    if (m_commands.hint.isNull())
        return;
    m_status.setPanelText(3, m_commands.hint);
    m_window.showHint(m_status.panelText(3));
}

void ListBehaviour::selectRow()
{
    ListModel& grid = m_window.list();
    grid.setCurrentRow(grid.currentRow());
}

void ListBehaviour::mnuSelectAll_Click()
{
    ListModel& grid = m_window.list();
    // With 5 written rows this selects 0 to 4; an empty list is skipped, as its end row would be
    // -1.
    if (grid.writtenRows() > 0)
        grid.setSelection(0, grid.writtenRows() - 1);
}

void ListBehaviour::mnuAddNew_Click()
{
    // The command returns nothing, so the refresh below follows whatever came of it. It must be
    // set, as an empty std::function throws when called.
    m_commands.add();
    if (m_commands.refreshAfterAdd)
        cmdRefresh_Click();
}

void ListBehaviour::cmdRefresh_Click()
{
    // Copied: a read that finds nothing may close the window, and the behaviour holding `refresh` with it.
    const std::function<void()> refresh = m_commands.refresh;
    // This object may be gone once the call returns, so no member may be touched after it. The
    // callers in this class therefore make cmdRefresh_Click their last step.
    refresh();
}

void ListBehaviour::followAccountChange(ListWindow* window)
{
    const ListBehaviour* behaviour = of(window);
    // The order of the tests lets a null window through: of() then gives null, and
    // window->isShown() is not reached.
    if (!behaviour || !behaviour->m_commands.followsAccounts || !behaviour->m_commands.refresh || !window->isShown())
        return;
    readInPlace(*window, behaviour->m_commands.refresh);
}

void ListBehaviour::readInPlace(ListWindow& window, const std::function<void()>& read)
{
    // The two ends of the selection are remembered by ID text, since row numbers may mean other
    // records after the read.
    const QString current = window.list().cell(window.list().currentRow(), 0).text;
    const QString end = window.list().cell(window.list().selectionEndRow(), 0).text;
    QPointer<ListWindow> shown(&window);
    // The earlier value is put back afterwards rather than plain false, so that a read within a
    // following one does not end the outer one.
    const bool following = window.isFollowing();
    window.setFollowing(true);
    // Copied: the read may close the window, and the behaviour holding `read` with it.
    const std::function<void()> readIt = read;
    readIt();
    if (!shown)
        return;
    shown->setFollowing(following);
    ListModel& list = shown->list();
    // Gives the first row with that ID, or -1. An empty ID matches nothing, so that rows without
    // an ID are not taken for the remembered one.
    const auto rowOf = [&list](const QString& id) {
        for (int row = 0; !id.isEmpty() && row < list.writtenRows(); ++row)
            if (list.cell(row, 0).text == id)
                return row;
        return -1;
    };
    const int from = rowOf(current);
    if (from < 0)
        return;
    const int to = rowOf(end);
    // If the end row's ID is gone, the current row is selected alone: with IDs 7 and 9 remembered,
    // 9 deleted and 7 now in row 5, the selection is 5 to 5.
    list.setSelection(from, to < 0 ? from : to);
}

std::optional<int> ListBehaviour::rowId(int row, const QString& noneText)
{
    const std::optional<int> id = plainWholeNumber(m_window.list().cell(row, 0).text);
    if (!id)
        m_prompter.tell(noneText, QStringLiteral("Zorvane"), Icon::Exclamation);
    return id;
}

bool ListBehaviour::takeRow(int row, const QString& noneText)
{
    const std::optional<int> id = rowId(row, noneText);
    return id && takeRow(row, *id);
}

// The further IDs are parsed before anything is made current. A row with an unreadable one
// therefore leaves the IDs of the previous action whole instead of half replaced.
bool ListBehaviour::takeRow(int row, int id)
{
    QList<int> more;
    for (const IdColumn& c : std::as_const(m_commands.moreIds)) {
        const std::optional<int> other = plainWholeNumber(m_window.list().cell(row, c.column).text);
        if (!other) {
            tellNoEntrySelected(m_prompter);
            return false;
        }
        more << *other;
    }
    m_commands.takeId(id);
    // The lists run in step: more[i] was read from the column of moreIds[i], and a failed read has
    // already returned.
    for (qsizetype i = 0; i < more.size(); ++i)
        m_commands.moreIds[i].take(more[i]);
    return true;
}

std::optional<int> ListBehaviour::takeSingleRow()
{
    return takeSingleRow(noEntrySelectedText());
}

// Both steps tell their own refusal, and the second is skipped when the first fails, so the user
// gets one message and callers add none.
std::optional<int> ListBehaviour::takeSingleRow(const QString& noneText)
{
    const std::optional<int> row = singleSelectedRow(m_window.list(), m_prompter, noneText);
    if (!row || !takeRow(*row, noneText))
        return std::nullopt;
    return row;
}

void ListBehaviour::cmdEdit_Click()
{
    const std::optional<int> row = takeSingleRow();
    if (!row)
        return;
    selectRow();
    editFromRow(m_window.formName(), *row, m_commands.edit);
    selectRow();
}

void ListBehaviour::onSelectedRow(const std::function<void()>& command)
{
    onSelectedRow(command, noEntrySelectedText());
}

void ListBehaviour::onSelectedRow(const std::function<void()>& command, const QString& noneText)
{
    if (!takeSingleRow(noneText))
        return;
    selectRow();
    command();
}

void ListBehaviour::deselectList()
{
    m_window.list().setCurrentRow(-1);
}

// Walks the whole list rather than just the selection, so that the progress runs over its full
// length. A cancel merely ends the walk: the wait text is still shown, and endBatch is still due.
void ListBehaviour::collectSelected(const BatchWalk& walk, OperationServices& services)
{
    ProgressWindow* progress = &services.progress;
    auto processEvents = [&services] {
        if (services.processEvents)
            services.processEvents();
    };
    ListModel& list = m_window.list();
    const int rows = list.writtenRows();
    // A busy progress window does not stop the batch; it only goes without the display.
    m_batchShown = progress && progress->begin();
    if (m_batchShown) {
        progress->setMinimum(1);
        progress->setMaximum(rows + 1);
        progress->show();
        // Clears a cancel left from an earlier batch, which would otherwise end this walk at its
        // first row.
        progress->setCancel(false);
    }
    processEvents();
    const QList<int> selected = list.selectedRows();
    // With nothing selected, first is the row count and last is -1, so the range test below fails
    // for every row. With rows 3 to 5 of 10 selected, collect runs for 3, 4 and 5.
    const int first = selected.isEmpty() ? rows : selected.first();
    const int last = selected.isEmpty() ? -1 : selected.last();
    ProgressPace pace = services.pace();
    for (int row = 0; row < rows; ++row) {
        if (m_batchShown && progress->getCancel())
            break;
        if (pace.due()) {
            if (m_batchShown) {
                progress->setLblRender(walk.rowText(row));
                progress->setValue(row + 1);
            }
            processEvents();
        }
        if (row >= first && row <= last)
            walk.collect(row);
    }
    if (m_batchShown) {
        progress->setLblRender(walk.waitText);
        progress->setBarVisible(false);
        // The walk is over and the flag is no longer read here, so the button would have no effect
        // on it.
        progress->setCancelEnabled(false);
    }
    processEvents();
}

void ListBehaviour::endBatch(OperationServices& services)
{
    // A batch that found the progress window busy did not begin it and must not end it for its
    // other user.
    if (m_batchShown)
        services.progress.end();
    m_batchShown = false;
}

void ListBehaviour::endDeletion(bool deleted, const QList<int>& rows,
    const std::function<QString(int rowsLeft)>& caption, const QString& panelText)
{
    if (deleted)
        m_window.list().removeRows(rows);
    m_window.relaseDisplay();
    // The order counts: the rows must be gone before the caption is built from those left, and the
    // message below is built from the new caption. Of 10 rows with 3 deleted, the caption function
    // gets 7.
    m_window.setCaption(caption(m_window.list().writtenRows()));
    m_status.setPanelText(3, panelText);
    m_window.setLblMessage(m_window.caption() + QStringLiteral(" Doppelklicken Sie einen Eintrag um diesen zu bearbeiten."));
}

void ListBehaviour::CmdDelete_Click()
{
    if (!confirmDelete(m_prompter))
        return;
    // Lower to higher row whichever way the selection was made.
    const QList<int> rows = m_window.list().selectedRows();
    if (rows.isEmpty()) {
        tellNoEntrySelected(m_prompter);
        return;
    }
    if (m_commands.removeSet) {
        deleteAsSet(rows);
        return;
    }
    // The walk uses the row numbers gathered above, so remove must leave the rows in place; the
    // reload after the loop brings the list up to date.
    for (int row : rows) {
        m_window.list().setCurrentRow(row);
        // A row without an ID ends the deletion; the rows not reached stay and nothing is read again.
        if (m_commands.mayRemove) {
            const std::optional<int> id = rowId(row);
            if (!id)
                return;
            if (!m_commands.mayRemove(*id))
                continue;
        }
        if (!takeRow(row))
            return;
        m_commands.remove();
    }
    if (m_commands.refreshAfterDelete)
        cmdRefresh_Click();
}

// Keeps ids and taken in step, so that exactly the rows whose IDs were handed over leave the list.
// With rows 2, 3 and 4 selected and row 3 refused by mayRemove, the IDs of 2 and 4 go and row 3
// stays.
void ListBehaviour::deleteAsSet(const QList<int>& rows)
{
    QVariantList ids;
    QList<int> taken;
    for (int row : rows) {
        // As row by row: a row without an ID ends the walk, and the rows not reached stay.
        const std::optional<int> id = rowId(row);
        if (!id)
            break;
        if (m_commands.mayRemove && !m_commands.mayRemove(*id))
            continue;
        // The row's other IDs (a program's computer) are taken as one row's delete takes them.
        if (!takeRow(row, *id))
            break;
        ids << *id;
        taken << row;
    }
    // An empty set is not sent. When the deletion reports false, the rows stay listed.
    if (ids.isEmpty() || !m_commands.removeSet(ids))
        return;
    // Reading 100,000 rows again to lose a thousand took seconds; the deleted ones leave the list as they are.
    if (m_commands.refreshAfterDelete)
        removeShownRows(taken);
}

// The count in the caption is lowered by the rows that went, not replaced by the rows left, since
// the two may differ: "Liste [120]" over 100 written rows becomes "Liste [117]" after 3 deletions.
// A caption without such an ending stays as it is.
void ListBehaviour::removeShownRows(const QList<int>& rows)
{
    const int before = m_window.list().writtenRows();
    m_window.list().removeRows(rows);
    static const QRegularExpression count(QStringLiteral(" \\[(\\d+)\\]$"));
    const QString caption = m_window.caption();
    const QRegularExpressionMatch shown = count.match(caption);
    if (!shown.hasMatch())
        return;
    const int left = std::max(0, shown.captured(1).toInt() - (before - m_window.list().writtenRows()));
    m_window.setCaption(caption.left(shown.capturedStart()) + QStringLiteral(" [%1]").arg(left));
}

} // namespace cafe::admin
