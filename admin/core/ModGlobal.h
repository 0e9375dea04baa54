#pragma once

#include <QString>

namespace cafe::admin {

// What the whole counter program shares for one run: where the data is, who works, which cafe this is,
// the record last selected in each list, and settings and rates cached at start-up. Nothing is persisted;
// everything starts empty. All access is on the user-interface thread.
class ModGlobal {
public:
    // Connection and session
    static void setDataBasePath(const QString& value);
    static QString getDataBasePath();
    static void setServerName(const QString& value);
    static QString getServerName();
    static void setLoggedInEmployeeID(int value);
    static int getLoggedInEmployeeID();
    static void setLoggedInSecurityLevel(int value);
    static int getLoggedInSecurityLevel();
    static void setLoggedInUserName(const QString& value);
    static QString getLoggedInUserName();
    static void setLoginTime(const QString& value);
    static QString getLoginTime();

    // Cafe identity
    static void setCafeID(const QString& value);
    static QString getCafeID();
    static void setCafeLongName(const QString& value);
    static QString getCafeLongName();

    // Current selections; 0 means none
    static void setCurrentUserID(int value);
    static int getCurrentUserID();
    static void resetCurrentUserID();
    static void setCurrentAccountID(int value);
    static int getCurrentAccountID();
    static void resetCurrentAccountID();
    static void setCurrentEmployeeID(int value);
    static int getCurrentEmployeeID();
    static void resetCurrentEmployeeID();
    static void setCurrentComputerID(int value);
    static QString getCurrentComputerID(); // as text
    static void resetCurrentComputerID();
    static void setCurrentStockID(int value);
    static int getCurrentStockID();
    static void setCurrentPaymentFormID(int value);
    static int getCurrentPaymentFormID();
    static void resetCurrentPaymentFormID();
    static void setCurrentOrderID(int value);
    static int getCurrentOrderID();
    static void resetCurrentOrderID();
    static void setCurrentOrderDetailID(int value);
    static int getCurrentOrderDetailID();
    static void resetCurrentOrderDetailID();
    static void setCurrentApplicationID(int value);
    static int getCurrentApplicationID();
    static void setCurrentScreenSaverSiteID(int value);
    static int getCurrentScreenSaverSiteID();
    static void setCurrentPhoneNumberID(int value);
    static int getCurrentPhoneNumberID();
    static void setLastPaymentID(int value);
    static int getLastPaymentID();
    // The list row an editor writes its saved values back into: a row of the list's model (the grid's data
    // row k is model row k-1), for the list that sets it and the editor that reads it alike.
    static void setSourceRow(int value);
    static int getSourceRow();
    // The list that stored the source row: one slot serves several lists, so an editor writes back only into
    // the list that stored it (empty: none, as for an editor opened from the search).
    static void setSourceForm(const QString& value);
    static QString getSourceForm();

    // Cached at start-up
    static void setOrderTimerInterval(int value);
    static int getOrderTimerInterval();
    static void setBeepOnNewOrder(bool value);
    static bool getBeepOnNewOrder();
    static void setMinimumTimeAmount(double value);
    static double getMinimumTimeAmount();
    static void setMinimumRate(double value);
    static double getMinimumRate();
    static void setMaximumRate(double value);
    static double getMaximumRate();
    static void setLastOrderPoll(const QString& value);
    static QString getLastOrderPoll();

    // Account type of the dialogs to its stored form and back; exact case, anything else gives "".
    static QString encodeAccountType(const QString& type);
    static QString decodeAccountType(const QString& stored);
    // Kept for the code generator, which opens the database by the path inside it.
    static QString buildJetConnectionString();
    static QString getLocalComputerName();

    // Back to the state of a program start (tests run several starts in one process).
    static void clear();
};

} // namespace cafe::admin
