#pragma once

#include "admin/core/modDataAccess.h"

#include <QString>

#include <functional>

namespace cafe {
class Prompter;
class SecurityInterface;
}

namespace cafe::admin {

class ListWindows;
class ProgressWindow;
class Renderers;

// What the commands open and ask through; the counter owns it, tests their own.
struct CommandServices {
    Prompter& prompter;
    // The counter's data access, whose failures go to the same prompter.
    modDataAccess& data;
    Renderers& renderers;
    ListWindows& windows;
    ProgressWindow& progress;
    // The screen's mouse pointer: true for the hourglass, false for the default.
    std::function<void(bool)> hourglass;
    // Shows a dialog of the program modal by its form name (frmAppConfig, frmIpCallReport).
    std::function<void(const QString& formName)> showDialog;
    // The orders this counter is opening.
    OrderOpenings orderOpenings{};
};

// The command layer: one procedure per user command. Each asks the permission first, then reads through
// modDataAccess and hands the result to its renderer or filler. A command never fails to its caller: every
// error ends in a critical message box. The counter owns one over its services and hands it to the windows,
// lists and menus that show these views.
class modGeneral {
public:
    explicit modGeneral(CommandServices& services) : m_s(services) {}

    CommandServices& services() const { return m_s; }

    static constexpr int ERR_ACTION_DENIED = 30;
    static QString actionDeniedText()
    {
        return QStringLiteral("Zugriff verweigert! Sie besitzen nicht genug Rechte um diese Aktion auszuführen.");
    }
    static QString securityProgId() { return QStringLiteral("KolmDataEngine.clsSecurity"); }

    // The refusal every permission gate throws (ERR_ACTION_DENIED).
    [[noreturn]] static void refuse();
    // The permission gate: the permission object asked with the logged-in level; refuses unless it allows.
    static void requireAction(SecurityInterface& security, const QString& action);
    // The same with a permission object made on the engine server for this one question.
    static void requireAction(const QString& action);

    void showIpCallLog();
    void showComputerLog();
    // mode: "ReadAccount" from the menu, "AssignAccount" when a free account is picked for the current user.
    void showFreeAccounts(const QString& mode);
    void showAllAccounts();
    void showExpiredGuestAccounts();
    void showExpiredCustomerAccounts();
    void showCustomerAccounts();
    void showBalanceAccounts();
    void showLoggedInUsers();
    void showFoundAccounts();
    void showAllUsers();
    void showBalanceUsers();
    void showUsersWithNoAccount();
    void showFoundUsers();
    void showUserPayments();
    void showEmployeePayments();
    void showLastAccountPayments();
    void showLastOrderPayments();
    void showStockItems();
    void showPaymentForms();
    void showAllEmployees();
    void showFoundEmployees();
    void showEmployeeLog();
    void showAllComputers();
    void showFoundComputers();
    void showApplications();
    void showPhoneNumbers();
    void showScreenSaverSites();
    void showOpenOrders();
    void showAllOrders();
    void showNotPayedOrders();
    // The lines of `order`, which the window keeps as its own. orderListMode: the order list's mode
    // ("ViewOpenOrders", "ViewAllOrders", "ViewNotPayedOrders"); empty takes the mode of the open order list. The
    // two browsing views read the lines without taking the order.
    void showOrderDetail(int order, const QString& userName, const QString& computerName,
                                const QString& orderListMode = {});
    void showProgressiveRate();
    void showSpecialOffers();
    void showClientConfiguration();
    void showReportingPackages();
    void showAppConfig();

private:
    CommandServices& m_s;
};

} // namespace cafe::admin
