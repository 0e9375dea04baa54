#include "client/session/tests/ServerOutage.h"
#include "client/session/tests/SessionFixture.h"
#include "client/windows/BlockerPresenter.h"
#include "client/windows/ClientTexts.h"
#include "client/windows/DialogPresenter.h"
#include "client/windows/LoginPresenter.h"
#include "client/windows/OptionsPresenter.h"
#include "platform/telephony/SimulatedLineProvider.h"
#include "client/windows/OrderPresenter.h"
#include "client/windows/PasswordPresenter.h"
#include "testsupport/ScriptedPrompter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace cafe::client::test {
namespace {

QString entry(const QString& key, const QString& text)
{
    return QStringLiteral("1") + RecordString::separator() + key + RecordString::separator() + text;
}

TEST(ClientTexts, RenderersTakeTheLaterRowAndTheDialogTheEarlierWithExactCase)
{
    const QStringList table{entry(QStringLiteral("cmdok"), QStringLiteral("Erst")),
        entry(QStringLiteral("CMDOK"), QStringLiteral("Dann")),
        entry(QStringLiteral("MSG_LOGIN_FAILURE"), QStringLiteral("Falsch")),
        entry(QStringLiteral("MSG_LOGIN_FAILURE"), QStringLiteral("Zweite")),
        entry(QStringLiteral("MSG_EMPTY"), QString()),
        entry(QStringLiteral("lblPrice"), QStringLiteral("1 $ / Min") + RecordString::separator() + QStringLiteral("x"))};
    bool found = false;
    EXPECT_EQ(captionFor(table, QStringLiteral("CmdOK"), &found), QStringLiteral("Dann"));
    EXPECT_TRUE(found);
    captionFor(table, QStringLiteral("cmdCancel"), &found);
    EXPECT_FALSE(found);
    // A further separator stays part of the text; "$" is not replaced on a caption.
    EXPECT_EQ(captionFor(table, QStringLiteral("LBLPRICE"), &found),
        QStringLiteral("1 $ / Min") + RecordString::separator() + QStringLiteral("x"));
    const struct {
        const char* key;
        const char* shown;
    } messages[] = {
        {"MSG_LOGIN_FAILURE", "Falsch"},
        {"msg_login_failure", "msg_login_failure"}, // other case: the key itself
        {"MSG_EMPTY", "MSG_EMPTY"}, // an empty text shows the key
        {"Any text", "Any text"},
    };
    for (const auto& m : messages)
        EXPECT_EQ(messageText(table, QString::fromUtf8(m.key)), QString::fromUtf8(m.shown)) << m.key;
}

TEST(ClientTexts, PrefixPricesRoundHalfToEvenAndVersionTexts)
{
    cafe::test::LocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(pricePerMinuteText(0.126), QStringLiteral("0.13"));
    EXPECT_EQ(pricePerMinuteText(0.125), QStringLiteral("0.12"));
    EXPECT_EQ(pricePerMinuteHeader(), QStringLiteral("$/ Min."));
    EXPECT_EQ(versionTitle(), QStringLiteral("Zorvane 3.0"));
    EXPECT_TRUE(clientVersionText().startsWith(QStringLiteral("ZorvaneClient 3.0 build ")));
}

TEST(DialogPresenter, CountsTenDownToZeroAndAnswersItsDefaultAtTheZeroTick)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    const struct {
        const char* defaultButton;
        DialogAnswer expected;
    } cases[] = {{"CmdOK", DialogAnswer::Ok}, {"cmdCancel", DialogAnswer::Cancel}, {"", DialogAnswer::Cancel}};
    for (const auto& c : cases) {
        std::optional<DialogAnswer> answer;
        DialogPresenter dialog(clock, QStringLiteral("text"),
            MessageRequest{QStringLiteral("text"), true, false, QString::fromLatin1(c.defaultButton)},
            [&](DialogAnswer a) { answer = a; });
        dialog.activated(); // the window became active: the count-down starts
        EXPECT_EQ(dialog.title(), QStringLiteral("Zorvane 3.0"));
        QStringList titles;
        for (int s = 0; s < 11; ++s) {
            clock.advance(1000ms);
            titles << dialog.title();
            if (s < 10) {
                EXPECT_FALSE(answer) << s;
            }
        }
        EXPECT_EQ(titles.first(), QStringLiteral("Zorvane 3.0   (10)"));
        EXPECT_EQ(titles.last(), QStringLiteral("Zorvane 3.0   (0)"));
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, c.expected) << c.defaultButton;
    }
}

