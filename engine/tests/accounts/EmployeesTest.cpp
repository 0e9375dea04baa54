#include "AccountsTestSupport.h"

#include "platform/PasswordHash.h"
#include "testsupport/FullPasswordHashCost.h"
#include "testsupport/LocaleGuard.h"

#include <QLocale>

#include <functional>

using namespace cafe;
using namespace cafe::test;

namespace {

class Employees : public AccountsTest {
protected:
    // An employee made the way the counter makes one, with a hashed password.
    int addEmployee(const QString& first, const QString& last, const QString& password, int level)
    {
        engine().createEmployeeAs(0, locator(), first, last, password, "", "", "", "", "", "", "", "", "", "", level);
        return engine().getEmployeeID(locator(), first + "." + last, password);
    }
    int levelOf(int id) { return valueOf("SELECT SecurityLevel FROM Tbl_Employees WHERE ID = ?", {id}).toInt(); }
};

TEST_P(Employees, LoginChecks)
{
    const int anna = addEmployee("Anna", "Berg", "Geheim", 4);
    EXPECT_TRUE(valueOf("SELECT Password FROM Tbl_Employees WHERE ID = ?", {anna}).toString().startsWith("$argon2id$"));
    insertRow("Tbl_Employees", {{"FirstName", "Leer"}, {"LastName", "Passwort"}, {"SecurityLevel", 8}});

    struct Case {
        QString user, password;
        bool passes;
    } cases[] = {
        {"Anna.Berg", "Geheim", true},
        {"anna.berg", "Geheim", true},
        {"ANNA.BERG", "geheim", false},
        {"Anna.Berg", "", false},
        {"Otto.Berg", "Geheim", false},
        {"Leer.Passwort", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.user + "/" + c.password).toStdString());
        EXPECT_EQ(engine().comparePassWord(locator(), c.user, c.password), c.passes);
        if (c.passes) {
            EXPECT_EQ(engine().getEmployeeID(locator(), c.user, c.password), anna);
        } else {
            const EngineError e = errorFrom([&] { engine().getEmployeeID(locator(), c.user, c.password); });
            EXPECT_EQ(e.number(), 40);
            EXPECT_EQ(e.text(), "Konnte nicht UserID lesen");
        }
    }
    EXPECT_EQ(engine().getSecurityLevel(locator(), anna), 4);
    const EngineError unknown = errorFrom([&] { engine().getSecurityLevel(locator(), 4711); });
    EXPECT_EQ(unknown.number(), 50);
    EXPECT_EQ(unknown.text(), "Sicherheitslevel konnte nicht bestimmt werden");
}

// The other tests hash at the test processes' least cost; the counter's logins run at the full one.
TEST_P(Employees, LoginAtTheProgramsFullHashCost)
{
    FullPasswordHashCost programs;
    const int anna = addEmployee("Anna", "Berg", "Geheim", 4);
    EXPECT_TRUE(valueOf("SELECT Password FROM Tbl_Employees WHERE ID = ?", {anna})
                    .toString()
                    .startsWith("$argon2id$v=19$m=19456,t=2,p=1$"));
    EXPECT_TRUE(engine().comparePassWord(locator(), "anna.berg", "Geheim"));
    EXPECT_FALSE(engine().comparePassWord(locator(), "anna.berg", "geheim"));
    EXPECT_EQ(engine().getEmployeeID(locator(), "Anna.Berg", "Geheim"), anna);
    EXPECT_EQ(errorFrom([&] { engine().getEmployeeID(locator(), "Anna.Berg", "Geheim "); }).number(), 40);
}

