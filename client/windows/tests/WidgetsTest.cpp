#include "client/session/tests/LostAnswerEngine.h"
#include "client/session/tests/SessionFixture.h"
#include "client/windows/ClientTexts.h"
#include "client/windows/OptionsPresenter.h"
#include "client/windows/SessionWindows.h"
#include "client/windows/WidgetScreens.h"
#include "platform/StatementFault.h"
#include "schema/Schema.h"
#include "testsupport/LostAnswerProxy.h"
#include "testsupport/PausedPgServer.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace cafe::client::test {
namespace {

// Screens that answer every question with OK at once.
class OkScreens : public FakeScreens {
public:
    void showMessage(const MessageRequest& request, std::function<void(DialogAnswer)> answered) override
    {
        messages << request.messageKey;
        answered(DialogAnswer::Ok);
    }
};

// One application for the whole program, never destroyed: its end would race Qt's static state.
QApplication& testApp()
{
    static int argc = 1;
    static char arg0[] = "client_windows_tests";
    static char* argv[] = {arg0, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

class ClientWidgetsTest : public ClientSessionTest {
protected:
    void SetUp() override
    {
        testApp();
        ClientSessionTest::SetUp();
        state().setDataBaseName(locator());
    }

    qint64 rows(const char* table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong(); }

    cafe::test::ScriptedPrompter prompter;
    NoTelephone m_noPhoneForTests;
};

// The session engine behind real windows.
struct Windowed {
    WidgetScreens widgets;
    ClientSession session;
    Windowed(ManualClock& clock, Prompter& prompter, NoTelephone& phone, FakePrint& print, FakePlatform& platform,
        const QString& dataFolder, const QString& database)
        : widgets(WidgetScreens::Parts{clock, prompter, phone, {}, nullptr, {}, QStringLiteral("PC1")}),
          session(ClientServices{clock, widgets, phone, print, platform}, dataFolder)
    {
        widgets.attach(session);
        session.state().setDataBaseName(database);
    }
};
INSTANTIATE_TEST_SUITE_P(Local, ClientWidgetsTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

TEST_P(ClientWidgetsTest, LoginWindowEnterMovesOnAndEscEmptiesBothBoxes)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    WidgetScreens& widgets = w.widgets;
    widgets.showLoginWindow();
    LoginWindow* login = widgets.loginWindow();
    ASSERT_TRUE(login);
    auto* user = login->findChild<QLineEdit*>(QStringLiteral("txtUserName"));
    auto* password = login->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
    ASSERT_TRUE(user && password);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    for (const char* name : {"cboLanguage", "lblUserName", "lblPassword", "lblSelectLanguage", "CmdOK", "cmdDelete",
             "lblInfo", "PicTopic", "PicInfo", "Frame"})
        EXPECT_TRUE(login->findChild<QWidget*>(QString::fromLatin1(name))) << name;
    EXPECT_EQ(login->findChild<QComboBox*>(QStringLiteral("cboLanguage"))->currentText(), QStringLiteral("Deutsch"));

    QApplication::setActiveWindow(login);
    user->setFocus();
    QTest::keyClicks(user, QStringLiteral("anna"));
    QTest::keyClick(user, Qt::Key_Return);
    EXPECT_TRUE(password->hasFocus());
    QTest::keyClicks(password, QStringLiteral("x"));
    QTest::keyClick(login, Qt::Key_Escape);
    EXPECT_TRUE(user->text().isEmpty());
    EXPECT_TRUE(password->text().isEmpty());

    // Enter in the password box logs in as OK does: a refused login asks its message.
    QTest::keyClicks(user, QStringLiteral("nobody"));
    QTest::keyClicks(password, QStringLiteral("x"));
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(password->text().isEmpty());
    ASSERT_EQ(widgets.openDialogs().size(), 1);
    EXPECT_EQ(widgets.openDialogs().first()->findChild<QLabel*>(QStringLiteral("lblMessage"))->text(),
        messageText(w.session.state().getLanguageTable(), QStringLiteral("MSG_LOGIN_FAILURE")));
    EXPECT_EQ(user->text(), QStringLiteral("nobody"));
}

// A list of languages that cannot be read leaves the box with the language in use, not empty.
TEST_P(ClientWidgetsTest, LoginWindowKeepsItsLanguageWhenTheListCannotBeRead)
{
    setDataBaseNameSetting(unreadableLocator());
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), unreadableLocator());
    w.widgets.showLoginWindow();
    LoginWindow* login = w.widgets.loginWindow();
    ASSERT_TRUE(login);
    auto* box = login->findChild<QComboBox*>(QStringLiteral("cboLanguage"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->count(), 1);
    EXPECT_EQ(box->currentText(), QStringLiteral("Deutsch"));
    EXPECT_EQ(w.widgets.openErrors().size(), 1);
}

// A language whose texts cannot be read does not stay chosen in the box over the texts still in use.
TEST_P(ClientWidgetsTest, LoginWindowShowsTheLanguageInUseAfterAFailedChoice)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.widgets.showLoginWindow();
    LoginWindow* login = w.widgets.loginWindow();
    ASSERT_TRUE(login);
    auto* box = login->findChild<QComboBox*>(QStringLiteral("cboLanguage"));
    ASSERT_TRUE(box);
    const int english = box->findText(QStringLiteral("English"));
    ASSERT_GE(english, 0);
    w.session.state().setDataBaseName(unreadableLocator());
    box->setCurrentIndex(english);
    Q_EMIT box->activated(english);
    EXPECT_EQ(box->currentText(), QStringLiteral("Deutsch"));
    EXPECT_EQ(w.widgets.openErrors().size(), 1);
}

TEST_P(ClientWidgetsTest, AClickOnTheLockScreenBringsTheLoginWindowBackAboveIt)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.widgets.setScreenBlockerMode(false);
    w.widgets.showScreenBlocker();
    w.widgets.showLoginWindow();
    ScreenBlockerWindow* blocker = w.widgets.blocker();
    ASSERT_TRUE(blocker && w.widgets.loginWindow());
    // What the window manager does with a clicked window: raise it and make it the active one.
    blocker->raise();
    QApplication::setActiveWindow(blocker);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == w.widgets.loginWindow(); }, cafe::test::ProgramWaitMs));
}

// CTest runs this test again under two offscreen screens side by side.
TEST_P(ClientWidgetsTest, LockScreenCoversEveryScreenWithTheLoginWindowOnThePrimary)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.widgets.setScreenBlockerMode(false);
    w.widgets.showScreenBlocker();
    w.widgets.showLoginWindow();
    ScreenBlockerWindow* blocker = w.widgets.blocker();
    LoginWindow* login = w.widgets.loginWindow();
    ASSERT_TRUE(blocker && login);
    QRect every;
    for (const QScreen* screen : QGuiApplication::screens())
        every = every.united(screen->geometry());
    EXPECT_TRUE(QTest::qWaitFor([&] { return blocker->geometry() == every; }, cafe::test::ProgramWaitMs))
        << blocker->geometry().width() << "x" << blocker->geometry().height();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(login->frameGeometry()));
}

TEST_P(ClientWidgetsTest, LoginWindowSitsCentredOrInTheBottomRightCorner)
{
    const QRect screen(0, 0, 1280, 800);
    EXPECT_EQ(LoginPresenter::position(screen, QSize(360, 200), true), QPoint(460, 300));
    const QPoint corner = LoginPresenter::position(screen, QSize(360, 200), false);
    EXPECT_EQ(corner + QPoint(360, 200), QPoint(1280, 800));
}

