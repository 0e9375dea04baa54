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

// What the operations open, ask and print through; the program owns it, tests their own.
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
// which have no handler of their own). The counter's operations own one over their services and hand it to the
// windows, lists and dialogs that run these commands.
class modOperations {
public:
    explicit modOperations(OperationServices& services) : m_s(services) {}

    OperationServices& services() const { return m_s; }

    // Editors
    void addUser();
    void editCurrentUser();
    void convertCurrentTourist();
    void addAccount();
    void editCurrentAccount();
    void addTouristAccount();
    // generatedPassword: the clear password of an account just generated; the stored one is a hash.
    void editCurrentTouristAccount(const QString& generatedPassword = {});
    void addEmployee();
    void editCurrentEmployee();
    void addComputer();
    void editCurrentComputer();
    void addApplication();
    void editCurrentApplication();
    void addPhoneNumber();
    void editCurrentPhoneNumber();
    void addScreenSaverSite();
    void editCurrentScreenSaverSite();
    void addStockItem();
    void editCurrentStockItem();
    void addPaymentForm();
    void editCurrentPaymentForm();
    void editCafeInformation();
    void addOrder();
    // The payment dialog in the mode its opener set; true when it booked the payment.
    bool showPaymentMode(double amount);
    // What failed when the payment forms could not be read for the payment dialog.
    static QString paymentFormsUnreadText();
    // The payment of a top-up of `added`: the payment dialog's booking stores the top-up with its payment in one
    // transaction; left without a booking, nothing of it is stored. True when it was paid.
    bool payTopUp(double added,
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
    bool deleteUsers(bool flagDelete, const QVariantList* users);
    bool deleteAccounts(bool flagDelete, const QVariantList* accounts);
    void logoutAccounts(const QVariantList* accounts);
    void logoutCurrentUser();
    // Every account of each customer in the list, then the cafe rate once.
    void logoutUsers(const QVariantList& users);
    void assignCurrentAccount();
    void deleteCurrentEmployee();
    void deleteEmployeeLog();
    void deleteLogEntries(const QVariantList& entries, const QString& logType);
    void deleteCurrentComputer();
    void deleteCurrentApplication();
    void deleteCurrentPhoneNumber();
    void deleteCurrentScreenSaverSite();
    void deleteCurrentStockItem();
    void deleteCurrentPaymentForm();
    // The rows selected together, under the same permission as one: whether they were deleted (a refusal is told).
    bool deletePhoneNumbers(const QVariantList& ids);
    bool deleteComputers(const QVariantList& ids);
    bool deleteScreenSaverSites(const QVariantList& ids);
    bool deleteStockItems(const QVariantList& ids);
    bool deleteApplications(const QVariantList& ids);
    bool deletePaymentForms(const QVariantList& ids);
    bool deleteEmployees(const QVariantList& ids);

    // Guest accounts in a batch, with the progress window.
    void addRandomAccounts(double amount, int count);

    // Reports
    void reportEmployeeTurnOver();
    void reportUserTurnOver();
    void reportTotalTurnOver();
    void reportCafeLoad();
    void reportComputerLog();
    void reportComputerLogByUser();

    void exportToTextFile(const QStringList& items, const QString& fileName, const QString& separator);
    void bookCurrentAccount();
    // "User", "Account", "Mitarbeiter", "Computer", "Vorwahlen"; anything else does nothing.
    void showSearch(const QString& searchType);
    void showSetRate();
    void showAbout();

    // Guest account generation: one guest customer with its account; on request only drafted and opened in its
    // dialog, whose OK stores it.
    void createTouristAccount(double amount, bool showDialog);
    void openDraftedTouristAccount(const QString& record, const QString& password);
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

private:
    OperationServices& m_s;
};

} // namespace cafe::admin