TEST_P(Employees, NamesakesLogInWithTheirOwnPassword)
{
    const int first = addEmployee("Anna", "Berg", "eins", 8);
    const int second = addEmployee("Anna", "Bergx", "zwei", 8);
    engine().updateEmployeeAs(0, locator(), second, "Anna", "Berg", "", "", "", "", "", "", "", "", "", "", "", 8);
    EXPECT_EQ(engine().getEmployeeID(locator(), "anna.berg", "eins"), first);
    EXPECT_EQ(engine().getEmployeeID(locator(), "anna.berg", "zwei"), second);
    EXPECT_TRUE(engine().comparePassWord(locator(), "anna.berg", "eins")) << "the first namesake is compared";
}

TEST_P(Employees, FirstAdministratorOnly)
{
    const EngineError nameless = errorFrom([&] { engine().createAdmin(locator(), " ", "", "Start123"); });
    EXPECT_EQ(nameless.text(), "Bitte geben Sie einen Vor- oder Nachnamen ein.");
    EXPECT_EQ(count("Tbl_Employees"), 0);
    engine().createAdmin(locator(), "Chef", "Admin", "Start123");
    EXPECT_TRUE(engine().comparePassWord(locator(), "chef.admin", "Start123"));
    const int id = engine().getEmployeeID(locator(), "Chef.Admin", "Start123");
    EXPECT_EQ(engine().getSecurityLevel(locator(), id), 0);
    EXPECT_EQ(valueOf("SELECT DateCreated FROM Tbl_Employees WHERE ID = ?", {id}).toDateTime(), now());

    const EngineError again = errorFrom([&] { engine().createAdmin(locator(), "Zweiter", "Admin", "x"); });
    EXPECT_EQ(again.number(), 20);
    EXPECT_EQ(again.text(), "Administrator Account konnte nicht angelegt werden");
    EXPECT_EQ(count("Tbl_Employees"), 1);
}

TEST_P(Employees, WorkingTimeEntries)
{
    const int anna = addEmployee("Anna", "Berg", "pw", 2);
    const int otto = addEmployee("Otto", "Adler", "pw", 2);
    engine().setEmployeeLogDateStart(locator(), anna, "02.03.2026 08:00:00");
    // A login at midnight: the general date form is the date alone.
    engine().setEmployeeLogDateStart(locator(), anna, "03.03.2026");
    engine().setEmployeeLogDateStart(locator(), otto, "02.03.2026 09:15:00");

    engine().setEmployeeLogDateEnd(locator(), anna, "03.03.2026", "03.03.2026 06:00:00");
    {
        // The same moment written under another locale still finds its entry.
        LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
        engine().setEmployeeLogDateEnd(locator(), anna, "3/2/2026 8:00:00 AM", "3/2/2026 4:00:00 PM");
    }
    engine().setEmployeeLogDateEnd(locator(), anna, "01.01.2026 08:00:00", "01.01.2026 09:00:00");

    const QStringList log = engine().getEmployeeLog(locator(), 2);
    EXPECT_EQ(log,
        (QStringList{RecordString::join({"Adler", "Otto", "02.03.2026 09:15:00", ""}),
            RecordString::join({"Berg", "Anna", "03.03.2026", "03.03.2026 06:00:00"}),
            RecordString::join({"Berg", "Anna", "02.03.2026 08:00:00", "02.03.2026 16:00:00"})}));
    EXPECT_EQ(engine().getEmployeeLog(locator(), 0, otto).size(), 1);
    EXPECT_EQ(errorFrom([&] { engine().getEmployeeLog(locator(), 4, 0); }).number(), 70);

    for (const QString& bad : {QString("gestern"), QString("08:00:00"), QString()}) {
        SCOPED_TRACE(bad.toStdString());
        const EngineError e = errorFrom([&] { engine().setEmployeeLogDateEnd(locator(), anna, bad, "03.03.2026 07:00:00"); });
        EXPECT_EQ(e.number(), 60);
        EXPECT_EQ(e.text(), "Startdatum für Employeelog konnte nicht gesetzt werden");
        EXPECT_EQ(errorFrom([&] { engine().setEmployeeLogDateStart(locator(), anna, bad); }).number(), 60);
    }
    EXPECT_EQ(count("Tbl_EmployeeLog"), 3);

    engine().deleteEmployeeLogAs(2, locator());
    EXPECT_EQ(count("Tbl_EmployeeLog"), 0);
}