TEST_P(ClientWidgetsTest, TheShownLoginWindowIsCentredAlsoWhenItsCaptionWidensIt)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.widgets.showLoginWindow();
    LoginWindow* login = w.widgets.loginWindow();
    ASSERT_TRUE(login);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(login, cafe::test::ProgramWaitMs));
    const QRect screen = login->screen()->geometry();
    auto centred = [&] { return (login->frameGeometry().center() - screen.center()).manhattanLength() <= 2; };
    EXPECT_TRUE(QTest::qWaitFor(centred, cafe::test::ProgramWaitMs))
        << login->frameGeometry().x() << "," << login->frameGeometry().y();
    login->setWindowTitle(QStringLiteral("Zorvane - eine Überschrift, die das Fenster deutlich breiter macht als zuvor"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return login->width() > 420; }, cafe::test::ProgramWaitMs));
    EXPECT_TRUE(QTest::qWaitFor(centred, cafe::test::ProgramWaitMs))
        << login->frameGeometry().x() << "," << login->frameGeometry().y();
}

// CTest runs this test again under offscreen screens 800 and 1280 px wide.
TEST_P(ClientWidgetsTest, UserWindowScreenCornerHoldsAlsoWhenItsTextsWidenIt)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.session.state().setAccountBalance(1234.5);
    w.widgets.showUserWindow();
    UserWindow* user = w.widgets.userWindow();
    ASSERT_TRUE(user);
    QCoreApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(user->frameGeometry().right(), screen.right());
    EXPECT_EQ(user->frameGeometry().top(), screen.top());

    const int width = user->width();
    w.widgets.setUserLabels(UserLabels{QStringLiteral("1234:59:59"), QStringLiteral("123.456.789,00 € (Guthaben)"),
        QStringLiteral("12,34 € pro Stunde")});
    QCoreApplication::processEvents();
    EXPECT_GT(user->width(), width);
    EXPECT_EQ(user->frameGeometry().right(), screen.right());
    w.widgets.hideUserWindow();
}

TEST_P(ClientWidgetsTest, EachMessageHasItsOwnDialogAndRepeatedNoticesShareOne)
{
    WidgetScreens widgets(WidgetScreens::Parts{clock(), prompter, m_noPhoneForTests, {}, nullptr, {}, QStringLiteral("PC1")});
    widgets.attach(session());
    std::optional<DialogAnswer> order, logout;
    widgets.showMessage(MessageRequest{QStringLiteral("MSG_ORDER_CONFIRM"), true, true, QStringLiteral("cmdCancel")},
        [&](DialogAnswer a) { order = a; });
    widgets.showMessage(MessageRequest{QStringLiteral("MSG_QUESTION_USER_LOGOUT"), true, true, QStringLiteral("CmdOK")},
        [&](DialogAnswer a) { logout = a; });
    int notices = 0;
    for (int i = 0; i < 3; ++i)
        widgets.showMessage(MessageRequest{QStringLiteral("MSG_IPCALLS_NOT_ALLOWED"), true, false, QString()},
            [&](DialogAnswer) { ++notices; });
    const auto dialogs = widgets.openDialogs();
    ASSERT_EQ(dialogs.size(), 3);
    for (DialogWindow* d : dialogs) {
        d->presenter().activated(); // as the window manager would on showing
        EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isVisibleTo(d), d->presenter().showCancel());
    }
    // The logout question's OK answers the logout question only.
    dialogs.at(1)->findChild<QPushButton*>(QStringLiteral("CmdOK"))->click();
    EXPECT_EQ(logout, DialogAnswer::Ok);
    EXPECT_FALSE(order);
    clock().advance(11000ms);
    EXPECT_EQ(order, DialogAnswer::Cancel);
    EXPECT_EQ(notices, 3);
    EXPECT_TRUE(widgets.openDialogs().isEmpty());
}

// The second Return of a double press, or a held Return's repeats, land on the question that the first one brought
// up: "Möchten Sie diese Bestellung aufgeben?" and the log-out question were answered OK by a Return 100-250 ms
// after the order's OK. A question takes a key from 600 ms after it showed, never a repeat; the mouse at once.
TEST_P(ClientWidgetsTest, AQuestionTakesNoReturnOfADoublePressNorAHeldOne)
{
    WidgetScreens widgets(WidgetScreens::Parts{clock(), prompter, m_noPhoneForTests, {}, nullptr, {}, QStringLiteral("PC1")});
    widgets.attach(session());
    const auto repeatedReturn = [](QWidget* to) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(to, &press);
    };
    for (const char* key : {"MSG_ORDER_CONFIRM", "MSG_QUESTION_USER_LOGOUT"}) {
        SCOPED_TRACE(key);
        std::optional<DialogAnswer> answer;
        widgets.showMessage(MessageRequest{QString::fromLatin1(key), true, true, QStringLiteral("CmdOK")},
            [&](DialogAnswer a) { answer = a; });
        ASSERT_EQ(widgets.openDialogs().size(), 1);
        DialogWindow* question = widgets.openDialogs().first();
        auto* ok = question->findChild<QPushButton*>(QStringLiteral("CmdOK"));
        ok->setFocus();
        int sinceShown = 0;
        for (const int afterMs : {0, 100, 150, 250, 599}) {
            clock().advance(std::chrono::milliseconds(afterMs - sinceShown));
            sinceShown = afterMs;
            QTest::keyClick(ok, Qt::Key_Return);
            QTest::keyClick(ok, Qt::Key_Space);
            EXPECT_FALSE(answer) << "after " << afterMs << " ms";
        }
        clock().advance(std::chrono::milliseconds(600 - sinceShown));
        repeatedReturn(ok);
        repeatedReturn(question);
        EXPECT_FALSE(answer) << "a held Return";
        QTest::keyClick(ok, Qt::Key_Return);
        EXPECT_EQ(answer, DialogAnswer::Ok);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // An OK-only message takes the Return at once, as the last one's OK was meant for it.
    bool told = false;
    widgets.showMessage(MessageRequest{QStringLiteral("MSG_IPCALLS_NOT_ALLOWED"), true, false, QString()},
        [&](DialogAnswer) { told = true; });
    ASSERT_EQ(widgets.openDialogs().size(), 1);
    QTest::keyClick(widgets.openDialogs().first(), Qt::Key_Return);
    EXPECT_TRUE(told);
    // The mouse answers at once.
    std::optional<DialogAnswer> clicked;
    widgets.showMessage(MessageRequest{QStringLiteral("MSG_ORDER_CONFIRM"), true, true, QStringLiteral("CmdOK")},
        [&](DialogAnswer a) { clicked = a; });
    ASSERT_EQ(widgets.openDialogs().size(), 1);
    QTest::mouseClick(widgets.openDialogs().first()->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    EXPECT_EQ(clicked, DialogAnswer::Cancel);
}

// A one-sentence message stands whole on one line, also at a desktop's larger font; its banner spans the window.
TEST_P(ClientWidgetsTest, AShortMessageStandsOnOneLineAtALargerFont)
{
    const QFont before = QApplication::font();
    QFont larger = before;
    larger.setPointSize(13);
    QApplication::setFont(larger);
    WidgetScreens widgets(WidgetScreens::Parts{clock(), prompter, m_noPhoneForTests, {}, nullptr, {}, QStringLiteral("PC1")});
    widgets.attach(session());
    const QString text = QStringLiteral("Failed to negotiate TAPI version! Critical Error!");
    widgets.showMessage(MessageRequest{text, true, false, QStringLiteral("CmdOK")}, [](DialogAnswer) {});
    ASSERT_EQ(widgets.openDialogs().size(), 1);
    DialogWindow* dialog = widgets.openDialogs().first();
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("lblMessage"));
    EXPECT_EQ(label->text(), text);
    EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(text));
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("Picture"))->pixmap().width(), dialog->width());
    dialog->presenter().pressOK();
    QApplication::setFont(before);
}

