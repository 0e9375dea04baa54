#pragma once

#include <QString>
#include <QStringList>

namespace cafe::client {

// What the last engine call that failed met, as the customer is told it.
enum class EngineFailure {
    None,
    NoAnswer, // the server cannot be reached or did not answer
    DataBusy, // another program held the data past the lock wait
    Other,    // a fault the server reported, or one of the client's own
};

// The client's process-wide state items (gAccountID ...): one getter and one setter each, nothing else touches
// them. All start empty, zero or false; the logout clears none of them.
class SessionState {
public:
#define CAFE_CLIENT_ITEM(Type, Name, member)                                                                   \
public:                                                                                                        \
    Type get##Name() const { return member; }                                                                  \
    void set##Name(const Type& value) { member = value; }                                                      \
                                                                                                               \
private:                                                                                                       \
    Type member{};

    CAFE_CLIENT_ITEM(qint32, AccountID, gAccountID)
    CAFE_CLIENT_ITEM(qint32, ComputerID, gComputerID)
    CAFE_CLIENT_ITEM(qint32, UserID, gUserID)
    CAFE_CLIENT_ITEM(QString, LastName, gLastName)
    CAFE_CLIENT_ITEM(QString, FirstName, gFirstName)
    CAFE_CLIENT_ITEM(QString, LoginName, gLoginName)
    CAFE_CLIENT_ITEM(bool, AllowPhoneCalls, gAllowPhoneCalls)
    CAFE_CLIENT_ITEM(QString, AccountType, gAccountType)
    CAFE_CLIENT_ITEM(double, AccountRate, gAccountRate)
    CAFE_CLIENT_ITEM(double, CafeRate, gCafeRate)
    CAFE_CLIENT_ITEM(double, AccountBalance, gAccountBalance)
    CAFE_CLIENT_ITEM(QString, LoginDate, gLoginDate)
    // The session's computer-log row (LoginResult field 14): what its log-out and the money it owes book on.
    CAFE_CLIENT_ITEM(qint32, SessionRow, gSessionRow)
    CAFE_CLIENT_ITEM(QString, ComputerIP, gComputerIP)
    CAFE_CLIENT_ITEM(QString, DataBaseName, gDataBaseName)
    CAFE_CLIENT_ITEM(QString, LocalDatabasePath, gLocalDatabasePath)
    // The failure flag's kind, kept with it: the flag is set exactly while the kind is not None.
    CAFE_CLIENT_ITEM(EngineFailure, EngineFailure, gEngineFailure)
    CAFE_CLIENT_ITEM(double, RemainingMinutes, gRemainingMinutes)
    // The list items hand out the list they were given (shared, not copied).
    CAFE_CLIENT_ITEM(QStringList, LanguageTable, gLanguageTable)
    CAFE_CLIENT_ITEM(QString, DialogAnswer, gDialogAnswer)
    CAFE_CLIENT_ITEM(bool, DialogAnswered, gDialogAnswered)
    CAFE_CLIENT_ITEM(QStringList, ScreenSaverSites, gScreenSaverSites)
    CAFE_CLIENT_ITEM(qint32, CurrentSiteIndex, gCurrentSiteIndex)
    CAFE_CLIENT_ITEM(qint32, IdleMinutes, gIdleMinutes)

#undef CAFE_CLIENT_ITEM

public:
    // The failure flag, read through its kind. Set without a kind, it keeps the kind a failure already noted.
    bool getEngineError() const { return gEngineFailure != EngineFailure::None; }
    void setEngineError(bool failed)
    {
        if (!failed)
            gEngineFailure = EngineFailure::None;
        else if (gEngineFailure == EngineFailure::None)
            gEngineFailure = EngineFailure::Other;
    }
};

} // namespace cafe::client
