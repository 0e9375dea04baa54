/*
 * Drives the engine's batch deletes and reads the tables back through db() to see which rows are
 * gone. kinds() pairs, for seven sorts of rows, a way to insert one with the batch call that
 * deletes it, so the first two tests run the same steps over each sort. The first covers a large
 * mixed set, the second the refusals they all share. The last two cover rules that belong to
 * single tables: reserved payment forms, employee levels, and the computer a program belongs to.
 */
#include "WorkstationsFixture.h"

namespace cafe::test {
namespace {

// The rows a list deletes together: deleted by their IDs in one call, under the permission of one, the others kept.
class SelectedRows : public WorkstationsTest {
protected:
    using SetDelete = std::function<void(DataAccessInterface&, int level, const QString& db, const QVariantList& ids)>;
    // One sort of row under test. `add` inserts a row and returns its ID, with `i` keeping the
    // prefixes, names and URLs apart; `remove` gives the batch calls one shape, so the tests
    // needn't know which method runs.
    struct Kind {
        const char* what;
        const char* table;
        std::function<qint64(int i)> add;
        SetDelete remove;
    };

    // Wraps a batch method that takes just level, locator and IDs. A method with a further
    // argument needs its own lambda, as the programs have below.
    static SetDelete plain(void (DataAccessInterface::*call)(int, const QString&, const QVariantList&))
    {
        return [call](DataAccessInterface& e, int level, const QString& db, const QVariantList& ids) {
            (e.*call)(level, db, ids);
        };
    }

    qint64 paymentForm(const QString& name)
    {
        return insertRow(QStringLiteral("Tbl_PaymentForms"), {{"PaymentForm", name}, {"Description", ""}});
    }

    // A lower SecurityLevel means more rights: 0 is every right, and the tests use 16 for someone
    // a writer of level 2 may delete.
    qint64 employee(const QString& name, int level)
    {
        return insertRow(QStringLiteral("Tbl_Employees"),
            {{"FirstName", name}, {"LastName", "Set"}, {"SecurityLevel", level}});
    }

