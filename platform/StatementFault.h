#pragma once

#include <QString>

namespace cafe {

// For tests only: makes one statement fail as if the backend had refused it, to show that an operation leaves the
// database as it was whichever of its statements fails. The failure is a DbError (StatementFailed) and counts as a
// failed statement of its connection and transaction. Every statement a connection runs counts, BEGIN, COMMIT
// and the settings of an opening included.
class StatementFault {
public:
    // The k-th statement (from 1) that any connection of this process opened on exactly this locator runs from
    // now on fails, once. Replaces an earlier arming.
    static void arm(const QString& locator, int k);
    // Counts the statements on the locator without failing any (k = 0).
    static void count(const QString& locator) { arm(locator, 0); }
    // Stops counting and failing, and forgets the count.
    static void disarm();
    // Statements counted since arm().
    static int counted();
    // Whether the failure has been delivered.
    static bool fired();

    // Called by the database layer before each statement; true when this one is to fail.
    static bool due(const QString& locator);
};

// Disarms when the scope ends, so a failing test leaves no armed fault behind.
class StatementFaultScope {
public:
    StatementFaultScope(const QString& locator, int k) { StatementFault::arm(locator, k); }
    ~StatementFaultScope() { StatementFault::disarm(); }
    StatementFaultScope(const StatementFaultScope&) = delete;
    StatementFaultScope& operator=(const StatementFaultScope&) = delete;
};

} // namespace cafe
