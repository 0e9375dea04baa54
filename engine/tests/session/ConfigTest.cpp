/*
 * Runs the engine's settings calls against a test database and checks what is stored, what is read
 * back as joined record strings, and what a transfer copies into a second, local database. Helpers
 * in the fixture supply valid arguments, so a test changes just the value it is about. Tests of
 * bad input take a reading first, attempt the change and then compare with that reading, which
 * shows that nothing was partly written. The transfer tests fill the source, create a local target
 * with its own schema, run the transfer and query the target's columns directly.
 */
#include "SessionFixture.h"

#include "common/RecordString.h"
#include "common/Regional.h"
#include "schema/Schema.h"

namespace cafe::test {
namespace {

// Expected values go through the same RecordString::join that defines the record format, so the
// tests don't hard-code a separator. The literals are decoded as UTF-8 because some fields hold
// characters such as € and §.
QString rec(std::initializer_list<const char*> fields)
{
    QStringList list;
    for (const char* f : fields)
        list << QString::fromUtf8(f);
    return RecordString::join(list);
}

class ConfigTest : public SessionTest {
protected:
    // The defaults form a valid, active offer. An untouched std::array<Day, 8> can therefore be
    // saved as it is, and a failure points to the field a test has altered.
    struct Day {
        QString start = QStringLiteral("08:00");
        QString end = QStringLiteral("12:00");
        double rate = 1.5;
        QString file = QStringLiteral("angebot.htm");
        bool active = true;
    };
    // EveryDay, Mo ... So
    bool saveOffers(const std::array<Day, 8>& d, int level = 2)
    {
        // The engine takes the eight days as one flat argument list, five values per day in the
        // order start, end, rate, file, active. Index 0 is the every-day offer and 1 to 7 are
        // Monday to Sunday, so swapping a group here would silently test the wrong day's columns.
        return engine().setSpecialOffer(locator(), level, d[0].start, d[0].end, d[0].rate, d[0].file, d[0].active,
            d[1].start, d[1].end, d[1].rate, d[1].file, d[1].active, d[2].start, d[2].end, d[2].rate, d[2].file,
            d[2].active, d[3].start, d[3].end, d[3].rate, d[3].file, d[3].active, d[4].start, d[4].end, d[4].rate,
            d[4].file, d[4].active, d[5].start, d[5].end, d[5].rate, d[5].file, d[5].active, d[6].start, d[6].end,
            d[6].rate, d[6].file, d[6].active, d[7].start, d[7].end, d[7].rate, d[7].file, d[7].active);
    }
    // The variable parts are the shut-down time, level, rate base and shut-down option. The base
    // is a QVariant so that tests can pass text with a decimal comma, a number or no value at all.
    // The shut-down switch is fixed to on, which is why an empty time is refused through this
    // helper.
    bool saveConfig(const QString& shutDownAt, int level = 2, const QVariant& base = QStringLiteral("2,5"),
        int option = 2)
    {
        return engine().setClientConfig(locator(), level, QStringLiteral("http://cafe/hinweis"), true,
            QStringLiteral("$ € = § Min"), false, base, shutDownAt, QStringLiteral("05:00"), true, option, false);
    }
    // Returns just the locator; the handle used to create the local tables ends with this
    // function, and the transfer and the later checks each work from the locator.
    QString localDatabase()
    {
        const QString loc = freshLocator();
        Database local = Database::open(loc, Database::OpenMode::CreateIfMissing);
        engine::Schema::createLocal(local);
        return loc;
    }
};

TEST_P(ConfigTest, EmptyTablesGiveTheDefaults)
{
    // Default times read "00:00" without seconds, whereas stored times come back with them, as in
    // "08:00:00".
    const QString eightDefaults = rec({"00:00", "00:00", "0", "", "False"});
    EXPECT_EQ(engine().getSpecialOffer(locator(), 32), QStringList(8, eightDefaults));
    // The first ten fields are the client settings and the last five are the print settings, the
    // same five that getPrintManagement returns on its own below.
    EXPECT_EQ(engine().getClientConfig(locator(), 32),
        rec({"", "True", "", "1", "True", "", "01:00", "False", "1", "False", "", "0", "", "0", "False"}));
    EXPECT_EQ(engine().getPrintManagement(locator()), rec({"", "0", "", "0", "False"}));
}

TEST_P(ConfigTest, SpecialOffersPerHourOutsidePerMinuteInside)
{
    std::array<Day, 8> days;
    days[0].rate = 1.5;
    // Mixed time notations are normalised on the way through: "9:15" reads back as "09:15:00" and
    // "10:00 PM" as "22:00:00". The apostrophe in the file name must survive storage unchanged.
    days[1] = {QStringLiteral("9:15"), QStringLiteral("10:00 PM"), 1, QStringLiteral("mo'tag.htm"), false};
    days[7].rate = 0.7;
    ASSERT_TRUE(saveOffers(days));
    // The second save must replace the first row, not add another.
    ASSERT_TRUE(saveOffers(days));
    EXPECT_EQ(count(QStringLiteral("Tbl_SpecialOffers")), 1);
    // Rates are given per hour and stored per minute: 1.5 / 60 = 0.025. Reading multiplies back,
    // so 0.7, which has no exact per-minute value (0.011666...), must still appear as "0,7".
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT EveryDaySpecialOfferRate FROM Tbl_SpecialOffers")).toDouble(), 0.025);

    const QStringList read = engine().getSpecialOffer(locator(), 16);
    ASSERT_EQ(read.size(), 8);
    EXPECT_EQ(read[0], rec({"08:00:00", "12:00:00", "1,5", "angebot.htm", "True"}));
    EXPECT_EQ(read[1], rec({"09:15:00", "22:00:00", "1", "mo'tag.htm", "False"}));
    EXPECT_EQ(read[7], rec({"08:00:00", "12:00:00", "0,7", "angebot.htm", "True"}));
}

TEST_P(ConfigTest, BadOrRefusedOfferKeepsTheOldRow)
{
    std::array<Day, 8> days;
    ASSERT_TRUE(saveOffers(days));
    const QStringList before = engine().getSpecialOffer(locator(), 0);
    struct Case {
        const char* name;
        int day;
        QString start;
        double rate;
        int level;
    };
    // Each case spoils one thing, and the day index varies so that different column groups are
    // checked. The last case has valid times and rate, leaving the level as the reason for
    // refusal.
    const Case cases[] = {
        {"start is no time", 3, QStringLiteral("acht Uhr"), 1, 2},
        {"empty start", 0, QString(), 1, 2},
        {"hour 25", 7, QStringLiteral("25:00"), 1, 2},
        {"rate not a number", 2, QStringLiteral("08:00"), std::nan(""), 2},
        {"rate below nothing", 4, QStringLiteral("08:00"), -1, 2},
        {"rate past the money limit", 6, QStringLiteral("08:00"), 1000000.01, 2},
        {"level that may not set offers", 1, QStringLiteral("08:00"), 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<Day, 8> changed;
        changed[c.day].start = c.start;
        changed[c.day].rate = c.rate;
        // A second, valid change on another day would show up in the comparison if part of a
        // refused save reached the table.
        changed[5].file = QStringLiteral("neu.htm");
        EXPECT_FALSE(saveOffers(changed, c.level));
        EXPECT_EQ(engine().getSpecialOffer(locator(), 0), before);
    }
    // A failed save returns false, but reading from a database that can't be opened must raise an
    // error instead of passing off defaults as real settings. Which error number it is stays open.
    EXPECT_EQ(raisedBy([&] { engine().getSpecialOffer(QStringLiteral("/no/such/cafe.db"), 0); }) != 0, true);
}

TEST_P(ConfigTest, ClientConfigAndPrintManagementRoundTrip)
{
    ASSERT_TRUE(saveConfig(QStringLiteral("22:00")));
    // The record order differs from the argument order: the base comes before the flag that
    // precedes it in the call. The shut-down time gains seconds, while the second time, "05:00",
    // comes back as it was given.
    EXPECT_EQ(engine().getClientConfig(locator(), 32),
        rec({"http://cafe/hinweis", "True", "$ € = § Min", "2,5", "False", "22:00:00", "05:00", "True", "2", "False",
            "", "0", "", "0", "False"}));

    // Stray rows with other IDs must give way to a single row with ID 1 when the print settings
    // are saved.
    addRow(QStringLiteral("Tbl_PrintManagement"), {{QStringLiteral("ID"), 7}});
    addRow(QStringLiteral("Tbl_PrintManagement"), {{QStringLiteral("ID"), 8}});
    EXPECT_TRUE(engine().setPrintManagement(2, locator(), QStringLiteral("Farbe 1"), QStringLiteral("S/W"), 0.5, 0.1, true));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_PrintManagement WHERE ID = 1")).toLongLong(), 1);
    EXPECT_EQ(count(QStringLiteral("Tbl_PrintManagement")), 1);
    // The call takes both names and then both prices, but the record pairs each name with its
    // price.
    const QString print = rec({"Farbe 1", "0,5", "S/W", "0,1", "True"});
    EXPECT_EQ(engine().getPrintManagement(locator()), print);
    EXPECT_TRUE(engine().getClientConfig(locator(), 0).endsWith(RecordString::separator() + print));

    // Without a client row the ten client fields fall back to defaults, while the stored print
    // settings are still appended.
    db().exec(QStringLiteral("DELETE FROM Tbl_ClientConfig"));
    EXPECT_EQ(engine().getClientConfig(locator(), 0),
        rec({"", "True", "", "1", "True", "", "01:00", "False", "1", "False"}) + RecordString::separator() + print);
}

TEST_P(ConfigTest, BadOrRefusedClientConfigKeepsTheOldRow)
{
    ASSERT_TRUE(saveConfig(QStringLiteral("22:00")));
    const QString before = engine().getClientConfig(locator(), 0);
    struct Case {
        const char* name;
        QString shutDownAt;
        QVariant base;
        int level;
    };
    const Case cases[] = {
        {"shut down at no time", QStringLiteral("abends"), QStringLiteral("1"), 2},
        {"empty shut down time", QString(), QStringLiteral("1"), 2},
        {"base not a number", QStringLiteral("21:00"), QStringLiteral("eins"), 2},
        {"no base", QStringLiteral("21:00"), QVariant(), 2},
        {"level that may not set it", QStringLiteral("21:00"), QStringLiteral("1"), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(saveConfig(c.shutDownAt, c.level, c.base));
        EXPECT_EQ(engine().getClientConfig(locator(), 0), before);
    }
    // Level 0 is accepted as well as 2, and a numeric base of 3.0 reads back as "3", without a
    // decimal part. Field 3 of the record holds the base.
    EXPECT_TRUE(saveConfig(QStringLiteral("21:00"), 0, 3.0));
    EXPECT_EQ(RecordString::split(engine().getClientConfig(locator(), 0)).value(3), QStringLiteral("3"));
    EXPECT_EQ(raisedBy([&] { engine().getClientConfig(locator(), -1); }), 0);
}

TEST_P(ConfigTest, PrintManagementRefusedOrBadChangesNothing)
{
    ASSERT_TRUE(engine().setPrintManagement(0, locator(), QStringLiteral("A"), QStringLiteral("B"), 0.5, 0.1, false));
    const QString before = engine().getPrintManagement(locator());
    // Unlike the offer and client setters, which return false, this one raises: 70 for a refused
    // level and 5 for an infinite price.
    EXPECT_EQ(raisedBy([&] { engine().setPrintManagement(4, locator(), QStringLiteral("X"), QStringLiteral("Y"), 1, 1, true); }), 70);
    EXPECT_EQ(raisedBy([&] { engine().setPrintManagement(2, locator(), QStringLiteral("X"), QStringLiteral("Y"), INFINITY, 1, true); }), 5);
    EXPECT_EQ(engine().getPrintManagement(locator()), before);
}

TEST_P(ConfigTest, TransferCopiesBothTables)
{
    std::array<Day, 8> days;
    days[0].rate = 1.5;  // stored as 0.025 a minute
    days[4].file = QString();
    ASSERT_TRUE(saveOffers(days));
    // Forces a real NULL into the file column, whatever the save stored for the empty name. A
    // missing file name must not stop the copy, whereas a missing time does.
    db().exec(QStringLiteral("UPDATE Tbl_SpecialOffers SET DoSpecialOfferFile = NULL"));
    ASSERT_TRUE(saveConfig(QStringLiteral("22:00")));
    const QString target = localDatabase();

    ASSERT_TRUE(engine().TransferClientData(locator(), target));
    // Repeating the transfer must leave one row per table in the target.
    ASSERT_TRUE(engine().TransferClientData(locator(), target));

    Database local = Database::open(target);
    const ResultTable offers = local.query(QStringLiteral("SELECT * FROM Tbl_SpecialOffers"));
    ASSERT_EQ(offers.rowCount(), 1);
    EXPECT_EQ(offers.value(0, QStringLiteral("SystemDate")).toDateTime(), fixedNow());
    EXPECT_DOUBLE_EQ(offers.value(0, QStringLiteral("EveryDaySpecialOfferRate")).toDouble(), 0.025);
    EXPECT_EQ(offers.value(0, QStringLiteral("MoSpecialOfferStart")).toTime(), QTime(8, 0));
    EXPECT_EQ(offers.value(0, QStringLiteral("DoSpecialOfferFile")).toString(), QString());
    EXPECT_TRUE(offers.value(0, QStringLiteral("SaSpecialOfferActive")).toBool());
    const ResultTable config = local.query(QStringLiteral("SELECT * FROM Tbl_ClientConfig"));
    ASSERT_EQ(config.rowCount(), 1);
    EXPECT_EQ(config.value(0, QStringLiteral("ShutDownAt")).toTime(), QTime(22, 0));
    EXPECT_EQ(config.value(0, QStringLiteral("ShutDownOption")).toLongLong(), 2);
    EXPECT_DOUBLE_EQ(config.value(0, QStringLiteral("RateDisplayBase")).toDouble(), 2.5);
}

// The counter stores no time while the shut-down is off; the workstation still gets every other setting.
TEST_P(ConfigTest, TransferCarriesSettingsSavedWithoutAShutDownTime)
{
    // With the shut-down switch off, empty times are accepted and ShutDownAt is stored as NULL.
    // The same empty time is refused while the switch is on.
    ASSERT_TRUE(engine().setClientConfig(locator(), 2, QStringLiteral("http://cafe/hinweis"), true,
        QStringLiteral("$ € = § Min"), false, QStringLiteral("2,5"), QString(), QString(), false, 1, true));
    ASSERT_TRUE(db().scalar(QStringLiteral("SELECT ShutDownAt FROM Tbl_ClientConfig")).isNull());
    const QString target = localDatabase();

    ASSERT_TRUE(engine().TransferClientData(locator(), target));
    Database local = Database::open(target);
    const ResultTable config = local.query(QStringLiteral("SELECT * FROM Tbl_ClientConfig"));
    ASSERT_EQ(config.rowCount(), 1);
    EXPECT_TRUE(config.value(0, QStringLiteral("ShutDownAt")).isNull());
    EXPECT_FALSE(config.value(0, QStringLiteral("ShutDownActivate")).toBool());
    EXPECT_EQ(config.value(0, QStringLiteral("DisclaimerPage")).toString(), QStringLiteral("http://cafe/hinweis"));
    EXPECT_TRUE(config.value(0, QStringLiteral("BookCallsOnly")).toBool());
}

TEST_P(ConfigTest, TransferFromEmptyTablesGivesDefaultsAndNoConfig)
{
    const QString target = localDatabase();
    {
        // The old row must disappear, since the source has no client settings to replace it with.
        // The inner scope ends this handle before the transfer works on the same database.
        Database local = Database::open(target);
        local.exec(QStringLiteral("INSERT INTO Tbl_ClientConfig (DisclaimerPage) VALUES (?)"), {QStringLiteral("alt")});
    }
    ASSERT_TRUE(engine().TransferClientData(locator(), target));
    Database local = Database::open(target);
    EXPECT_EQ(local.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ClientConfig")).toLongLong(), 0);
    const ResultTable offers = local.query(QStringLiteral("SELECT * FROM Tbl_SpecialOffers"));
    ASSERT_EQ(offers.rowCount(), 1);
    // The source has no offer row, so this date must be set by the transfer itself.
    EXPECT_EQ(offers.value(0, QStringLiteral("SystemDate")).toDateTime(), fixedNow());
    for (const char* day : {"EveryDay", "Mo", "So"}) {
        const QString d = QString::fromLatin1(day);
        EXPECT_EQ(offers.value(0, d + QStringLiteral("SpecialOfferStart")).toTime(), QTime(0, 0));
        EXPECT_EQ(offers.value(0, d + QStringLiteral("SpecialOfferEnd")).toTime(), QTime(0, 0));
        EXPECT_EQ(offers.value(0, d + QStringLiteral("SpecialOfferRate")).toDouble(), 0.0);
        EXPECT_EQ(offers.value(0, d + QStringLiteral("SpecialOfferFile")).toString(), QString());
        EXPECT_FALSE(offers.value(0, d + QStringLiteral("SpecialOfferActive")).toBool());
    }
}

TEST_P(ConfigTest, FailedTransferLeavesTheWorkstationAsItWas)
{
    std::array<Day, 8> days;
    ASSERT_TRUE(saveOffers(days));
    ASSERT_TRUE(saveConfig(QStringLiteral("22:00")));
    const QString target = localDatabase();
    ASSERT_TRUE(engine().TransferClientData(locator(), target));

    // A source whose offer row misses a time cannot be copied.
    db().exec(QStringLiteral("UPDATE Tbl_SpecialOffers SET MiSpecialOfferStart = NULL, EveryDaySpecialOfferFile = ?"),
        {QStringLiteral("neu.htm")});
    db().exec(QStringLiteral("DELETE FROM Tbl_ClientConfig"));
    EXPECT_FALSE(engine().TransferClientData(locator(), target));
    Database local = Database::open(target);
    EXPECT_EQ(local.scalar(QStringLiteral("SELECT EveryDaySpecialOfferFile FROM Tbl_SpecialOffers")).toString(),
        QStringLiteral("angebot.htm"));
    EXPECT_EQ(local.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ClientConfig")).toLongLong(), 1);

    // The unreachable target is written in the form each database kind expects. The counts
    // afterwards show the source untouched: one offer row, and no client row because it was
    // deleted above.
    const QString missing = isPostgreSQL() ? QStringLiteral("host=127.0.0.1 port=1 dbname=none")
                                           : QStringLiteral("/no/such/Local.mdb");
    EXPECT_FALSE(engine().TransferClientData(locator(), missing));
    EXPECT_EQ(count(QStringLiteral("Tbl_SpecialOffers")), 1);
    EXPECT_EQ(count(QStringLiteral("Tbl_ClientConfig")), 0);
}

CAFE_ENGINE_TEST_SUITE(ConfigTest);

} // namespace
} // namespace cafe::test
