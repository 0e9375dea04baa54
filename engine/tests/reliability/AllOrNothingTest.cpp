// Operations that promise all-or-nothing, with each of their statements made to fail in turn.

#include "common/RecordString.h"
#include "engine/clsDataAccess.h"
#include "platform/EngineError.h"
#include "platform/PasswordHash.h"
#include "platform/StatementFault.h"
#include "schema/Schema.h"
#include "testsupport/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace cafe::test {
namespace {

// Gives the tests a loop that breaks an operation at one statement after another, and the helpers
// that set up its rows. A test prepares its data, names the tables the operation changes and hands
// in the call.
class AllOrNothingTest : public EngineTest {
protected:
    // Every row of the tables, in one text.
    static QString dump(Database& db, const QStringList& tables)
    {
        // The table name goes before its rows, so that rows cannot be taken for those of the next
        // table. Sorting by the first column keeps an untouched table's text the same even if the
        // database returns its rows in another order.
        QStringList text;
        for (const QString& table : tables) {
            text << table;
            text << db.query(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)).recordStrings();
        }
        return text.join(QLatin1Char('\n'));
    }

    // Fails the call's first statement on `faultOn`, then its second, and so on, until it runs through without
    // meeting the fault. Each failing run must report the failure and leave the tables as they were; the run
    // that goes through must succeed and change them. `call` answers whether it reported success.
    void expectAllOrNothing(const QString& faultOn, Database& checked, const QStringList& tables,
        const std::function<bool()>& call)
    {
        // One snapshot serves all runs, since each failing run has to bring the tables back to it.
        const QString before = dump(checked, tables);
        // A pooled connection is first probed, and one whose probe fails is replaced: the statements would not
        // be the operation's own.
        Database::setConnectionPooling(false);
        // A destructor does this because the function has several ways out: the return below and
        // the ASSERT macros, which return as well. Otherwise the tests that follow would run
        // without pooling.
        struct PoolingBack {
            ~PoolingBack() { Database::setConnectionPooling(true); }
        } poolingBack;
        // An operation with three statements on faultOn fails for k = 1, 2 and 3. At k = 4 the
        // fault is never met, the call goes through and the loop ends.
        for (int k = 1;; ++k) {
            SCOPED_TRACE(QStringLiteral("failing statement %1").arg(k).toStdString());
            bool succeeded = false;
            bool fired = false;
            QString error;
            {
                // The scope ends before the tables are dumped, so the fault can hit the call but
                // not the check's own queries.
                StatementFaultScope fault(faultOn, k);
                try {
                    succeeded = call();
                } catch (const EngineError& e) {
                    succeeded = false;
                    error = QStringLiteral("%1: %2").arg(e.number()).arg(e.text());
                }
                // Read while the scope is still open. It tells a run that met the fault from one
                // that had too few statements to reach it.
                fired = StatementFault::fired();
            }
            if (!fired) {
                EXPECT_TRUE(succeeded) << error.toStdString();
                // Guards against a wrong table list: if the successful run changed nothing in
                // these tables, the comparisons before it proved nothing.
                EXPECT_NE(dump(checked, tables), before) << "the tables checked do not show the operation";
                // k is the run that went through, so at least two runs must have failed before it.
                EXPECT_GT(k, 2) << "the operation ran too few statements to be a test";
                return;
            }
            EXPECT_FALSE(succeeded);
            // Ends the test at once, as later runs would start from tables that no longer match
            // the snapshot.
            ASSERT_EQ(dump(checked, tables), before);
            // Bounds the loop in case the fault fires on every run.
            ASSERT_LT(k, 100);
        }
    }

    // The common case, where the database that fails is also the one that is checked.
    void expectAllOrNothing(const QStringList& tables, const std::function<bool()>& call)
    {
        expectAllOrNothing(locator(), db(), tables, call);
    }

    // For calls that return nothing: coming back at all counts as success, while an EngineError
    // passes through to the loop that counts it as a failure.
    static bool reported(const std::function<void()>& call)
    {
        call();
        return true;
    }

