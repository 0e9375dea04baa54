#pragma once

#include "platform/ResultTable.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace cafe::client {

// The client's windows as the session engine sees them. The windows themselves live elsewhere; tests use a fake.
// A continuation handed to a window is called exactly once, possibly before the call returns, so callers do
// nothing after handing one over. Nothing here waits in a nested event loop.
enum class ClientWindow { ScreenBlocker, LoginWindow, UserWindow, PageWindow, MessageDialog, ErrorWindow, PhoneWindow,
    PrefixList, OptionsWindow };

enum class DialogAnswer { Ok, Cancel };

// One request to the message dialog; its answer goes to the one caller that asked.
struct MessageRequest {
    QString messageKey; // a message key or any text, shown unchanged when it is no key
    bool showOK = true;
    bool showCancel = false;
    QString defaultButton; // "CmdOK", "cmdCancel" or empty: what the count-down presses
};

struct ErrorRequest {
    QString text;
    bool modal = false;
    bool dontClose = false; // the count-down leaves it open
    bool atTopEdge = false;
};

struct UserLabels {
    QString timeRemaining;   // lblAmountTimeRemaining
    QString amountRemaining; // lblAmountAmountRemaining
    QString rate;            // lblRateAmount
};

class ClientScreens {
public:
    virtual ~ClientScreens() = default;

    // Pages: the advertising pages with their timers; otherwise the moving logo.
    virtual void setScreenBlockerMode(bool pages) = 0;
    virtual void showScreenBlocker() = 0;
    virtual void hideScreenBlocker() = 0;
    // A line on the lock screen for whoever stands at it; empty: none.
    virtual void setLockMessage(const QString& text) = 0;

    virtual void showLoginWindow() = 0;
    virtual void hideLoginWindow() = 0;
    virtual void clearLoginPassword() = 0;

    virtual void showUserWindow() = 0;
    // Hidden and asked to unload; the user window stays loaded.
    virtual void hideUserWindow() = 0;
    virtual void setUserFrameCaption(const QString& text) = 0;
    virtual void setUserCaption(const QString& text) = 0;
    virtual bool isUserWindowMinimized() = 0;
    virtual void setUserLabels(const UserLabels& labels) = 0;
    virtual void setRemainingTimeLabel(const QString& text) = 0;
    // Red while a minute is booked, grey otherwise.
    virtual void setLogoHighlighted(bool highlighted) = 0;

    virtual void hidePhoneWindow() = 0;
    virtual void hidePrefixList() = 0;
    // Fills the price list of telephone prefixes and shows it, not modal.
    virtual void showPrefixList(const ResultTable& prefixes) = 0;

    // `closed` runs when a modal page window is closed; at once for one that is not modal.
    virtual void showPage(const QString& address, bool modal, std::function<void()> closed) = 0;
    // `answered` gets this request's answer; a dialog that cannot be shown answers its default at once.
    virtual void showMessage(const MessageRequest& request, std::function<void(DialogAnswer)> answered) = 0;
    // `closed` runs when a modal error window is closed; at once for one that is not modal.
    virtual void showError(const ErrorRequest& request, std::function<void()> closed) = 0;

    virtual void setTopMost(ClientWindow window, bool onTop) = 0;
    // The mouse pointer: hourglass or normal.
    virtual void setPointerBusy(bool busy) = 0;
};

// Telephone costs as the accounting meets them. Own: the client's own telephone on a line; External: the external
// internet-telephony program.
enum class TelephoneMode { Own, External };

class ClientTelephone {
public:
    virtual ~ClientTelephone() = default;

    // The cost of running calls not yet booked; taking it resets it to 0.
    virtual double takePendingCost(TelephoneMode mode) = 0;
    virtual double peekPendingCost(TelephoneMode mode) = 0;
    // Gives back a taken cost whose booking failed, so a later booking or the logout books it.
    virtual void putBackPendingCost(TelephoneMode mode, double cost) = 0;
    // The BookCallsOnly copy taken when the running call started.
    virtual bool bookCallsOnly(TelephoneMode mode) = 0;
    // Own: the price per minute of the active call; External: that of the running calls. 0 without a call.
    virtual double callPricePerMinute(TelephoneMode mode) = 0;

