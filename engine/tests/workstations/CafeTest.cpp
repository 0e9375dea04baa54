/*
 * Checks how the engine reads and stores the data of a cafe: its place in the network, its
 * languages, its general information and its report programs. Saves go through the engine and are
 * read back as records, which the tests split into fields. Both kinds of saved data are replaced
 * as a whole, so a trigger that rejects inserts is used to show that a failed save leaves the
 * former data in place. Unreachable databases and refused levels show which error comes first and
 * that output arguments keep their values.
 */
#include "WorkstationsFixture.h"

#include "schema/Translations.h"

namespace cafe::test {
namespace {

class Cafe : public WorkstationsTest {
protected:
    // Only level, name and street vary; the other values are fixed. The call takes country, city,
    // postcode, street, while the stored record lists street, postcode, city, country, so the
    // expected lists below are in another order than these arguments.
    void saveInformation(int level, const QString& name, const QString& street = "Hauptstr. 1")
    {
        engine().createGeneralInformationAs(level, locator(), name, "Owner's Name", "08:00", "22:00", "DE", "Köln",
            "50667", street, "0221 1", "0221 2", "cafe@example.org", "www.example.org");
    }

    // Makes every insert into the table fail, as a table that cannot be written would.
    void refuseInserts(const QString& table)
    {
        // PostgreSQL needs a separate function for a trigger, SQLite takes the body inline. Only
        // inserts are rejected, so a save that deletes first gets past the deletion and then
        // fails, which is the moment the tests want. The fixed name "refuse" allows one call per
        // database.
        if (isPostgreSQL()) {
            db().exec("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                      "$$ BEGIN RAISE EXCEPTION 'refused'; END $$");
            db().exec("CREATE TRIGGER refuse BEFORE INSERT ON " + table + " FOR EACH ROW EXECUTE FUNCTION refuse()");
        } else {
            db().exec("CREATE TRIGGER refuse BEFORE INSERT ON " + table + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
    }
};

TEST_P(Cafe, NetworkInfoGivesTheLocalCafe)
{
    QString id = "before";
    QString name = "before";
    EXPECT_EQ(engine().getCafeNetworkInfo(locator(), id, name), "");
    EXPECT_EQ(id, QString::number(cafeId));
    EXPECT_EQ(name, cafeLongName());

    // A NULL name leaves the caller's variable as it was, while the ID is still filled in. Both
    // are reset to "before" first so this can be seen.
    db().exec("UPDATE Tbl_NetworkCafes SET CafeLongName = NULL");
    id = name = "before";
    engine().getCafeNetworkInfo(locator(), id, name);
    EXPECT_EQ(id, QString::number(cafeId));
    EXPECT_EQ(name, "before");

    // When no cafe is marked as local, both outputs are overwritten with "N/A" and nothing is
    // raised.
    db().exec("UPDATE Tbl_NetworkCafes SET IsLocal = ?", {false});
    engine().getCafeNetworkInfo(locator(), id, name);
    EXPECT_EQ(id, "N/A");
    EXPECT_EQ(name, "N/A");
}

TEST_P(Cafe, NetworkInfoRaisesWhenTheDatabaseCannotBeOpened)
{
    // Otherwise a new account would be created with the root cafe "N/A".
    QString id = "before";
    QString name = "before";
    EXPECT_NE(raisedBy([&] { engine().getCafeNetworkInfo(unreachable(), id, name); }), 0);
    EXPECT_EQ(id, "before");
    EXPECT_EQ(name, "before");
}

TEST_P(Cafe, NetworkCafesAreTheActiveOnes)
{
    // One active and one inactive cafe join the local one that the fixture provides with ID 1.
    // Only 1 and 2 may be returned.
    addRow("Tbl_NetworkCafes", {{"CafeID", "2"}, {"CafeLongName", "Zweigstelle"}, {"Active", true},
        {"IsLocal", false}, {"IPAddress", "127.0.0.2"}, {"Port", 8201}});
    addRow("Tbl_NetworkCafes", {{"CafeID", "3"}, {"CafeLongName", "Alt"}, {"Active", false}, {"IsLocal", false}});
    ResultTable cafes;
    engine().getNetworkCafes(locator(), cafes);
    EXPECT_EQ(cafes.columnNames(), (QStringList{"CafeID", "CafeLongName", "Active", "IsLocal", "IPAddress", "Port"}));
    QStringList ids;
    for (int row = 0; row < cafes.rowCount(); ++row)
        ids << cafes.value(row, "CafeID").toString();
    // Sorted here because the test makes no demand on the order of the rows.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"1", "2"}));

    // A failed read must leave the caller's table alone, so the old column is still there
    // afterwards.
    ResultTable kept(QStringList{"Old"}, {{1}});
    EXPECT_NE(raisedBy([&] { engine().getNetworkCafes(unreachable(), kept); }), 0);
    EXPECT_EQ(kept.columnNames(), QStringList{"Old"});
}

TEST_P(Cafe, LanguagesAndTheirTexts)
{
    EXPECT_EQ(engine().getAvailableLanguages(locator()),
        (QStringList{engine::germanLanguage(), engine::englishLanguage()}));
    // The upper-case name shows that letter case is ignored. There must be one record of three
    // fields for every client translation; an unknown language gives an empty list and no error.
    const QStringList german = engine().getLanguage(locator(), engine::germanLanguage().toUpper());
    EXPECT_EQ(german.size(), qsizetype(engine::clientTranslations().size()));
    EXPECT_EQ(fields(german.value(0)).size(), 3);
    EXPECT_TRUE(engine().getLanguage(locator(), "").isEmpty());
    EXPECT_TRUE(engine().getLanguage(locator(), "Klingon's").isEmpty());

    // The list of languages comes from the rows of this table, so it is empty without them.
    db().exec("DELETE FROM Tbl_Translations");
    EXPECT_TRUE(engine().getAvailableLanguages(locator()).isEmpty());
}

TEST_P(Cafe, InformationIsReplacedWithANewIdAtEverySave)
{
    EXPECT_TRUE(engine().getCafeInformation(locator(), 0).isEmpty());
    saveInformation(2, "Erstes Cafe");
    saveInformation(0, "Bob's Cafe", "Ring 5");
    const QStringList info = engine().getCafeInformation(locator(), 2);
    ASSERT_EQ(info.size(), 1);
    const QStringList f = fields(info[0]);
    EXPECT_EQ(f.size(), 17);
    EXPECT_EQ(f.mid(1), (QStringList{"Bob's Cafe", "Owner's Name", "08:00", "22:00", "Ring 5", "50667", "Köln", "DE",
                            "0221 1", "0221 2", "cafe@example.org", "www.example.org", "", "", "", ""}));
    // The single row is deleted and inserted anew, not updated: its ID must grow although the
    // count stays at 1. An ID used again after the deletion would fail the comparison.
    const qint64 firstId = db().scalar("SELECT MAX(ID) FROM Tbl_CafeInformation").toLongLong();
    saveInformation(0, "Drittes Cafe");
    EXPECT_GT(fields(engine().getCafeInformation(locator(), 0).value(0)).first().toLongLong(), firstId);
    EXPECT_EQ(count("Tbl_CafeInformation"), 1);
}

TEST_P(Cafe, AFailedSaveKeepsTheOldInformation)
{
    saveInformation(0, "Altes Cafe");
    refuseInserts("Tbl_CafeInformation");
    // The rejected insert must also undo the removal of the old row, otherwise the cafe would be
    // left without any information.
    EXPECT_NE(raisedBy([&] { saveInformation(0, "Neues Cafe"); }), 0);
    EXPECT_EQ(fields(engine().getCafeInformation(locator(), 0).value(0)).value(1), "Altes Cafe");
}

TEST_P(Cafe, ReportProgramsAreReplacedInTheListsOrder)
{
    // Two orders are at work. The programs are stored in the order given, so z: gets the lower ID,
    // but they are returned by name, so c: comes first. Each path fills both fields after the ID.
    engine().createReportingPackagesAs(0, locator(), {"z:\\reports\\umsatz.exe", "c:\\Bob's\\report.exe"});
    const QStringList packages = engine().getReportingPackages(locator(), 0);
    ASSERT_EQ(packages.size(), 2);
    EXPECT_EQ(fields(packages[0]).mid(1), (QStringList{"c:\\Bob's\\report.exe", "c:\\Bob's\\report.exe"}));
    EXPECT_EQ(fields(packages[1]).mid(1), (QStringList{"z:\\reports\\umsatz.exe", "z:\\reports\\umsatz.exe"}));
    EXPECT_LT(fields(packages[1]).first().toInt(), fields(packages[0]).first().toInt());

    refuseInserts("Tbl_ReportingPackages");
    EXPECT_NE(raisedBy([&] { engine().createReportingPackagesAs(0, locator(), {"neu.exe"}); }), 0);
    EXPECT_EQ(engine().getReportingPackages(locator(), 0).size(), 2);

    // An empty list clears the table. This works although the trigger is still active, because
    // nothing is inserted.
    engine().createReportingPackagesAs(0, locator(), {});
    EXPECT_TRUE(engine().getReportingPackages(locator(), 0).isEmpty());
}

TEST_P(Cafe, Permissions)
{
    EXPECT_EQ(raisedBy([&] { engine().getCafeInformation(locator(), 4); }), Denied);
    EXPECT_EQ(raisedBy([&] { engine().getReportingPackages(locator(), 2); }), Denied);
    // Reading opens the database before it checks the level, so an unreachable one gives another
    // error than Denied. The writes below check the level first and give Denied for both paths.
    EXPECT_NE(raisedBy([&] { engine().getReportingPackages(unreachable(), 2); }), Denied);
    for (const QString& path : {locator(), unreachable()}) {
        EXPECT_EQ(raisedBy([&] {
            engine().createGeneralInformationAs(4, path, "x", "", "", "", "", "", "", "", "", "", "", "");
        }),
            Denied);
        EXPECT_EQ(raisedBy([&] { engine().createReportingPackagesAs(2, path, {"x.exe"}); }), Denied);
    }
    // None of the refused saves may have left a row.
    EXPECT_EQ(count("Tbl_CafeInformation") + count("Tbl_ReportingPackages"), 0);
}

CAFE_ENGINE_TEST_SUITE(Cafe);

} // namespace
} // namespace cafe::test
