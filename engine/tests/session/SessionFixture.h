/*
 * Supplies the session tests with rows to work on, written straight into the tables so that a test
 * does not depend on the engine operations it checks. Tests fill an Account or pass a few values,
 * the helpers add the remaining columns, and the returned row ID leads back to the row through
 * accountValue. Password hashes are shared by all tests in the process; everything else goes
 * through the database of the base fixture.
 */
#pragma once

#include "enginecore/EngineSupport.h"
#include "platform/EngineError.h"
#include "platform/PasswordHash.h"
#include "testsupport/engine/EngineFixture.h"
#include "testsupport/RaisedError.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>

namespace cafe::test {

// Computers, rates and accounts for the session operations.
class SessionTest : public EngineTest {
protected:
    // The defaults describe an enabled account that is logged out and has money, so a test sets
    // only the fields it is about.
    struct Account {
        QString userName = QStringLiteral("anna");
        QString password = QStringLiteral("Secret1");
        double amount = 5.0;
        bool loggedIn = false;
        bool enabled = true;
        QVariant expiring;  // null: never expires
        qint64 userId = 0;
        QString type = QStringLiteral("DYNAMIC");
        double ownRate = 0.03;
        bool allowPhoneCalls = true;
    };

    // One hash per password for the whole run: argon2id is slow on purpose.
    static QString hashOf(const QString& password)
    {
        static QHash<QString, QString> hashes;
        static QMutex mutex;
        // Held while the hash is computed, so two threads asking for the same password cannot both
        // do the slow work. The result is copied out before the lock is released, which keeps it
        // valid when a later insert moves the table's entries.
        QMutexLocker lock(&mutex);
        auto it = hashes.find(password);
        if (it == hashes.end())
            it = hashes.insert(password, PasswordHash::hash(password));
        return *it;
    }

    qint64 addComputer(const QString& name, bool enabled = true)
    {
        return insertRow(QStringLiteral("Tbl_Computer"),
            {{QStringLiteral("ComputerName"), name}, {QStringLiteral("Enabled"), enabled}});
    }

    // Leaves exactly one row, whatever was there before, so it can be called repeatedly in a test.
    // The wait of 3 and the tourist amount of 2.5 are fixed and differ from the values the engine
    // returns without a row.
    void setRate(double minRate, double maxRate, double currentRate, const QString& mode = QStringLiteral("LINEAR"))
    {
        db().exec(QStringLiteral("DELETE FROM Tbl_Rate"));
        addRow(QStringLiteral("Tbl_Rate"),
            {{QStringLiteral("MinRate"), minRate}, {QStringLiteral("MaxRate"), maxRate},
                {QStringLiteral("CurrentRate"), currentRate}, {QStringLiteral("WaitForRecalcAfterLogin"), 3},
                {QStringLiteral("DynamicMode"), mode}, {QStringLiteral("TouristMinimumAmount"), 2.5}});
    }

    qint64 addUser(const QString& first, const QString& last)
    {
        return insertRow(QStringLiteral("Tbl_Users"),
            {{QStringLiteral("FirstName"), first}, {QStringLiteral("LastName"), last}});
    }

    // Stores the hash of the password, never its plain text. Accounts with equal passwords carry
    // the same hash string because of the cache.
    qint64 addAccount(const Account& a)
    {
        return insertRow(QStringLiteral("Tbl_Accounts"),
            {{QStringLiteral("UserID"), a.userId}, {QStringLiteral("UserName"), a.userName},
                {QStringLiteral("RootCafe"), QStringLiteral("1")}, {QStringLiteral("PassWord"), hashOf(a.password)},
                {QStringLiteral("AccountType"), a.type}, {QStringLiteral("AccountAmount"), a.amount},
                {QStringLiteral("CurrentRate"), a.ownRate}, {QStringLiteral("LoggedIn"), a.loggedIn},
                {QStringLiteral("AllowPhoneCalls"), a.allowPhoneCalls}, {QStringLiteral("Enabled"), a.enabled},
                {QStringLiteral("DateExpiring"), a.expiring}, {QStringLiteral("BalanceNext"), false}});
    }

    QVariant accountValue(qint64 id, const QString& column)
    {
        // A column name cannot be a bound parameter, so it is placed into the SQL text and must be
        // a real column name; the ID is bound.
        return db().scalar(QStringLiteral("SELECT %1 FROM Tbl_Accounts WHERE ID = ?").arg(column), {id});
    }

    qint64 count(const QString& table)
    {
        // Counts every row without a filter, including disabled or logged-out ones. The table name
        // goes into the SQL text as it is.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    }
};

} // namespace cafe::test
