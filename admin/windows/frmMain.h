#pragma once

#include <QMainWindow>

#include <functional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;

namespace cafe::admin {

class ListWindow;
class ClosedWindowsKept;
class ListWindows;
class MainWindow;
class modGeneral;

// The main window: an MDI frame with the quick-button strip, the load and rate gauges, the open-order count
// and picture, and the three-panel status bar. Its logic is MainWindow; list windows open as child windows.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    frmMain(MainWindow& presenter, ListWindows& windows, modGeneral& general, QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return m_mdi; }
    // The list windows that only ever show as dialogs of their own get no child window here.
    void setDialogLists(std::function<bool(const QString& formName)> isDialogList)
    {
        m_isDialogList = std::move(isDialogList);
    }
    // Where the list dialogs go once closed.
    void setClosedWindows(ClosedWindowsKept* closed) { m_closedWindows = closed; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void keysBackToWorkArea();
    void addListWindow(ListWindow* window);
    void removeListWindow(ListWindow* window);

    MainWindow& m_presenter;
    ListWindows& m_windows;
    QMdiArea* m_mdi;
    QProgressBar* m_cafeLoad;
    QProgressBar* m_currentRate;
    QLabel* m_queue;
    QLabel* m_picOrderStatus;
    QLabel* m_picNewOrder;
    QLabel* m_panels[3];
    QHash<ListWindow*, QMdiSubWindow*> m_subWindows;
    std::function<bool(const QString&)> m_isDialogList;
    ClosedWindowsKept* m_closedWindows = nullptr;
};

} // namespace cafe::admin