TEST_P(ClientWidgetsTest, ErrorWindowOpensInTheMiddleAndAModalOneReportsItsClose)
{
    WidgetScreens widgets(WidgetScreens::Parts{clock(), prompter, m_noPhoneForTests, {}, nullptr, {}, QStringLiteral("PC1")});
    widgets.attach(session());
    bool closed = false;
    widgets.showError(ErrorRequest{QStringLiteral("Fehler 40"), true, false, false}, [&] { closed = true; });
    ASSERT_EQ(widgets.openErrors().size(), 1);
    ErrorWindow* error = widgets.openErrors().first();
    EXPECT_NEAR(error->frameGeometry().center().x(), QGuiApplication::primaryScreen()->geometry().center().x(), 2);
    EXPECT_FALSE(closed);
    QApplication::setActiveWindow(error);
    QTest::keyClick(error, Qt::Key_Escape);
    EXPECT_TRUE(closed);
}

TEST_P(ClientWidgetsTest, PhoneButtonNeedsAllThreeConditions)
{
    UserPresenter user(session(), screens, m_noPhoneForTests);
    for (int mask = 0; mask < 8; ++mask) {
        setIPCallEnableSetting(mask & 1);
        state().setAllowPhoneCalls(mask & 2);
        setUseZorvaneAsTelClientSetting(mask & 4);
        EXPECT_EQ(user.phoneCallAllowed(), mask == 7) << mask;
    }
}

TEST_P(ClientWidgetsTest, PriceListRoundsHalfToEvenUnderTheCurrencyHeader)
{
    cafe::test::LocaleGuard locale("de_DE");
    PhoneInfoWindow window;
    ResultTable prices({QStringLiteral("Description"), QStringLiteral("Prefix"), QStringLiteral("PricePerMinute")},
        {{QStringLiteral("Festnetz"), QStringLiteral("0049"), 0.125}, {QStringLiteral("Mobil"), QStringLiteral("01"), 0.126}});
    window.renderPrefixList(prices);
    auto* list = window.findChild<QTreeView*>(QStringLiteral("PrefixList"));
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 2).data().toString(), QStringLiteral("0,12"));
    EXPECT_EQ(list->model()->index(1, 2).data().toString(), QStringLiteral("0,13"));
    EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral(" €/ Min."));
}

// A long price list takes keys at once, Home and the arrows and typing ahead, and holds every row once, in the order
// read; a list given after another replaces it whole.
TEST_P(ClientWidgetsTest, ALongPriceListTakesKeysAtOnceAndHoldsEveryRowInOrder)
{
    cafe::test::LocaleGuard locale("de_DE");
    const auto prices = [](int count, const QString& name) {
        QList<QVariantList> rows;
        for (int r = 0; r < count; ++r)
            rows.append({name + QString::number(r), QStringLiteral("00%1").arg(r), 0.01 * (r % 50 + 1)});
        return ResultTable({QStringLiteral("Description"), QStringLiteral("Prefix"), QStringLiteral("PricePerMinute")},
            rows);
    };
    const int count = 20007;
    PhoneInfoWindow window;
    window.show();
    auto* list = window.findChild<QTreeView*>(QStringLiteral("PrefixList"));
    ASSERT_TRUE(list);
    const auto text = [&](int r, int c) { return list->model()->index(r, c).data().toString(); };

    window.renderPrefixList(prices(count, QStringLiteral("Ziel ")));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 2);
    QTest::keyClicks(list, QStringLiteral("Ziel 1234"));
    EXPECT_EQ(list->currentIndex().row(), 1234);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentIndex().row(), count - 1);
    ASSERT_EQ(list->model()->rowCount(), count);
    for (const int r : {0, 1, 999, 1000, count - 1}) {
        EXPECT_EQ(text(r, 0), QStringLiteral("Ziel %1").arg(r));
        EXPECT_EQ(text(r, 1), QStringLiteral("00%1").arg(r));
        EXPECT_EQ(text(r, 2), pricePerMinuteText(0.01 * (r % 50 + 1))) << r;
    }
    for (int r = 0; r < count; ++r)
        if (text(r, 0) != QStringLiteral("Ziel %1").arg(r))
            FAIL() << "row " << r << " is " << text(r, 0).toStdString();

    // A list given after a long one takes its place, none of the first one's rows after it.
    window.renderPrefixList(prices(count, QStringLiteral("Alt ")));
    window.renderPrefixList(prices(3, QStringLiteral("Neu ")));
    QApplication::processEvents();
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(text(2, 0), QStringLiteral("Neu 2"));
}

TEST_P(ClientWidgetsTest, OrderStoresItsExactArgumentsAndAFailureAtAnyStatementCompletesTheSameOrderOnOK)
{
    cafe::test::LocaleGuard locale("en_US");
    const QString stock = RecordString::join({QStringLiteral("4"), QStringLiteral("Cola"), QStringLiteral("1.5"),
        QString(), QStringLiteral("10"), QString()});
    const QString coffee = RecordString::join({QStringLiteral("5"), QStringLiteral("Kaffee"), QStringLiteral("2"),
        QString(), QStringLiteral("10"), QString()});
    // Anna (customer 7) logged in at this computer: an order comes only from an open session.
    const qint64 anna = addAccount(QStringLiteral("anna"), 10.0);
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET UserID = ? WHERE ID = ?"), {7, anna});
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    const int computer = state().getComputerID();
    OkScreens ok;
    bool completedWithoutFault = false;
    for (int k = 1; k < 40 && !completedWithoutFault; ++k) {
        const qint64 ordersBefore = rows("Tbl_Orders");
        const qint64 linesBefore = rows("Tbl_OrderDetail");
        OrderPresenter order(session(), ok);
        order.loadItems({stock, coffee});
        order.add(0, QStringLiteral("2"));
        order.add(1, QStringLiteral("1"));
        bool done = false;
        QObject::connect(&order, &OrderPresenter::done, [&] { done = true; });
        bool fired = false;
        {
            StatementFaultScope fault(locator(), k);
            order.ok();
            fired = StatementFault::fired();
        }
        if (!fired) {
            completedWithoutFault = true;
        } else {
            EXPECT_FALSE(done) << k;
            ASSERT_FALSE(ok.errors.isEmpty()) << k;
            EXPECT_FALSE(ok.errors.last().text.isEmpty());
            order.ok(); // the same order, completed
        }
        EXPECT_TRUE(done) << k;
        EXPECT_EQ(rows("Tbl_Orders"), ordersBefore + 1) << k;
        EXPECT_EQ(rows("Tbl_OrderDetail"), linesBefore + 2) << k;
        const qint64 id = db().scalar(QStringLiteral("SELECT MAX(ID) FROM Tbl_Orders")).toLongLong();
        const ResultTable head = db().query(QStringLiteral("SELECT UserID, ComputerID, EmployeeID, PaymentFormID, "
                                                           "TotalPrice, Done, Payed FROM Tbl_Orders WHERE ID = ?"), {id});
        ASSERT_EQ(head.rowCount(), 1);
        EXPECT_EQ(head.value(0, 0).toInt(), 7);
        EXPECT_EQ(head.value(0, 1).toInt(), computer);
        EXPECT_EQ(head.value(0, 2).toInt(), 0);
        EXPECT_EQ(head.value(0, 3).toInt(), 0);
        EXPECT_DOUBLE_EQ(head.value(0, 4).toDouble(), 5.0);
        EXPECT_FALSE(head.value(0, 5).toBool());
        EXPECT_FALSE(head.value(0, 6).toBool());
        const ResultTable lines = db().query(
            QStringLiteral("SELECT StockID, Quantity, Price FROM Tbl_OrderDetail WHERE OrderID = ? ORDER BY ID"), {id});
        ASSERT_EQ(lines.rowCount(), 2);
        EXPECT_EQ(lines.value(0, 0).toInt(), 4);
        EXPECT_EQ(lines.value(0, 1).toInt(), 2);
        EXPECT_DOUBLE_EQ(lines.value(0, 2).toDouble(), 3.0); // the line's total, not the single price
        EXPECT_EQ(lines.value(1, 0).toInt(), 5);
    }
    EXPECT_TRUE(completedWithoutFault);
}

