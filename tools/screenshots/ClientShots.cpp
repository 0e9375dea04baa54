#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "client/core/ClientSettings.h"
#include "client/windows/LoginPresenter.h"
#include "client/windows/LoginWindow.h"
#include "client/windows/WidgetScreens.h"
#include "common/Clock.h"
#include "common/Regional.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "platform/Database.h"
#include "platform/EngineError.h"
#include "seatstore/Registration.h"
#include "ui/WidgetPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QApplication>
#include <QScreen>
#include <QGuiApplication>

#include <optional>

namespace cafe::screenshots {

namespace {

using namespace cafe::client;

// A platform that touches nothing: the pictures must not lock the desktop of whoever takes them.
class QuietPlatform final : public SessionPlatform {
public:
    QString computerName() override { return QStringLiteral("PC07"); }
    QString localIpAddress() override { return QStringLiteral("192.0.2.7"); }
    void startRunner() override {}
    void closeRunner() override {}
    void setTaskBarVisible(bool) override {}
    void applyPolicyValue(const QString&, int) override {}
    bool maySessionEnd(SessionEnd) override { return false; }
    bool endSession(SessionEnd) override { return false; }
    bool setSystemDateTime(const QDateTime&) override { return true; }
    void quit() override {}
    qint64 findProcessByName(const QString&) override { return 0; }
    quint64 findTopWindowOfProcess(qint64) override { return 0; }
    bool terminateProcessOfWindow(quint64) override { return false; }
    bool terminateProcess(qint64) override { return false; }
};

// One workstation on the demo cafe, with the client's settings in the demo folder.
struct Workstation {
    SystemClock clock;
    WidgetPrompter prompter;
    NoTelephone telephone;
    NoPrintControl print;
    QuietPlatform platform;
    WidgetScreens screens;
    ClientSession session;

