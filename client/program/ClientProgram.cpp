#include "client/program/ClientProgram.h"

#include "client/core/ClientSettings.h"
#include "client/print/PrintJobControl.h"
#include "client/phone/ClientPhone.h"
#include "client/phonewindow/CallInfoWindow.h"
#include "client/phonewindow/PhoneWindow.h"
#include "client/program/WorkstationPlatform.h"
#include "client/session/ClientEngine.h"
#include "client/windows/WidgetScreens.h"
#include "common/Clock.h"
#include "engine/Registration.h"
#include "platform/bond/Bond.h"
#include "platform/lockdown/GSettingsLockDown.h"
#include "platform/print/CupsSpooler.h"
#include "platform/process/LinuxProcessControl.h"
#include "platform/seat/SeatLayers.h"
#include "platform/session/LogindSessionControl.h"
#include "platform/telephony/SimulatedLineProvider.h"
#include "platform/windows/XcbWindowRegistry.h"
#include "platform/xreset/XServerReset.h"
#include "seatstore/Registration.h"
#include "ui/WidgetPrompter.h"

#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QTextStream>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace cafe::client {

namespace {

void closeLeftSessions(const QString& computer)
{
    QString error;
    if (!ClientEngine::closeLeftSessions(computer, &error))
        QTextStream(stderr) << "The session left open on this computer could not be ended: " << error << '\n';
}

// Qt ends the program with exit() when its X connection breaks (a window killed, the display's access taken
// back). The client then starts again in its own process, keeping its life lock, so the runner sees no gap; that
// start ends the session before it needs the display. Once only: a restarted client that loses the display again
// leaves the next start to the runner. Everything the exec needs is made beforehand.
constexpr const char* RestartedMark = "ZORVANE_CLIENT_RESTARTED";

struct RestartInPlace {
    bond::LifeLock* life = nullptr;
    QByteArray program;
    QList<QByteArray> texts;
    std::vector<char*> argv;
    std::vector<char*> envp;
    QByteArray mark; // with the descriptor of the life lock, which the new image goes on with
    bool on = false;
};
RestartInPlace restart;

void restartOnExit()
{
    if (!restart.on)
        return;
    restart.on = false;
    restart.life->keepAcrossExec();
    ::execve(restart.program.constData(), restart.argv.data(), restart.envp.data());
}

void armRestart(bond::LifeLock& life)
{
    static const bool registered = std::atexit(restartOnExit) == 0;
    if (!registered)
        return;
    restart.life = &life;
    restart.program = QFile::encodeName(QCoreApplication::applicationFilePath());
    restart.texts.clear();
    for (const QString& argument : QCoreApplication::arguments())
        restart.texts.append(argument.toLocal8Bit());
    const qsizetype arguments = restart.texts.size();
    for (char** variable = environ; *variable; ++variable)
        restart.texts.append(QByteArray(*variable));
    restart.mark = QByteArray(RestartedMark) + '=' + QByteArray::number(life.descriptor());
    restart.argv.clear();
    restart.envp.clear();
    for (qsizetype i = 0; i < restart.texts.size(); ++i)
        (i < arguments ? restart.argv : restart.envp).push_back(restart.texts[i].data());
    restart.envp.push_back(restart.mark.data());
    restart.argv.push_back(nullptr);
    restart.envp.push_back(nullptr);
    restart.on = true;
}

void registerEngines()
{
    KolmDataEngine::registerClasses();
    KolmSeatStore::registerClasses();
}

struct DisplayWatch {
    std::mutex mutex;
    std::condition_variable met;
    bool done = false;
};
// Never destroyed: the watch's thread may still wait on it while the program ends.
DisplayWatch& displayWatch = *new DisplayWatch;

} // namespace

void startDisplayLimit()
{
    std::thread([] {
        std::unique_lock lock(displayWatch.mutex);
        if (displayWatch.met.wait_for(lock, DisplayLimit, [] { return displayWatch.done; }))
            return;
        // The window thread hangs in the X server's hand; only the process's end is left to this one.
        const QByteArray text = "ZorvaneClient cannot open or use the display " + qgetenv("DISPLAY") + " within "
            + QByteArray::number(qint64(DisplayLimit.count())) + " seconds\n";
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.constData(), size_t(text.size()));
        ::_exit(1);
    }).detach();
}

void displayLimitMet()
{
    {
        std::lock_guard lock(displayWatch.mutex);
        displayWatch.done = true;
    }
    displayWatch.met.notify_all();
}

// The client's life lock: a client started again in its own process goes on with the descriptor it kept, so it
// holds one, not two.
bool takeLife(bond::LifeLock& life)
{
    bool ok = false;
    const int kept = qEnvironmentVariableIntValue(RestartedMark, &ok);
    if (ok && life.adopt(kept))
        return true;
    return life.take();
}

bool displayReachable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return reached;
}

int runWithoutDisplay()
{
    displayLimitMet();
    // Only the client that holds the name may end the computer's session.
    bond::LifeLock life(QString::fromLatin1(bond::ClientName));
    if (!takeLife(life)) {
        QTextStream(stderr) << "ZorvaneClient is already running\n";
        return 1;
    }
    registerEngines();
    closeLeftSessions(QHostInfo::localHostName());
    QTextStream(stderr) << "ZorvaneClient cannot open the display " << qEnvironmentVariable("DISPLAY") << '\n';
    return 1;
}