TEST_P(ClientWidgetsTest, AFailedPasswordChangeKeepsTheWindowAndShowsTheEnginesText)
{
    PasswordPresenter password(session(), screens);
    bool done = false;
    QObject::connect(&password, &PasswordPresenter::done, [&] { done = true; });
    password.ok(QStringLiteral("Neu"), QStringLiteral("neu"));
    EXPECT_EQ(screens.messages.last(), QStringLiteral("MSG_PASSWORD_MISMATCH"));
    EXPECT_FALSE(done);

    state().setDataBaseName(QDir(dataFolder()).filePath(QStringLiteral("../missing/Cafe.db")));
    state().setAccountID(1);
    password.ok(QStringLiteral("neu"), QStringLiteral("neu"));
    EXPECT_FALSE(done);
    ASSERT_FALSE(screens.errors.isEmpty());
    EXPECT_FALSE(screens.errors.last().text.isEmpty());
}

// The staff's options are shown on the customer's screen: the database password never is.
TEST_P(ClientWidgetsTest, TheOptionsShowTheDatabasePasswordMaskedAndSaveWhatTheStaffTyped)
{
    const QString stored = QStringLiteral("host=db1 dbname=cafe user=cafe password=cafepw");
    struct Case {
        const char* typed; // none: the box is left as shown
        QString saved;
    };
    for (const Case& c : {Case{nullptr, stored},
             Case{"host=db2 dbname=cafe user=kasse password=neu", QStringLiteral("host=db2 dbname=cafe user=kasse password=neu")}}) {
        SCOPED_TRACE(c.typed ? c.typed : "untouched");
        setDataBaseNameSetting(stored);
        Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
        w.widgets.showOptions();
        QWidget* options = w.widgets.optionsWindow();
        ASSERT_TRUE(options);
        auto* database = options->findChild<QLineEdit*>(QStringLiteral("txtDataBase"));
        ASSERT_TRUE(database);
        EXPECT_EQ(database->text(), QStringLiteral("host=db1 dbname=cafe user=cafe password=***"));
        if (c.typed) {
            database->selectAll();
            QTest::keyClicks(database, QString::fromUtf8(c.typed));
        }
        options->findChild<QPushButton*>(QStringLiteral("CmdOK"))->click();
        EXPECT_EQ(getDataBaseNameSetting(), c.saved);
        EXPECT_EQ(w.session.state().getDataBaseName(), c.saved);
    }
    setDataBaseNameSetting(locator());
}

} // namespace
} // namespace cafe::client::test

namespace cafe::client::test {
namespace {

TEST_P(ClientWidgetsTest, TheEndOfASessionClosesItsOrderAndPasswordWindows)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    QPointer<OrderWindow> orders = w.widgets.showOrders();
    QPointer<PasswordWindow> password = w.widgets.showChangePassword();
    ASSERT_TRUE(orders && password);
    for (const char* name : {"txtStockItem", "txtStockID", "txtSinglePrice", "txtStockItemName", "txtQuantity", "cmdPlus",
             "cmdMinus", "cmdAdd", "Grid", "cmdDelete", "CmdOK", "cmdCancel", "frameOrderStatus", "frameStockItems",
             "lblMessage"})
        EXPECT_TRUE(orders->findChild<QObject*>(QString::fromLatin1(name))) << name;
    w.widgets.hideUserWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(orders);
    EXPECT_FALSE(password);
}

// An order's confirmation still open at the end of the session goes with the order window: it had stayed over the
// lock for the next customer, asking about an order that was no longer there.
TEST_P(ClientWidgetsTest, TheEndOfASessionTakesAnOpenOrderConfirmationAway)
{
    db().exec(QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice) VALUES (?, ?)"),
        {QStringLiteral("Kaffee"), 1.5});
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    QPointer<OrderWindow> orders = w.widgets.showOrders();
    ASSERT_TRUE(orders);
    auto* items = orders->findChild<QListWidget*>(QStringLiteral("txtStockItem"));
    ASSERT_TRUE(items && items->count() == 1);
    items->setCurrentRow(0);
    orders->findChild<QPushButton*>(QStringLiteral("cmdAdd"))->click();
    orders->findChild<QPushButton*>(QStringLiteral("CmdOK"))->click();
    ASSERT_EQ(w.widgets.openDialogs().size(), 1);

    w.widgets.hideUserWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.widgets.openDialogs().isEmpty());
    EXPECT_EQ(rows("Tbl_Orders"), 0);
}

// A client started again (its login window killed) keeps the door's wait, less the second that passed, with the
// wall clock set back meanwhile too.
TEST_P(ClientWidgetsTest, AClientStartedAgainKeepsTheDoorsWait)
{
    {
        Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
        for (int i = 0; i < 6; ++i)
            w.session.door().failed();
        EXPECT_EQ(w.session.door().waitSeconds(), 30);
    }
    clock().advance(1s);
    clock().set(clock().now().addSecs(-3600));
    Windowed again(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    EXPECT_EQ(again.session.door().waitSeconds(), 29);
}

// The wait after a refused login is told below the boxes in full: the window had kept its size and cut the text.
TEST_P(ClientWidgetsTest, TheLoginWindowGrowsToShowTheWholeWaitAfterARefusal)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.widgets.showLoginWindow();
    LoginWindow* login = w.widgets.loginWindow();
    ASSERT_TRUE(login);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(login, cafe::test::ProgramWaitMs));
    auto* wait = login->findChild<QLabel*>(QStringLiteral("lblDoorWait"));
    ASSERT_TRUE(wait);
    const int height = login->height();
    w.session.door().failed();
    w.session.door().failed();
    clock().advance(1s);
    QCoreApplication::processEvents();
    ASSERT_TRUE(wait->isVisible());
    EXPECT_GE(wait->height(), wait->heightForWidth(wait->width()));
    EXPECT_TRUE(login->rect().contains(QRect(wait->mapTo(login, QPoint(0, 0)), wait->size())));
    EXPECT_GT(login->height(), height);
}

// Each session's window shows that session's own price from its login on: the next customer had seen the price of
// the one before until the first minute was booked.
TEST_P(ClientWidgetsTest, TheSessionsWindowShowsTheNewSessionsPriceFromItsLogin)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    // A Local.mdb without a configuration row: the price in its standard form.
    w.session.setLocalDatabasePath();
    QDir().mkpath(dataFolder());
    engine::Schema::createLocalDatabase(w.session.getLocalDatabasePath());
    w.session.transferClientSettings();
    SessionState& s = w.session.state();
    struct Session {
        const char* type;
        double accountRate;
        double cafeRate;
        double price;
    };
    for (const Session& session : {Session{"FLAT", 0.10, 0.05, 0.10}, Session{"DYNAMIC", 0.10, 0.05, 0.05},
             Session{"FLAT", 0.20, 0.05, 0.20}}) {
        SCOPED_TRACE(session.type);
        s.setAccountType(QString::fromLatin1(session.type));
        s.setAccountRate(session.accountRate);
        s.setCafeRate(session.cafeRate);
        w.widgets.showUserWindow();
        UserWindow* user = w.widgets.userWindow();
        ASSERT_TRUE(user);
        ASSERT_FALSE(w.session.getLocalRateText(session.price).isEmpty());
        EXPECT_EQ(user->findChild<QLabel*>(QStringLiteral("lblRateAmount"))->text(),
            w.session.getLocalRateText(session.price));
        w.widgets.hideUserWindow();
    }
}

