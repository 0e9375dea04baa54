#pragma once

#include <QString>
#include <QStringList>

namespace cafe::client {

// The client's process-wide state items: one getter and one setter each, nothing else touches them. All start
// empty, zero or false; the logout clears none of them.
class SessionState {
public:
#define CAFE_CLIENT_ITEM(Type, Name, member)                                                                   \
public:                                                                                                        \
    Type get##Name() const { return member; }                                                                  \
    void set##Name(const Type& value) { member = value; }                                                      \
                                                                                                               \
private:                                                                                                       \
    Type member{};

    CAFE_CLIENT_ITEM(qint32, AccountID, m_accountID)
    CAFE_CLIENT_ITEM(qint32, ComputerID, m_computerID)
    CAFE_CLIENT_ITEM(qint32, UserID, m_userID)
    CAFE_CLIENT_ITEM(QString, LastName, m_lastName)
    CAFE_CLIENT_ITEM(QString, FirstName, m_firstName)
    CAFE_CLIENT_ITEM(QString, LoginName, m_loginName)
    CAFE_CLIENT_ITEM(bool, AllowPhoneCalls, m_allowPhoneCalls)
    CAFE_CLIENT_ITEM(QString, AccountType, m_accountType)
    CAFE_CLIENT_ITEM(double, AccountRate, m_accountRate)
    CAFE_CLIENT_ITEM(double, CafeRate, m_cafeRate)
    CAFE_CLIENT_ITEM(double, AccountBalance, m_accountBalance)
    CAFE_CLIENT_ITEM(QString, LoginDate, m_loginDate)
    CAFE_CLIENT_ITEM(QString, ComputerIP, m_computerIP)
    CAFE_CLIENT_ITEM(QString, DataBaseName, m_dataBaseName)
    CAFE_CLIENT_ITEM(QString, LocalDatabasePath, m_localDatabasePath)
    CAFE_CLIENT_ITEM(bool, EngineError, m_engineError)
    CAFE_CLIENT_ITEM(double, RemainingMinutes, m_remainingMinutes)
    // The list items hand out the list they were given (shared, not copied).
    CAFE_CLIENT_ITEM(QStringList, LanguageTable, m_languageTable)
    CAFE_CLIENT_ITEM(QString, DialogAnswer, m_dialogAnswer)
    CAFE_CLIENT_ITEM(bool, DialogAnswered, m_dialogAnswered)
    CAFE_CLIENT_ITEM(QStringList, ScreenSaverSites, m_screenSaverSites)
    CAFE_CLIENT_ITEM(qint32, CurrentSiteIndex, m_currentSiteIndex)
    CAFE_CLIENT_ITEM(qint32, IdleMinutes, m_idleMinutes)

#undef CAFE_CLIENT_ITEM
};

} // namespace cafe::client
