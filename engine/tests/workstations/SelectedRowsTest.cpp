#include "WorkstationsFixture.h"

namespace cafe::test {
namespace {

// The rows a list deletes together: deleted by their IDs in one call, under the permission of one, the others kept.
class SelectedRows : public WorkstationsTest {
protected:
    using SetDelete = void (DataAccessInterface::*)(int, const QString&, const QVariantList&);
    struct Kind {
        const char* what;
        const char* table;
        std::function<qint64(int i)> add;
        SetDelete remove;
    };

    std::vector<Kind> kinds()
    {
        return {
            {"prefixes", "Tbl_IPPhone", [this](int i) { return prefix(QString::number(40 + i), 0.1, 0.05, "Ziel"); },
                &DataAccessInterface::deletePhoneNumberBatchAs},
            {"computers", "Tbl_Computer", [this](int i) { return computer(QStringLiteral("PC%1").arg(i)); },
                &DataAccessInterface::deleteComputerBatchAs},
            {"advertising pages", "Tbl_ScreenSaverSites",
                [this](int i) {
                    return insertRow(QStringLiteral("Tbl_ScreenSaverSites"),
                        {{"URL", QStringLiteral("http://a%1.example").arg(i)}, {"DisplayTime", 10}, {"UserTimeOut", 5},
                            {"Enable", true}});
                },
                &DataAccessInterface::deleteScreenSaverSiteBatchAs},
            {"stock items", "Tbl_Stocks",
                [this](int i) {
                    const qint64 id = insertRow(QStringLiteral("Tbl_Stocks"),
                        {{"StockName", QStringLiteral("Ware%1").arg(i)}, {"SinglePrice", 1.0}, {"Description", ""}});
                    addRow(QStringLiteral("Tbl_WareHouse"), {{"StockID", id}, {"Quantity", 5}, {"InputDate", "01.03.2026"}});
                    return id;
                },
                &DataAccessInterface::deleteStockItemBatchAs},
        };
    }
};

TEST_P(SelectedRows, GoTogetherAndLeaveTheOthers)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.what);
        // More than one chunk of IDs, so that every chunk is deleted.
        QVariantList chosen;
        QList<qint64> kept;
        for (int i = 0; i < 1203; ++i) {
            const qint64 id = k.add(i);
            if (i % 3 == 2)
                kept << id;
            else
                chosen << (i % 2 ? QVariant(QString::number(id)) : QVariant(id));
        }
        (engine().*k.remove)(2, locator(), chosen);
        EXPECT_EQ(count(QString::fromLatin1(k.table)), kept.size());
        for (qint64 id : kept)
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(QString::fromLatin1(k.table)),
                          {id}).toLongLong(), 1);
        if (QLatin1String(k.table) == QLatin1String("Tbl_Stocks")) {
            EXPECT_EQ(count(QStringLiteral("Tbl_WareHouse")), kept.size());
        }
        // Deleting the same again finds nothing and is no failure, as one row's delete.
        EXPECT_EQ(raisedBy([&] { (engine().*k.remove)(2, locator(), chosen); }), 0);
    }
}

TEST_P(SelectedRows, ARefusalDeletesNothing)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.what);
        const qint64 first = k.add(1);
        const qint64 second = k.add(2);
        const qint64 before = count(QString::fromLatin1(k.table));
        EXPECT_EQ(raisedBy([&] { (engine().*k.remove)(8, locator(), {first, second}); }), Denied);
        EXPECT_EQ(raisedBy([&] { (engine().*k.remove)(8, unreachable(), {first}); }), Denied);
        for (const QVariant& bad : {QVariant("x"), QVariant(1.5), QVariant()})
            EXPECT_NE(raisedBy([&] { (engine().*k.remove)(2, locator(), {first, bad}); }), 0) << bad.toString().toStdString();
        EXPECT_EQ(raisedBy([&] { (engine().*k.remove)(2, locator(), {}); }), 0);
        EXPECT_NE(raisedBy([&] { (engine().*k.remove)(2, unreachable(), {first}); }), 0);
        EXPECT_EQ(count(QString::fromLatin1(k.table)), before);
    }
}

CAFE_ENGINE_TEST_SUITE(SelectedRows);

} // namespace
} // namespace cafe::test