TEST_P(Employees, WorkingTimesOfOneStartComeInTheOrderOfTheirEmployees)
{
    // Namesakes who began at the same moment are listed alike on both backends.
    const int ida = addEmployee("Ida", "Berg", "pw", 2);
    const int anna = addEmployee("Anna", "Berg", "pw", 2);
    engine().setEmployeeLogDateStart(locator(), anna, "02.03.2026 08:00:00");
    engine().setEmployeeLogDateStart(locator(), ida, "02.03.2026 08:00:00");
    EXPECT_EQ(engine().getEmployeeLog(locator(), 2),
        (QStringList{RecordString::join({"Berg", "Ida", "02.03.2026 08:00:00", ""}),
            RecordString::join({"Berg", "Anna", "02.03.2026 08:00:00", ""})}));
}

TEST_P(Employees, ListsAndSearch)
{
    const int anna = addEmployee("Anna", "Berg", "Geheim", 4);
    addEmployee("Bernd", "Adler", "x", 16);
    insertRow("Tbl_Employees", {{"FirstName", "Ohne"}, {"LastName", QVariant()}});

    const QStringList all = engine().getEmployees(locator(), 2);
    ASSERT_EQ(all.size(), 3);
    const QStringList annaRecord = fields(engine().getEmployeeByID(locator(), 0, anna).value(0));
    ASSERT_EQ(annaRecord.size(), 15);
    EXPECT_EQ(annaRecord[0], QString::number(anna));
    EXPECT_EQ(annaRecord[1], "Berg");
    EXPECT_EQ(annaRecord[13], "") << "the password field stays empty";
    EXPECT_EQ(annaRecord[14], "4");
    EXPECT_TRUE(engine().getEmployeeByID(locator(), 0, 4711).isEmpty());
    EXPECT_EQ(errorFrom([&] { engine().getEmployees(locator(), 4); }).number(), 70);

    struct Case {
        QString last, first;
        QStringList found;
    } cases[] = {
        {"", "", {"Adler", "Berg"}},
        {"BE", "an", {"Berg"}},
        {"erg", "", {}},
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const QString& r : engine().getEmployeesByFirstAndLastName(locator(), c.last, c.first)) {
            EXPECT_EQ(fields(r).size(), 13);
            found << fields(r)[1];
        }
        EXPECT_EQ(found, c.found);
    }
}

TEST_P(Employees, CreateRefusesASecondEmployeeOfTheSameNames)
{
    addEmployee("Anna", "Berg", "pw", 8);
    const EngineError e = errorFrom(
        [&] { engine().createEmployeeAs(2, locator(), "anna", "berg", "x", "", "", "", "", "", "", "", "", "", "", 8); });
    EXPECT_EQ(e.number(), 90);
    EXPECT_EQ(e.text(), "Mitarbeiter konnte nicht erstellt werden. Ein Mitarbeiter mit diesen Daten existiert schon in der Datenbank");
    engine().createEmployeeAs(2, locator(), "Anna", "Bergmann", "x", "", "", "", "", "", "", "", "", "", "", 8);
    EXPECT_EQ(count("Tbl_Employees"), 2);
}