// Return on a focused button of the session window presses it, as Space does.
TEST_P(ClientWidgetsTest, ReturnOnAFocusedButtonOfTheSessionWindowPressesIt)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.widgets.showUserWindow();
    UserWindow* user = w.widgets.userWindow();
    ASSERT_TRUE(user);
    auto* order = user->findChild<QPushButton*>(QStringLiteral("cmdOrder"));
    ASSERT_TRUE(order);
    order->disconnect(user); // whatever ordering does, the key reached the button
    int pressed = 0;
    QObject::connect(order, &QPushButton::clicked, [&pressed] { ++pressed; });
    order->setFocus();
    QTest::keyClick(order, Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
    w.widgets.hideUserWindow();
}

// Each customer's session window starts with the keys on "Abmelden", wherever the last customer left them.
TEST_P(ClientWidgetsTest, EachSessionWindowStartsOnLogoff)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    for (const char* left : {"cmdOrder", "cmdChangePassword"}) {
        SCOPED_TRACE(left);
        w.widgets.showUserWindow();
        UserWindow* user = w.widgets.userWindow();
        ASSERT_TRUE(user);
        EXPECT_EQ(user->focusWidget(), user->findChild<QPushButton*>(QStringLiteral("cmdLogoff")));
        user->findChild<QPushButton*>(QString::fromLatin1(left))->setFocus();
        w.widgets.hideUserWindow();
    }
    w.widgets.showUserWindow();
    EXPECT_EQ(w.widgets.userWindow()->focusWidget(),
        w.widgets.userWindow()->findChild<QPushButton*>(QStringLiteral("cmdLogoff")));
    w.widgets.hideUserWindow();
}

// OK is the password window's default button, and Enter in either box presses it: typing both passwords and Enter
// had done nothing.
TEST_P(ClientWidgetsTest, EnterInEitherPasswordBoxPressesOK)
{
    for (const char* box : {"txtNewPassword", "txtConfimPassword"}) {
        SCOPED_TRACE(box);
        Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
        QPointer<PasswordWindow> password = w.widgets.showChangePassword();
        ASSERT_TRUE(password);
        auto* typed = password->findChild<QLineEdit*>(QStringLiteral("txtNewPassword"));
        auto* confirm = password->findChild<QLineEdit*>(QStringLiteral("txtConfimPassword"));
        ASSERT_TRUE(typed && confirm);
        QTest::keyClicks(typed, QStringLiteral("Neu"));
        QTest::keyClicks(confirm, QStringLiteral("neu"));
        QTest::keyClick(password->findChild<QLineEdit*>(QString::fromLatin1(box)), Qt::Key_Return);
        ASSERT_EQ(w.widgets.openDialogs().size(), 1);
        EXPECT_EQ(w.widgets.openDialogs().first()->findChild<QLabel*>(QStringLiteral("lblMessage"))->text(),
            messageText(w.session.state().getLanguageTable(), QStringLiteral("MSG_PASSWORD_MISMATCH")));
        EXPECT_TRUE(password && password->isVisible());
        // Both keep what was typed; the next keys go into the first box in place of its text, not after it.
        EXPECT_EQ(typed->text(), QStringLiteral("Neu"));
        EXPECT_EQ(confirm->text(), QStringLiteral("neu"));
        EXPECT_EQ(password->focusWidget(), typed);
        EXPECT_EQ(typed->selectionLength(), 3);
        w.widgets.hideUserWindow();
    }
}

TEST_P(ClientWidgetsTest, TheServerBoxLeavesTheConnectionStringTypeableAndOnlyTheFileButtonOff)
{
    setUseSQLServerSetting(1);
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.widgets.showOptions();
    QWidget* options = w.widgets.optionsWindow();
    ASSERT_TRUE(options);
    auto* database = options->findChild<QLineEdit*>(QStringLiteral("txtDataBase"));
    auto* browse = options->findChild<QPushButton*>(QStringLiteral("cmdBrowse"));
    auto* server = options->findChild<QCheckBox*>(QStringLiteral("chkUseSQLServer"));
    ASSERT_TRUE(database && browse && server);
    for (const bool ticked : {true, false, true}) {
        server->setChecked(ticked);
        EXPECT_TRUE(database->isEnabled());
        EXPECT_EQ(browse->isEnabled(), !ticked);
    }
}

