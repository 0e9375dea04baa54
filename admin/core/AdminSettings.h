#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace cafe::admin {

// Zorvane's own settings in the settings store under "Zorvane": one typed reader and writer per key.
// Failures raise EngineError with the numbers below, key by key as the program has always done.
class AdminSettings {
public:
    static constexpr int ERR_SETTING_NOT_SET = 10;
    static constexpr int ERR_SETTING_NOT_SAVED = 20;
    static QString applicationName() { return QStringLiteral("Zorvane"); }
    static QString notSetText() { return QStringLiteral("Registry Wert nicht gesetzt"); }
    static QString notSavedText() { return QStringLiteral("Registry Speichervorgang fehlgeschlagen"); }

    // DataBase and RemoteServer: an empty or missing value raises 10.
    static QString readDataBaseName();
    static void writeDataBaseName(const QString& value);
    static QString readServerName();
    static void writeServerName(const QString& value);

    // Orders
    static int readTimerInterval();
    static void writeTimerInterval(int value);
    static bool readBeepOnNewOrder();
    static void writeBeepOnNewOrder(bool value);

    // Appearence
    static QString readBACKCOLOR();
    static void writeBACKCOLOR(const QString& value);

    // Accounts
    // The work-time entry this counter opened and has not closed yet, "employee ID;start"; empty for none.
    static QString readOpenWorkTime();
    static void writeOpenWorkTime(const QString& value);
    static QString readDefaultPassword();
    static void writeDefaultPassword(const QString& value);
    static QString readTouristAccountSeed();
    static void writeTouristAccountSeed(const QString& value);
    static QString readRandomAccountSeed();
    static void writeRandomAccountSeed(const QString& value);
    static bool readUseUserFirstLastname();
    static void writeUseUserFirstLastname(bool value);
    static QString readAccountSeparator();
    static void writeAccountSeparator(const QString& value);
    static bool readAlwaysNewAccount();
    static void writeAlwaysNewAccount(bool value);
    static double readMinimumTimeAmount();
    static void writeMinimumTimeAmount(double value);
    static bool readActivate8ChrRandomTouristUserName();
    static void writeActivate8ChrRandomTouristUserName(bool value);
    static int readTouristAccountAlwaysFlatRate();
    static void writeTouristAccountAlwaysFlatRate(int value);
    static bool readTouristLowerCase();
    static void writeTouristLowerCase(bool value);

    // Utilities
    static int readUpdateLoadInterval();
    static void writeUpdateLoadInterval(int value);
    static bool readBalanceDelete();
    static void writeBalanceDelete(bool value);

    // WareHouse
    static int readWarnForLowStockItem();
    // Whether the cafe stored a limit of its own.
    static bool isWarnForLowStockItemSet();
    static void writeWarnForLowStockItem(int value);

    // General
    static int readTouristAccountExpiryDays();
    static void writeTouristAccountExpiryDays(const QVariant& value);
    static int readRandomPWDLength();
    static void writeRandomPWDLength(const QVariant& value);
    static QString readTouristInfoHeader();
    static void writeTouristInfoHeader(const QString& value);
    static QString readTouristInfoFooter();
    static void writeTouristInfoFooter(const QString& value);
    static QString readTicketPrinter();
    static void writeTicketPrinter(const QString& value);
    static QString readDefaultPaymentMode();
    static void writeDefaultPaymentMode(const QString& value);

    // The cafe's data folder that scripts/run.sh uses: $CAFE_DATA, else ~/.local/share/cafe.
    static QString cafeDataFolder();
    // Reports: the folders searched for the cafe's own report programs, in order (";"-separated); by default
    // "reports" in the cafe's data folder.
    static QStringList readReportProgramFolders();

    // Payments
    static int readLastPayments();
    static void writeLastPayments(int value);
};

} // namespace cafe::admin
