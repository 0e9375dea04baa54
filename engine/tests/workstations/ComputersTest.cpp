/*
 * Covers the workstation data the engine keeps: computers, the programs assigned to them and the
 * advertising pages of the screen saver. Most tests create rows, read them back as records and
 * compare the fields by position; the ID in the first field then selects the row for an update or
 * deletion. Creating checks for a taken name, while updates and deletions of unknown rows pass
 * silently. The last tests run through tables of calls to fix the order of permission check and
 * database access, which differs between writes and reads.
 */
#include "WorkstationsFixture.h"

namespace cafe::test {
namespace {

class Computers : public WorkstationsTest {
protected:
    // Takes one field out of each record, by default the name at position 1 after the ID. A record
    // that is too short gives an empty string and not a crash.
    QStringList names(const QStringList& records, int field = 1)
    {
        QStringList out;
        for (const QString& r : records)
            out << fields(r).value(field);
        return out;
    }
};

TEST_P(Computers, ListsByNameWithoutRegardToCaseWithFullRecords)
{
    EXPECT_TRUE(engine().GetComputers(locator(), 0).isEmpty());
    EXPECT_EQ(engine().countComputers(locator()), 0);
    EXPECT_EQ(engine().countAllComputers(locator()), 0);

    computer("pc02");
    const qint64 pc01 = computer("PC01", false);
    // Leaves the hardware columns NULL or unset to show that they come back as empty fields.
    const qint64 bar = insertRow("Tbl_Computer", {{"ComputerName", "Bar"}, {"Processor", QVariant()},
        {"Enabled", true}});

    // The rows were added as pc02, PC01, Bar, so the expected order can only come from sorting by
    // name. A record has eight fields: ID, name, four hardware texts, the enabled switch and the
    // out-of-order mark.
    const QStringList all = engine().GetComputers(locator(), 16);
    EXPECT_EQ(names(all), (QStringList{"Bar", "PC01", "pc02"}));
    EXPECT_EQ(all[0], record({QString::number(bar), "Bar", "", "", "", "", "True", "False"}));
    EXPECT_EQ(all[1], record({QString::number(pc01), "PC01", "P4", "3 GHz", "1 GB", "80 GB", "False", "False"}));
    // The first count leaves out the disabled PC01, the second includes it.
    EXPECT_EQ(engine().countComputers(locator()), 2);
    EXPECT_EQ(engine().countAllComputers(locator()), 3);

    EXPECT_EQ(engine().getComputerByID(locator(), 0, int(pc01)), QStringList{all[1]});
    EXPECT_TRUE(engine().getComputerByID(locator(), 0, 9999).isEmpty());
}

// The list shows the staff's switch and, after it, whether the workstation says by any of its words that it is out
// of order; such a computer does not count among those that take customers.
TEST_P(Computers, AComputerOutOfOrderIsListedSoBesideItsSwitchAndNotCounted)
{
    const qint64 pc = computer("PC01");
    computer("PC02");
    // Keeps only the last two fields, the switch and the mark, and reads them anew at each call.
    const auto listed = [&] { return fields(engine().getComputerByID(locator(), 0, int(pc)).value(0)).mid(6); };
    // Either source alone is enough to take the computer out of the count, from 2 to 1. Each round
    // ends by putting it back in order, so the second source starts from a clean state.
    for (const OutOfOrderBy by : {OutOfOrderBy::Client, OutOfOrderBy::Seat}) {
        engine().setComputerInOrder(locator(), "PC01", false, by);
        EXPECT_EQ(listed(), (QStringList{"True", "True"}));
        EXPECT_EQ(engine().countComputers(locator()), 1);
        engine().setComputerInOrder(locator(), "PC01", true, by);
        EXPECT_EQ(listed(), (QStringList{"True", "False"}));
        EXPECT_EQ(engine().countComputers(locator()), 2);
    }
}

TEST_P(Computers, SearchesByTheBeginningOfTheNameForEveryLevel)
{
    computer("pc02");
    computer("PC01");
    computer("Bar");
    // The search ignores letter case and returns shorter records than GetComputers, six fields
    // without the switch and the mark.
    const QStringList found = engine().getComputersByComputerName(locator(), "pc");
    EXPECT_EQ(names(found), (QStringList{"PC01", "pc02"}));
    EXPECT_EQ(fields(found[0]).size(), 6);
    // An empty beginning matches all computers. An underscore stands for any one character, as in
    // SQL LIKE, so "_C0" finds both PC01 and pc02; names are not matched literally.
    EXPECT_EQ(names(engine().getComputersByComputerName(locator(), "")).size(), 3);
    EXPECT_EQ(names(engine().getComputersByComputerName(locator(), "_C0")), (QStringList{"PC01", "pc02"}));
    EXPECT_TRUE(engine().getComputersByComputerName(locator(), "x").isEmpty());
}

TEST_P(Computers, CreatesOnlyAnUnknownNameAndKeepsQuotes)
{
    engine().createComputerAs(4, locator(), "PC01", "P4", "3 GHz", "1 GB", "80 GB", true);
    QString text;
    // "pc01" counts as the same name as "PC01" and raises 110. The message is compared letter for
    // letter.
    EXPECT_EQ(raisedBy([&] { engine().createComputerAs(0, locator(), "pc01", "", "", "", "", false); }, &text), 110);
    EXPECT_EQ(text, "Computer konnte nicht erstellt oder geändert werden. Ein Computer mit diesem Netzwerknamen "
                    "exisiert schon in der Datenbank.");
    EXPECT_EQ(count("Tbl_Computer"), 1);

    engine().createComputerAs(0, locator(), "Bob's PC", "it's fast", "", "", "", false);
    const QStringList found = engine().getComputersByComputerName(locator(), "Bob's");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(fields(found[0]).mid(1, 2), (QStringList{"Bob's PC", "it's fast"}));
    // Bob's PC sorts before PC01, so the last record is PC01, which was created with the switch
    // on.
    EXPECT_EQ(fields(engine().GetComputers(locator(), 0).last()).value(6), "True");
}

TEST_P(Computers, UpdateChecksNoUniquenessAndWritesEveryColumn)
{
    const qint64 a = computer("PC01");
    computer("PC02");
    // Renaming PC01 to a name already in use is accepted, so two computers called PC02 exist
    // afterwards. Code that looks a computer up by name must expect more than one row.
    engine().updateComputerAs(8, locator(), int(a), "PC02", "i7", "4 GHz", "16 GB", "1 TB", false);
    EXPECT_EQ(engine().getComputerByID(locator(), 0, int(a)),
        QStringList{record({QString::number(a), "PC02", "i7", "4 GHz", "16 GB", "1 TB", "False", "False"})});
    EXPECT_EQ(engine().getComputersByComputerName(locator(), "PC02").size(), 2);
    // An ID that does not exist raises nothing, so callers do not learn that no row was changed.
    EXPECT_EQ(raisedBy([&] { engine().updateComputerAs(0, locator(), 9999, "X", "", "", "", "", true); }), 0);
}

TEST_P(Computers, DeletingAComputerLeavesItsPrograms)
{
    const qint64 pc = computer("PC01");
    engine().createApplicationAs(0, locator(), "Word", "winword.exe", int(pc));
    // Only the computer's own row goes. Its program can still be read by the old computer ID, and
    // deleting the computer a second time raises nothing.
    engine().deleteComputerAs(4, locator(), int(pc));
    EXPECT_EQ(count("Tbl_Computer"), 0);
    EXPECT_EQ(engine().getApplications(locator(), 0, int(pc)).size(), 1);
    EXPECT_EQ(raisedBy([&] { engine().deleteComputerAs(0, locator(), int(pc)); }), 0);
}

TEST_P(Computers, ProgramNamesAreUniquePerComputer)
{
    const qint64 pc1 = computer("PC01");
    const qint64 pc2 = computer("PC02");
    engine().createApplicationAs(0, locator(), "Word", "winword.exe", int(pc1));
    engine().createApplicationAs(0, locator(), "Bob's Tool", "bob.exe", int(pc1));
    QString text;
    // The name is compared without regard to case, but only among the programs of the same
    // computer: "WORD" is refused on the first, while "Word" is accepted on the second further
    // down.
    EXPECT_EQ(raisedBy([&] { engine().createApplicationAs(0, locator(), "WORD", "w.exe", int(pc1)); }, &text), 81);
    EXPECT_EQ(text, "Applikation konnte niht erstellt werden. Eine Applikation mit demselben Namen ist diesem "
                    "Computer bereits zugewiesen.");
    EXPECT_EQ(raisedBy([&] { engine().createApplicationAs(0, locator(), "Bob's Tool", "b.exe", int(pc1)); }), 81);
    engine().createApplicationAs(0, locator(), "Word", "winword.exe", int(pc2));

    const QStringList programs = engine().getApplications(locator(), 16, int(pc1));
    ASSERT_EQ(programs.size(), 2);
    // Ordered by name, so Bob's Tool comes first although it was created second. The fields are
    // program ID, computer ID, name and file.
    EXPECT_EQ(fields(programs[0]).mid(1), (QStringList{QString::number(pc1), "Bob's Tool", "bob.exe"}));
    const int word = fields(programs[1]).first().toInt();
    EXPECT_EQ(engine().getApplication(locator(), 0, word, int(pc1)), QStringList{programs[1]});
    // Both IDs must fit. The program's own ID with another computer finds nothing.
    EXPECT_TRUE(engine().getApplication(locator(), 0, word, int(pc2)).isEmpty());

    // The computer only selects the row; a wrong one changes nothing.
    engine().updateApplicationAs(8, locator(), word, int(pc2), "Excel", "excel.exe");
    EXPECT_EQ(engine().getApplication(locator(), 0, word, int(pc1)), QStringList{programs[1]});
    engine().updateApplicationAs(8, locator(), word, int(pc1), "Excel", "excel.exe");
    EXPECT_EQ(fields(engine().getApplication(locator(), 0, word, int(pc1)).value(0)).mid(2),
        (QStringList{"Excel", "excel.exe"}));
    // As with the update, the wrong computer deletes nothing and raises nothing; the count drops
    // only with the right one.
    engine().deleteApplicationAs(4, locator(), word, int(pc2));
    EXPECT_EQ(engine().getApplications(locator(), 0, int(pc1)).size(), 2);
    engine().deleteApplicationAs(4, locator(), word, int(pc1));
    EXPECT_EQ(engine().getApplications(locator(), 0, int(pc1)).size(), 1);
}

TEST_P(Computers, AdvertisingPages)
{
    engine().createScreenSaverSite(2, locator(), "http://b.example/it's", 30, 60, false);
    engine().createScreenSaverSite(0, locator(), "http://a.example", 10, 20, true);
    QString text;
    // Letter case is ignored for the whole address, so this counts as the page already stored and
    // raises 111.
    EXPECT_EQ(raisedBy([&] { engine().createScreenSaverSite(0, locator(), "HTTP://B.example/it's", 1, 1, true); },
                  &text),
        111);
    EXPECT_EQ(text, "Screensaver Seite konnte nicht erstellt werden. Eine Screensaver Seite mit derselben URL "
                    "existiert schon in der Datenbank.");

    QStringList pages = engine().getScreenSaverSites(locator(), 2);
    ASSERT_EQ(pages.size(), 2);
    // Pages are ordered by address, which puts the b page second although it was created first.
    // Its ID is taken from here for the calls that follow.
    EXPECT_EQ(fields(pages[1]).mid(1), (QStringList{"http://b.example/it's", "30", "60", "False"}));
    const int b = fields(pages[1]).first().toInt();
    EXPECT_EQ(engine().getScreenSaverSiteByID(locator(), 0, b), QStringList{pages[1]});
    EXPECT_TRUE(engine().getScreenSaverSiteByID(locator(), 0, 9999).isEmpty());

    engine().updateScreenSaverSiteAs(2, locator(), b, "http://c.example", 5, 6, true);
    EXPECT_EQ(fields(engine().getScreenSaverSiteByID(locator(), 0, b).value(0)).mid(1),
        (QStringList{"http://c.example", "5", "6", "True"}));

    // The switch acts on all pages at once. After the update above both are on, so turning them
    // off comes first; starting with on would change nothing.
    for (bool on : {false, true}) {
        engine().enableScreenSaverFunction(0, locator(), on);
        for (const QString& page : engine().getScreenSaverSites(locator(), 0))
            EXPECT_EQ(fields(page).last(), on ? "True" : "False");
    }
    engine().deleteScreenSaverSiteAs(2, locator(), b);
    EXPECT_EQ(engine().getScreenSaverSites(locator(), 0).size(), 1);
}

// A new computer, program, advertising page or prefix under its editor's key: saving again after a lost answer
// stores nothing more and is no taken name; the new row's ID is stored with the key.
TEST_P(Computers, AKeyedCreateIsStoredOnce)
{
    // The program case needs an existing computer. It is created before the loop so that it is
    // already part of the first count.
    const int pc = int(computer("PC01"));
    const struct {
        const char* table;
        std::function<void(const QString&)> create;
    } cases[] = {
        {"Tbl_Computer", [&](const QString& k) { engine().createComputerAs(0, locator(), "PC02", "", "", "", "", true, k); }},
        {"Tbl_Application", [&](const QString& k) { engine().createApplicationAs(0, locator(), "Word", "w.exe", pc, k); }},
        {"Tbl_ScreenSaverSites",
            [&](const QString& k) { engine().createScreenSaverSite(0, locator(), "http://a.example", 10, 20, true, k); }},
        {"Tbl_IPPhone", [&](const QString& k) { engine().createPhoneNumberAs(0, locator(), "49", "0,15", "0,1", "D", k); }},
    };
    for (const auto& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        const QString key = QStringLiteral("key-") + table;
        // Counted before the case runs, since Tbl_Computer already holds a row. Two calls with the
        // same key may add only one.
        const qint64 before = count(table);
        for (int i = 0; i < 2; ++i)
            c.create(key);
        EXPECT_EQ(count(table), before + 1) << c.table;
        // The new row has the highest ID in its table, so the ID remembered for the key must equal
        // it.
        EXPECT_EQ(engine().getStoredWrite(locator(), key), db().scalar("SELECT MAX(ID) FROM " + table).toInt())
            << c.table;
        // The same data under a different key is not a repeated save but a second attempt at a
        // taken name, so it must raise.
        EXPECT_NE(raisedBy([&] { c.create(QStringLiteral("other-key")); }), 0) << c.table << ": another editor's";
    }
}

TEST_P(Computers, WritesAskBeforeTheyOpenTheDatabase)
{
    struct Case {
        const char* name;
        int level;
        std::function<void(KolmDataEngine::clsDataAccess&, const QString&, int)> call;
    };
    // Each entry pairs a write with a level it must refuse. The limits differ: creating and
    // deleting a computer pass at 4 and are refused at 8, an update passes at 8 and is refused at
    // 16, and the screen saver calls pass at 2 and are refused at 4.
    const std::vector<Case> refused = {
        {"createComputerAs", 8, [](auto& e, auto& d, int l) { e.createComputerAs(l, d, "X", "", "", "", "", true); }},
        {"updateComputerAs", 16, [](auto& e, auto& d, int l) { e.updateComputerAs(l, d, 1, "X", "", "", "", "", true); }},
        {"deleteComputerAs", 8, [](auto& e, auto& d, int l) { e.deleteComputerAs(l, d, 1); }},
        {"createApplicationAs", 8, [](auto& e, auto& d, int l) { e.createApplicationAs(l, d, "A", "a", 1); }},
        {"updateApplicationAs", 16, [](auto& e, auto& d, int l) { e.updateApplicationAs(l, d, 1, 1, "A", "a"); }},
        {"deleteApplicationAs", 8, [](auto& e, auto& d, int l) { e.deleteApplicationAs(l, d, 1, 1); }},
        {"createScreenSaverSite", 4, [](auto& e, auto& d, int l) { e.createScreenSaverSite(l, d, "u", 1, 1, true); }},
        {"updateScreenSaverSiteAs", 4, [](auto& e, auto& d, int l) { e.updateScreenSaverSiteAs(l, d, 1, "u", 1, 1, true); }},
        {"deleteScreenSaverSiteAs", 4, [](auto& e, auto& d, int l) { e.deleteScreenSaverSiteAs(l, d, 1); }},
        {"enableScreenSaverFunction", 4, [](auto& e, auto& d, int l) { e.enableScreenSaverFunction(l, d, true); }},
    };
    computer("PC01");
    for (const Case& c : refused) {
        // Denied must come for the unreachable database too, which is only possible if the level
        // is checked before opening. The third call, at level 0, shows that Denied comes from the
        // level and not from the path.
        EXPECT_EQ(raisedBy([&] { c.call(engine(), locator(), c.level); }), Denied) << c.name;
        EXPECT_EQ(raisedBy([&] { c.call(engine(), unreachable(), c.level); }), Denied) << c.name;
        EXPECT_NE(raisedBy([&] { c.call(engine(), unreachable(), 0); }), Denied) << c.name;
    }
    // The refused creations and deletions have left the one computer alone.
    EXPECT_EQ(count("Tbl_Computer"), 1);
}

TEST_P(Computers, ReadsOpenTheDatabaseBeforeTheyAsk)
{
    const std::vector<std::pair<const char*, std::function<void(const QString&, int)>>> reads = {
        {"GetComputers", [&](auto& d, int l) { engine().GetComputers(d, l); }},
        {"getComputerByID", [&](auto& d, int l) { engine().getComputerByID(d, l, 1); }},
        {"getApplications", [&](auto& d, int l) { engine().getApplications(d, l, 1); }},
        {"getApplication", [&](auto& d, int l) { engine().getApplication(d, l, 1, 1); }},
        {"getScreenSaverSites", [&](auto& d, int l) { engine().getScreenSaverSites(d, l); }},
        {"getScreenSaverSiteByID", [&](auto& d, int l) { engine().getScreenSaverSiteByID(d, l, 1); }},
    };
    for (const auto& [name, read] : reads) {
        // Reading advertising pages is refused at 4 already. The other reads still accept 16, as
        // used above for the lists, so they need 32 to be refused.
        const int refusedLevel = QString(name).contains("ScreenSaver") ? 4 : 32;
        EXPECT_EQ(raisedBy([&] { read(locator(), refusedLevel); }), Denied) << name;
        // The level would be refused, yet the failure to open the database comes first and gives a
        // different error. The check against 0 rules out that the read simply returned an empty
        // list.
        const int failure = raisedBy([&] { read(unreachable(), refusedLevel); });
        EXPECT_NE(failure, Denied) << name;
        EXPECT_NE(failure, 0) << name;
    }
    QString text;
    // The counts take no level. A database that cannot be opened reaches the caller as 42 with a
    // text about counting, not as the error of the failed opening.
    EXPECT_EQ(raisedBy([&] { engine().countComputers(unreachable()); }, &text), 42);
    EXPECT_EQ(text, "Accountzählung fehlgeschlagen");
    EXPECT_EQ(raisedBy([&] { engine().countAllComputers(unreachable()); }), 42);
}

CAFE_ENGINE_TEST_SUITE(Computers);

} // namespace
} // namespace cafe::test
