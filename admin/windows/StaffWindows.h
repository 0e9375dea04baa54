#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;

namespace cafe::admin {

class ClosedWindowsKept;
class ListWindow;
class ListWindows;

// frmEmployeeLog: the work-time log as a dialog over the main window, so that its modal show blocks its
// opener; "S&umme", "Log &löschen" (while the window switches it on) and "&Schliessen".
class frmEmployeeLog final : public QDialog {
    Q_OBJECT
public:
    frmEmployeeLog(
        ListWindows& windows, ListWindow& window, QWidget* parent = nullptr, ClosedWindowsKept* closed = nullptr);

    // Keeps its window (endKeepingWindow).
    void done(int result) override;

private:
    QPointer<ListWindow> m_window;
    QPushButton* m_delete;
};

// Makes the window of a staff form that is no list in the main window (frmEmployeeLog; the search's grid
// shows in the search window); false for others.
// Closed, it waits in `closed` for the keys typed behind its close.
bool openStaffWindow(ListWindows& windows, ListWindow& window, QWidget* parent, ClosedWindowsKept* closed);

} // namespace cafe::admin
