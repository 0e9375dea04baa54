/*
 * Checks the phone price list: which price a dialled number gets, how the list is shown and
 * searched, and how entries are created, changed and deleted. A number is priced by the longest
 * stored prefix it begins with, and an entry without a prefix catches the rest. Tariffs are seeded
 * directly or created through the engine, then read back as records, as a table or as a price.
 * Prices are numbers in the lookup but text with a decimal comma in the records and in the create
 * and update calls.
 */
#include "WorkstationsFixture.h"

namespace cafe::test {
namespace {

class Phone : public WorkstationsTest {
protected:
    // The prefixes nest: a number beginning with 491 matches both, so only the length of the match
    // can decide between the two prices.
    void germanTariffs()
    {
        prefix("49", 0.10, 0.05, "Deutschland");
        prefix("491", 0.20, 0.12, "Mobil");
    }
};

TEST_P(Phone, PricesANumberByItsLongestPrefix)
{
    germanTariffs();
    prefix("33", 0.30, 0.25, QVariant());
    prefix("A1", 0.40, 0.35, "Letters");
    // For example 4917612345 begins with 49 and 491 and costs 0.20, while 4930123 begins only with
    // 49 and costs 0.10.
    struct Case {
        const char* number;
        double price;
        double providerPrice;
        const char* destination;
    };
    // -1 and "unchanged" mark the values the caller passed in.
    const Case cases[] = {
        {"4917612345", 0.20, 0.12, "Mobil"},
        {"4930123", 0.10, 0.05, "Deutschland"},
        {"004930", 0, -1, "unchanged"},
        {"3312", 0.30, 0.25, "N/A"},
        {"49", 0.10, 0.05, "Deutschland"},
        {"4", 0, -1, "unchanged"},
        {"", 0, -1, "unchanged"},
        {"A123", 0.40, 0.35, "Letters"},
        {"a123", 0, -1, "unchanged"},
        {" 49", 0, -1, "unchanged"},
    };
    // The match starts at the first character and takes it literally: 004930 and " 49" find
    // nothing because neither zeros nor blanks are stripped, and a123 does not match A1. A number
    // may equal its prefix, as 49 does, but 4 is shorter than any stored one. A tariff without a
    // description gives "N/A".
    for (const Case& c : cases) {
        // Set anew for each case, because a lookup without a match returns 0 and leaves both as
        // they were; a value from the case before would hide that.
        double provider = -1;
        QString destination = "unchanged";
        EXPECT_DOUBLE_EQ(engine().getPriceForPhonePrefix(locator(), c.number, provider, destination), c.price)
            << c.number;
        EXPECT_DOUBLE_EQ(provider, c.providerPrice) << c.number;
        EXPECT_EQ(destination, c.destination) << c.number;
    }
}

TEST_P(Phone, AnEmptyOrMissingPrefixIsTheLastResort)
{
    // An empty prefix and a null one must act alike.
    for (const QVariant& catchAll : {QVariant(QString("")), QVariant()}) {
        db().exec("DELETE FROM Tbl_IPPhone");
        prefix(catchAll, 0.50, 0.45, "Rest der Welt");
        // Added after the catch-all, so a lookup that took the first matching row would price 4930
        // at 0.50 instead of 0.10.
        germanTariffs();
        double provider = 0;
        QString destination;
        EXPECT_DOUBLE_EQ(engine().getPriceForPhonePrefix(locator(), "4930", provider, destination), 0.10);
        EXPECT_EQ(destination, "Deutschland");
        EXPECT_DOUBLE_EQ(engine().getPriceForPhonePrefix(locator(), "0033", provider, destination), 0.50);
        EXPECT_DOUBLE_EQ(provider, 0.45);
        EXPECT_EQ(destination, "Rest der Welt");
    }
}

TEST_P(Phone, AnEmptyTableOrAMissingDatabase)
{
    // Values no lookup here would produce, so that an untouched argument can be recognized.
    double provider = 7;
    QString destination = "x";
    EXPECT_DOUBLE_EQ(engine().getPriceForPhonePrefix(locator(), "4930", provider, destination), 0);
    EXPECT_EQ(provider, 7);
    EXPECT_EQ(destination, "x");
    EXPECT_TRUE(engine().getPhoneNumbers(locator(), 0).isEmpty());
    // Unlike a number without a match, which is simply priced 0, a database that cannot be opened
    // is raised.
    EXPECT_NE(raisedBy([&] { engine().getPriceForPhonePrefix(unreachable(), "4930", provider, destination); }), 0);

    ResultTable list;
    engine().getPrefixListForClientInfo(list, locator());
    // Even without rows the table gets its columns.
    EXPECT_EQ(list.columnNames(), (QStringList{"Description", "Prefix", "PricePerMinute"}));
    EXPECT_EQ(list.rowCount(), 0);

    // The price list never raises; the caller's table stays as it was.
    ResultTable kept(QStringList{"Old"}, {{1}});
    engine().getPrefixListForClientInfo(kept, unreachable());
    EXPECT_EQ(kept.columnNames(), QStringList{"Old"});
    EXPECT_EQ(kept.rowCount(), 1);
}

TEST_P(Phone, ListsRecordsAndThePriceList)
{
    germanTariffs();
    const qint64 austria = prefix("43", 0.15, 0.1, QVariant());
    const QStringList all = engine().getPhoneNumbers(locator(), 32);
    ASSERT_EQ(all.size(), 3);
    // The named ones keep their order.
    QStringList named = all;
    // Drops the Austrian entry, whose missing description reads as an empty last field. Where it
    // is sorted is checked in the test on nulls.
    named.removeIf([](const QString& r) { return fields(r).last().isEmpty(); });
    // mid(1) skips the ID, which the test does not know for these two. The rest is prefix, price,
    // provider's price and description.
    EXPECT_EQ(fields(named[0]).mid(1), (QStringList{"49", "0,1", "0,05", "Deutschland"}));
    EXPECT_EQ(fields(named[1]).mid(1), (QStringList{"491", "0,2", "0,12", "Mobil"}));
    EXPECT_EQ(engine().getPhoneNumberByID(locator(), 0, int(austria)),
        QStringList{record({QString::number(austria), "43", "0,15", "0,1", ""})});
    EXPECT_TRUE(engine().getPhoneNumberByID(locator(), 0, 9999).isEmpty());

    ResultTable list;
    engine().getPrefixListForClientInfo(list, locator());
    ASSERT_EQ(list.rowCount(), 3);
    QStringList destinations;
    for (int row = 0; row < list.rowCount(); ++row) {
        if (!list.value(row, "Description").isNull())
            destinations << list.value(row, "Description").toString() + " " + list.value(row, "Prefix").toString();
    }
    EXPECT_EQ(destinations, (QStringList{"Deutschland 49", "Mobil 491"}));
}

TEST_P(Phone, NullsSortLowestOnBothBackends)
{
    germanTariffs();
    prefix("43", 0.15, 0.1, QVariant());

    // Austria was added last but comes first, as its description is null. PostgreSQL by itself
    // sorts nulls last when ascending, so the order has to be made explicit there.
    const QStringList all = engine().getPhoneNumbers(locator(), 32);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(fields(all[0]).mid(1), (QStringList{"43", "0,15", "0,1", ""}));
    EXPECT_EQ(fields(all[1]).last(), QStringLiteral("Deutschland"));
    EXPECT_EQ(fields(all[2]).last(), QStringLiteral("Mobil"));

    ResultTable list;
    engine().getPrefixListForClientInfo(list, locator());
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_TRUE(list.value(0, "Description").isNull());
    EXPECT_EQ(list.value(1, "Description").toString(), QStringLiteral("Deutschland"));

    // Newest first: a call without a start comes last.
    insertRow("Tbl_IpCallLog", {{"CalledNumber", "1"}, {"StartOfcall", QVariant()}});
    insertRow("Tbl_IpCallLog", {{"CalledNumber", "2"}, {"StartOfcall", fixedNow()}});
    insertRow("Tbl_IpCallLog", {{"CalledNumber", "3"}, {"StartOfcall", fixedNow().addSecs(60)}});
    ResultTable calls;
    engine().getIPCallLog(locator(), 0, calls);
    ASSERT_EQ(calls.rowCount(), 3);
    // Seeded oldest first, so the expected order is the reverse of the order of writing.
    // Descending, the lowest value comes last, and that is the null start.
    EXPECT_EQ(calls.value(0, "CalledNumber").toString(), QStringLiteral("3"));
    EXPECT_EQ(calls.value(2, "CalledNumber").toString(), QStringLiteral("1"));
}

TEST_P(Phone, SearchesPrefixAndDestinationAnywhere)
{
    germanTariffs();
    prefix("0049", 0.3, 0.2, "Ausland Deutschland");
    prefix("43", 0.15, 0.1, "Österreich");
    prefix("44", 0.15, 0.1, QVariant());

    // The text may stand anywhere in the prefix, so 0049 is found as well as 49 and 491. The last
    // field joins destination and prefix.
    const QStringList found = engine().searchPhoneInfo(locator(), "49", "");
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(fields(found[0]).mid(1), (QStringList{"0049", "0,3", "Ausland Deutschland - 0049"}));
    EXPECT_EQ(fields(found[1]).mid(1), (QStringList{"49", "0,1", "Deutschland - 49"}));
    EXPECT_EQ(fields(found[2]).mid(1), (QStringList{"491", "0,2", "Mobil - 491"}));
    // Five tariffs exist but four are found: an empty search still leaves out 44, which has no
    // destination.
    EXPECT_EQ(engine().searchPhoneInfo(locator(), "", "").size(), 4);
    // Case is ignored for the umlaut too, which a comparison that folds only ASCII letters would
    // miss.
    EXPECT_EQ(engine().searchPhoneInfo(locator(), "", "ÖSTER").size(), 1);
    // Both conditions must hold: four destinations have a 4 in the prefix, but only two of them
    // contain "deutsch".
    EXPECT_EQ(engine().searchPhoneInfo(locator(), "4", "deutsch").size(), 2);
}

TEST_P(Phone, PrefixesAreUniqueOnCreateAndUpdate)
{
    engine().createPhoneNumberAs(2, locator(), "49", "0,15", "0,1", "Deutschland");
    engine().createPhoneNumberAs(0, locator(), "43", "0,2", "0,1", "Bob's Österreich");
    QString text;
    EXPECT_EQ(raisedBy([&] { engine().createPhoneNumberAs(0, locator(), "49", "1", "1", "Again"); }, &text), 113);
    EXPECT_EQ(text, "Vorwahl konnte nicht erstellt oder geändert werden. Diese Vorwahl exisiert schon in der "
                    "Datenbank.");
    EXPECT_EQ(count("Tbl_IPPhone"), 2);

    double provider = 0;
    QString destination;
    // The comma text "0,15" has to arrive as the number 0.15, not as 0 or 15.
    EXPECT_DOUBLE_EQ(engine().getPriceForPhonePrefix(locator(), "4930", provider, destination), 0.15);
    EXPECT_DOUBLE_EQ(provider, 0.1);
    // The IDs are looked up by search; 49 and 43 each match one entry here. On an empty result
    // value(0) gives an empty string instead of reading past the end of the list.
    const int germany = fields(engine().searchPhoneInfo(locator(), "49", "").value(0)).first().toInt();
    const int austria = fields(engine().searchPhoneInfo(locator(), "43", "").value(0)).first().toInt();
    EXPECT_EQ(fields(engine().getPhoneNumberByID(locator(), 0, austria).value(0)).last(), "Bob's Österreich");

    // Keeping its own prefix is no duplicate, whereas taking 43 from the Austrian entry below is
    // refused with the same 113 as on creation.
    engine().updatePhoneNumberAs(2, locator(), germany, "49", "0,25", "0,2", "Deutschland");
    EXPECT_EQ(fields(engine().getPhoneNumberByID(locator(), 0, germany).value(0)).mid(1, 2),
        (QStringList{"49", "0,25"}));
    EXPECT_EQ(raisedBy([&] { engine().updatePhoneNumberAs(0, locator(), germany, "43", "1", "1", "x"); }), 113);

    engine().deletePhoneNumberAs(2, locator(), germany);
    // Deleting an entry that is already gone raises nothing, and its prefix can then be used
    // again.
    EXPECT_EQ(raisedBy([&] { engine().deletePhoneNumberAs(2, locator(), germany); }), 0);
    engine().createPhoneNumberAs(0, locator(), "49", "0,15", "0,1", "Deutschland");
    EXPECT_EQ(count("Tbl_IPPhone"), 2);
}

TEST_P(Phone, APriceThatIsNoNumberWritesNothing)
{
    const qint64 id = prefix("49", 0.1, 0.05, "Deutschland");
    // The bad text stands for the price on creation and for the provider's price on update, so
    // both are covered. "1x" must not pass as 1.
    for (const char* bad : {"", "abc", "1x"}) {
        EXPECT_NE(raisedBy([&] { engine().createPhoneNumberAs(0, locator(), "43", bad, "0,1", "x"); }), 0) << bad;
        EXPECT_NE(raisedBy([&] { engine().updatePhoneNumberAs(0, locator(), int(id), "44", "0,1", bad, "x"); }), 0)
            << bad;
    }
    // The prefix is still 49 and not 44: the refused update wrote none of its values, not even the
    // valid ones.
    EXPECT_EQ(engine().getPhoneNumberByID(locator(), 0, int(id)),
        QStringList{record({QString::number(id), "49", "0,1", "0,05", "Deutschland"})});
    EXPECT_EQ(count("Tbl_IPPhone"), 1);
}

TEST_P(Phone, PermissionsComeFirstForWritesAndAfterOpeningForReads)
{
    // Denied for both paths shows that a write is refused before the database is opened.
    for (const QString& path : {locator(), unreachable()}) {
        EXPECT_EQ(raisedBy([&] { engine().createPhoneNumberAs(4, path, "1", "1", "1", "x"); }), Denied);
        EXPECT_EQ(raisedBy([&] { engine().updatePhoneNumberAs(4, path, 1, "1", "1", "1", "x"); }), Denied);
        EXPECT_EQ(raisedBy([&] { engine().deletePhoneNumberAs(4, path, 1); }), Denied);
    }
    // Reading raises nothing for user 99, but fails for user 0 when the database cannot be opened.
    EXPECT_EQ(raisedBy([&] { engine().getPhoneNumbers(locator(), 99); }), 0);
    EXPECT_NE(raisedBy([&] { engine().getPhoneNumbers(unreachable(), 0); }), 0);
    EXPECT_EQ(count("Tbl_IPPhone"), 0);
}

CAFE_ENGINE_TEST_SUITE(Phone);

} // namespace
} // namespace cafe::test