TEST(DialogPresenter, EachDialogAnswersOnlyItsOwnRequest)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    std::optional<DialogAnswer> order, warning;
    DialogPresenter confirm(clock, QStringLiteral("Bestellen?"),
        MessageRequest{QStringLiteral("MSG_ORDER_CONFIRM"), true, true, QStringLiteral("cmdCancel")},
        [&](DialogAnswer a) { order = a; });
    DialogPresenter low(clock, QStringLiteral("5 Minuten"),
        MessageRequest{QStringLiteral("MSG_USER_LOGOUT_5_MINUTES"), true, false, QString()},
        [&](DialogAnswer a) { warning = a; });
    confirm.activated();
    low.pressOK();
    EXPECT_EQ(warning, DialogAnswer::Ok);
    EXPECT_FALSE(order);
    confirm.pressOK();
    EXPECT_EQ(order, DialogAnswer::Ok);
}

TEST(ErrorPresenter, HeldOpenShowsMinusOneUntilOK)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    bool closed = false;
    ErrorPresenter error(clock, ErrorRequest{QStringLiteral("failed"), false, true, true}, [&] { closed = true; });
    error.activated();
    clock.advance(11000ms);
    EXPECT_EQ(error.title(), QStringLiteral("Zorvane 3.0   (0)"));
    clock.advance(5000ms);
    EXPECT_EQ(error.title(), QStringLiteral("Zorvane 3.0   (-1)"));
    EXPECT_FALSE(closed);
    error.pressOK();
    EXPECT_TRUE(closed);

    bool shut = false;
    ErrorPresenter plain(clock, ErrorRequest{QStringLiteral("x"), true, false, false}, [&] { shut = true; });
    clock.advance(1000ms); // never activated: closes at its first tick
    EXPECT_TRUE(shut);
}

QString site(const QString& url, int display, int timeout, bool enabled)
{
    return RecordString::join({QStringLiteral("1"), url, QString::number(display), QString::number(timeout),
        enabled ? QStringLiteral("True") : QStringLiteral("False")});
}

TEST(BlockerPresenter, EnabledPagesInTurnEachForItsOwnTimeAndTheIndexGoesOnAcrossLoads)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    SessionState state;
    state.setScreenSaverSites({site(QStringLiteral("A"), 5, 3, true), site(QStringLiteral("B"), 7, 3, false),
        site(QStringLiteral("C"), 10, 3, true)});
    QPoint cursor(0, 0);
    QStringList shown;
    {
        BlockerPresenter blocker(state, clock, [&] { return cursor; });
        QObject::connect(&blocker, &BlockerPresenter::openPage, [&](const QString& a) { shown << a; });
        blocker.load();
        blocker.setPagesMode(true);
        clock.advance(2000ms);
        EXPECT_EQ(shown, QStringList{QStringLiteral("A")});
        clock.advance(4999ms);
        EXPECT_EQ(shown.size(), 1);
        clock.advance(1ms); // A's five seconds
        EXPECT_EQ(shown.last(), QStringLiteral("C"));
        clock.advance(10000ms);
        EXPECT_EQ(shown.last(), QStringLiteral("A"));

        // A move along one axis does not hold the page; a diagonal one does.
        cursor = QPoint(100, 0);
        clock.advance(500ms);
        EXPECT_TRUE(blocker.switching());
        cursor = QPoint(150, 40);
        clock.advance(500ms);
        EXPECT_FALSE(blocker.switching());
        blocker.inactivityElapsed();
        EXPECT_TRUE(blocker.switching());
    }
    // The next load (after a session) starts with the page after the last one shown.
    BlockerPresenter again(state, clock, [&] { return cursor; });
    QObject::connect(&again, &BlockerPresenter::openPage, [&](const QString& a) { shown << a; });
    again.load();
    again.setPagesMode(true);
    // The first sample compares the pointer with (0, 0), which holds the switch until the inactivity restarts it.
    clock.advance(2000ms);
    EXPECT_EQ(shown.size(), 3);
    clock.advance(2000ms);
    EXPECT_EQ(shown.last(), QStringLiteral("C")) << shown.join(QLatin1Char(',')).toStdString();
}

