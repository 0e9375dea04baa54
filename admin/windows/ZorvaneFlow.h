#pragma once

#include "admin/core/modDataAccess.h"

#include <QObject>

#include <memory>

namespace cafe {
class Clock;
class Prompter;
}

namespace cafe::admin {

class FirstRunPresenter;
class LoginPresenter;
class ReportOperations;
class CounterMain;
class CounterOperations;
class SplashPresenter;
class frmFirstRun;
class frmLogin;
class frmMain;
class frmSplash;

// The program's road: splash, then the login, or the first-run configuration when the connection settings
// are missing or the login fails; a successful login opens the main window. quitRequested ends the program.
class ZorvaneFlow : public QObject {
    Q_OBJECT
public:
    // `reports` is handed to the counter; none prints nothing.
    ZorvaneFlow(Prompter& prompter, Clock& clock, ReportOperations* reports = nullptr, QObject* parent = nullptr);
    ~ZorvaneFlow() override;

    void start();
    // SIGTERM, SIGINT or SIGHUP while the flow lives: the logged-in employee's work-time entry ends now, then the
    // program.
    void terminate();

    frmSplash* splash() const { return m_splash.get(); }
    frmLogin* login() const { return m_login.get(); }
    frmFirstRun* firstRun() const { return m_firstRun.get(); }
    CounterMain* counter() const { return m_main.get(); }
    CounterOperations* operations() const { return m_operations.get(); }
    frmMain* mainWindow() const;

Q_SIGNALS:
    void quitRequested();

private:
    void showLogin();
    void showFirstRun();
    void showMain();

    Prompter& m_prompter;
    Clock& m_clock;
    ReportOperations* m_reports;
    // The session's data access: the login reads through it, then the counter and every window it opens.
    modDataAccess m_data;
    std::unique_ptr<SplashPresenter> m_splashPresenter;
    std::unique_ptr<LoginPresenter> m_loginPresenter;
    std::unique_ptr<FirstRunPresenter> m_firstRunPresenter;
    std::unique_ptr<frmSplash> m_splash;
    std::unique_ptr<frmLogin> m_login;
    std::unique_ptr<frmFirstRun> m_firstRun;
    std::unique_ptr<CounterMain> m_main;
    std::unique_ptr<CounterOperations> m_operations; // goes before the main window it works in
};

} // namespace cafe::admin
