/*
 * Shared ground for the workstation tests: helpers that insert rows with fixed filler values and
 * return their IDs, a row count, and a locator that cannot be opened. Tests derive from
 * WorkstationsTest and check the engine's results against the tables.
 */
#pragma once

#include "common/RecordString.h"
#include "platform/EngineError.h"
#include "testsupport/engine/EngineFixture.h"
#include "testsupport/RaisedError.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace cafe::test {

// The number of ERR_OPERATION_DENIED.
constexpr int Denied = 70;

inline QStringList fields(const QString& record)
{
    return RecordString::split(record);
}

inline QString record(const QStringList& values)
{
    return RecordString::join(values);
}

class WorkstationsTest : public EngineTest {
protected:
    // A locator of no database: a missing file, or a server that does not answer.
    QString unreachable()
    {
        // Nothing is expected to listen on port 1 of the local machine, so the connection fails
        // there.
        if (isPostgreSQL())
            return QStringLiteral("postgresql://cafe@127.0.0.1:1/cafe");
        // The folder "nowhere" is never created, so SQLite can neither find the file nor make a
        // new one.
        return m_missing.filePath(QStringLiteral("nowhere/cafe.db"));
    }

    // The table name becomes part of the SQL, as a placeholder cannot stand for a table.
    qint64 count(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }

    qint64 computer(const QString& name, bool enabled = true)
    {
        return insertRow(QStringLiteral("Tbl_Computer"), {{"ComputerName", name}, {"Processor", "P4"},
            {"Clock", "3 GHz"}, {"RAM", "1 GB"}, {"HD", "80 GB"}, {"Enabled", enabled}});
    }

    qint64 prefix(const QVariant& prefix, double price, double providerPrice, const QVariant& description)
    {
        return insertRow(QStringLiteral("Tbl_IPPhone"), {{"Prefix", prefix}, {"PricePerMinute", price},
            {"ProviderPricePerMinute", providerPrice}, {"Description", description}});
    }

private:
    // A fresh directory for each test object, removed along with it.
    QTemporaryDir m_missing;
};

} // namespace cafe::test
