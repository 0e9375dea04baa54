#pragma once

#include "common/RecordString.h"
#include "platform/EngineError.h"
#include "testsupport/engine/EngineFixture.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace cafe::test {

// Rows of customers, accounts and employees as the counter would have made them.
class AccountsTest : public EngineTest {
protected:
    static constexpr const char* cafe = "1";

    // The extra values replace the defaults of the same column.
    static Row merged(Row row, const Row& extra)
    {
        for (const auto& [column, value] : extra) {
            auto it = std::find_if(row.begin(), row.end(), [&](const auto& c) { return c.first == column; });
            if (it != row.end())
                it->second = value;
            else
                row.emplace_back(column, value);
        }
        return row;
    }

    qint64 addUser(const QString& first, const QString& last, const Row& extra = {})
    {
        return insertRow("Tbl_Users", merged({{"FirstName", first}, {"LastName", last}}, extra));
    }

    qint64 addAccount(const QString& userName, qint64 userId, const Row& extra = {})
    {
        return insertRow("Tbl_Accounts",
            merged({{"UserID", userId}, {"UserName", userName}, {"RootCafe", QString::fromLatin1(cafe)},
                       {"AccountType", "FLAT"}, {"AccountAmount", 5.0}, {"CurrentRate", 0.05}},
                extra));
    }

    qint64 addComputer(const QString& name)
    {
        return insertRow("Tbl_Computer", {{"ComputerName", name}, {"Enabled", true}});
    }

    QVariant valueOf(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    qint64 count(const QString& table) { return valueOf("SELECT COUNT(*) FROM " + table).toLongLong(); }

    static QStringList fields(const QString& record) { return RecordString::split(record); }

    static QStringList columnOf(const ResultTable& t, const QString& name)
    {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.value(r, name).toString();
        return out;
    }

    QDateTime now() const { return fixedNow(); }
};

// The error an operation raised; fails the test when it raised none.
template <class F>
EngineError errorFrom(F&& call)
{
    try {
        call();
    } catch (const EngineError& e) {
        return e;
    }
    ADD_FAILURE() << "the operation raised no error";
    return EngineError(0, QString());
}

} // namespace cafe::test
