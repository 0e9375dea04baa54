#pragma once

#include "admin/core/GridSelection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class ListWindow;
class StatusPanel;
struct OperationServices;

// A further ID column that an action on a row makes current beside column 0's.
struct IdColumn {
    int column;
    std::function<void(int id)> take;
};

// What one list window does on its buttons: the commands it runs and how it makes a row's ID current.
// Every member has an initialiser, so that a window names only the commands it has.
struct ListCommands {
    QString hint{};
    std::function<void(int id)> takeId{};
    std::function<void()> add{};
    std::function<void()> edit{};
    std::function<void()> remove{};
    // The rows selected together deleted in one call by their IDs, as remove would one by one; whether they were
    // deleted (a refusal was told). Null: remove runs row by row.
    std::function<bool(const QVariantList& ids)> removeSet{};
    std::function<void()> refresh{};
    // The list shows accounts: it is read again after a log-out, top-up or payment made in any window.
    bool followsAccounts = false;
    bool refreshAfterAdd = false;
    // Whether a delete may take the row of this ID; a refusal tells why and the walk goes on. Null: every row.
    std::function<bool(int id)> mayRemove{};
    // Some lists keep showing the deleted rows until the employee refreshes them.
    bool refreshAfterDelete = true;
    QList<IdColumn> moreIds{};
    // The main window's toolbar that the window shows on activation, and the toolbars it leaves as they are;
    // every other toolbar is hidden then. On unload the general toolbar is shown and the others but the kept
    // ones hidden. Empty: the window switches no toolbar.
    QString toolbar{};
    QStringList keptToolbars{};
    // The window's menu stands in the main window's menu bar, in place of its own menus, while it is active.
    bool menuInMenuBar = false;
};

// A batch over the selected rows of a list (log out, delete): the progress window shows the walk at the pace of
// the operations' services, and its cancel flag is read at every row; a cancel keeps what was collected until then.
struct BatchWalk {
    // The progress text of a row the walk reaches.
    std::function<QString(int row)> rowText;
    // Takes a selected row into the batch.
    std::function<void(int row)> collect;
    // Shown while the command runs on the collection.
    QString waitText;
};

// The buttons, menu and activation of a list window: one-row edit, delete of the selected rows (as a set where the
// list has one, leaving the list without reading it again; else row by row, then one reload where the list asks), select all, new, refresh, the hint on activation and its removal on unload.
// It lives as long as the window: the program makes one as a child of each loaded list window.
class ListBehaviour : public QObject {
    Q_OBJECT
public:
    ListBehaviour(ListWindow& window, Prompter& prompter, StatusPanel& status, ListCommands commands);
    ~ListBehaviour() override;

    // The one belonging to a loaded list window, or null.
    static ListBehaviour* of(ListWindow* window);

    const ListCommands& commands() const { return m_commands; }
    // How the widget side shows or hides a toolbar of the main window by name; unset: none is switched.
    void setToolbarSwitch(std::function<void(const QString& name, bool visible)> setVisible);
    // How the widget side freezes and releases the grid's drawing; unset: nothing is frozen.
    void setDrawingFreeze(std::function<void(bool frozen)> freeze) { m_freeze = std::move(freeze); }

    virtual void Form_Activate();
    virtual void selectRow();
    void mnuSelectAll_Click();
    void mnuAddNew_Click();
    void mnuEditSelected_Click() { cmdEdit_Click(); }
    void mnuDeleteSelected_Click() { CmdDelete_Click(); }
    virtual void Grid_DblClick() { cmdEdit_Click(); }
    void cmdRefresh_Click();
    virtual void cmdEdit_Click();
    virtual void CmdDelete_Click();
    // Clears the selection of every row.
    void deselectList();

    // Reads a shown list that follows accounts again after such a change made in another window: it stays where it
    // is without taking the focus and keeps its selection on the rows still listed. The window may close meanwhile,
    // and its behaviour with it.
    static void followAccountChange(ListWindow* window);
    // Reads the window's list again by `read`, in place: the rows selected before stay selected where they are
    // still listed (found again by their ID, as the read may add, drop and reorder rows), the current one current,
    // so that a command typed right after acts on the row it was meant for. The window may close meanwhile.
    static void readInPlace(ListWindow& window, const std::function<void()>& read);

protected:
    // Walks the rows for a batch; the progress window stays up with the wait text until endBatch.
    void collectSelected(const BatchWalk& walk, OperationServices& services);
    void endBatch(OperationServices& services);
    // After a deletion of the collected rows: they leave the list when the deletion succeeded (not read again, so
    // that rows kept for the network balance stay out), and the caption (from the rows left) and hints are set.
    void endDeletion(bool deleted, const QList<int>& rows, const std::function<QString(int rowsLeft)>& caption,
        const QString& panelText);
    // As takeSingleRow, telling `noneText` when no row is selected.
    std::optional<int> takeSingleRow(const QString& noneText);
    void onSelectedRow(const std::function<void()>& command, const QString& noneText);

    // An action for one record: takes the single selected row's ID, highlights the row and runs the command.
    void onSelectedRow(const std::function<void()>& command);
    // The single selected row with its ID made current, or nullopt after telling why not.
    std::optional<int> takeSingleRow();
    // Makes the row's ID current; tells that no entry is selected when the row has none.
    bool takeRow(int row, const QString& noneText = noEntrySelectedText());
    // As takeRow, with the row's ID already read.
    bool takeRow(int row, int id);
    // The row's ID; tells `noneText` when the row has none.
    std::optional<int> rowId(int row, const QString& noneText = noEntrySelectedText());
    void freezeDrawing(bool frozen);
    // Drops the rows from the list without reading it again; a count " [n]" ending the caption goes down with them.
    void removeShownRows(const QList<int>& rows);

    ListWindow& m_window;
    Prompter& m_prompter;
    StatusPanel& m_status;
    ListCommands m_commands;

private:
    bool m_batchShown = false;
    void switchToolbars(bool activating);
    void deleteAsSet(const QList<int>& rows);

    std::function<void(const QString&, bool)> m_setToolbarVisible;
    std::function<void(bool)> m_freeze;
};

} // namespace cafe::admin