// An employee without a name would log in as "."; one name of the two is enough.
TEST_P(Employees, AnEmployeeNeedsAFirstOrALastName)
{
    const int anna = addEmployee("Anna", "Berg", "pw", 8);
    const struct {
        const char* first;
        const char* last;
        bool stored;
    } cases[] = {{"", "", false}, {" ", "\t ", false}, {"", "Kasse", true}, {"Lena", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.last);
        const qint64 before = count("Tbl_Employees");
        const auto create = [&] {
            engine().createEmployeeAs(0, locator(), c.first, c.last, "x", "", "", "", "", "", "", "", "", "", "", 8);
        };
        const auto update = [&] {
            engine().updateEmployeeAs(0, locator(), anna, c.first, c.last, "", "", "", "", "", "", "", "", "", "", "", 8);
        };
        if (c.stored) {
            create();
            EXPECT_EQ(count("Tbl_Employees"), before + 1);
            continue;
        }
        for (const auto& write : {std::function<void()>(create), std::function<void()>(update)}) {
            const EngineError e = errorFrom(write);
            EXPECT_EQ(e.text(), "Bitte geben Sie einen Vor- oder Nachnamen ein.");
        }
        EXPECT_EQ(count("Tbl_Employees"), before);
        EXPECT_EQ(valueOf("SELECT FirstName FROM Tbl_Employees WHERE ID = ?", {anna}).toString(), "Anna");
    }
}

// Who may create, change and delete whom.
TEST_P(Employees, LevelRules)
{
    const int boss = addEmployee("Chef", "Eins", "pw", 0);
    const int deputy = addEmployee("Vize", "Zwei", "pw", 2);
    const int clerk = addEmployee("Kasse", "Vier", "pw", 4);
    const int odd = addEmployee("Ungerade", "Minus", "pw", -1); // counts as 32

    struct Create {
        int actor, newLevel;
        bool allowed;
    } creates[] = {{0, 0, true}, {2, 2, true}, {2, 4, true}, {2, 0, false}, {4, 2, false}, {8, 16, false}, {2, 1, true}};
    int n = 0;
    for (const Create& c : creates) {
        SCOPED_TRACE(testing::Message() << c.actor << " creates " << c.newLevel);
        const QString last = QString("Neu%1").arg(++n);
        auto call = [&] {
            engine().createEmployeeAs(c.actor, locator(), "X", last, "pw", "", "", "", "", "", "", "", "", "", "", c.newLevel);
        };
        if (c.allowed)
            call();
        else
            EXPECT_EQ(errorFrom(call).number(), 70);
        EXPECT_EQ(valueOf("SELECT COUNT(*) FROM Tbl_Employees WHERE LastName = ?", {last}).toInt(), c.allowed ? 1 : 0);
    }

    struct Edit {
        int actor, target, newLevel;
        bool allowed;
    } edits[] = {{2, odd, 16, true}, {2, clerk, 8, true}, {2, boss, 2, false}, {2, clerk, 0, false},
        {0, deputy, 4, true}};
    for (const Edit& e : edits) {
        SCOPED_TRACE(testing::Message() << e.actor << " edits " << e.target << " to " << e.newLevel);
        const int before = levelOf(e.target);
        auto call = [&] {
            engine().updateEmployeeAs(e.actor, locator(), e.target, "F", "L", "", "", "", "", "", "", "", "", "", "", "", e.newLevel);
        };
        if (e.allowed) {
            call();
            EXPECT_EQ(levelOf(e.target), e.newLevel);
        } else {
            EXPECT_EQ(errorFrom(call).number(), 70);
            EXPECT_EQ(levelOf(e.target), before);
        }
    }

    // deputy now has level 4, clerk level 8; boss and "Neu1" have level 0.
    EXPECT_EQ(errorFrom([&] { engine().deleteEmployeeAs(4, locator(), boss); }).number(), 70);
    const int otherBoss = valueOf("SELECT ID FROM Tbl_Employees WHERE LastName = ?", {"Neu1"}).toInt();
    engine().deleteEmployeeAs(0, locator(), otherBoss);
    const EngineError last = errorFrom([&] { engine().deleteEmployeeAs(0, locator(), boss); });
    EXPECT_EQ(last.number(), 70) << "the last employee of level 0 stays";
    EXPECT_TRUE(last.text().startsWith("Der letzte Mitarbeiter mit Sicherheitslevel 0")) << last.text().toStdString();
    engine().deleteEmployeeAs(2, locator(), clerk);
    engine().deleteEmployeeAs(0, locator(), 4711);
    EXPECT_EQ(valueOf("SELECT COUNT(*) FROM Tbl_Employees WHERE ID IN (?, ?)", {otherBoss, clerk}).toInt(), 0);
    EXPECT_EQ(valueOf("SELECT COUNT(*) FROM Tbl_Employees WHERE ID = ?", {boss}).toInt(), 1);
}