    virtual void closeExternalProgram(bool withMessage) = 0;
    virtual void processExternalCallFile() = 0;
    virtual void externalSecondStep() = 0;
    virtual void ownSecondStep() = 0;
    virtual void hangUpExternal() = 0;
    virtual void resetCallState(TelephoneMode mode) = 0;
};

// No telephone on this workstation (yet): no costs, no calls.
class NoTelephone final : public ClientTelephone {
public:
    double takePendingCost(TelephoneMode) override { return 0; }
    double peekPendingCost(TelephoneMode) override { return 0; }
    void putBackPendingCost(TelephoneMode, double) override {}
    bool bookCallsOnly(TelephoneMode) override { return false; }
    double callPricePerMinute(TelephoneMode) override { return 0; }
    void closeExternalProgram(bool) override {}
    void processExternalCallFile() override {}
    void externalSecondStep() override {}
    void ownSecondStep() override {}
    void hangUpExternal() override {}
    void resetCallState(TelephoneMode) override {}
};

// Print control's part of the login: the print prices of this login.
class PrintControl {
public:
    virtual ~PrintControl() = default;
    virtual void applyPrintManagement(const QString& printManagement) = 0;
    // The login could not read the print prices: the workstation's leftover jobs go as at any login, and every new
    // job is held, asked about nothing, until printManagementRead gives the prices.
    virtual void printManagementUnread() = 0;
    // The prices read after the login failed to: the held jobs are asked about, or let print when print control is
    // off. No job is deleted.
    virtual void printManagementRead(const QString& printManagement) = 0;
};

class NoPrintControl final : public PrintControl {
public:
    void applyPrintManagement(const QString&) override {}
    void printManagementUnread() override {}
    void printManagementRead(const QString&) override {}
};

// How a Windows session ends: the shut-down modes of the client (0 log off, 2 restart, 1 passed on as 8).
enum class SessionEnd { LogOff, Reboot, PowerOff };

// What the session engine needs of the workstation's platform.
class SessionPlatform {
public:
    virtual ~SessionPlatform() = default;

    virtual QString computerName() = 0;
    // The workstation's own IP address; empty when it has none.
    virtual QString localIpAddress() = 0;

    // The watchdog: started without waiting; closed by a message that is not waited for.
    virtual void startRunner() = 0;
    virtual void closeRunner() = 0;

    virtual void setTaskBarVisible(bool visible) = 0;
    // The lock-down provider applies one policy value after it was written to the registry record.
    virtual void applyPolicyValue(const QString& valueName, int value) = 0;

    // Whether the session control would allow it (the shut-down privilege).
    virtual bool maySessionEnd(SessionEnd how) = 0;
    // False when the session control refused.
    virtual bool endSession(SessionEnd how) = 0;

    // Sets the workstation's date and time; false when refused.
    virtual bool setSystemDateTime(const QDateTime& time) = 0;

    // Ends the program at once.
    virtual void quit() = 0;

    // Processes by executable name (0 when none), the first parentless top-level window of a process (0 when none),
    // ending the process of a window, ending a process.
    virtual qint64 findProcessByName(const QString& name) = 0;
    virtual quint64 findTopWindowOfProcess(qint64 pid) = 0;
    virtual bool terminateProcessOfWindow(quint64 window) = 0;
    virtual bool terminateProcess(qint64 pid) = 0;

    // Ends every program the customer's desktop user runs and puts back what that user and the X server hold,
    // after the lock-down keys asked for before; `done` runs once that is over, with whether all was put back (a
    // late or missing answer is a no). Nothing where the client runs as the desktop user itself.
    virtual void endCustomerPrograms(std::function<void(bool)> done)
    {
        if (done)
            done(true);
    }
    // A customer's session begins: the desktop user's programs may run until the next end of them. `begun` runs
    // once that is answered, with whether the customer's desktop started (a refusal, a late or missing answer is a
    // no). Yes at once where the client runs as the desktop user itself.
    virtual void customerSessionBegins(std::function<void(bool begun)> begun)
    {
        if (begun)
            begun(true);
    }
};

} // namespace cafe::client
