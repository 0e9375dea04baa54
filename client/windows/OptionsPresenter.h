#pragma once

#include "client/session/ClientSession.h"
#include "client/windows/SingleQuestion.h"
#include "common/Clock.h"
#include "common/Prompter.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace cafe {
class LineProvider;
}

namespace cafe::client {

// Every control of the options window that holds a setting.
struct OptionsValues {
    QString dataBase;
    QString adminUserName;
    QString adminPassword; // what was typed; empty keeps the stored password
    bool useSQLServer = false;
    QString callInfoFile;
    bool enableIPTelephony = false;
    bool logCalls = false;
    QString callLogFile;
    QString browserName;
    int idleTime = 1; // the slider, 1 to 15
    bool endBrowserOnIdle = false;
    bool useZorvane = true; // optZorvane; optHelloWorld is the opposite
    QString telephonyProvider;
    bool centerOnScreen = true;
    QString serverDelay;
    bool noChangePassword = false;
    bool noLockComputer = false;
    bool noLogoff = false;
    bool noShutDown = false;
    bool noTaskManager = false;
};

// The staff's options: every setting, the maintenance buttons, the terminate question.
class OptionsPresenter : public QObject {
    Q_OBJECT
public:
    // Starts a program with arguments, never through a shell; false when it did not start.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    OptionsPresenter(ClientSession& session, ClientScreens& screens, Clock& clock, Prompter& prompter,
        LineProvider* lines, Launcher launcher, QObject* parent = nullptr);
    ~OptionsPresenter() override;

    // The settings as the window shows them; the password box starts empty.
    OptionsValues renderSettings() const;
    // The names of the workstation's telephone lines that negotiate a version.
    QStringList telephonyProviders();
    void saveSettings(const OptionsValues& values);

    // OK: false (and nothing saved) with an empty database; then the window stays.
    bool ok(const OptionsValues& values, const std::function<void()>& clearLoginBoxes);
    void terminate(const OptionsValues& values);
    void testConnection(const QString& dataBase, bool useSQLServer);
    void transferData();
    QString versionText() const;
    void versionInfo();
    void viewLog();
    // The password shown for 3 seconds.
    void showPassword();
    bool passwordShown() const { return m_passwordShown; }
    std::optional<QString> browse(const QString& current) const;
    void endBrowsers();
    void shutDown(int mode);

Q_SIGNALS:
    void passwordShownChanged(bool shown);

private:
    ClientSession& m_session;
    ClientScreens& m_screens;
    Clock& m_clock;
    Prompter& m_prompter;
    LineProvider* m_lines;
    Launcher m_launcher;
    std::unique_ptr<Timer> m_passwordTimer;
    bool m_passwordShown = false;
    SingleQuestion m_terminate;
};

} // namespace cafe::client
