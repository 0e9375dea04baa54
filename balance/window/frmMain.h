#pragma once

#include "balance/net/BalanceProgram.h"
#include "balance/net/MainList.h"
#include "balance/net/MenuCommands.h"
#include "balance/window/TrayFacility.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QTableView;

namespace cafe::balance {

class frmMessages;

// The main window: the one list, the four-panel status bar, the menus and the tray. Its logic lives in
// BalanceProgram, MainList and MenuCommands.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    frmMain(BalanceProgram& program, TrayFacility& tray, QWidget* parent = nullptr);
    ~frmMain() override;

    void setMessageWindow(frmMessages* window) { m_messages = window; }
    MainList& list() { return m_list; }
    MenuCommands& commands() { return m_commands; }
    QTableView* display() const { return m_display; }
    QAction* action(const QString& objectName) const;
    bool hiddenInTray() const { return m_hiddenInTray; }

    void HideShow();
    int selectedRow() const;
    QList<int> selectedRows() const;

    // Called when the program should end (close box or Exit); the program's main connects it.
    std::function<void()> onExit;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* add(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key,
                 std::function<void()> action, bool guardedDuringRun = false);
    void buildMenus();
    void layoutPanels();
    void applyColumnShares();
    void setRunning(bool running);

    BalanceProgram& m_program;
    TrayFacility& m_tray;
    MainList m_list;
    MenuCommands m_commands;
    QTableView* m_display = nullptr;
    QLabel* m_panels[4] = {};
    QMenu* m_fileMenu = nullptr;
    QList<QAction*> m_guarded;
    frmMessages* m_messages = nullptr;
    bool m_hiddenInTray = false;
    bool m_trayEverAdded = false;
    bool m_exiting = false;
    std::unique_ptr<Timer> m_renderStatus;
};

} // namespace cafe::balance
