#include "AccountsTestSupport.h"

using namespace cafe;
using namespace cafe::test;

namespace {

class CustomerQueries : public AccountsTest {};

TEST_P(CustomerQueries, CustomerLists)
{
    const qint64 noAccount = addUser("Ohne", "Zander");
    const qint64 twoAccounts = addUser("Zwei", "Adler", {{"BalanceNext", true}});
    const qint64 accountGone = addUser("Weg", "Meier");
    addAccount("z1", twoAccounts);
    addAccount("z2", twoAccounts);
    const qint64 gone = addAccount("w1", accountGone);
    db().exec("DELETE FROM Tbl_Accounts WHERE ID = ?", {gone});

    ResultTable all;
    engine().getUsers(locator(), 16, all);
    EXPECT_EQ(columnOf(all, "LastName"), (QStringList{"Adler", "Meier", "Zander"}));
    EXPECT_EQ(all.columnCount(), 17);

    ResultTable without;
    engine().getUsersWithNoAccount(locator(), 16, without);
    QStringList ids = columnOf(without, "ID");
    ids.sort();
    QStringList expected{QString::number(noAccount), QString::number(accountGone)};
    expected.sort();
    EXPECT_EQ(ids, expected);

    ResultTable balance;
    engine().getBalanceUsers(locator(), 16, balance);
    EXPECT_EQ(columnOf(balance, "ID"), QStringList{QString::number(twoAccounts)});
    db().exec("UPDATE Tbl_Users SET BalanceNext = ?", {false});
    engine().getBalanceUsers(locator(), 16, balance);
    EXPECT_EQ(balance.rowCount(), 0);
    EXPECT_EQ(balance.columnCount(), 17) << "an empty list still has its columns";
}

TEST_P(CustomerQueries, RefusedListClearsTheCallersTable)
{
    ResultTable users(QStringList{"x"}, {{1}});
    const EngineError e = errorFrom([&] { engine().getUsers(locator(), 32, users); });
    EXPECT_EQ(e.number(), 70);
    EXPECT_EQ(e.text(), "Zugriff verweigert! Sie haben nicht genügend Rechte um diese Operation durchzuführen.");
    EXPECT_EQ(users.columnCount(), 0);

    ResultTable kept(QStringList{"x"}, {{1}});
    EXPECT_EQ(errorFrom([&] { engine().getUsersLoggedInII(locator(), 32, kept); }).number(), 70);
    EXPECT_EQ(kept.rowCount(), 1);
    EXPECT_EQ(errorFrom([&] { engine().getUserByID(locator(), 32, 1); }).number(), 70);
}

TEST_P(CustomerQueries, UserRecord)
{
    const qint64 id = addUser("Anna", "Berg",
        {{"BirthDate", "01.02.1990"}, {"Gender", "w"}, {"Street", "Hauptstr. 1"}, {"Zip", "12345"},
            {"City", "Köln"}, {"Country", "D"}, {"PhoneNumber", "0221"}, {"EmailAddress", "a@b.de"}});
    const QStringList records = engine().getUserByID(locator(), 16, int(id));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(fields(records[0]),
        (QStringList{QString::number(id), "Berg", "Anna", "01.02.1990", "w", "Hauptstr. 1", "12345", "Köln", "D",
            "0221", "", "a@b.de", ""}));
    EXPECT_TRUE(engine().getUserByID(locator(), 16, 4711).isEmpty());
}

TEST_P(CustomerQueries, SearchByNamePrefixes)
{
    addUser("Anna", "Müller");
    addUser("Andreas", "MÜLLERSON");
    addUser("Berta", "Müller");
    addUser("Xanna", "Zmüller");
    insertRow("Tbl_Users", {{"FirstName", "Nobody"}, {"LastName", QVariant()}});
    struct Case {
        QString last, first;
        QStringList found;  // "Last First" in the expected order
    } cases[] = {
        {"müller", "an", {"Müller Anna", "MÜLLERSON Andreas"}},
        {"", "", {"Müller Anna", "Müller Berta", "MÜLLERSON Andreas", "Zmüller Xanna"}},
        {"ller", "", {}},
        {"Zmüller", "xanna", {"Zmüller Xanna"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.last + "/" + c.first).toStdString());
        QStringList found;
        for (const QString& r : engine().getUserByFirstAndLastName(locator(), c.last, c.first))
            found << fields(r)[1] + " " + fields(r)[2];
        EXPECT_EQ(found, c.found);
    }
}

TEST_P(CustomerQueries, UserIdOfTheNewestNamesake)
{
    addUser("Anna", "Berg");
    const qint64 newer = addUser("anna", "BERG");
    addUser("Anna", "Bergmann");
    EXPECT_EQ(engine().getUserID(locator(), "Anna", "Berg"), newer);
    for (auto [first, last] : {std::pair<QString, QString>{"Ann", "Berg"}, {"Otto", "Berg"}}) {
        const EngineError e = errorFrom([&] { engine().getUserID(locator(), first, last); });
        EXPECT_EQ(e.number(), 40);
        EXPECT_EQ(e.text(), "Konnte nicht UserID lesen");
    }
}

TEST_P(CustomerQueries, LoggedInCustomers)
{
    const qint64 anna = addUser("Anna", "Berg");
    const qint64 otto = addUser("Otto", "Adler");
    addAccount("a1", anna, {{"LoggedIn", true}, {"PassWord", "secret"}});
    addAccount("a2", anna, {{"LoggedIn", true}});
    addAccount("o1", otto);
    addAccount("free", 0, {{"LoggedIn", true}});

    QStringList ids;
    for (const QString& r : engine().getUsersLoggedIn(locator(), 16)) {
        EXPECT_EQ(fields(r).size(), 13);
        ids << fields(r)[0];
    }
    EXPECT_EQ(ids, QStringList(2, QString::number(anna))) << "a customer with two sessions comes twice";

    ResultTable sessions;
    engine().getUsersLoggedInII(locator(), 16, sessions);
    ASSERT_EQ(sessions.rowCount(), 3);
    EXPECT_EQ(sessions.columnCount(), 11);
    EXPECT_GE(sessions.columnIndex("Tbl_Accounts.ID"), 0);
    EXPECT_GE(sessions.columnIndex("Tbl_Users.ID"), 0);
    for (const QString& password : columnOf(sessions, "PassWord"))
        EXPECT_EQ(password, "");
    QStringList owners = columnOf(sessions, "Tbl_Users.ID");
    owners.sort();
    EXPECT_EQ(owners, (QStringList{"", QString::number(anna), QString::number(anna)}));
}

} // namespace

CAFE_ENGINE_TEST_SUITE(CustomerQueries);