// The staff's options by keyboard alone: the pages by Ctrl+Tab and their access keys, Return on the focused button,
// Esc as a close that saves nothing and leaves no staff password in the login window.
TEST_P(ClientWidgetsTest, TheOptionsByKeyboard)
{
    setDataBaseNameSetting(locator());
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.widgets.showLoginWindow();
    QTest::keyClicks(w.widgets.loginWindow()->findChild<QLineEdit*>(QStringLiteral("txtPassword")), QStringLiteral("x"));
    w.widgets.showOptions();
    QPointer<OptionsWindow> options = w.widgets.optionsWindow();
    ASSERT_TRUE(options);
    ASSERT_TRUE(QTest::qWaitForWindowActive(options, cafe::test::ProgramWaitMs));
    auto* pages = options->findChild<QStackedWidget*>(QStringLiteral("Pages"));
    auto* tabs = options->findChild<QTabBar*>(QStringLiteral("TabStrip"));
    ASSERT_TRUE(pages && tabs);
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    const auto page = [&] {
        EXPECT_EQ(tabs->currentIndex(), pages->currentIndex());
        return pages->currentIndex();
    };
    // They open on their first field, where Return asks nothing.
    EXPECT_EQ(QApplication::focusWidget(), options->findChild<QLineEdit*>(QStringLiteral("txtDataBase")));
    press(Qt::Key_Return);
    EXPECT_TRUE(w.widgets.openDialogs().isEmpty());
    EXPECT_TRUE(options->isVisible());

    for (int expected : {1, 2, 3, 0}) {
        press(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(page(), expected);
    }
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page(), 3);
    const struct {
        Qt::Key key;
        int page;
    } accessKeys[] = {{Qt::Key_I, 1}, {Qt::Key_B, 2}, {Qt::Key_A, 0}, {Qt::Key_E, 3}};
    for (const auto& k : accessKeys) {
        press(k.key, Qt::AltModifier);
        EXPECT_EQ(page(), k.page) << char(k.key);
    }
    // Each access key of the window once.
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    for (QAbstractButton* b : options->findChildren<QAbstractButton*>())
        texts << b->text();
    for (QLabel* l : options->findChildren<QLabel*>())
        texts << l->text();
    for (QGroupBox* g : options->findChildren<QGroupBox*>())
        texts << g->title();
    QList<QChar> keys;
    for (const QString& text : texts) {
        const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
        if (at >= 0) {
            EXPECT_FALSE(keys.contains(text.at(at + 1).toLower())) << text.toStdString();
            keys << text.at(at + 1).toLower();
        }
    }

    // Return presses the focused button: "Terminate Client" asks its question.
    options->findChild<QPushButton*>(QStringLiteral("cmdEnd"))->setFocus();
    press(Qt::Key_Return);
    ASSERT_EQ(w.widgets.openDialogs().size(), 1);
    EXPECT_EQ(w.widgets.openDialogs().at(0)->presenter().text(),
        QStringLiteral("Are you sure you want to Terminate Zorvane Client?"));
    w.widgets.openDialogs().at(0)->presenter().pressCancel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QTest::keyClicks(options->findChild<QLineEdit*>(QStringLiteral("txtBrowserName")), QStringLiteral("anderer"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(options, cafe::test::ProgramWaitMs));
    options->activateWindow();
    press(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(options);
    EXPECT_NE(getBrowserWindowNameSetting(), QStringLiteral("anderer"));
    EXPECT_TRUE(w.widgets.loginWindow()->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->text().isEmpty());
}

// An order window left over after its session (a client started again while the database still holds the session
// open) stores nothing and closes.
TEST_P(ClientWidgetsTest, AnOrderWithoutARunningSessionStoresNothing)
{
    cafe::test::LocaleGuard locale("de_DE");
    addAccount(QStringLiteral("anna"), 10.0);
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    const int user = state().getUserID();
    const int computer = state().getComputerID();
    makeSession();
    state().setDataBaseName(locator());
    state().setUserID(user);
    state().setComputerID(computer);
    OkScreens ok;
    OrderPresenter order(session(), ok);
    order.loadItems({RecordString::join({QStringLiteral("4"), QStringLiteral("Cola"), QStringLiteral("1,5"), QString(),
        QStringLiteral("10"), QString()})});
    order.add(0, QStringLiteral("2"));
    bool done = false;
    QObject::connect(&order, &OrderPresenter::done, [&] { done = true; });
    order.ok();
    EXPECT_TRUE(done);
    EXPECT_TRUE(ok.errors.isEmpty());
    EXPECT_EQ(rows("Tbl_Orders"), 0);
    EXPECT_EQ(rows("Tbl_OrderDetail"), 0);
}

// The workstation's order waits on a server whose every process is stopped beside the window: the window's events
// go on meanwhile, OK again sends nothing while the order is on its way, and once the server is back the order is
// stored once.
class OrderOnAStoppedServerTest : public ClientSessionTest {};
INSTANTIATE_TEST_SUITE_P(Server, OrderOnAStoppedServerTest, ::testing::Values(Database::Backend::PostgreSQL),
    cafe::test::backendName);

TEST_P(OrderOnAStoppedServerTest, TheWindowAnswersWhileTheOrderWaitsAndItIsStoredOnce)
{
    cafe::test::PgTestCluster& cluster = cafe::test::PgTestCluster::instance();
    if (!cluster.ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    testApp();
    addAccount(QStringLiteral("anna"), 10.0);
    ThreadedEngineCalls calls;
    engineCalls = &calls;
    makeSession();
    auto plain = qScopeGuard([&] {
        engineCalls = nullptr;
        makeSession();
    });
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session().isSessionRunning(); }, cafe::test::ProgramWaitMs));
    OkScreens ok;
    OrderPresenter order(session(), ok);
    order.loadItems({RecordString::join({QStringLiteral("4"), QStringLiteral("Cola"), QStringLiteral("1,5"), QString(),
        QStringLiteral("10"), QString()})});
    order.add(0, QStringLiteral("2"));
    bool done = false;
    QObject::connect(&order, &OrderPresenter::done, [&] { done = true; });
    {
        cafe::test::PausedPgServer paused(cluster, std::chrono::seconds(2), std::chrono::seconds(120));
        order.ok();
        EXPECT_TRUE(order.isStoring());
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return turned; }, cafe::test::ProgramWaitMs));
        order.ok();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !order.isStoring(); }, cafe::test::ProgramWaitMs));
    }
    ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator()));
    if (!done) {
        EXPECT_FALSE(ok.errors.isEmpty());
        order.ok();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, cafe::test::ProgramWaitMs));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Orders")).toLongLong(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(Quantity) FROM Tbl_OrderDetail")).toLongLong(), 2);
}

// The start's copy of the client data and read of the screen saver's sites, and the staff's copy and connection
// test in the options window, wait on a server whose every process is stopped beside the window: the window's
// events go on meanwhile, and what they answer comes once the server runs again.
class StartOnAStoppedServerTest : public ClientSessionTest {
protected:
    void SetUp() override
    {
        ClientSessionTest::SetUp();
        testApp();
        m_calls.emplace();
        engineCalls = &*m_calls;
        makeSession();
    }
    void TearDown() override
    {
        engineCalls = nullptr;
        makeSession();
        m_calls.reset();
        ClientSessionTest::TearDown();
    }

    void started()
    {
        session().Main();
        ASSERT_TRUE(QTest::qWaitFor([&] { return screens.loginWindowVisible; }, cafe::test::ProgramWaitMs));
    }

private:
    std::optional<ThreadedEngineCalls> m_calls;
};
INSTANTIATE_TEST_SUITE_P(Server, StartOnAStoppedServerTest, ::testing::Values(Database::Backend::PostgreSQL),
    cafe::test::backendName);

