#include "client/session/tests/SessionFixture.h"
#include "client/windows/LoginPresenter.h"
#include "client/windows/OrderPresenter.h"

#include <gtest/gtest.h>

namespace cafe::client::test {
namespace {

// The order window's item list cannot be read (on SQLite a file that is no database, on PostgreSQL a server that
// takes no connection): the customer is told so, by what failed, and the window goes instead of showing an empty
// list, which would read as a cafe that sells nothing.
class FailedReadTest : public ClientSessionTest {};
INSTANTIATE_TEST_SUITE_P(Backends, FailedReadTest,
    ::testing::Values(Database::Backend::SQLite, Database::Backend::PostgreSQL), cafe::test::backendName);

TEST_P(FailedReadTest, AnItemListThatCannotBeReadIsToldAndTheOrderWindowGoes)
{
    addAccount(QStringLiteral("anna"), 10.0);
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    session().loadLanguage(QStringLiteral("English"));
    const QString whatFailed = session().builtInText(QStringLiteral("MSG_ITEMS_UNREAD"));
    ASSERT_TRUE(whatFailed.startsWith(QStringLiteral("The list of items could not be read")));

    state().setDataBaseName(unreadableLocator());
    OrderPresenter order(session(), screens);
    int unread = 0;
    int changed = 0;
    QObject::connect(&order, &OrderPresenter::itemsUnread, [&] { ++unread; });
    QObject::connect(&order, &OrderPresenter::itemsChanged, [&] { ++changed; });
    order.load();
    EXPECT_EQ(unread, 1);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(order.items().empty());
    ASSERT_EQ(screens.errors.size(), 1);
    const QString told = screens.errors.first().text;
    EXPECT_TRUE(told.startsWith(whatFailed + QStringLiteral("\r\n\r\n"))) << told.toStdString();
    EXPECT_GT(told.size(), whatFailed.size() + 4) << "the cause follows what failed";

    // Read again once the database answers.
    state().setDataBaseName(locator());
    const qint64 cola = insertRow(QStringLiteral("Tbl_Stocks"),
        {{"StockName", QStringLiteral("Cola")}, {"SinglePrice", 1.5}, {"Description", QString()}});
    addRow(QStringLiteral("Tbl_WareHouse"), {{"StockID", cola}, {"Quantity", 10}, {"InputDate", QString()}});
    OrderPresenter again(session(), screens);
    again.load();
    EXPECT_EQ(again.items().size(), 1u);
    EXPECT_EQ(screens.errors.size(), 1);
}

// The login window's list of languages cannot be read: the failure is told, by what failed, and the box keeps the
// language in use instead of standing empty; the list is read again with the minute's check, silently.
TEST_P(FailedReadTest, ALanguageListThatCannotBeReadIsToldAndTheLanguageInUseStays)
{
    setDataBaseNameSetting(unreadableLocator());
    LoginPresenter login(session(), screens, clock(), QStringLiteral("PC1"), [] {});
    int changed = 0;
    QObject::connect(&login, &LoginPresenter::languagesChanged, [&] { ++changed; });
    login.load();
    EXPECT_EQ(login.languages(), QStringList{QStringLiteral("Deutsch")});
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(screens.errors.size(), 1);
    const QString whatFailed = engine::builtInText(QStringLiteral("MSG_LANGUAGES_UNREAD"), true);
    const QString told = screens.errors.first().text;
    EXPECT_TRUE(told.startsWith(whatFailed + QStringLiteral("\r\n\r\n"))) << told.toStdString();
    EXPECT_GT(told.size(), whatFailed.size() + 4) << "the cause follows what failed";

    clock().advance(60s);
    EXPECT_EQ(login.languages(), QStringList{QStringLiteral("Deutsch")});
    state().setDataBaseName(locator());
    clock().advance(60s);
    EXPECT_TRUE(login.languages().contains(QStringLiteral("English"))) << login.languages().join(',').toStdString();
    EXPECT_EQ(screens.errors.size(), 1);
    login.unload();
}

// The texts of a language chosen in the box cannot be read: the customer is told so, by what failed, and the texts
// and the language in use stay.
TEST_P(FailedReadTest, TextsOfAChosenLanguageThatCannotBeReadAreToldAndTheLanguageInUseStays)
{
    LoginPresenter login(session(), screens, clock(), QStringLiteral("PC1"), [] {});
    int rendered = 0;
    QObject::connect(&login, &LoginPresenter::textsChanged, [&] { ++rendered; });
    login.load();
    ASSERT_TRUE(login.languages().contains(QStringLiteral("English")));
    const QStringList german = state().getLanguageTable();
    ASSERT_FALSE(german.isEmpty());
    const QString whatFailed = session().builtInText(QStringLiteral("MSG_LANGUAGE_UNREAD"));
    ASSERT_TRUE(whatFailed.startsWith(QStringLiteral("Die Texte dieser Sprache")));

    state().setDataBaseName(unreadableLocator());
    rendered = 0;
    login.chooseLanguage(QStringLiteral("English"));
    EXPECT_EQ(rendered, 1);
    EXPECT_EQ(login.language(), QStringLiteral("Deutsch"));
    EXPECT_EQ(state().getLanguageTable(), german);
    ASSERT_EQ(screens.errors.size(), 1);
    const QString told = screens.errors.first().text;
    EXPECT_TRUE(told.startsWith(whatFailed + QStringLiteral("\r\n\r\n"))) << told.toStdString();

    state().setDataBaseName(locator());
    login.chooseLanguage(QStringLiteral("English"));
    EXPECT_EQ(login.language(), QStringLiteral("English"));
    EXPECT_EQ(screens.errors.size(), 1);
    login.unload();
}

} // namespace
} // namespace cafe::client::test
