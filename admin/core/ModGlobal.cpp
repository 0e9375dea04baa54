/*
 * Holds one process-wide set of values behind static accessors, so windows and worker threads can
 * share them without passing an object around. Macros generate nearly all accessor pairs; every
 * accessor takes the same mutex, touches one field of the single State and lets go. Two calls in a
 * row are therefore not one step: another thread may write between them. The account type
 * conversions, the connection string and the computer name use none of this state.
 */
#include "admin/core/ModGlobal.h"

#include "admin/core/AdminSettings.h"

#include <QSysInfo>

#include <exception>
#include <mutex>

namespace cafe::admin {

namespace {

// The initialisers here are also what clear() restores, so a new number or flag needs one; the
// texts start empty by themselves.
struct State {
    QString dataBasePath;
    QString serverName;
    int loggedInEmployeeID = 0;
    int loggedInSecurityLevel = 0;
    QString loggedInUserName;
    QString loginTime;
    QString cafeID;
    QString cafeLongName;
    int currentUserID = 0;
    int currentAccountID = 0;
    int currentEmployeeID = 0;
    int currentComputerID = 0;
    int currentStockID = 0;
    int currentPaymentFormID = 0;
    int currentOrderID = 0;
    int currentOrderDetailID = 0;
    int currentApplicationID = 0;
    int currentScreenSaverSiteID = 0;
    int currentPhoneNumberID = 0;
    int lastPaymentID = 0;
    int sourceRow = 0;
    QString sourceForm;
    int orderTimerInterval = 0;
    bool beepOnNewOrder = false;
    double minimumTimeAmount = 0;
    double minimumRate = 0;
    double maximumRate = 0;
    QString lastOrderPoll;
};

// Hands out a bare reference, so the caller must hold stateMutex() for as long as it uses it.
State& state()
{
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static State s;
    return s;
}

// Engine calls on the worker thread read the path, the level and the current IDs while the window's thread runs.
std::mutex& stateMutex()
{
    static std::mutex m;
    return m;
}

using Lock = std::lock_guard<std::mutex>;

} // namespace

// The return value is copied before the lock is released, so a getter's caller never holds a
// reference into the shared state.
#define CAFE_GLOBAL(Type, Name, member)                                                                  \
    void ModGlobal::set##Name(Type value) { Lock lock(stateMutex()); state().member = value; }           \
    Type ModGlobal::get##Name() { Lock lock(stateMutex()); return state().member; }

#define CAFE_GLOBAL_TEXT(Name, member)                                                                   \
    void ModGlobal::set##Name(const QString& value) { Lock lock(stateMutex()); state().member = value; } \
    QString ModGlobal::get##Name() { Lock lock(stateMutex()); return state().member; }

// Adds a reset to 0 to the usual pair. The mutex is not recursive, so the reset writes the field
// itself under its lock instead of calling the setter.
#define CAFE_GLOBAL_ID(Name, member)                                                                     \
    CAFE_GLOBAL(int, Name, member)                                                                       \
    void ModGlobal::reset##Name() { Lock lock(stateMutex()); state().member = 0; }

CAFE_GLOBAL_TEXT(DataBasePath, dataBasePath)
CAFE_GLOBAL_TEXT(ServerName, serverName)
CAFE_GLOBAL(int, LoggedInEmployeeID, loggedInEmployeeID)
CAFE_GLOBAL(int, LoggedInSecurityLevel, loggedInSecurityLevel)
CAFE_GLOBAL_TEXT(LoggedInUserName, loggedInUserName)
CAFE_GLOBAL_TEXT(LoginTime, loginTime)
CAFE_GLOBAL_TEXT(CafeID, cafeID)
CAFE_GLOBAL_TEXT(CafeLongName, cafeLongName)
CAFE_GLOBAL_ID(CurrentUserID, currentUserID)
CAFE_GLOBAL_ID(CurrentAccountID, currentAccountID)
CAFE_GLOBAL_ID(CurrentEmployeeID, currentEmployeeID)
CAFE_GLOBAL(int, CurrentStockID, currentStockID)
CAFE_GLOBAL_ID(CurrentPaymentFormID, currentPaymentFormID)
CAFE_GLOBAL_ID(CurrentOrderID, currentOrderID)
CAFE_GLOBAL_ID(CurrentOrderDetailID, currentOrderDetailID)
CAFE_GLOBAL(int, CurrentApplicationID, currentApplicationID)
CAFE_GLOBAL(int, CurrentScreenSaverSiteID, currentScreenSaverSiteID)
CAFE_GLOBAL(int, CurrentPhoneNumberID, currentPhoneNumberID)
CAFE_GLOBAL(int, LastPaymentID, lastPaymentID)
CAFE_GLOBAL(int, SourceRow, sourceRow)
CAFE_GLOBAL_TEXT(SourceForm, sourceForm)
CAFE_GLOBAL(int, OrderTimerInterval, orderTimerInterval)
CAFE_GLOBAL(bool, BeepOnNewOrder, beepOnNewOrder)
CAFE_GLOBAL(double, MinimumTimeAmount, minimumTimeAmount)
CAFE_GLOBAL(double, MinimumRate, minimumRate)
CAFE_GLOBAL(double, MaximumRate, maximumRate)
CAFE_GLOBAL_TEXT(LastOrderPoll, lastOrderPoll)

#undef CAFE_GLOBAL_ID
#undef CAFE_GLOBAL_TEXT
#undef CAFE_GLOBAL

void ModGlobal::setCurrentComputerID(int value) { Lock lock(stateMutex()); state().currentComputerID = value; }
// With nothing selected this gives "0", not an empty text, so isEmpty() does not detect a missing
// selection.
QString ModGlobal::getCurrentComputerID()
{
    Lock lock(stateMutex());
    return QString::number(state().currentComputerID);
}
void ModGlobal::resetCurrentComputerID() { Lock lock(stateMutex()); state().currentComputerID = 0; }

QString ModGlobal::encodeAccountType(const QString& type)
{
    if (type == QLatin1String("Flat"))
        return QStringLiteral("FLAT");
    if (type == QLatin1String("Dynamic"))
        return QStringLiteral("DYNAMIC");
    return QString();
}

// Mirrors encodeAccountType: "Flat" becomes "FLAT" and comes back as "Flat". A type added to one
// must be added to the other.
QString ModGlobal::decodeAccountType(const QString& stored)
{
    if (stored == QLatin1String("FLAT"))
        return QStringLiteral("Flat");
    if (stored == QLatin1String("DYNAMIC"))
        return QStringLiteral("Dynamic");
    return QString();
}

// Reads the setting afresh on each call, so a value given to setDataBasePath does not show up
// here.
QString ModGlobal::buildJetConnectionString()
{
    QString path;
    try {
        path = AdminSettings::readDataBaseName();
    } catch (const std::exception&) {
        // A missing setting leaves the path part empty.
    }
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path
        + QStringLiteral(";Persist Security Info=False");
}

QString ModGlobal::getLocalComputerName()
{
    return QSysInfo::machineHostName().left(255);
}

void ModGlobal::clear()
{
    Lock lock(stateMutex());
    // Replaces all fields under one lock, so no other thread sees a half-cleared state.
    state() = State();
}

} // namespace cafe::admin