TEST_P(Employees, TheLastEmployeeOfLevelZeroIsNotDemoted)
{
    const int boss = addEmployee("Chef", "Eins", "pw", 0);
    const int other = addEmployee("Chef", "Zwei", "pw", 0);
    auto demote = [&](int id, int level) {
        engine().updateEmployeeAs(0, locator(), id, "Chef", "X", "", "", "", "", "", "", "", "", "", "", "", level);
    };
    demote(other, 2);
    EXPECT_EQ(levelOf(other), 2);

    const EngineError refused = errorFrom([&] { demote(boss, 2); });
    EXPECT_EQ(refused.number(), 70);
    EXPECT_TRUE(refused.text().startsWith("Der letzte Mitarbeiter mit Sicherheitslevel 0")) << refused.text().toStdString();
    EXPECT_EQ(levelOf(boss), 0);
    EXPECT_EQ(valueOf("SELECT LastName FROM Tbl_Employees WHERE ID = ?", {boss}).toString(), "Eins");

    // Changing anything else of the last one is allowed, and so is demoting once another holds level 0.
    demote(boss, 0);
    EXPECT_EQ(valueOf("SELECT LastName FROM Tbl_Employees WHERE ID = ?", {boss}).toString(), "X");
    demote(other, 0);
    demote(boss, 4);
    EXPECT_EQ(levelOf(boss), 4);
}

TEST_P(Employees, UpdateKeepsThePasswordWhenNoneIsGiven)
{
    const int anna = addEmployee("Anna", "Berg", "Alt", 8);
    engine().setEmployeeLogDateStart(locator(), anna, "02.03.2026 08:00:00");
    engine().updateEmployeeAs(0, locator(), anna, "Anna", "Berg", "1.1.1990", "w", "D", "Köln", "5", "S", "P", "M",
        "E", "H", "", 16);
    EXPECT_TRUE(engine().comparePassWord(locator(), "Anna.Berg", "Alt"));
    EXPECT_EQ(valueOf("SELECT DateLastModified FROM Tbl_Employees WHERE ID = ?", {anna}).toDateTime(), now());
    engine().updateEmployeeAs(0, locator(), anna, "Anna", "Berg", "", "", "", "", "", "", "", "", "", "", "Neu", 16);
    EXPECT_FALSE(engine().comparePassWord(locator(), "Anna.Berg", "Alt"));
    EXPECT_TRUE(engine().comparePassWord(locator(), "Anna.Berg", "Neu"));

    // The working-time entries outlive the employee but are listed nowhere.
    engine().deleteEmployeeAs(0, locator(), anna);
    EXPECT_EQ(count("Tbl_EmployeeLog"), 1);
    EXPECT_TRUE(engine().getEmployeeLog(locator(), 0).isEmpty());
}

TEST_P(Employees, RefusedWriteOpensNothing)
{
    const QString missing = freshLocator();
    const EngineError e = errorFrom(
        [&] { engine().createEmployeeAs(8, missing, "A", "B", "x", "", "", "", "", "", "", "", "", "", "", 8); });
    EXPECT_EQ(e.number(), 70);
    EXPECT_EQ(errorFrom([&] { engine().deleteEmployeeLogAs(4, missing); }).number(), 70);
}

} // namespace

CAFE_ENGINE_TEST_SUITE(Employees);