TEST_P(StartOnAStoppedServerTest, TheStartShowsTheLockAndTheLoginOnceItsReadsAnswer)
{
    if (!cafe::test::PgTestCluster::instance().ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    insertRow(QStringLiteral("Tbl_ScreenSaverSites"), {{"URL", QStringLiteral("https://example.org/")},
                                                          {"DisplayTime", 10}, {"UserTimeOut", 60}, {"Enable", true}});
    cafe::test::expectNotHeldWhileStopped([&] { session().Main(); }, [&] { return screens.blockerPages.has_value(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return screens.loginWindowVisible; }, cafe::test::ProgramWaitMs));
    // The lock shows the sites from before the login window came; the copy went through.
    EXPECT_EQ(screens.blockerPages, std::optional<bool>(true));
    EXPECT_LT(screens.events.indexOf(QStringLiteral("blockerMode")), screens.events.indexOf(QStringLiteral("showLogin")));
    EXPECT_TRUE(screens.errors.isEmpty());
    EXPECT_FALSE(state().getEngineError());
}

TEST_P(StartOnAStoppedServerTest, TheOptionsWindowsCopyAndConnectionTestAnswerOnceTheServerIsBack)
{
    if (!cafe::test::PgTestCluster::instance().ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    started();
    cafe::test::ScriptedPrompter prompter;
    OptionsPresenter options(session(), screens, clock(), prompter, nullptr, {});

    screens.events.clear();
    cafe::test::expectNotHeldWhileStopped([&] { options.transferData(); }, [&] { return screens.events.contains(QStringLiteral("normalPointer")); });
    EXPECT_EQ(screens.events, (QStringList{QStringLiteral("busy"), QStringLiteral("normalPointer")}));
    EXPECT_TRUE(screens.errors.isEmpty());

    const QString succeeded = QStringLiteral("Test Connection Succeded");
    cafe::test::expectNotHeldWhileStopped([&] { options.testConnection(locator(), false); }, [&] { return screens.messages.contains(succeeded); });
}

// The database ended the session while the client still shows it running: the order is refused, and the customer
// is told that his session has ended, in his language, by either engine.
class OrderAfterTheSessionEndedTest : public ClientSessionTest {};
INSTANTIATE_TEST_SUITE_P(Backends, OrderAfterTheSessionEndedTest,
    ::testing::Values(Database::Backend::SQLite, Database::Backend::PostgreSQL), cafe::test::backendName);

TEST_P(OrderAfterTheSessionEndedTest, SaysTheSessionHasEnded)
{
    struct Case {
        const char* ended;
        const char* statement;
        int serverEngine; // the server engine runs only on PostgreSQL
    };
    const Case cases[] = {
        {"the computer's log row closed", "UPDATE Tbl_ComputerLog SET DateLoggedOut = DateLoggedIn", 0},
        {"the account logged out", "UPDATE Tbl_Accounts SET LoggedIn = FALSE", 0},
        {"the computer's log row closed", "UPDATE Tbl_ComputerLog SET DateLoggedOut = DateLoggedIn", 1},
        {"the account logged out", "UPDATE Tbl_Accounts SET LoggedIn = FALSE", 1},
    };
    const QString german = QString::fromUtf8(
        "Ihre Bestellung wurde nicht aufgegeben: Ihre Sitzung ist beendet. Bitte fragen Sie an der Theke.");
    addAccount(QStringLiteral("anna"), 10.0);
    for (const Case& c : cases) {
        if (c.serverEngine == 1 && GetParam() != Database::Backend::PostgreSQL)
            continue;
        SCOPED_TRACE(std::string(c.ended) + (c.serverEngine ? " (server engine)" : ""));
        setUseSQLServerSetting(c.serverEngine);
        for (const Case& e : cases)
            db().exec(QString::fromLatin1(e.statement));
        makeSession();
        startAndLogin(QStringLiteral("anna"));
        ASSERT_TRUE(session().isSessionRunning());
        session().loadLanguage(QStringLiteral("Deutsch"));
        db().exec(QString::fromLatin1(c.statement));

        OkScreens ok;
        OrderPresenter order(session(), ok);
        order.loadItems({RecordString::join({QStringLiteral("4"), QStringLiteral("Cola"), QStringLiteral("1,5"),
            QString(), QStringLiteral("10"), QString()})});
        order.add(0, QStringLiteral("2"));
        bool done = false;
        QObject::connect(&order, &OrderPresenter::done, [&] { done = true; });
        order.ok();
        EXPECT_FALSE(done);
        ASSERT_EQ(ok.errors.size(), 1);
        EXPECT_EQ(ok.errors.first().text, german);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Orders")).toLongLong(), 0);
    }
}

// The order's write was stored but its answer lost: the window keeps its lines as sent, and OK again stores nothing
// more and closes as stored. The order has its lines once and the total they make. On the wire a proxy swallows the
// server's answer to the order's COMMIT and cuts the connection, as a network that fails then does.
class OrderAnswerLostTest : public ClientSessionTest {};
INSTANTIATE_TEST_SUITE_P(Backends, OrderAnswerLostTest,
    ::testing::Values(Database::Backend::SQLite, Database::Backend::PostgreSQL), cafe::test::backendName);

TEST_P(OrderAnswerLostTest, OkAgainStoresTheOrderAndItsLinesOnce)
{
    using namespace std::chrono_literals;
    struct Case {
        const char* lost;
        bool stopServer;  // the server stops as the COMMIT goes out, and runs again after the first try failed
        int serverEngine; // the server engine runs only on PostgreSQL
        bool onTheWire = false; // the answer to the COMMIT is lost between the server and the client
    };
    const Case cases[] = {
        {"the answer lost after the commit", false, 0},
        {"the server stopped at the commit", true, 0},
        {"the server stopped at the commit", true, 1},
        {"the answer lost on the wire", false, 0, true},
        {"the answer lost on the wire", false, 1, true},
    };
    auto rows = [&](const char* table) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
    };
    addAccount(QStringLiteral("anna"), 10.0);
    for (const Case& c : cases) {
        const bool onPg = GetParam() == Database::Backend::PostgreSQL;
        if ((!onPg && (c.stopServer || c.serverEngine == 1 || c.onTheWire))
            || (c.stopServer && !cafe::test::PgTestCluster::instance().ownCluster()))
            continue;
        SCOPED_TRACE(std::string(c.lost) + (c.serverEngine ? " (server engine)" : ""));
        setUseSQLServerSetting(c.serverEngine);
        std::optional<cafe::test::LostAnswerProxy> wire;
        if (c.onTheWire)
            wire.emplace(locator());
        setDataBaseNameSetting(wire ? wire->locator() : locator());
        for (const char* statement : {"UPDATE Tbl_ComputerLog SET DateLoggedOut = DateLoggedIn",
                 "UPDATE Tbl_Accounts SET LoggedIn = FALSE", "DELETE FROM Tbl_OrderDetail", "DELETE FROM Tbl_Orders"})
            db().exec(QString::fromLatin1(statement));
        makeSession();
        startAndLogin(QStringLiteral("anna"));
        ASSERT_TRUE(session().isSessionRunning());

        OkScreens ok;
        OrderPresenter order(session(), ok);
        order.loadItems({RecordString::join({QStringLiteral("4"), QStringLiteral("Cola"), QStringLiteral("1,5"),
            QString(), QStringLiteral("10"), QString()})});
        order.add(0, QStringLiteral("2"));
        bool done = false;
        QObject::connect(&order, &OrderPresenter::done, [&] { done = true; });
        if (c.stopServer) {
            cafe::test::PauseAtCommit pause(
                cafe::test::PgTestCluster::instance(), QStringLiteral("INSERT INTO Tbl_Orders"), 2s);
            order.ok();
            ASSERT_TRUE(pause.paused());
        } else if (wire) {
            wire->loseAnswerOfCommit(QStringLiteral("INSERT INTO Tbl_Orders"));
            order.ok();
            ASSERT_TRUE(wire->lost());
        } else {
            LostAnswerEngine::Scope lost(std::make_shared<int>(1));
            order.ok();
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(ok.errors.size(), 1);
        ASSERT_TRUE(!c.stopServer || cafe::test::PausedPgServer::answersAgain(locator()));
        ASSERT_TRUE(cafe::test::waitFor([&] { return rows("Tbl_OrderDetail") >= 1; }, cafe::test::ProgramWaitMs));

        // What was sent stays as it was sent.
        order.add(0, QStringLiteral("1"));
        order.removeLine(0);
        EXPECT_EQ(order.lines().size(), 1u);
        order.ok();
        EXPECT_TRUE(done);
        EXPECT_EQ(ok.errors.size(), 1);
        EXPECT_EQ(rows("Tbl_Orders"), 1);
        EXPECT_EQ(rows("Tbl_OrderDetail"), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(Quantity) FROM Tbl_OrderDetail")).toInt(), 2);
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT TotalPrice FROM Tbl_Orders")).toDouble(), 3.0);
        EXPECT_EQ(order.orderId(), db().scalar(QStringLiteral("SELECT ID FROM Tbl_Orders")).toInt());
    }
}

// The staff's question before the client ends is English, no key of the translations: its Cancel had come in the
// customers' German ("Abbrechen") beside it. A keyed message keeps the customers' language on its buttons.
TEST_P(ClientWidgetsTest, AStaffQuestionKeepsItsButtonsEnglishBesideTheCustomersLanguage)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.widgets.showLoginWindow();
    ASSERT_EQ(w.widgets.loginWindow()->findChild<QComboBox*>(QStringLiteral("cboLanguage"))->currentText(),
        QStringLiteral("Deutsch"));
    const struct {
        const char* message;
        const char* cancel;
    } cases[] = {
        {"Are you sure you want to Terminate Zorvane Client?", "&Cancel"},
        {"MSG_QUESTION_USER_LOGOUT", "&Abbrechen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        w.widgets.showMessage(MessageRequest{QString::fromUtf8(c.message), true, true, QStringLiteral("cmdCancel")},
            [](DialogAnswer) {});
        ASSERT_EQ(w.widgets.openDialogs().size(), 1);
        DialogWindow* dialog = w.widgets.openDialogs().first();
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("CmdOK"))->text(), QStringLiteral("&OK"));
        dialog->presenter().pressCancel();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The language box is a list to choose from: a password typed after a Tab too many never shows in it. After a
// message or an error over the login window typing starts at the user name, wherever the focus was.
TEST_P(ClientWidgetsTest, TheLanguageBoxTakesNoTextAndAfterAMessageTypingStartsAtTheUserName)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.widgets.showLoginWindow();
    LoginWindow* login = w.widgets.loginWindow();
    ASSERT_TRUE(login);
    auto* user = login->findChild<QLineEdit*>(QStringLiteral("txtUserName"));
    auto* password = login->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
    auto* language = login->findChild<QComboBox*>(QStringLiteral("cboLanguage"));
    ASSERT_TRUE(user && password && language);
    EXPECT_FALSE(language->isEditable());
    EXPECT_EQ(language->currentText(), QStringLiteral("Deutsch"));
    QApplication::setActiveWindow(login);
    language->setFocus();
    // Nor does a typed letter choose a language: an "e" had switched the whole window to English.
    ASSERT_GE(language->findText(QStringLiteral("English")), 0);
    QTest::keyClicks(language, QStringLiteral("e"));
    EXPECT_EQ(language->currentText(), QStringLiteral("Deutsch"));
    QTest::keyClicks(language, QStringLiteral("geheim7"));
    EXPECT_FALSE(language->currentText().contains(QStringLiteral("geheim")));
    // Nor with its list open: the list's own search chose English, and Return took it.
    QTest::keyClick(language, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(language->view()->isVisible());
    QTest::keyClicks(language->view(), QStringLiteral("e"));
    QTest::keyClick(language->view(), Qt::Key_Return);
    EXPECT_FALSE(language->view()->isVisible());
    EXPECT_EQ(language->currentText(), QStringLiteral("Deutsch"));

    const std::vector<std::pair<const char*, std::function<void()>>> boxes {
        {"a message", [&] {
             w.widgets.showMessage(MessageRequest{QStringLiteral("MSG_ADMIN_LOGOUT"), true, false, QString()},
                 [](DialogAnswer) {});
             ASSERT_EQ(w.widgets.openDialogs().size(), 1);
             w.widgets.openDialogs().first()->presenter().pressOK();
         }},
        {"an error", [&] {
             w.widgets.showError(ErrorRequest{QStringLiteral("Fehler"), false, false, false}, [] {});
             ASSERT_EQ(w.widgets.openErrors().size(), 1);
             w.widgets.openErrors().first()->presenter().pressOK();
         }},
    };
    for (const auto& [name, answered] : boxes) {
        SCOPED_TRACE(name);
        QApplication::setActiveWindow(login);
        password->setFocus();
        answered();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::setActiveWindow(login);
        EXPECT_EQ(login->focusWidget(), user);
    }
}

// Over the lock, a name typed at once after a message's answer stays whole: the lock gave the keys back to the
// login window once the message had gone and selected the user name again, so that the next key replaced it.
TEST_P(ClientWidgetsTest, OverTheLockANameTypedRightAfterAMessageStaysWhole)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.widgets.setScreenBlockerMode(false);
    w.widgets.showScreenBlocker();
    w.widgets.showLoginWindow();
    LoginWindow* login = w.widgets.loginWindow();
    ASSERT_TRUE(login);
    auto* user = login->findChild<QLineEdit*>(QStringLiteral("txtUserName"));
    ASSERT_TRUE(user);
    QApplication::setActiveWindow(login);
    user->setFocus();
    QTest::keyClicks(user, QStringLiteral("nobody"));
    w.widgets.showMessage(MessageRequest{QStringLiteral("MSG_LOGIN_FAILURE"), true, false, QString()},
        [](DialogAnswer) {});
    ASSERT_EQ(w.widgets.openDialogs().size(), 1);
    w.widgets.openDialogs().first()->presenter().pressOK();

    // The keys come before the program has taken in that the message is gone.
    QTest::keyClicks(user, QStringLiteral("ann"));
    QCoreApplication::processEvents();
    QTest::keyClicks(user, QStringLiteral("a"));
    EXPECT_EQ(user->text(), QStringLiteral("anna"));
    EXPECT_TRUE(w.widgets.openDialogs().isEmpty());
}

// The error window stands in the middle of the primary screen (the start's transfer failure at its top edge) and
// Return closes it.
TEST_P(ClientWidgetsTest, TheErrorWindowIsCentredAndReturnClosesIt)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const bool atTopEdge : {false, true}) {
        SCOPED_TRACE(atTopEdge);
        bool closed = false;
        w.widgets.showError(ErrorRequest{QStringLiteral("Fehler"), true, true, atTopEdge}, [&] { closed = true; });
        ASSERT_EQ(w.widgets.openErrors().size(), 1);
        ErrorWindow* error = w.widgets.openErrors().first();
        EXPECT_NEAR(error->frameGeometry().center().x(), screen.center().x(), 2);
        if (atTopEdge)
            EXPECT_EQ(error->frameGeometry().top(), screen.top());
        else
            EXPECT_NEAR(error->frameGeometry().center().y(), screen.center().y(), 2);
        QTest::keyClick(error, Qt::Key_Return);
        EXPECT_TRUE(closed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.widgets.openErrors().isEmpty());
    }
}

