#include "client/program/ClientProgram.h"

#include "client/core/ClientSettings.h"
#include "client/print/PrintJobControl.h"
#include "client/phone/ClientPhone.h"
#include "client/phonewindow/CallInfoWindow.h"
#include "client/phonewindow/PhoneWindow.h"
#include "client/program/WorkstationPlatform.h"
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
#include "seatstore/Registration.h"
#include "ui/WidgetPrompter.h"

#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QHostInfo>
#include <QTextStream>

namespace cafe::client {

int runClient(QApplication& app)
{
    QApplication::setQuitOnLastWindowClosed(false);

    // Before the name is taken: a signal from then on logs the session out and ends the client, while the runner
    // stays and starts it again.
    bond::TerminationSignal termination;
    // Held for the client's whole life: the runner starts no second client while this process lives.
    bond::LifeLock life(QString::fromLatin1(bond::ClientName));
    if (!life.take()) {
        QTextStream(stderr) << "ZorvaneClient is already running\n";
        return 1;
    }
    bond::PresenceServer presence;
    QString error;
    if (!presence.listen(QString::fromLatin1(bond::ClientName), &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }

    KolmDataEngine::registerClasses();
    KolmSeatStore::registerClasses();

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
        [] { QCoreApplication::exit(0); }});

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
        },
        [&] {
            if (phoneWindow)
                phoneWindow->unload();
        },
        [&](const QString& number, const QString& line) { telephone.external().writeTestCallFile(number, line); });
    PrintJobControl print(clock, screens, spooler);
    ClientSession session(ClientServices{clock, screens, telephone, print, platform}, clientDataFolder());
    print.setContext(sessionPrintContext(session));
    screens.attach(session);
    screens.setPrintTimers([&print] { print.controlAllPrinters(); });
    telephone.attach(session, screens);
    telephone.setAmountLabel([&screens](const QString& text) { screens.setAmountRemaining(text); });

    QObject::connect(&termination, &bond::TerminationSignal::received, &app,
        [&session] { session.endBySignal(); });

    session.Main();
    const int code = app.exec();
    return code;
}

} // namespace cafe::client
