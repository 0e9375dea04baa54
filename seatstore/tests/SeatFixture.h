/*
 * Gives the seat engine's tests a database in a distant time zone and helpers that write
 * computers, rates and accounts straight into its tables. Tests then call the engine through
 * seat() and read the tables back through db(), bypassing the engine. The macro at the end binds a
 * suite to PostgreSQL.
 */
#pragma once

#include "seatstore/ServerConnection.h"
#include "seatstore/clsDataAccess.h"
#include "testsupport/engine/EngineFixture.h"

#include "platform/PasswordHash.h"

#include <QDateTime>

#include <algorithm>

#include <gtest/gtest.h>

namespace cafe::test {

// A fresh cafe database on the test cluster whose own time zone lies far from this computer's, so that a
// time the server engine writes is this computer's wall-clock time only when the engine sets the zone.
class SeatStoreTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        const QString name = db().scalar(QStringLiteral("SELECT current_database()")).toString();
        // PostgreSQL applies this setting only to connections opened afterwards; those already
        // open keep their zone. The sign in Etc names is inverted, so this zone is 14 hours ahead
        // of UTC.
        db().exec(QStringLiteral("ALTER DATABASE \"%1\" SET TimeZone = 'Etc/GMT-14'").arg(name));
    }

    KolmSeatStore::clsDataAccess& seat() { return m_seat; }

    qint64 addComputer(const QString& name, bool enabled = true)
    {
        return insertRow(QStringLiteral("Tbl_Computer"), {{"ComputerName", name}, {"Enabled", enabled}});
    }

    void setRate(double minRate, double maxRate, double current, const QString& mode = QStringLiteral("LINEAR"))
    {
        // Clearing the table first leaves exactly one rate row, however often a test calls this.
        db().exec(QStringLiteral("DELETE FROM Tbl_Rate"));
        addRow(QStringLiteral("Tbl_Rate"), {{"MinRate", minRate}, {"MaxRate", maxRate}, {"CurrentRate", current},
                                               {"WaitForRecalcAfterLogin", 1}, {"DynamicMode", mode}});
    }

    qint64 addAccount(const QString& userName, const QString& password, double amount, qint64 userId = 0,
        Row extra = {})
    {
        Row row{{"UserName", userName}, {"PassWord", PasswordHash::hash(password)}, {"AccountAmount", amount},
            {"UserID", userId}, {"AccountType", QStringLiteral("DYNAMIC")}, {"CurrentRate", 0.02},
            {"Enabled", true}, {"AllowPhoneCalls", true}};
        // A column of `extra` replaces the default.
        for (const auto& [column, value] : extra) {
            auto same = [&](const auto& item) { return item.first == column; };
            // The default goes before the new value is added, because an INSERT may name a column
            // only once: {"AccountAmount", 0.0} removes the 1.0 entry, then appends 0.0.
            row.erase(std::remove_if(row.begin(), row.end(), same), row.end());
            row.push_back({column, value});
        }
        return insertRow(QStringLiteral("Tbl_Accounts"), row);
    }

    QVariant accountValue(qint64 id, const QString& column)
    {
        // A placeholder cannot stand for a column name, so the name is pasted into the SQL and
        // only the ID is bound.
        return db().scalar(QStringLiteral("SELECT %1 FROM Tbl_Accounts WHERE ID = ?").arg(column), {id});
    }

    qint64 count(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    }

    // A time the server wrote: this computer's present wall-clock time.
    static void expectServerNow(const QVariant& value)
    {
        // secsTo() gives 0 for an invalid time, which would pass the check below. A failure here
        // leaves only this helper; the calling test runs on.
        ASSERT_TRUE(value.toDateTime().isValid()) << value.toString().toStdString();
        const qint64 apart = qAbs(value.toDateTime().secsTo(QDateTime::currentDateTime()));
        // Two minutes allow for a slow run, while a time written in the database's zone would be
        // hours off on a computer in Europe.
        EXPECT_LT(apart, 120) << value.toDateTime().toString(Qt::ISODate).toStdString();
    }

private:
    KolmSeatStore::clsDataAccess m_seat;
};

#define CAFE_SEATSTORE_TEST_SUITE(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Server, Suite, ::testing::Values(::cafe::Database::Backend::PostgreSQL),      \
                             ::cafe::test::backendName)

} // namespace cafe::test