// The session window activated again (after the phone window or its message closed) keeps its focus: the focused
// "Phone Call" was disabled for a moment and the focus fell to "Logoff", where the next Return logged out.
TEST_P(ClientWidgetsTest, TheSessionWindowKeepsItsFocusWhenActivatedAgain)
{
    setIPCallEnableSetting(true);
    setUseZorvaneAsTelClientSetting(true);
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.session.state().setAllowPhoneCalls(true);
    w.widgets.showUserWindow();
    UserWindow* user = w.widgets.userWindow();
    ASSERT_TRUE(user);
    auto* phone = user->findChild<QPushButton*>(QStringLiteral("cmdPhoneCall"));
    ASSERT_TRUE(phone && phone->isEnabled());
    QApplication::setActiveWindow(user);
    phone->setFocus();
    QEvent activated(QEvent::WindowActivate);
    QApplication::sendEvent(user, &activated);
    EXPECT_EQ(user->focusWidget(), phone);
    EXPECT_TRUE(phone->isEnabled());
    w.widgets.hideUserWindow();
}

// The session's end takes its logout question with it: over the lock it had answered OK by itself for nothing.
TEST_P(ClientWidgetsTest, TheEndOfASessionTakesItsLogoutQuestionAway)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    w.widgets.showUserWindow();
    UserWindow* user = w.widgets.userWindow();
    ASSERT_TRUE(user);
    user->findChild<QPushButton*>(QStringLiteral("cmdLogoff"))->click();
    ASSERT_EQ(w.widgets.openDialogs().size(), 1);
    w.widgets.hideUserWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.widgets.openDialogs().isEmpty());
    EXPECT_FALSE(user->isVisible());
}

// The order window's banner spans the window, also at the width the window is shown in.
TEST_P(ClientWidgetsTest, TheOrderWindowsBannerSpansItsWidth)
{
    Windowed w(clock(), prompter, m_noPhoneForTests, print, platform, dataFolder(), locator());
    OrderWindow* orders = w.widgets.showOrders();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(orders, cafe::test::ProgramWaitMs));
    auto* banner = orders->findChild<QLabel*>(QStringLiteral("PicTopic"));
    ASSERT_TRUE(banner);
    EXPECT_GE(banner->width(), orders->width() - 2 * orders->layout()->contentsMargins().left());
    EXPECT_EQ(banner->pixmap().width(), banner->width());
}

} // namespace
} // namespace cafe::client::test
