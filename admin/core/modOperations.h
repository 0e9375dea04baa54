#pragma once

#include "admin/core/ProgressPace.h"
#include "platform/DataAccessInterface.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace cafe {
class Prompter;
class TicketPrinter;
}

namespace cafe::admin {

class DialogFillers;
class Dialogs;
class ProgressWindow;
class StatusPanel;
class modDataAccess;

// What the operations open, ask and print through; the program installs it once, tests their own.
struct OperationServices {
    Prompter& prompter;
    // The counter's data access, whose failures go to the same prompter.
    modDataAccess& data;
    Dialogs& dialogs;
    DialogFillers& fillers;
    ProgressWindow& progress;
    StatusPanel& status;
    TicketPrinter& printer;
    // Lets the interface take pending events (a click on the progress window's cancel button).
    std::function<void()> processEvents;
    // Told after accounts changed (a log-out, a top-up, a payment), so that open lists showing them follow.
    std::function<void()> accountsChanged{};
    // How often a walk over rows shows its step and lets events run, on which steady count; tests give their own.
    std::chrono::milliseconds refreshEvery{ProgressPace::defaultEvery};
    std::function<qint64()> elapsedMs = steadyMilliseconds;

    ProgressPace pace() const { return ProgressPace(refreshEvery, elapsedMs); }
};

// The counter's commands that open editors and dialogs, delete, log out and assign, create guest accounts,
// open the report dialog, export, book, search and open the rates and about windows. Like the read commands
// they pass the permission gate first and never fail to their caller (showSearch and showAbout excepted,
// which have no handler of their own).
class modOperations {
public:
    static void setServices(OperationServices* services);
    static OperationServices* services();

    // Editors
    static void addUser();
    static void editCurrentUser();
    static void convertCurrentTourist();
    static void addAccount();
    static void editCurrentAccount();
    static void addTouristAccount();
    // generatedPassword: the clear password of an account just generated; the stored one is a hash.
    static void editCurrentTouristAccount(const QString& generatedPassword = {});
    static void addEmployee();
    static void editCurrentEmployee();
    static void addComputer();
    static void editCurrentComputer();
    static void addApplication();
    static void editCurrentApplication();
    static void addPhoneNumber();
    static void editCurrentPhoneNumber();
    static void addScreenSaverSite();
    static void editCurrentScreenSaverSite();
    static void addStockItem();
    static void editCurrentStockItem();
    static void addPaymentForm();
    static void editCurrentPaymentForm();
    static void editCafeInformation();
    static void addOrder();
    // The payment dialog in the mode its opener set; true when it booked the payment.
    static bool showPaymentMode(double amount);
    // What failed when the payment forms could not be read for the payment dialog.
    static QString paymentFormsUnreadText();
    // The payment of a top-up of `added`: the payment dialog's booking stores the top-up with its payment in one
    // transaction; left without a booking, nothing of it is stored. True when it was paid.
    static bool payTopUp(double added,
        const std::function<int(DataAccessInterface&, const std::optional<TopUpPayment>&)>& store);
    enum class PayChoice { Now, Unpaid, Left };
    // Whether a top-up is paid now: an employee of level 0 is asked, every other one pays. Its answers store
    // different things, so the question has a Cancel: Esc and the close box leave it with nothing stored (Left).
    static PayChoice askTopUpPayment(Prompter& prompter, const QString& title, int level);
    static QString topUpPaymentQuestionText()
    {
        return QStringLiteral("Wollen sie die Zahlung dieser Buchung jetzt durchführen?");
    }

    // Deletes, log-outs and the assignment. A null list: the current record.
    // True when the rows were deleted (or marked for the network balance).
    static bool deleteUsers(bool flagDelete, const QVariantList* users);
    static bool deleteAccounts(bool flagDelete, const QVariantList* accounts);
    static void logoutAccounts(const QVariantList* accounts);
    static void logoutCurrentUser();
    // Every account of each customer in the list, then the cafe rate once.
    static void logoutUsers(const QVariantList& users);
    static void assignCurrentAccount();
    static void deleteCurrentEmployee();
    static void deleteEmployeeLog();
    static void deleteLogEntries(const QVariantList& entries, const QString& logType);
    static void deleteCurrentComputer();
    static void deleteCurrentApplication();
    static void deleteCurrentPhoneNumber();
    static void deleteCurrentScreenSaverSite();
    static void deleteCurrentStockItem();
    static void deleteCurrentPaymentForm();
    // The rows selected together, under the same permission as one: whether they were deleted (a refusal is told).
    static bool deletePhoneNumbers(const QVariantList& ids);
    static bool deleteComputers(const QVariantList& ids);
    static bool deleteScreenSaverSites(const QVariantList& ids);
    static bool deleteStockItems(const QVariantList& ids);
    static bool deleteApplications(const QVariantList& ids);
    static bool deletePaymentForms(const QVariantList& ids);
    static bool deleteEmployees(const QVariantList& ids);

    // Guest accounts in a batch, with the progress window.
    static void addRandomAccounts(double amount, int count);

    // Reports
    static void reportEmployeeTurnOver();
    static void reportUserTurnOver();
    static void reportTotalTurnOver();
    static void reportCafeLoad();
    static void reportComputerLog();
    static void reportComputerLogByUser();

    static void exportToTextFile(const QStringList& items, const QString& fileName, const QString& separator);
    static void bookCurrentAccount();
    // "User", "Account", "Mitarbeiter", "Computer", "Vorwahlen"; anything else does nothing.
    static void showSearch(const QString& searchType);
    static void showSetRate();
    static void showAbout();

    // Guest account generation: one guest customer with its account; on request only drafted and opened in its
    // dialog, whose OK stores it.
    static void createTouristAccount(double amount, bool showDialog);
    static void openDraftedTouristAccount(const QString& record, const QString& password);
    // "Guest" (Accounts/RandomAccountSeed) and 1 to 9999, from the program's repeatable generator.
    static QString makeGuestAccountName();
    // The generator as at a program start (tests run several starts in one process).
    static void resetNameGenerator();
    // A guest password of General/RandomPWDLength characters ("1"-"9", "B"-"Z") from a CSPRNG; a length below
    // 4 gives 6.
    static QString makeGuestPassword();

    static QString noFreeNameText();
    static QString notFilledText(bool failed);
    static QString exportFailedText();
};

} // namespace cafe::admin
