/*
 * Runs the employee login between the window, the settings and the database. load() fills the
 * connection settings into ModGlobal and must succeed before submit() is of use; submit() asks the
 * door delay first, then compares the password, then fills the logged-in state and starts the
 * work-time entry. Outcomes leave as signals, with texts shown through the prompter.
 */
#include "admin/core/LoginPresenter.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/Regional.h"
#include "platform/EngineError.h"

#include <exception>

namespace cafe::admin {

LoginPresenter::LoginPresenter(Prompter& prompter, modDataAccess& data, Clock& clock, QObject* parent)
    : QObject(parent),
      m_prompter(prompter),
      m_data(data),
      m_door(clock, DoorDelay::Memory {AdminSettings::applicationName(), QStringLiteral("Door")})
{
}

bool LoginPresenter::load()
{
    // Either setting failing to read ends the load before the database is asked for anything.
    try {
        ModGlobal::setDataBasePath(AdminSettings::readDataBaseName());
        ModGlobal::setServerName(AdminSettings::readServerName());
    } catch (const std::exception&) {
        Q_EMIT firstRunRequested(false);
        return false;
    }
    // Nobody can log into a database without an administrator, and only the first run creates one.
    if (!administratorMayExist()) {
        Q_EMIT firstRunRequested(false);
        return false;
    }
    return true;
}

bool LoginPresenter::administratorMayExist()
{
    try {
        return m_data.dbHasAdministrator();
    } catch (const std::exception&) {
        // A database that cannot be reached is the login's to report.
        return true;
    }
}

void LoginPresenter::submit(const QString& userName, const QString& password)
{
    // Asked before the database, so a try during the wait neither compares the password nor counts
    // as another refusal.
    if (const int wait = m_door.waitSeconds(); wait > 0) {
        m_prompter.tell(waitText(wait), modDataAccess::title(), Icon::Exclamation);
        Q_EMIT focusUserName();
        return;
    }
    // An exception from the comparison goes to the catch below and not to failed(): a database
    // fault does not lengthen the wait.
    try {
        if (!m_data.dbComparePassWord(userName, password)) {
            m_door.failed();
            m_prompter.tell(refusedText(), modDataAccess::title(), Icon::Exclamation);
            Q_EMIT focusUserName();
            return;
        }
        // The password was right, so the delay is told at once; a failure in the steps below is
        // not a refusal.
        m_door.opened();
        QString cafeID;
        QString cafeLongName;
        m_data.dbGetCafeNetworkInfo(cafeID, cafeLongName);
        ModGlobal::setCafeID(cafeID);
        ModGlobal::setCafeLongName(cafeLongName);
        // The ID must be held before the next line, which looks up the level by it; the log entry
        // below uses it too.
        ModGlobal::setLoggedInEmployeeID(m_data.dbGetEmployeeID(userName, password));
        ModGlobal::setLoggedInSecurityLevel(m_data.dbGetSecurityLevel(ModGlobal::getLoggedInEmployeeID()));
        ModGlobal::setLoggedInUserName(userName);
        ModGlobal::setLoginTime(Regional::dateText(Clock::current().now()));
        m_data.dbSetEmployeeLogDateStart(ModGlobal::getLoggedInEmployeeID(), ModGlobal::getLoginTime());
    } catch (const std::exception& e) {
        m_prompter.tell(modDataAccess::shownText(e), modDataAccess::title(), Icon::Critical);
        Q_EMIT firstRunRequested(true);
        return;
    }
    Q_EMIT loggedIn();
}

void LoginPresenter::cancel()
{
    Q_EMIT quitRequested();
}

} // namespace cafe::admin
