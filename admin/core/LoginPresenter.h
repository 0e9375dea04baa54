#pragma once

#include "common/Clock.h"
#include "common/DoorDelay.h"

#include <QObject>
#include <QString>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class modDataAccess;
// The employee login: reads the connection settings, checks name and password through the engine, fills the
// held state, opens the work-time entry. Missing settings or any failure lead to the first-run configuration.
class LoginPresenter : public QObject {
    Q_OBJECT
public:
    LoginPresenter(Prompter& prompter, modDataAccess& data, Clock& clock = Clock::current(), QObject* parent = nullptr);

    static QString caption() { return QStringLiteral("Zorvane Administrations Kit Login"); }
    static QString refusedText()
    {
        return QStringLiteral("Die Applikation konnte sie nicht anmelden. Bitte überprüfen Sie ihre Angben und "
                              "versuchen Sie es erneut.");
    }
    // After a refused login the next one waits; a try during the wait is not checked.
    static QString waitText(int seconds)
    {
        return seconds == 1 ? QStringLiteral("Der nächste Anmeldeversuch ist erst in 1 Sekunde möglich.")
                            : QStringLiteral("Der nächste Anmeldeversuch ist erst in %1 Sekunden möglich.").arg(seconds);
    }

    // The window's load: false when the connection settings are missing or the database holds no employee of
    // level 0 (firstRunRequested has been sent).
    bool load();
    // OK: loggedIn, or the refusal with focusUserName, or a failure's text and firstRunRequested(true). Each
    // refusal makes the next try wait longer.
    void submit(const QString& userName, const QString& password);
    void cancel();

Q_SIGNALS:
    // modal: the login failed and the first run is shown waiting; otherwise the settings were missing.
    void firstRunRequested(bool modal);
    void loggedIn();
    void focusUserName();
    void quitRequested();

private:
    bool administratorMayExist();

    Prompter& m_prompter;
    modDataAccess& m_data;
    DoorDelay m_door;
};

} // namespace cafe::admin
