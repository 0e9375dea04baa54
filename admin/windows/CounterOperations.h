#pragma once

#include "admin/core/CommandDispatch.h"
#include "admin/core/EditorDialog.h"
#include "admin/core/MainMenus.h"
#include "admin/core/modOperations.h"
#include "admin/windows/ProgramDialogs.h"
#include "platform/print/QtTicketPrinter.h"

#include <QHash>
#include <QObject>

#include <functional>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class AccountListsFollow;
class modDataAccess;
class CounterMain;

// The fillers of the program's dialogs. The guest account's is here; the others are set by the windows that
// bring their dialogs (a filler not set fills nothing).
class ProgramFillers final : public DialogFillers {
public:
    using Filler = std::function<FillOutcome(const QStringList&, EditorDialog&)>;
    ProgramFillers(Prompter& prompter, modDataAccess& data) : m_prompter(prompter), m_data(data) {}

    void setFiller(const QString& name, Filler filler) { m_fillers.insert(name, std::move(filler)); }
    std::function<FillOutcome(const QStringList&, double, EditorDialog&)> paymentMode;
    std::function<FillOutcome(const QStringList&)> ordersOnDesk;

    FillOutcome fillUser(const QStringList& r, EditorDialog& d) override { return run("fillUser", r, d); }
    FillOutcome fillAccount(const QStringList& r, EditorDialog& d) override { return run("fillAccount", r, d); }
    FillOutcome fillTouristAccount(const QStringList& r, EditorDialog& d) override;
    FillOutcome fillEmployee(const QStringList& r, EditorDialog& d) override { return run("fillEmployee", r, d); }
    FillOutcome fillComputer(const QStringList& r, EditorDialog& d) override { return run("fillComputer", r, d); }
    FillOutcome fillApplication(const QStringList& r, EditorDialog& d) override
    {
        return run("fillApplication", r, d);
    }
    FillOutcome fillPhoneNumber(const QStringList& r, EditorDialog& d) override
    {
        return run("fillPhoneNumber", r, d);
    }
    FillOutcome fillScreenSaverSite(const QStringList& r, EditorDialog& d) override
    {
        return run("fillScreenSaverSite", r, d);
    }
    FillOutcome fillStockItem(const QStringList& r, EditorDialog& d) override { return run("fillStockItem", r, d); }
    FillOutcome fillPaymentForm(const QStringList& r, EditorDialog& d) override
    {
        return run("fillPaymentForm", r, d);
    }
    FillOutcome fillCafeInformation(const QStringList& r, EditorDialog& d) override
    {
        return run("fillCafeInformation", r, d);
    }
    FillOutcome fillPaymentMode(const QStringList& forms, double amount, EditorDialog& d) override
    {
        return paymentMode ? paymentMode(forms, amount, d) : FillOutcome::Failed;
    }
    FillOutcome renderOrdersOnDesk(const QStringList& items) override;

private:
    FillOutcome run(const char* name, const QStringList& records, EditorDialog& dialog);

    Prompter& m_prompter;
    modDataAccess& m_data;
    QHash<QString, Filler> m_fillers;
};

// The counter's operations as the program runs them: the command services, the dialogs, the ticket printer,
// and the main window's menus, toolbars and quick buttons. Made once after the main window.
class CounterOperations final : public QObject {
    Q_OBJECT
public:
    CounterOperations(CounterMain& counter, Prompter& prompter, QObject* parent = nullptr);
    ~CounterOperations() override;

    ProgramDialogs& dialogs() { return m_dialogs; }
    ProgramFillers& fillers() { return m_fillers; }
    // Where the list windows register their public methods ("frmAccounts.refreshData").
    CommandDispatch& dispatch() { return m_dispatch; }
    MainMenus& menus() { return m_menus; }
    QtTicketPrinter& printer() { return m_printer; }
    // The commands the windows, menus and lists run.
    modOperations& operations() { return m_operations; }

private:
    CounterMain& m_counter;
    QtTicketPrinter m_printer;
    ProgramDialogs m_dialogs;
    ProgramFillers m_fillers;
    OperationServices m_services;
    modOperations m_operations{m_services};
    AccountListsFollow* m_follow;
    CommandDispatch m_dispatch{m_operations, m_counter.general()};
    MainMenus m_menus;
};

} // namespace cafe::admin