    // Every call inserts another host computer, and the returned lambdas hold `this`, so the list
    // must not outlive the test.
    std::vector<Kind> kinds()
    {
        // Inserted before a test takes its counts, so it is part of `before` for the computers. It
        // is never among the chosen rows and so still exists when the programs, which come later
        // in the list, are attached to it.
        const qint64 host = computer(QStringLiteral("Host"));
        return {
            {"prefixes", "Tbl_IPPhone", [this](int i) { return prefix(QString::number(40 + i), 0.1, 0.05, "Ziel"); },
                plain(&DataAccessInterface::deletePhoneNumberBatchAs)},
            {"computers", "Tbl_Computer", [this](int i) { return computer(QStringLiteral("PC%1").arg(i)); },
                plain(&DataAccessInterface::deleteComputerBatchAs)},
            {"advertising pages", "Tbl_ScreenSaverSites",
                [this](int i) {
                    return insertRow(QStringLiteral("Tbl_ScreenSaverSites"),
                        {{"URL", QStringLiteral("http://a%1.example").arg(i)}, {"DisplayTime", 10}, {"UserTimeOut", 5},
                            {"Enable", true}});
                },
                plain(&DataAccessInterface::deleteScreenSaverSiteBatchAs)},
            {"stock items", "Tbl_Stocks",
                [this](int i) {
                    const qint64 id = insertRow(QStringLiteral("Tbl_Stocks"),
                        {{"StockName", QStringLiteral("Ware%1").arg(i)}, {"SinglePrice", 1.0}, {"Description", ""}});
                    // Gives each item one stock entry, so that the test can see whether the
                    // entries go with their item.
                    addRow(QStringLiteral("Tbl_WareHouse"), {{"StockID", id}, {"Quantity", 5}, {"InputDate", "01.03.2026"}});
                    return id;
                },
                plain(&DataAccessInterface::deleteStockItemBatchAs)},
            {"programs of a computer", "Tbl_Application",
                [this, host](int i) {
                    return insertRow(QStringLiteral("Tbl_Application"),
                        {{"ComputerID", host}, {"AppName", QStringLiteral("App%1").arg(i)}, {"AppExeName", "a.exe"}});
                },
                [host](DataAccessInterface& e, int level, const QString& db, const QVariantList& ids) {
                    // The computer is bound into the call because this delete is limited to the
                    // programs of one computer.
                    e.deleteApplicationBatchAs(level, db, ids, int(host));
                }},
            {"payment forms", "Tbl_PaymentForms", [this](int i) { return paymentForm(QStringLiteral("Form%1").arg(i)); },
                plain(&DataAccessInterface::deletePaymentFormBatchAs)},
            {"employees", "Tbl_Employees", [this](int i) { return employee(QStringLiteral("E%1").arg(i), 16); },
                plain(&DataAccessInterface::deleteEmployeeBatchAs)},
        };
    }
};

TEST_P(SelectedRows, GoTogetherAndLeaveTheOthers)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.what);
        // More IDs than one statement once took, so that none past the first 500 is left behind.
        const qint64 before = count(QString::fromLatin1(k.table));
        QVariantList chosen;
        QList<qint64> kept;
        // Of 780 rows every third is kept (i = 2, 5, ... 779), which makes 260 kept and 520
        // chosen, interleaved so that a delete by range would show. Odd chosen rows pass their ID
        // as text and even ones as a number, since a batch accepts both.
        for (int i = 0; i < 780; ++i) {
            const qint64 id = k.add(i);
            if (i % 3 == 2)
                kept << id;
            else
                chosen << (i % 2 ? QVariant(QString::number(id)) : QVariant(id));
        }
        k.remove(engine(), 2, locator(), chosen);
        EXPECT_EQ(count(QString::fromLatin1(k.table)), before + kept.size());
        // The total alone would also fit if a wrong row had gone in place of a chosen one, so each
        // kept ID is looked up.
        for (qint64 id : kept)
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(QString::fromLatin1(k.table)),
                          {id}).toLongLong(), 1);
        // One entry per kept item must remain, 260 in all. This counts on no other sort writing to
        // this table and on it starting empty.
        if (QLatin1String(k.table) == QLatin1String("Tbl_Stocks")) {
            EXPECT_EQ(count(QStringLiteral("Tbl_WareHouse")), kept.size());
        }
        // Deleting the same again finds nothing and is no failure, as one row's delete.
        EXPECT_EQ(raisedBy([&] { k.remove(engine(), 2, locator(), chosen); }), 0);
    }
}

// Each refused call includes a row that could be deleted, so a partial delete would show in the
// count at the end.
TEST_P(SelectedRows, ARefusalDeletesNothing)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.what);
        const qint64 first = k.add(1);
        const qint64 second = k.add(2);
        const qint64 before = count(QString::fromLatin1(k.table));
        EXPECT_EQ(raisedBy([&] { k.remove(engine(), 8, locator(), {first, second}); }), Denied);
        // Denied rather than a connection error shows that permission is asked before the database
        // is opened.
        EXPECT_EQ(raisedBy([&] { k.remove(engine(), 8, unreachable(), {first}); }), Denied);
        // Text that is no number, a fraction and an empty value each refuse the batch, although
        // the valid ID stands first.
        for (const QVariant& bad : {QVariant("x"), QVariant(1.5), QVariant()})
            EXPECT_NE(raisedBy([&] { k.remove(engine(), 2, locator(), {first, bad}); }), 0) << bad.toString().toStdString();
        // An empty set succeeds, but it still needs the permission and a database that opens.
        EXPECT_EQ(raisedBy([&] { k.remove(engine(), 2, locator(), {}); }), 0);
        EXPECT_NE(raisedBy([&] { k.remove(engine(), 2, unreachable(), {first}); }), 0);
        EXPECT_EQ(count(QString::fromLatin1(k.table)), before);
    }
}

