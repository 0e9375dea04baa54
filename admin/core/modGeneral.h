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

// What the commands open and ask through; the program installs it once, tests install their own.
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
// error ends in a critical message box.
class modGeneral {
public:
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

    static void setServices(CommandServices* services);
    static CommandServices* services();

    static void showIpCallLog();
    static void showComputerLog();
    // mode: "ReadAccount" from the menu, "AssignAccount" when a free account is picked for the current user.
    static void showFreeAccounts(const QString& mode);
    static void showAllAccounts();
    static void showExpiredGuestAccounts();
    static void showExpiredCustomerAccounts();
    static void showCustomerAccounts();
    static void showBalanceAccounts();
    static void showLoggedInUsers();
    static void showFoundAccounts();
    static void showAllUsers();
    static void showBalanceUsers();
    static void showUsersWithNoAccount();
    static void showFoundUsers();
    static void showUserPayments();
    static void showEmployeePayments();
    static void showLastAccountPayments();
    static void showLastOrderPayments();
    static void showStockItems();
    static void showPaymentForms();
    static void showAllEmployees();
    static void showFoundEmployees();
    static void showEmployeeLog();
    static void showAllComputers();
    static void showFoundComputers();
    static void showApplications();
    static void showPhoneNumbers();
    static void showScreenSaverSites();
    static void showOpenOrders();
    static void showAllOrders();
    static void showNotPayedOrders();
    // The lines of `order`, which the window keeps as its own. orderListMode: the order list's mode
    // ("ViewOpenOrders", "ViewAllOrders", "ViewNotPayedOrders"); empty takes the mode of the open order list. The
    // two browsing views read the lines without taking the order.
    static void showOrderDetail(int order, const QString& userName, const QString& computerName,
                                const QString& orderListMode = {});
    static void showProgressiveRate();
    static void showSpecialOffers();
    static void showClientConfiguration();
    static void showReportingPackages();
    static void showAppConfig();
};

} // namespace cafe::admin