int runClient(QApplication& app)
{
    QApplication::setQuitOnLastWindowClosed(false);
    const bool restarted = qEnvironmentVariableIsSet(RestartedMark);

    // Before the name is taken: a signal from then on logs the session out and ends the client, while the runner
    // stays and starts it again.
    bond::TerminationSignal termination;
    // Held for the client's whole life, to its last moment: the runner starts no second client while this
    // process lives.
    bond::LifeLock life(QString::fromLatin1(bond::ClientName));
    const bool lifeTaken = takeLife(life);
    qunsetenv(RestartedMark);
    if (!lifeTaken) {
        QTextStream(stderr) << "ZorvaneClient is already running\n";
        return 1;
    }
    life.keepUntilExit();
    bond::PresenceServer presence;
    QString error;
    if (!presence.listen(QString::fromLatin1(bond::ClientName), &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }

    registerEngines();

    SystemClock clock;
    WidgetPrompter prompter;
    CupsSpooler spooler;
    LinuxProcessControl ownProcesses(clock);
    XcbWindowRegistry windows;
    GSettingsLockDown ownLockDown;
    LogindSessionControl ownSession;
    // Under an OS user of its own the client reaches the customer's desktop user through the seat helper alone.
    SeatClient seat;
    const bool seated = seat.available();
    SeatProcessControl seatProcesses(ownProcesses, seat);
    SeatLockDown seatLockDown(seat);
    SeatSessionControl seatSession(ownSession, seat);
    ProcessControl& processes = seated ? static_cast<ProcessControl&>(seatProcesses) : ownProcesses;
    LockDownProvider& lockDown = seated ? static_cast<LockDownProvider&>(seatLockDown) : ownLockDown;
    SessionControl& sessionControl = seated ? static_cast<SessionControl&>(seatSession) : ownSession;
    // What the customer's programs left in the X server goes at each end of them, back to how the first end (before
    // any customer) found it; a client started again on the same server puts back that state, not the one it finds.
    // Only with the seat helper: as the desktop user itself the client ends none of them.
    QDir().mkpath(clientDataFolder());
    XServerReset xServer({}, QDir(clientDataFolder()).filePath(QStringLiteral("XServerBaseline")));
    const auto resetXServer = [&xServer] {
        QString error;
        if (xServer.reset(&error))
            return true;
        QTextStream(stderr) << error << '\n';
        return false;
    };
    TimedatedTimeSetter timeSetter;
    // Linux has no TAPI: the workstation's telephone lines are those a line file beside the data configures; without
    // one it has none, and the phone window says so.
    SimulatedLineProvider lines;
    {
        QString lineError;
        if (!lines.loadLineFile(QDir(clientDataFolder()).filePath(QStringLiteral("TelephonyLines.ini")), &lineError))
            QTextStream(stderr) << lineError << '\n';
    }
    // One call window per running call of the external telephony program.
    ClientPhone telephone(windows, [&telephone] { return CallInfoWindow::open(telephone.host()); });
    QPointer<PhoneWindow> phoneWindow;
    WorkstationPlatform platform(WorkstationPlatform::Layers{processes, windows, lockDown, sessionControl, timeSetter,
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(bond::RunnerName)),
        // exit, not quit: quit would first ask every window, and an open dialog would veto the end.
        [] { QCoreApplication::exit(0); },
        seated ? std::function<void(std::function<void(bool)>)>(
                     [&seat](std::function<void(bool)> done) { seat.endDesktopPrograms(std::move(done)); })
               : nullptr,
        seated ? std::function<void(std::function<void(bool)>)>(
                     [&seat](std::function<void(bool)> begun) { seat.beginSession(std::move(begun)); })
               : nullptr,
        seated && QGuiApplication::platformName() == QLatin1String("xcb") ? std::function<bool()>(resetXServer)
                                                                           : nullptr});

    WidgetScreens screens(WidgetScreens::Parts{clock, prompter, telephone, defaultPageViewFactory(), &lines,
        [&processes](const QString& program, const QStringList& arguments) {
            return processes.start(program, arguments) != 0;
        },
        QHostInfo::localHostName()});
    screens.setPhoneWindows(
        [&] {
            if (!phoneWindow) {
                phoneWindow = new PhoneWindow(telephone, lines);
                if (!phoneWindow->load())
                    return;
            }
            phoneWindow->show();
            phoneWindow->raise();
            // With the keys, so that its number box takes the digits at once.
            phoneWindow->activateWindow();
        },
        [&] {
            if (phoneWindow)
                phoneWindow->unload();
        },
        [&](const QString& number, const QString& line) { telephone.external().writeTestCallFile(number, line); });
    PrintJobControl print(clock, screens, spooler);
    ThreadedEngineCalls engineCalls;
    ClientSession session(ClientServices{clock, screens, telephone, print, platform, &engineCalls}, clientDataFolder());
    print.setContext(sessionPrintContext(session));
    screens.attach(session);
    screens.setPrintTimers([&print] { print.controlAllPrinters(); });
    telephone.attach(session, screens);
    telephone.setAmountLabel([&screens](const QString& text) { screens.setAmountRemaining(text); });

    // The runner replaces a client whose lock does not show.
    presence.setAnswering([&screens] { return screens.lockShown(); });

    QObject::connect(&termination, &bond::TerminationSignal::received, &app,
        [&session] { session.endBySignal(); });

    // The lock screen covers the desktop before anything waits on the database: a server that hangs holds the
    // client in its first call, and the desktop must not lie open meanwhile. Sent to the X server now, not at the
    // next turn of the event loop, which that call would hold up; no event is handled before the start is done.
    screens.showScreenBlocker();
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
        ? app.nativeInterface<QNativeInterface::QX11Application>()
        : nullptr;
    if (x11 && x11->connection()) {
        // A round trip: the server has taken the lock's windows, not only the buffer.
        std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
    }
    displayLimitMet();

    // Its first end of the customer's programs closes what a killed client of this computer left open, again until
    // it lands.
    session.Main();
    if (!restarted)
        armRestart(life);
    const int code = app.exec();
    restart.on = false;
    return code;
}

} // namespace cafe::client
