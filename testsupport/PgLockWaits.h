#pragma once

#include "platform/Database.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace cafe::test {

// The connections to `db`'s PostgreSQL database that wait on a lock now.
inline qint64 pgLockWaiters(Database& db)
{
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                               "wait_event_type = 'Lock'"))
        .toLongLong();
}

// A workstation's login whose transaction is held behind a lock on the account's row, as a COMMIT still on its way
// from a client killed meanwhile, and the restarted client's close of what its computer left, run while the login
// waits; the lock goes once the close has ended or waits itself. Both calls run on threads of their own; what they
// throw is dropped, the test looks at the rows they leave.
inline void closeWhileALoginIsOnItsWay(Database& db, const QString& locator, qint64 accountId,
    const std::function<void()>& login, const std::function<void()>& close)
{
    Database holder = Database::open(locator);
    Transaction held(holder);
    holder.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ID = ? FOR UPDATE"), {accountId});
    const auto quietly = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception&) {
        }
    };
    std::thread oldLogin([&] { quietly(login); });
    EXPECT_TRUE(waitFor([&] { return pgLockWaiters(db) >= 1; }, ProgramWaitMs));
    std::atomic<bool> closed{false};
    std::thread start([&] {
        quietly(close);
        closed = true;
    });
    EXPECT_TRUE(waitFor([&] { return closed.load() || pgLockWaiters(db) >= 2; }, ProgramWaitMs));
    held.rollback();
    oldLogin.join();
    start.join();
}

} // namespace cafe::test
