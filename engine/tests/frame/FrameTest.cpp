#include "common/ConversionError.h"
#include "enginecore/EngineSupport.h"
#include "engine/clsDataAccess.h"
#include "testsupport/engine/EngineFixture.h"
#include "testsupport/ManualClock.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace cafe::engine;
using cafe::Database;
using cafe::EngineError;
using cafe::ResultTable;

const QString deniedText =
    QStringLiteral("Zugriff verweigert! Sie haben nicht genügend Rechte um diese Operation durchzuführen.");

struct Raised {
    int number = 0;
    QString text;
};

Raised raisedBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EngineError& e) {
        return {e.number(), e.text()};
    }
    return {};
}

// Where no database can be reached: a file that is not there, a server that does not answer.
class Unreachable : public ::testing::Test {
protected:
    QString missingFile() const { return m_dir.filePath(QStringLiteral("nowhere/cafe.db")); }
    static QString deadServer() { return QStringLiteral("postgresql://cafe:geheim-4711@127.0.0.1:1/cafe"); }
    QStringList locators() const { return {missingFile(), deadServer()}; }

    QTemporaryDir m_dir;
};

TEST(Frame, ReportsItsVersion)
{
    EXPECT_EQ(cafe::KolmDataEngine::clsDataAccess().getVersion(), QStringLiteral("KolmDataEngine 4.0 build 107"));
}

