#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class ListWindow;
class StatusPanel;

// What one list window does on its buttons: the commands it runs and how it makes a row's ID current.
struct ListCommands {
    QString hint;
    std::function<void(int id)> takeId;
    std::function<void()> add;
    std::function<void()> edit;
    std::function<void()> remove;
    std::function<void()> refresh;
    bool refreshAfterAdd = false;
    // Whether a delete may take the row of this ID; a refusal tells why and the walk goes on. Null: every row.
    std::function<bool(int id)> mayRemove;
    // Some lists keep showing the deleted rows until the employee refreshes them.
    bool refreshAfterDelete = true;
};

// The buttons, menu and activation of a list window: one-row edit, delete row by row (then one reload where
// the list asks for it), select all, new, refresh, the hint on activation and its removal on unload.
// It lives as long as the window: the program makes one as a child of each loaded list window.
class ListBehaviour : public QObject {
    Q_OBJECT
public:
    ListBehaviour(ListWindow& window, Prompter& prompter, StatusPanel& status, ListCommands commands);
    ~ListBehaviour() override;

    // The one belonging to a loaded list window, or null.
    static ListBehaviour* of(ListWindow* window);

    virtual void Form_Activate();
    virtual void selectRow();
    void mnuSelectAll_Click();
    void mnuAddNew_Click();
    void mnuEditSelected_Click() { cmdEdit_Click(); }
    void mnuDeleteSelected_Click() { CmdDelete_Click(); }
    void Grid_DblClick() { cmdEdit_Click(); }
    void cmdRefresh_Click();
    void cmdEdit_Click();
    void CmdDelete_Click();

protected:
    // An action for one record: takes the single selected row's ID, highlights the row and runs the command.
    void onSelectedRow(const std::function<void()>& command);
    // The single selected row with its ID made current, or nullopt after telling why not.
    std::optional<int> takeSingleRow();
    // Makes the row's ID current; tells that no entry is selected when the row has none.
    bool takeRow(int row);
    // The row's ID; tells that no entry is selected when the row has none.
    std::optional<int> rowId(int row);

    ListWindow& m_window;
    Prompter& m_prompter;
    StatusPanel& m_status;
    ListCommands m_commands;
};

} // namespace cafe::admin