    qint64 addComputer(const QString& name)
    {
        return insertRow(QStringLiteral("Tbl_Computer"), {{"ComputerName", name}, {"Enabled", true}});
    }
    qint64 addAccount(const QString& userName, double amount, qint64 userId = 0)
    {
        // The password is stored as a hash of Secret1, the one the login tests hand in in plain
        // text. The account starts enabled and not logged in.
        return insertRow(QStringLiteral("Tbl_Accounts"),
            {{"UserID", userId}, {"UserName", userName}, {"RootCafe", QStringLiteral("1")},
                {"PassWord", PasswordHash::hash(QStringLiteral("Secret1"))}, {"AccountType", QStringLiteral("DYNAMIC")},
                {"AccountAmount", amount}, {"CurrentRate", 0.03}, {"LoggedIn", false}, {"Enabled", true},
                {"AllowPhoneCalls", true}, {"BalanceNext", false}});
    }
    qint64 addOrder(qint64 userId, bool done)
    {
        return insertRow(QStringLiteral("Tbl_Orders"),
            {{"UserID", userId}, {"ComputerID", 0}, {"EmployeeID", 0}, {"PaymentFormID", 0}, {"TotalPrice", 4.5},
                {"Done", done}, {"Payed", false}, {"DatePlaced", fixedNow()}});
    }
    void setRate()
    {
        // Clears the table first, so that exactly one rate row is left.
        db().exec(QStringLiteral("DELETE FROM Tbl_Rate"));
        addRow(QStringLiteral("Tbl_Rate"), {{"MinRate", 0.02}, {"MaxRate", 0.05}, {"CurrentRate", 0.035},
                                               {"WaitForRecalcAfterLogin", 3}, {"DynamicMode", QStringLiteral("LINEAR")}});
    }
    // Only the disclaimer varies, so two saves with different texts are sure to differ in the
    // stored row.
    bool saveConfig(const QString& disclaimer)
    {
        return engine().setClientConfig(locator(), 2, disclaimer, true, QStringLiteral("$ = § Min"), false,
            QStringLiteral("2,5"), QStringLiteral("22:00"), QStringLiteral("05:00"), true, 2, false);
    }
};

const QStringList sessionTables{QStringLiteral("Tbl_Accounts"), QStringLiteral("Tbl_ComputerLog")};

TEST_P(AllOrNothingTest, Login)
{
    addComputer(QStringLiteral("PC1"));
    setRate();
    addAccount(QStringLiteral("anna"), 5.0);
    // A login reports success by a non-empty answer. Each failed run must leave the account logged
    // out, or the next login would not start from the same place.
    expectAllOrNothing(sessionTables, [&] {
        return !engine().UserLogin(locator(), QStringLiteral("anna"), QStringLiteral("Secret1"), QStringLiteral("PC1"))
                    .isEmpty();
    });
}

TEST_P(AllOrNothingTest, Logout)
{
    const qint64 computer = addComputer(QStringLiteral("PC1"));
    setRate();
    // Each with the fields of the login's answer it needs: the login time, or the session's row.
    const std::function<void(int, const QStringList&)> logouts[] = {
        [&](int account, const QStringList& login) {
            engine().UserLogout(locator(), account, int(computer), 4.25, login.value(8));
        },
        [&](int account, const QStringList& login) {
            engine().bookAndLogout(locator(), account, int(computer), login.value(13).toInt(), 0.25, 3);
        },
    };
    // Both ways to log out are tested in turn, each with an account and a login of its own.
    for (const auto& logout : logouts) {
        // Removes the account of the round before, so that the name anna stands for one account
        // only.
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        const qint64 account = addAccount(QStringLiteral("anna"), 5.0);
        const QStringList login = RecordString::split(
            engine().UserLogin(locator(), QStringLiteral("anna"), QStringLiteral("Secret1"), QStringLiteral("PC1")));
        // Without a login time there is no session to end, and the loop below would test nothing.
        ASSERT_FALSE(login.value(8).isEmpty());
        clock().advance(std::chrono::minutes(10));
        // The login happened once, outside the loop. This works because every failed logout has to
        // leave the session open for the next try.
        expectAllOrNothing(sessionTables, [&] { return reported([&] { logout(int(account), login); }); });
    }
}

TEST_P(AllOrNothingTest, PaymentFromTheAccount)
{
    const qint64 user = insertRow(QStringLiteral("Tbl_Users"), {{"FirstName", "Anna"}, {"LastName", "Maier"}});
    // Two accounts of one customer, with 10.0 and 3.0, against an order of 4.5. The dump shows
    // both, so money missing from either after a failure is noticed.
    addAccount(QStringLiteral("anna"), 10.0, user);
    addAccount(QStringLiteral("anna2"), 3.0, user);
    const qint64 employee = insertRow(
        QStringLiteral("Tbl_Employees"), {{"FirstName", "Eva"}, {"LastName", "Kasse"}, {"SecurityLevel", 0}});
    const qint64 order = addOrder(user, true);
    expectAllOrNothing({QStringLiteral("Tbl_Accounts"), QStringLiteral("Tbl_Orders"), QStringLiteral("Tbl_Payments")},
        [&] {
            // ACCOUNT is the reserved payment form. The call reports success by a positive number.
            return engine().processPaymentForOrder(8, locator(), int(order), int(user), int(employee),
                       QStringLiteral("ACCOUNT"), 4.5, false)
                > 0;
        });
}