// The connection's failure is 10, with what the connection said in German, and never the server's password.
TEST_F(Unreachable, TestConnectionRaisesTenWithWhatTheConnectionSaid)
{
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.db"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    const struct {
        QString locator;
        QString reason;
    } cases[] = {
        {missingFile(), QStringLiteral("gibt es nicht")},
        {deadServer(), QStringLiteral("nimmt keine Verbindungen an")},
        {damaged, QStringLiteral("beschädigt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locator.toStdString());
        const Raised r = raisedBy([&] { cafe::KolmDataEngine::clsDataAccess().TestConnection(c.locator); });
        EXPECT_EQ(r.number, 10);
        EXPECT_TRUE(r.text.startsWith(QStringLiteral("Datenbank Verbindung nicht möglich\r\n\r\n")));
        EXPECT_TRUE(r.text.contains(c.reason)) << r.text.toStdString();
        EXPECT_FALSE(r.text.contains(QStringLiteral("geheim")));
    }
    EXPECT_FALSE(QFileInfo::exists(missingFile()));
}

TEST_F(Unreachable, GuardedReadWithARefusedLevelRaisesTheDatabasesOwnError)
{
    for (const QString& locator : locators()) {
        const Raised own = raisedBy([&] { openDatabase(locator); });
        ASSERT_NE(own.number, 0);
        bool ran = false;
        const Raised r = raisedBy([&] { guardedRead(QStringLiteral("ReadUser"), 32, locator, [&](Database&) { ran = true; }); });
        EXPECT_EQ(r.number, own.number) << locator.toStdString();
        EXPECT_EQ(r.text, own.text);
        EXPECT_FALSE(r.text.contains(QStringLiteral("geheim")));
        EXPECT_FALSE(ran);
    }
}

TEST_F(Unreachable, GuardedWriteWithARefusedLevelRaisesSeventyBeforeOpening)
{
    for (const QString& locator : locators()) {
        bool ran = false;
        const Raised r = raisedBy([&] { guardedWrite(QStringLiteral("SetRate"), 4, locator, [&](Database&) { ran = true; }); });
        EXPECT_EQ(r.number, 70) << locator.toStdString();
        EXPECT_EQ(r.text, deniedText);
        EXPECT_FALSE(ran);
    }
    EXPECT_FALSE(QFileInfo::exists(missingFile()));
}

TEST(Frame, ConversionFailuresKeepTheirNumber)
{
    const Raised r = raisedBy([] { run([] { throw cafe::ConversionError(QStringLiteral("abc")); }); });
    EXPECT_EQ(r.number, cafe::ConversionError::Number);
}

TEST(Frame, ClockCanBeFixedToWholeSeconds)
{
    {
        cafe::test::ManualClock fixed(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 750)));
        cafe::CurrentClockScope scope(fixed);
        EXPECT_EQ(cafe::Clock::current().now(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    }
    EXPECT_EQ(cafe::Clock::current().now().time().msec(), 0);
    EXPECT_LE(qAbs(cafe::Clock::current().now().secsTo(QDateTime::currentDateTime())), 2);
}

class FrameOnDatabase : public cafe::test::EngineTest {
protected:
    void failingStatement(Database& db) { db.query(QStringLiteral("SELECT * FROM Tbl_NoSuchTable")); }
};

TEST_P(FrameOnDatabase, TestConnectionSucceeds)
{
    EXPECT_NO_THROW(engine().TestConnection(locator()));
}

TEST_P(FrameOnDatabase, GuardsAskTheTableWithTheCallersLevel)
{
    struct Case {
        bool write;
        const char* action;
        int level;
        bool allowed;
    };
    for (const Case& c : {Case{false, "ReadOrder", 16, true}, Case{false, "ReadEmployee", 4, false},
             Case{true, "DeleteOrder", 2, true}, Case{true, "DeleteOrder", 4, false}}) {
        QVariant seen;
        auto body = [&](Database& db) { seen = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_PaymentForms")); };
        const QString action = QString::fromLatin1(c.action);
        const Raised r = raisedBy([&] {
            c.write ? guardedWrite(action, c.level, locator(), body) : guardedRead(action, c.level, locator(), body);
        });
        EXPECT_EQ(r.number, c.allowed ? 0 : 70) << c.action << ' ' << c.level;
        EXPECT_EQ(seen.isValid(), c.allowed) << c.action << ' ' << c.level;
    }
}

TEST_P(FrameOnDatabase, AFailedStatementReachesTheCallerWithTheDatabasesNumberAndText)
{
    std::optional<cafe::DbError> direct;
    try {
        failingStatement(db());
    } catch (const cafe::DbError& e) {
        direct = e;
    }
    ASSERT_TRUE(direct);
    const Raised r = raisedBy([&] { withDatabase(locator(), [&](Database& db) { failingStatement(db); }); });
    EXPECT_EQ(r.number, direct->number());
    EXPECT_EQ(r.text, direct->text());
}

TEST_P(FrameOnDatabase, FailureHandlingVariants)
{
    auto failing = [&] { withDatabase(locator(), [&](Database& db) { failingStatement(db); }); };

    const Raised own = raisedBy([&] { ownErrorOnFailure(Err::ERR_ACCOUNT_COUNT_FAILED, failing); });
    EXPECT_EQ(own.number, 42);
    EXPECT_EQ(own.text, QStringLiteral("Accountzählung fehlgeschlagen"));

    EXPECT_EQ(answerOnFailure(false, [&] { failing(); return true; }), false);
    EXPECT_EQ(answerOnFailure(0, [&] { return withDatabase(locator(), [](Database&) { return 7; }); }), 7);
    EXPECT_FALSE(ignoreFailure(failing));
}

TEST_P(FrameOnDatabase, CallersTableIsReplacedOnSuccessAndClearedOnFailureOnlyWhenTheRuleSaysSo)
{
    const ResultTable before(QStringList{QStringLiteral("Old")}, {{QVariant(1)}});
    auto failing = [&] {
        return withDatabase(locator(), [&](Database& db) { return db.query(QStringLiteral("SELECT * FROM Tbl_NoSuchTable")); });
    };

    ResultTable kept = before;
    EXPECT_THROW(fillRecordset(kept, RecordsetRule::Keep, failing), EngineError);
    EXPECT_EQ(kept.rowCount(), 1);

    ResultTable cleared = before;
    EXPECT_THROW(fillRecordset(cleared, RecordsetRule::ClearOnFailure, failing), EngineError);
    EXPECT_EQ(cleared.rowCount(), 0);
    EXPECT_EQ(cleared.columnCount(), 0);

    ResultTable filled = before;
    fillRecordset(filled, RecordsetRule::ClearOnFailure, [&] {
        return withDatabase(locator(), [](Database& db) { return db.query(QStringLiteral("SELECT PaymentForm FROM Tbl_PaymentForms")); });
    });
    ASSERT_EQ(filled.rowCount(), 1);
    EXPECT_EQ(filled.value(0, QStringLiteral("paymentform")).toString(), QStringLiteral("ACCOUNT"));
}

TEST_P(FrameOnDatabase, ASetOfThousandsIsFoundAlongTheColumnsIndexNotByAPassOrALookUpPerId)
{
    const bool pg = isPostgreSQL();
    const QString orders = pg ? QStringLiteral("SELECT i % 100, 1 FROM generate_series(1, 20000) AS n(i)")
                              : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                               "WHERE i < 20000) SELECT i % 100, 1 FROM n");
    db().exec(QStringLiteral("INSERT INTO Tbl_Orders (UserID, TotalPrice) ") + orders);
    db().exec(QStringLiteral("INSERT INTO Tbl_OrderDetail (OrderID, StockID, Quantity, Price) SELECT ID, 1, 1, 1 "
                             "FROM Tbl_Orders UNION ALL SELECT ID, 2, 1, 1 FROM Tbl_Orders"));
    db().exec(QStringLiteral("ANALYZE"));
    QList<int> ids;
    for (int id = 2001; id <= 7000; ++id)
        ids << id;
    const IdSet set = idSet(db(), ids);
    struct Case {
        const char* rows;
        int found;
    };
    for (const Case& c : {Case{"Tbl_Orders WHERE ID", 5000}, Case{"Tbl_OrderDetail WHERE OrderID", 10000}}) {
        const QString statement = QStringLiteral("DELETE FROM %1 %2").arg(QString::fromLatin1(c.rows), set.sql);
        QString plan;
        const QString explain = pg ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ");
        for (const cafe::ResultRow& row : db().query(explain + statement, {set.value}).rows())
            plan += row.at(row.size() - 1).toString() + QLatin1Char('\n');
        if (pg) {
            EXPECT_TRUE(plan.contains(QLatin1String("Index Scan"))) << qPrintable(plan);
            EXPECT_FALSE(plan.contains(QLatin1String("Seq Scan"))) << qPrintable(plan);
            EXPECT_FALSE(plan.contains(QLatin1String("Nested Loop"))) << qPrintable(plan);
        } else {
            EXPECT_TRUE(plan.contains(QLatin1String("SEARCH Tbl_"))) << qPrintable(plan);
            EXPECT_FALSE(plan.contains(QLatin1String("SCAN Tbl_"))) << qPrintable(plan);
        }
        EXPECT_EQ(db().exec(statement, {set.value}), c.found) << c.rows;
    }
}

CAFE_ENGINE_TEST_SUITE(FrameOnDatabase);

} // namespace