    explicit Workstation(const DemoCafe& demo)
        : screens(WidgetScreens::Parts{clock, prompter, telephone, {}, nullptr, {}, QStringLiteral("PC07")}),
          session(ClientServices{clock, screens, telephone, print, platform},
              QDir(demo.folder()).filePath(QStringLiteral("workstation")))
    {
        screens.attach(session);
        SessionState& state = session.state();
        state.setDataBaseName(demo.locator());
        session.loadLanguage(QStringLiteral("Deutsch"));
        state.setLoginName(QStringLiteral("anna"));
        state.setAccountType(QStringLiteral("FLAT"));
        state.setAccountRate(0.05);
        state.setAccountBalance(12.5);
        state.setUserID(1);
        state.setComputerID(1);
    }
};

std::optional<Workstation>& theWorkstation()
{
    static std::optional<Workstation> w;
    return w;
}

Workstation& workstation(const DemoCafe& demo)
{
    std::optional<Workstation>& w = theWorkstation();
    if (!w) {
        // Its windows go before the application does.
        qAddPostRoutine([] { theWorkstation().reset(); });
        SettingsStore::setRootFolder(QDir(demo.folder()).filePath(QStringLiteral("settings")));
        setDataBaseNameSetting(demo.locator());
        KolmDataEngine::registerClasses();
        KolmSeatStore::registerClasses();
        w.emplace(demo);
    }
    return *w;
}

// A window the screens own, shown in a picture of its own so the tool may delete what it gets.
QWidget* pictureOf(QWidget* window, QSize size = QSize())
{
    if (size.isValid())
        window->resize(size);
    window->show();
    return still(*window);
}

// A message with its OK button, pictured and then answered.
QWidget* okMessagePicture(Workstation& w, const MessageRequest& request)
{
    w.screens.showMessage(request, [](DialogAnswer) {});
    DialogWindow* dialog = w.screens.openDialogs().constLast();
    dialog->presenter().activated();
    QWidget* picture = pictureOf(dialog);
    dialog->presenter().pressOK();
    return picture;
}

// The login window over the blocker of a screen of `screen`'s size, the blocker's line (none: empty) above. The
// blocker stands centred on the tool's screen, so that the login window, centred there, is centred over it too.
QWidget* loginOverBlocker(Workstation& w, const QString& lockLine, QSize screen = QSize(1024, 640))
{
    w.screens.setScreenBlockerMode(false);
    w.screens.setLockMessage(lockLine);
    w.screens.showLoginWindow();
    ScreenBlockerWindow* blocker = w.screens.blocker();
    blocker->showNormal();
    const QRect tool = QGuiApplication::primaryScreen()->geometry();
    blocker->setGeometry(QRect(tool.center() - QPoint(screen.width() / 2, screen.height() / 2), screen));
    QApplication::processEvents();
    LoginWindow* login = w.screens.loginWindow();
    // The logo where the lock starts it, clear of the login window and of the line.
    blocker->centreLogo();
    QPixmap picture = blocker->grab();
    QPainter painter(&picture);
    const QPixmap loginPicture = login->grab();
    painter.drawPixmap(blocker->mapFromGlobal(login->geometry().topLeft()), loginPicture);
    painter.end();
    login->hide();
    blocker->hide();
    w.screens.setLockMessage(QString());
    return pictureLabel(picture);
}

} // namespace

// ZorvaneClient: the login window over the blocker, the user window, a message, the order and options windows.
void addClientShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("client_login_over_blocker"),
        [](const DemoCafe& demo) -> QWidget* { return loginOverBlocker(workstation(demo), QString()); }});
    // A small screen: the logo goes where the login window leaves room for it.
    shots.append({QStringLiteral("client_login_over_blocker_640x480"), [](const DemoCafe& demo) -> QWidget* {
                      return loginOverBlocker(workstation(demo), QString(), QSize(640, 480));
                  }});
    // The last session ended on the server's silence: the lock keeps why until the next customer logs in.
    shots.append({QStringLiteral("client_login_after_server_silence"), [](const DemoCafe& demo) -> QWidget* {
                      Workstation& w = workstation(demo);
                      return loginOverBlocker(w, w.session.builtInText(QStringLiteral("MSG_SERVER_NOT_ANSWERING")));
                  }});
    shots.append({QStringLiteral("client_login_refused"), [](const DemoCafe& demo) -> QWidget* {
                      Workstation& w = workstation(demo);
                      // The third refusal in a row: the next try waits 4 seconds.
                      for (int i = 0; i < 3; ++i)
                          w.session.door().failed();
                      LoginPresenter presenter(w.session, w.screens, w.clock, QStringLiteral("PC07"), {});
                      LoginWindow login(presenter, w.session);
                      login.load();
                      login.show();
                      Q_EMIT presenter.doorTextChanged(presenter.doorText());
                      QCoreApplication::processEvents();
                      QWidget* picture = pictureLabel(login.grab());
                      w.session.door().opened();
                      return picture;
                  }});
    shots.append({QStringLiteral("client_user"), [](const DemoCafe& demo) -> QWidget* {
                      Workstation& w = workstation(demo);
                      w.screens.showUserWindow();
                      w.screens.setUserFrameCaption(QStringLiteral("anna"));
                      w.screens.setUserLabels(UserLabels{QStringLiteral("04:10:00"), Regional::currencyText(12.5),
                          Regional::currencyText(0.05) + QStringLiteral(" / Min.")});
                      return pictureOf(w.screens.userWindow());
                  }});
    shots.append({QStringLiteral("client_message"), [](const DemoCafe& demo) -> QWidget* {
                      Workstation& w = workstation(demo);
                      w.screens.showMessage(MessageRequest{QStringLiteral("MSG_QUESTION_USER_LOGOUT"), true, true,
                                                QStringLiteral("CmdOK")},
                          [](DialogAnswer) {});
                      DialogWindow* dialog = w.screens.openDialogs().constLast();
                      dialog->presenter().activated();
                      dialog->presenter().tick();
                      QWidget* picture = pictureOf(dialog);
                      dialog->presenter().pressCancel();
                      return picture;
                  }});
    // The staff's question before the client ends: English, its buttons too, beside the customers' German.
    shots.append({QStringLiteral("client_terminate_question"), [](const DemoCafe& demo) -> QWidget* {
                      Workstation& w = workstation(demo);
                      w.screens.showMessage(MessageRequest{QStringLiteral("Are you sure you want to Terminate Zorvane "
                                                                          "Client?"),
                                                true, true, QStringLiteral("cmdCancel")},
                          [](DialogAnswer) {});
                      DialogWindow* dialog = w.screens.openDialogs().constLast();
                      dialog->presenter().activated();
                      QWidget* picture = pictureOf(dialog);
                      dialog->presenter().pressCancel();
                      return picture;
                  }});
    // The start's settings transfer failed: the error window, which stays until OK, Return or Esc.
    shots.append({QStringLiteral("client_error"), [](const DemoCafe& demo) -> QWidget* {
                      Workstation& w = workstation(demo);
                      w.screens.showError(ErrorRequest{w.session.builtInText(QStringLiteral("MSG_TRANSFER_FAILED")), false, true, true}, [] {});
                      ErrorWindow* error = w.screens.openErrors().constLast();
                      QWidget* picture = pictureOf(error);
                      error->presenter().pressOK();
                      return picture;
                  }});
    // A server that did not answer a customer's password change or order: German alone, the driver's words logged.
    shots.append({QStringLiteral("client_error_no_answer"), [](const DemoCafe& demo) -> QWidget* {
                      Workstation& w = workstation(demo);
                      const EngineError noAnswer(DbError::StatementFailed,
                          QStringLiteral("The database server does not answer (no answer within 3.0 s).\r\n\r\nDer "
                                         "Datenbankserver antwortet nicht (keine Antwort innerhalb von 3,0 s)."),
                          FailureKind::NoAnswer, QStringLiteral("3,0"));
                      w.screens.showError(ErrorRequest{w.session.engine().failureText(noAnswer), false, false, false},
                          [] {});
                      ErrorWindow* error = w.screens.openErrors().constLast();
                      QWidget* picture = pictureOf(error);
                      error->presenter().pressOK();
                      return picture;
                  }});
    // The phone window's start on a workstation without telephone lines; a text that is no key shows as written.
    shots.append({QStringLiteral("client_phone_no_tapi"), [](const DemoCafe& demo) -> QWidget* {
                      return okMessagePicture(workstation(demo),
                          MessageRequest{QStringLiteral("Failed to negotiate TAPI version! Critical Error!"), true,
                              false, QStringLiteral("CmdOK")});
                  }});
    shots.append({QStringLiteral("client_staff_door_closed"), [](const DemoCafe& demo) -> QWidget* {
                      return okMessagePicture(workstation(demo),
                          MessageRequest{QString::fromLatin1(LoginPresenter::noStaffPasswordKey), true, false,
                              QString()});
                  }});
    shots.append({QStringLiteral("client_orders"), [](const DemoCafe& demo) -> QWidget* {
                      Workstation& w = workstation(demo);
                      OrderWindow* orders = w.screens.showOrders();
                      orders->presenter().add(0, QStringLiteral("2"));
                      orders->presenter().add(1, QStringLiteral("1"));
                      return pictureOf(orders, QSize(900, 480));
                  }});
    shots.append({QStringLiteral("client_options"), [](const DemoCafe& demo) -> QWidget* {
                      Workstation& w = workstation(demo);
                      w.screens.showOptions();
                      return pictureOf(w.screens.optionsWindow());
                  }});
    shots.append({QStringLiteral("client_options_security"), [](const DemoCafe& demo) -> QWidget* {
                      Workstation& w = workstation(demo);
                      w.screens.showOptions();
                      w.screens.optionsWindow()->selectTab(3);
                      return pictureOf(w.screens.optionsWindow());
                  }});
    shots.append({QStringLiteral("client_options_postgresql"), [](const DemoCafe& demo) -> QWidget* {
                      Workstation& w = workstation(demo);
                      setDataBaseNameSetting(postgresKeyValueLocator());
                      w.screens.showOptions();
                      w.screens.optionsWindow()->selectTab(0);
                      w.screens.optionsWindow()->renderSettings();
                      setDataBaseNameSetting(demo.locator());
                      return pictureOf(w.screens.optionsWindow());
                  }});
    shots.append({QStringLiteral("client_password"), [](const DemoCafe& demo) -> QWidget* {
                      Workstation& w = workstation(demo);
                      return pictureOf(w.screens.showChangePassword());
                  }});
}

} // namespace cafe::screenshots
