/*
 * Checks that a database locator works the same in whichever form it is written: in the
 * workstation's options and login, in the first-run and login presenters of the admin side, and as
 * the argument of the createcafedb program. formsOf() turns the fixture's locator into its
 * equivalent spellings and each test loops over them, one for SQLite and up to two for PostgreSQL.
 * ModGlobal is shared by the admin classes, so the fixture clears it before and after each test.
 */
#include "admin/core/AdminSettings.h"
#include "admin/core/FirstRunPresenter.h"
#include "admin/core/LoginPresenter.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "client/session/tests/SessionFixture.h"
#include "client/windows/OptionsPresenter.h"
#include "platform/DbLocator.h"
#include "platform/ObjectFactory.h"
#include "schema/Schema.h"
#include "testsupport/ScriptedPrompter.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>

namespace cafe::client::test {
namespace {

using cafe::test::ScriptedPrompter;

// The ways a cafe may write one database: an SQLite file's path; a PostgreSQL key=value string and the same
// database as a postgresql:// URL.
QStringList formsOf(const QString& locator)
{
    // An SQLite path, or a PostgreSQL string that does not parse, has no second spelling and is
    // returned alone.
    dbdetail::PgParams pg;
    if (!Database::isPostgreSQLLocator(locator) || !dbdetail::parsePg(locator, pg))
        return {locator};
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(pg.host);
    if (pg.port > 0)
        url.setPort(pg.port);
    url.setUserName(pg.user);
    url.setPassword(pg.password);
    // With a host set, QUrl takes a path only if it begins with a slash; without it the URL would
    // be invalid and its text empty.
    url.setPath(QLatin1Char('/') + pg.dbname);
    QUrlQuery query;
    // Other connection options travel as query items: sslmode=disable becomes "?sslmode=disable".
    for (const auto& [key, value] : pg.options)
        query.addQueryItem(key, value);
    url.setQuery(query);
    // Full encoding keeps characters such as "@" in a password from being read as the end of the
    // login part.
    return {locator, url.toString(QUrl::FullyEncoded)};
}

// Makes a new engine for the ProgID and lets TestConnection answer. An exception means "no", so an
// engine that cannot be created counts as one that does not open the database.
bool engineOpens(const char* progId, const QString& locator)
{
    try {
        ObjectFactory::createWorkstationDataAccess(QString::fromLatin1(progId))->TestConnection(locator);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

class LocatorFormsTest : public ClientSessionTest {
protected:
    void SetUp() override
    {
        ClientSessionTest::SetUp();
        admin::ModGlobal::clear();
    }
    void TearDown() override
    {
        prompter.expectEmpty();
        admin::ModGlobal::clear();
        ClientSessionTest::TearDown();
    }
    // Ends only if each closeModal() takes an entry off openModals.
    void closeModals()
    {
        while (!screens.openModals.empty())
            screens.closeModal();
    }

    // Must stay ahead of data, which is built with it: members are initialised in the order of
    // their declaration.
    ScriptedPrompter prompter;
    admin::modDataAccess data{prompter};
};
CAFE_ENGINE_TEST_SUITE(LocatorFormsTest);

// What a connection test answers is what the next login meets, in the workstation and at the counter.
TEST_P(LocatorFormsTest, EveryFormGetsTheSameAnswerFromTheTestsAndTheLogins)
{
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    session().Main();
    // As if the workstation had started on another database: what the options save is what its next login opens.
    state().setDataBaseName(QDir(dataFolder()).filePath(QStringLiteral("../Elsewhere.db")));
    admin::FirstRunInput admin;
    // The administrator is created once, through the last form (on PostgreSQL the URL), and later
    // logs in through every form.
    admin.dataBaseName = formsOf(locator()).last();
    admin.serverName = QSysInfo::machineHostName();
    admin.createAdmin = true;
    admin.firstName = QStringLiteral("Anna");
    admin.lastName = QStringLiteral("Berg");
    admin.password = admin.passwordConfirm = QStringLiteral("Geheim-42");
    prompter.answer(Answer::Ok);
    ASSERT_TRUE(admin::FirstRunPresenter(prompter).save(admin));

    for (const QString& form : formsOf(locator())) {
        // On PostgreSQL this makes two forms times two engines, four rounds that must all open. On
        // SQLite it makes two rounds, and only the data engine's opens.
        for (const bool server : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 with UseSQLServer %2").arg(form).arg(server).toStdString());
            // The data engine opens every form; the server engine PostgreSQL only.
            const bool opens = !server || isPostgreSQL();
            EXPECT_EQ(engineOpens(server ? ClientEngine::SeatStoreProgId : ClientEngine::DataEngineProgId, form), opens);

            OptionsPresenter options(session(), screens, clock(), prompter, nullptr, {});
            // From the second round on, this is the setting saved by the round before, which
            // differs from the engine now tested. A test that saved its choice would therefore
            // change the number.
            const qint32 engineBefore = getUseSQLServerSetting();
            options.testConnection(form, server);
            EXPECT_EQ(screens.messages.last(),
                opens ? QStringLiteral("Test Connection Succeded") : QStringLiteral("Test Connection Failed"));
            EXPECT_EQ(getUseSQLServerSetting(), engineBefore) << "the test saves nothing";
            // Starting from the rendered values, only the database and the engine are changed, so
            // ok() gets all other settings back as they were.
            OptionsValues values = options.renderSettings();
            values.dataBase = form;
            values.useSQLServer = server;
            ASSERT_TRUE(options.ok(values, {}));
            session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
            EXPECT_EQ(session().isSessionRunning(), opens);
            EXPECT_EQ(loggedIn(account), opens);
            // The next round must start without a running session and without open windows.
            if (session().isSessionRunning()) {
                EXPECT_TRUE(session().doLogout());
            }
            closeModals();
        }

        admin::FirstRunPresenter firstRun(prompter);
        // The connection test reports in a dialog, so one answer is queued for each form.
        prompter.answer(Answer::Ok);
        EXPECT_TRUE(firstRun.testConnection(form));
        admin::AdminSettings::writeDataBaseName(form);
        admin::LoginPresenter login(prompter, data);
        // From here on the spy hides the loggedIn() function that the loop above calls.
        QSignalSpy loggedIn(&login, &admin::LoginPresenter::loggedIn);
        ASSERT_TRUE(login.load());
        login.submit(QStringLiteral("Anna.Berg"), QStringLiteral("Geheim-42"));
        EXPECT_EQ(loggedIn.count(), 1);
    }
}

// createcafedb itself, on a fresh database of each form; the engine then opens what it made.
TEST_P(LocatorFormsTest, CreateCafeDbMakesACafeDatabaseFromEveryForm)
{
    // Only the number of forms is wanted here. Each round asks for a fresh database of its own,
    // because createcafedb fills the one it is given and the next form would find it no longer
    // empty.
    const qsizetype count = formsOf(freshLocator()).size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString form = formsOf(freshLocator()).at(i);
        SCOPED_TRACE(form.toStdString());
        QProcess createcafedb;
        createcafedb.start(QStringLiteral(CREATECAFEDB), {form});
        // Also false when the program could not be started, so a wrong CREATECAFEDB path fails
        // here.
        ASSERT_TRUE(createcafedb.waitForFinished(120000));
        EXPECT_EQ(createcafedb.exitCode(), 0) << createcafedb.readAllStandardError().toStdString();
        // A PostgreSQL locator may carry a password, so the message names the server kind only.
        const QString where = Database::isPostgreSQLLocator(form) ? QStringLiteral("on PostgreSQL") : form;
        EXPECT_EQ(QString::fromUtf8(createcafedb.readAllStandardOutput()),
            QStringLiteral("Created the cafe database %1 for cafe %2 (%3).\n")
                .arg(where)
                .arg(cafe::engine::Schema::defaultCafeId)
                .arg(cafe::engine::Schema::defaultLongName()));
        EXPECT_TRUE(engineOpens(ClientEngine::DataEngineProgId, form));
    }
}

} // namespace
} // namespace cafe::client::test
