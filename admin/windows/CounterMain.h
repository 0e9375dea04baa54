#pragma once

#include "admin/core/ListWindow.h"
#include "admin/core/MainWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/lists/ListRenderers.h"
#include "admin/lists/SalesRenderers.h"
#include "admin/windows/CallWaitOverlay.h"
#include "admin/windows/ContextMenuKey.h"
#include "admin/windows/DialogReturn.h"
#include "admin/windows/SalesScreen.h"

#include <QHash>
#include <QObject>

#include <functional>

#include <memory>

namespace cafe::admin {

class frmMain;
class frmNewOrder;
class frmProgress;
class ReportOperations;

// Everything the main window brings along: its logic and widget, the progress window, the new-order notice,
// the list windows and the command layer over its services. Made once after the login.
class CounterMain : public QObject {
    Q_OBJECT
public:
    // `reports` prints the counter's reports; none prints nothing.
    CounterMain(Prompter& prompter, modDataAccess& data, Clock& clock, ReportOperations* reports = nullptr,
        QObject* parent = nullptr);
    ~CounterMain() override;

    // Runs the main window's load and shows it.
    void start();

    MainWindow& presenter() { return m_presenter; }
    // What the order windows tell after a write to the orders: the open orders are counted again at once.
    std::function<void()> ordersChanged();
    // The read commands, over the services this owns; the windows, lists and menus are handed it.
    modGeneral& general() { return m_general; }
    // The orders this counter opened, and the hand it holds each by.
    OrderOpenings& orderOpenings() { return m_services.orderOpenings; }
    ReportOperations* reports() const { return m_reports; }
    ProgressWindow& progress() { return m_progress; }
    ListWindows& windows() { return m_windows; }
    ListRenderers& listRenderers() { return m_renderers; }
    // Where the read commands' dialogs (special offers, client configuration) are registered.
    SalesScreen& salesScreen() { return m_salesScreen; }
    Clock& clock() { return m_clock; }
    frmMain& window() { return *m_main; }
    frmNewOrder& notice() { return *m_notice; }
    frmProgress& progressWindow() { return *m_progressWindow; }
    const DialogReturn& dialogReturn() const { return m_dialogReturn; }
    // Where the counter's closed windows (its questions, its own dialogs) wait for the keys typed behind their close.
    ClosedWindowsKept& closedWindows() { return m_closedWindows; }
    // What the command layer's showDialog shows for a form name; an empty function removes it. A form without
    // one shows nothing.
    void setDialogShower(const QString& formName, std::function<void()> show);

Q_SIGNALS:
    void quitRequested();

private:
    void showUnlockDialog();
    void placeNotice();

    Prompter& m_prompter;
    Clock& m_clock;
    ReportOperations* m_reports;
    MainWindow m_presenter;
    ProgressWindow m_progress;
    ListWindows m_windows;
    ListRenderers m_renderers;
    SalesScreen m_salesScreen;
    SalesRenderers m_sales;
    CommandServices m_services;
    modGeneral m_general{m_services};
    QHash<QString, std::function<void()>> m_dialogShowers;
    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<frmProgress> m_progressWindow;
    std::unique_ptr<frmNewOrder> m_notice;
    ContextMenuKey m_contextMenuKey;
    DialogReturn m_dialogReturn;
    ClosedWindowsKept m_closedWindows;
    CallWaitOverlay m_callWait;
};

} // namespace cafe::admin