// What one row's delete refuses refuses the set it is in, and nothing of the set goes.
TEST_P(SelectedRows, ARowThatItsOwnDeleteRefusesKeepsTheWholeSet)
{
    // The test does not insert this row; it relies on the database already holding it.
    const qint64 reserved = db().scalar(QStringLiteral("SELECT ID FROM Tbl_PaymentForms WHERE PaymentForm = 'ACCOUNT'")).toLongLong();
    const qint64 cash = paymentForm(QStringLiteral("Bar"));
    const qint64 clerk = employee(QStringLiteral("Kasse"), 16);
    const qint64 deputy = employee(QStringLiteral("Vertretung"), 2);
    QVariantList fullRights;
    const ResultTable bosses = db().query(QStringLiteral("SELECT ID FROM Tbl_Employees WHERE SecurityLevel = 0"));
    for (int row = 0; row < bosses.rowCount(); ++row)
        fullRights << bosses.value(row, 0);
    // Inserted after the query, so `fullRights` lacks him. Adding him to the set leaves nobody
    // with every right, and leaving him out keeps one.
    const qint64 boss = employee(QStringLiteral("Chef"), 0);
    struct Case {
        const char* what;
        std::function<void()> call;
        int error;
    };
    const std::vector<Case> cases{
        {"the reserved payment form",
            [&] { engine().deletePaymentFormBatchAs(2, locator(), {cash, reserved}); }, 170},
        {"an employee above the writer's level",
            [&] { engine().deleteEmployeeBatchAs(2, locator(), {clerk, boss}); }, Denied},
        {"every employee with every right",
            [&] { engine().deleteEmployeeBatchAs(0, locator(), fullRights + QVariantList{clerk, boss}); }, Denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 forms = count(QStringLiteral("Tbl_PaymentForms"));
        const qint64 people = count(QStringLiteral("Tbl_Employees"));
        EXPECT_EQ(raisedBy(c.call), c.error);
        EXPECT_EQ(count(QStringLiteral("Tbl_PaymentForms")), forms);
        EXPECT_EQ(count(QStringLiteral("Tbl_Employees")), people);
    }
    // Within the rules the same sets go: one with every right is left, and a writer of level 2 takes his equals. A
    // row named twice, far apart in the set, counts once.
    QVariantList twice = fullRights;
    // IDs meant to match no row. They only put distance between the two mentions of the same
    // employees, and unknown IDs must not make the delete fail.
    for (int i = 0; i < 500; ++i)
        twice << 900000 + i;
    engine().deleteEmployeeBatchAs(0, locator(), twice + fullRights + QVariantList{clerk});
    // Level 2 deleting level 2: only employees with more rights than the writer are out of reach.
    engine().deleteEmployeeBatchAs(2, locator(), {deputy});
    EXPECT_EQ(count(QStringLiteral("Tbl_Employees")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ID FROM Tbl_Employees")).toLongLong(), boss);
}

// A program is deleted only with the computer it belongs to, as one program's delete.
TEST_P(SelectedRows, ProgramsOfAnotherComputerStay)
{
    const qint64 mine = computer(QStringLiteral("PC1"));
    const qint64 other = computer(QStringLiteral("PC2"));
    auto program = [this](qint64 pc) {
        return insertRow(QStringLiteral("Tbl_Application"), {{"ComputerID", pc}, {"AppName", "A"}, {"AppExeName", "a.exe"}});
    };
    const qint64 gone = program(mine);
    const qint64 stays = program(other);
    // The foreign program is passed over without an error, unlike the refusals above, and the rest
    // of the set still goes.
    engine().deleteApplicationBatchAs(4, locator(), {gone, stays}, int(mine));
    EXPECT_EQ(count(QStringLiteral("Tbl_Application")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ID FROM Tbl_Application")).toLongLong(), stays);
}

CAFE_ENGINE_TEST_SUITE(SelectedRows);

} // namespace
} // namespace cafe::test