TEST(BlockerPresenter, TheLogoBouncesAtTheEdges)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    SessionState state;
    BlockerPresenter blocker(state, clock, [] { return QPoint(); });
    blocker.load();
    blocker.setPagesMode(false);
    EXPECT_FALSE(blocker.switching());
    QRect logo(100, 100, 50, 20);
    const QSize area(200, 160);
    for (int i = 0; i < 50; ++i) {
        logo = blocker.moveLogo(logo, area);
        EXPECT_GT(logo.bottom(), -BlockerPresenter::logoStep);
        EXPECT_LT(logo.top(), area.height());
        EXPECT_LT(logo.left(), area.width());
    }
}

// The logo beside the login window on screens of several sizes, the window centred or in the corner: it starts
// clear of the window, and bounces off it for as long as it moves.
TEST(BlockerPresenter, TheLogoKeepsClearOfTheLoginWindowOnEveryScreen)
{
    const QSize logo(260, 110);
    const QSize login(330, 250);
    const struct {
        QSize area;
        bool centred;
        bool fits; // whether the logo has room beside the window at all
    } cases[] = {{{640, 480}, true, true}, {{800, 600}, true, true}, {{1024, 768}, true, true},
        {{1920, 1080}, true, true}, {{1280, 1024}, false, true}, {{800, 600}, false, true}, {{400, 300}, true, false},
        {{200, 100}, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(c.area.width()).arg(c.area.height()).arg(QLatin1String(c.centred ? "centred" : "corner")).toStdString());
        const QPoint at = c.centred ? QPoint((c.area.width() - login.width()) / 2, (c.area.height() - login.height()) / 2)
                                    : QPoint(c.area.width() - login.width(), c.area.height() - login.height());
        const QRect keepClear(at, login);
        const QRect place = BlockerPresenter::logoPlace(logo, c.area, keepClear);
        ASSERT_EQ(!place.isNull(), c.fits);
        if (!c.fits)
            continue;
        EXPECT_TRUE(QRect(QPoint(), c.area).contains(place));
        EXPECT_FALSE(place.intersects(keepClear));

        ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        SessionState state;
        BlockerPresenter blocker(state, clock, [] { return QPoint(); });
        QRect moving = place;
        for (int i = 0; i < 400; ++i) {
            moving = blocker.moveLogo(moving, c.area, keepClear);
            ASSERT_FALSE(moving.isNull());
            ASSERT_FALSE(moving.intersects(keepClear)) << i;
            ASSERT_TRUE(moving.intersects(QRect(QPoint(), c.area))) << i;
        }
    }
    // Centred where the login window leaves the middle free.
    EXPECT_EQ(BlockerPresenter::logoPlace(logo, {1024, 768}, QRect(694, 518, 330, 250)),
        QRect(QPoint(382, 329), logo));
    // A login window moved over the logo: the next step takes it clear.
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    SessionState state;
    BlockerPresenter blocker(state, clock, [] { return QPoint(); });
    const QRect login1024(347, 259, 330, 250);
    EXPECT_FALSE(blocker.moveLogo(QRect(QPoint(382, 329), logo), {1024, 768}, login1024).intersects(login1024));
}