// An editor's top-up and its payment: a failure anywhere leaves neither the money nor the payment.
TEST_P(AllOrNothingTest, TopUpWithItsPayment)
{
    const qint64 user = insertRow(QStringLiteral("Tbl_Users"), {{"FirstName", "Anna"}, {"LastName", "Maier"}});
    const qint64 account = addAccount(QStringLiteral("anna"), 10.0, user);
    insertRow(QStringLiteral("Tbl_PaymentForms"), {{"PaymentForm", QStringLiteral("Bar")}});
    // Matches the row inserted above. It still fits on every run, because a failed save must leave
    // the old name and balance in place.
    const AccountFields opened{QStringLiteral("anna"), QStringLiteral("DYNAMIC"), 0.03, false, {}, true, true, {}, 10.0};
    AccountFields edited = opened;
    edited.userName = QStringLiteral("anna2");
    expectAllOrNothing({QStringLiteral("Tbl_Accounts"), QStringLiteral("Tbl_Payments")}, [&] {
        // Changes the name, the password and the balance in one save and adds the payment, so
        // there are several places to fail. The amount of 10.0 is the same in the top-up and in
        // its payment.
        return engine().changeAccountAs(8, locator(), int(account), opened, edited, QStringLiteral("Neu1"), 10.0,
                   TopUpPayment{1, QStringLiteral("Bar"), 10.0, false, {}})
            > 0;
    });
}

TEST_P(AllOrNothingTest, TransferClientData)
{
    ASSERT_TRUE(saveConfig(QStringLiteral("http://cafe/hinweis")));
    const QString target = freshLocator();
    Database local = Database::open(target, Database::OpenMode::CreateIfMissing);
    engine::Schema::createLocal(local);
    // A first transfer that goes through, so the runs below meet a target that already holds rows
    // which a failure could lose.
    ASSERT_TRUE(engine().TransferClientData(locator(), target));
    const QStringList tables{QStringLiteral("Tbl_SpecialOffers"), QStringLiteral("Tbl_ClientConfig")};

    // Faults on the target's side and on the source's; each run copies a newer date.
    clock().advance(std::chrono::minutes(1));
    expectAllOrNothing(target, local, tables, [&] { return engine().TransferClientData(locator(), target); });
    // Needed again: the run that went through above has already copied the earlier date, and
    // without a newer one the last transfer would leave the tables looking unchanged.
    clock().advance(std::chrono::minutes(1));
    // The fault is on the source now, but the tables compared are still the target's, as those are
    // what the transfer changes.
    expectAllOrNothing(locator(), local, tables, [&] { return engine().TransferClientData(locator(), target); });
}

TEST_P(AllOrNothingTest, ProgressiveRate)
{
    const auto step = [](const char* minutes, const char* money) {
        return QString::fromUtf8(minutes) + RecordString::separator() + QString::fromUtf8(money);
    };
    // Stores two steps beforehand, so that a change broken off halfway has old steps to lose and
    // not just an empty table.
    engine().createProgressiveRate(0, locator(), {step("30", "1"), step("60", "2")});
    expectAllOrNothing({QStringLiteral("Tbl_ProgressiveRate")}, [&] {
        return reported([&] {
            // Three steps that all differ from the two stored ones, so the run that goes through
            // is sure to show in the dump.
            engine().createProgressiveRate(0, locator(), {step("10", "0,5"), step("20", "0,9"), step("90", "3")});
        });
    });
}

TEST_P(AllOrNothingTest, ClientConfig)
{
    // The old text is saved first; a failed save has to leave it, and the new one differs so that
    // success is visible.
    ASSERT_TRUE(saveConfig(QStringLiteral("http://cafe/alt")));
    expectAllOrNothing({QStringLiteral("Tbl_ClientConfig")}, [&] { return saveConfig(QStringLiteral("http://cafe/neu")); });
}

TEST_P(AllOrNothingTest, BatchDeletionOfOrders)
{
    const qint64 first = addOrder(0, true);
    const qint64 second = addOrder(0, false);
    // Left out of the batch. It is part of the dump too, so a failed run may not touch it either.
    addOrder(0, false);
    // Each order of the batch gets a detail row, so the deletion has to reach two tables and can
    // fail between them.
    for (qint64 order : {first, second})
        insertRow(QStringLiteral("Tbl_OrderDetail"), {{"OrderID", order}, {"StockID", 1}, {"Quantity", 2}, {"Price", 1.5}});
    expectAllOrNothing({QStringLiteral("Tbl_Orders"), QStringLiteral("Tbl_OrderDetail")}, [&] {
        // One finished and one open order go in a single call. A failure at the second must bring
        // back the first along with its detail row.
        return reported([&] { engine().deleteOrderBatchAs(2, locator(), {QVariant(first), QVariant(second)}); });
    });
}

CAFE_ENGINE_TEST_SUITE(AllOrNothingTest);

} // namespace
} // namespace cafe::test