TEST(OrderPresenter, QuantitiesAreWholeNumbersOfAtLeastOne)
{
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"3", "3"}, {"abc", "1"}, {"0", "1"}, {"-2", "1"}, {"2.5", "1"}, {"", "1"}, {"10000", "10000"},
        {"10001", "1"}};
    for (const auto& c : cases)
        EXPECT_EQ(OrderPresenter::checkedQuantity(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;
    EXPECT_EQ(OrderPresenter::minus(QStringLiteral("1")), QStringLiteral("1"));
    EXPECT_EQ(OrderPresenter::minus(QStringLiteral("3")), QStringLiteral("2"));
    EXPECT_EQ(OrderPresenter::plus(QStringLiteral("1")), QStringLiteral("2"));
}

class WindowsSessionTest : public ClientSessionTest {};
INSTANTIATE_TEST_SUITE_P(Local, WindowsSessionTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

TEST_P(WindowsSessionTest, StaffDoorOpensOnlyWithAStoredPasswordWithExactCase)
{
    const struct {
        const char* stored; // "#" + text: the text's hash
        const char* user;
        const char* typed;
        bool opens;
    } cases[] = {
        {"", "Kellermeister", "", false}, // nothing stored: every password is refused
        {"", "Kellermeister", "Geheim", false},
        {"#Neu", "Kellermeister", "Neu", true},
        {"#Neu", "Kellermeister", "NEU", false},
        {"#Neu", "Kellermeister", "", false},
        {"#Neu", "kellermeister", "Neu", false},
        {"Alt", "Kellermeister", "Alt", true}, // an old password in the clear
        {"Alt", "Kellermeister", "alt", false},
    };
    for (const auto& c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        setAdminPasswordSetting(stored.startsWith(QLatin1Char('#')) ? PasswordHash::hash(stored.mid(1)) : stored);
        EXPECT_EQ(LoginPresenter::staffDoorOpens(QString::fromUtf8(c.user), QString::fromUtf8(c.typed)), c.opens)
            << c.stored << " " << c.user << " " << c.typed;
    }
    // Empty name and password stored: the door still needs a password.
    setAdminUserNameSetting(QString());
    setAdminPasswordSetting(QString());
    EXPECT_FALSE(LoginPresenter::staffDoorOpens(QString(), QString()));
}

TEST_P(WindowsSessionTest, WithoutAStoredStaffPasswordTheDoorSaysHowToSetOne)
{
    bool options = false;
    LoginPresenter login(session(), screens, clock(), QStringLiteral("PC1"), [&] { options = true; });
    login.load();
    for (const QString& typed : {QString(), QStringLiteral("Kellermeister")})
        login.ok(QStringLiteral("Kellermeister"), typed);
    EXPECT_FALSE(options);
    // In the login window's language, German at first.
    const QString german = QStringLiteral("Auf diesem Arbeitsplatz ist kein Passwort für das Personal gesetzt, daher "
        "bleibt dessen Zugang geschlossen. Starten Sie den Arbeitsplatz wie in der README beschrieben "
        "(scripts/run.sh client), um eines zu setzen.");
    EXPECT_EQ(screens.messages, (QStringList{german, german}));
}

TEST_P(WindowsSessionTest, OtherCaseOfTheStaffNameIsTriedAsACustomerLogin)
{
    setAdminPasswordSetting(PasswordHash::hash(QStringLiteral("Tresen")));
    bool options = false;
    LoginPresenter login(session(), screens, clock(), QStringLiteral("PC1"), [&] { options = true; });
    login.load();
    login.ok(QStringLiteral("KELLERMEISTER"), QStringLiteral("Tresen"));
    EXPECT_FALSE(options);
    EXPECT_TRUE(screens.messages.contains(QStringLiteral("MSG_LOGIN_FAILURE")));
    clock().advance(std::chrono::seconds(1)); // the door's wait after a refused login
    login.ok(QStringLiteral("Kellermeister"), QStringLiteral("Tresen"));
    EXPECT_TRUE(options);
    EXPECT_TRUE(login.clockCaption().startsWith(QStringLiteral("Zorvane 3.0 PC1 ")));
}

// Guessing at the workstation slows down: each refused login, the staff's or a customer's, makes the next try
// wait longer; a try typed during the wait is checked when it ends, and the right password then opens.
TEST_P(WindowsSessionTest, EachRefusedLoginMakesTheNextTryWaitLongerUpToHalfAMinute)
{
    setAdminPasswordSetting(PasswordHash::hash(QStringLiteral("Tresen")));
    bool options = false;
    LoginPresenter login(session(), screens, clock(), QStringLiteral("PC1"), [&] { options = true; });
    QString shown;
    QObject::connect(&login, &LoginPresenter::doorTextChanged, [&](const QString& text) { shown = text; });
    login.load();
    // In the language of the login window, German at first.
    const auto text = [](int wait) {
        return wait == 1 ? QStringLiteral("Anmeldung abgelehnt. Der nächste Versuch wird in 1 Sekunde geprüft.")
                         : QStringLiteral("Anmeldung abgelehnt. Der nächste Versuch wird in %1 Sekunden geprüft.")
                               .arg(wait);
    };
    const auto refusals = [&] { return screens.messages.count(QStringLiteral("MSG_LOGIN_FAILURE")); };
    // The staff's name and a customer's take turns: both are refusals of the one door.
    for (const auto& [first, second] : {std::pair{1, 2}, std::pair{4, 8}, std::pair{16, 30}, std::pair{30, 30}}) {
        SCOPED_TRACE(first);
        const qsizetype before = refusals();
        login.ok(QStringLiteral("Kellermeister"), QStringLiteral("falsch"));
        EXPECT_EQ(refusals(), before + 1);
        EXPECT_EQ(shown, text(first));
        // A try during the wait is checked only when the wait ends.
        clock().advance(std::chrono::seconds(first - 1));
        login.ok(QStringLiteral("niemand"), QStringLiteral("falsch"));
        EXPECT_EQ(refusals(), before + 1);
        EXPECT_EQ(shown, text(1));
        clock().advance(std::chrono::seconds(1));
        EXPECT_EQ(refusals(), before + 2);
        EXPECT_EQ(shown, text(second));
        clock().advance(std::chrono::seconds(second));
        EXPECT_EQ(shown, QString()) << "the window's text goes with the wait";
    }
    // The right password typed during the longest wait opens when it ends, not before.
    login.ok(QStringLiteral("niemand"), QStringLiteral("falsch"));
    clock().advance(std::chrono::seconds(29));
    login.ok(QStringLiteral("Kellermeister"), QStringLiteral("Tresen"));
    EXPECT_FALSE(options);
    clock().advance(std::chrono::seconds(1));
    EXPECT_TRUE(options);
    EXPECT_EQ(shown, QString());
    // An opened door starts over.
    login.ok(QStringLiteral("niemand"), QStringLiteral("falsch"));
    EXPECT_EQ(session().door().waitSeconds(), 1);
    EXPECT_EQ(login.doorText(), text(1));
    // In the language the customer chooses; a cafe database made before these texts shows the English one.
    login.chooseLanguage(QStringLiteral("English"));
    EXPECT_EQ(login.doorText(), QStringLiteral("Login refused. The next try is checked in 1 second."));
    session().state().setLanguageTable(
        {QStringList{QStringLiteral("1"), QStringLiteral("MSG_LOGIN_FAILURE"), QStringLiteral("Falsch.")}.join(QChar(2))});
    EXPECT_EQ(login.doorText(), QStringLiteral("Login refused. The next try is checked in 1 second."));
}

TEST_P(WindowsSessionTest, OptionsListNoTelephoneLineWithoutMessageWhereTheWorkstationHasNone)
{
    cafe::test::ScriptedPrompter prompter;
    SimulatedLineProvider lines;
    ASSERT_TRUE(lines.loadLineFile(QDir(dataFolder()).filePath(QStringLiteral("TelephonyLines.ini"))));
    OptionsPresenter options(session(), screens, clock(), prompter, &lines, {});
    EXPECT_TRUE(options.telephonyProviders().isEmpty());
    prompter.expectEmpty();

    // A line object that cannot be made with either version range is still reported.
    lines.initializeResult = tapi::LINEERR_INCOMPATIBLEAPIVERSION;
    prompter.answer(Answer::Ok);
    EXPECT_TRUE(options.telephonyProviders().isEmpty());
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Failed to negotiate TAPI version! Critical Error!"));
}

TEST_P(WindowsSessionTest, OptionsShowDefaultsAndOKWithoutDatabaseSavesNothing)
{
    const QString fresh = QDir(dataFolder()).filePath(QStringLiteral("../empty"));
    ASSERT_TRUE(QDir().mkpath(fresh));
    SettingsStore::setRootFolder(fresh);
    cafe::test::ScriptedPrompter prompter;
    OptionsPresenter options(session(), screens, clock(), prompter, nullptr, {});
    const OptionsValues shown = options.renderSettings();
    EXPECT_TRUE(shown.useZorvane);
    EXPECT_EQ(shown.adminUserName, QStringLiteral("Kellermeister"));
    EXPECT_TRUE(shown.adminPassword.isEmpty());
    OptionsValues typed = shown;
    typed.adminUserName = QStringLiteral("Chef");
    EXPECT_FALSE(options.ok(typed, {}));
    EXPECT_EQ(screens.messages.last(),
        QStringLiteral("Warning: You must set the Database, otherwise the Client Program will not work."));
    EXPECT_EQ(getAdminUserNameSetting(), QStringLiteral("Kellermeister"));

    // A password typed is stored as its hash; an empty box keeps it.
    typed.dataBase = locator();
    typed.adminPassword = QStringLiteral("Tresen");
    EXPECT_TRUE(options.ok(typed, {}));
    EXPECT_TRUE(getAdminPasswordSetting().startsWith(QStringLiteral("$argon2id$")));
    typed.adminPassword.clear();
    EXPECT_TRUE(options.ok(typed, {}));
    EXPECT_TRUE(LoginPresenter::staffDoorOpens(QStringLiteral("Chef"), QStringLiteral("Tresen")));

    // Test Connection tests the field's text with the engine the box names and saves nothing.
    options.testConnection(locator(), false);
    EXPECT_EQ(screens.messages.last(), QStringLiteral("Test Connection Succeded"));
    options.testConnection(QDir(dataFolder()).filePath(QStringLiteral("../missing/none.db")), true);
    EXPECT_EQ(getUseSQLServerSetting(), 0);
    EXPECT_EQ(screens.messages.last(), QStringLiteral("Test Connection Failed"));

    EXPECT_TRUE(options.versionText().startsWith(clientVersionText() + QStringLiteral("\r\n\r\n")));
}

TEST_P(WindowsSessionTest, TheOrderStoresItsLinesOnceAndCancelKeepsThem)
{
    cafe::test::LocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedStates));
    state().setDataBaseName(locator());
    state().setUserID(7);
    state().setComputerID(3);
    OrderPresenter order(session(), screens);
    order.loadItems({RecordString::join({QStringLiteral("4"), QStringLiteral("Cola"), QStringLiteral("1.5"),
                         QString(), QStringLiteral("10"), QString()}),
        RecordString::join({QStringLiteral("5"), QStringLiteral("Kaffee"), QStringLiteral("2"), QString(),
            QStringLiteral("10"), QString()})});
    EXPECT_EQ(order.quickFind(QStringLiteral("aff")), 1);
    EXPECT_FALSE(order.quickFind(QStringLiteral("Tee")));
    order.add(0, QStringLiteral("2"));
    order.add(1, QStringLiteral("1"));
    order.removeLine(2); // the entry row
    ASSERT_EQ(order.lines().size(), 2u);
    EXPECT_EQ(order.lines()[0].cells(), (QStringList{QStringLiteral("4"), QStringLiteral("Cola"), QStringLiteral("$1.50"),
                                           QStringLiteral("2"), QStringLiteral("$3.00")}));
    EXPECT_DOUBLE_EQ(order.sum(), 5.0);

    // The fake dialog answers its default: Cancel for the confirmation.
    order.ok();
    EXPECT_EQ(order.orderId(), 0);
    EXPECT_EQ(order.lines().size(), 2u);
}

// A PostgreSQL server that fails the workstation is told in the cafe's language alone, with its number form: no
// English half beside the German one, no "2.0 s" beside "2,0 s", and never where the database is.
class ServerFailureTextTest : public ClientSessionTest {};
INSTANTIATE_TEST_SUITE_P(Server, ServerFailureTextTest, ::testing::Values(Database::Backend::PostgreSQL),
    cafe::test::backendName);

TEST_P(ServerFailureTextTest, AFailedPasswordChangeIsToldInGermanAlone)
{
    if (!cafe::test::PgTestCluster::instance().ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    const struct {
        ServerStop how;
        const char* told; // how what the customer reads begins
        bool waited;      // it says how long it waited
    } cases[] = {
        {ServerStop::Paused, "Der Datenbankserver antwortet nicht", true},
        {ServerStop::Crashed, "Keine Verbindung zum Datenbankserver", false},
    };
    const qint64 anna = addAccount(QStringLiteral("anna"), 2.00);
    state().setDataBaseName(locator());
    state().setAccountID(static_cast<qint32>(anna));
    // A change that lands first leaves the engine a connection, so the paused server fails a statement in its wait.
    {
        PasswordPresenter password(session(), screens);
        password.ok(QStringLiteral("Neu0"), QStringLiteral("Neu0"));
        ASSERT_TRUE(screens.errors.isEmpty());
    }
    const QRegularExpression english(QStringLiteral("\\b(The|the|does|not|answer|Cannot|connect|server)\\b"));
    const QRegularExpression pointDecimal(QStringLiteral("\\d\\.\\d"));
    const QRegularExpression germanSeconds(QStringLiteral("\\d,\\d[ \\x{00a0}]s\\b"));
    for (const auto& c : cases) {
        screens.errors.clear();
        {
            ServerOutage outage(c.how, locator());
            PasswordPresenter password(session(), screens);
            password.ok(QStringLiteral("Neu1"), QStringLiteral("Neu1"));
        }
        ASSERT_EQ(screens.errors.size(), 1) << c.told;
        const QString shown = screens.errors.front().text;
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.told))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(english)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(pointDecimal)) << shown.toStdString();
        EXPECT_EQ(shown.contains(germanSeconds), c.waited) << shown.toStdString();
        EXPECT_FALSE(shown.contains(locator())) << shown.toStdString();
    }
}

} // namespace
} // namespace cafe::client::test
