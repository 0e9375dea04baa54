#pragma once

// The booking figure of speedbench and sessionbench, measured one way in both: one engine booking (a new engine
// object, as the workstation client makes it) against the faster of the bare bookings of the same row on a kept
// connection (Bare::book, on SQLite in both its forms), and on SQLite the engine's own statement on that connection
// (Bare::bookKeyed). They take
// turns, each first in its turn, and nothing else runs between them: a connection
// opened and closed beside them (a server process starting and ending) slowed whichever came next by a third or more.

#include "bench/BareClient.h"
#include "platform/Database.h"
#include "platform/ObjectFactory.h"
#include "platform/WorkstationDataAccess.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace cafe::bench {

struct BookingMedians {
    double engineMs = 0;
    // The faster of the bare forms (SQLite: the UPDATE in autocommit, or BEGIN IMMEDIATE, UPDATE, COMMIT).
    double bareMs = 0;
    Bare::SqliteBooking bareForm = Bare::SqliteBooking::Autocommit;
    // SQLite: each bare form's own median.
    double autocommitMs = 0;
    double immediateMs = 0;
    // SQLite: the engine's own statement on a kept connection (Bare::bookKeyed); 0 on PostgreSQL.
    double sameStatementsMs = 0;
};

// The account logged in on a computer with its session's log row open and named on the account, as a workstation's
// booking finds it after the login; the computer's ID.
inline int openSessionFor(const QString& locator, qint64 account)
{
    Database db = Database::open(locator);
    const int computer = db.scalar(QStringLiteral("SELECT MIN(ID) FROM Tbl_Computer")).toInt();
    const qint64 row = db.insert(
        QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn) VALUES (?, ?, ?)"),
        {computer, account, QDateTime::currentDateTime()});
    db.exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ?, SessionLogID = ?, SessionComputerID = ? WHERE ID = ?"),
        {true, row, computer, account});
    return computer;
}

// The median over `reps` runs of the median of `rounds` bookings each, for the engine and the bare client. The
// engine books as the client does, for the computer of an open session and with each booking's own key, both of
// which it checks in the same statement.
inline BookingMedians bookingMedians(const QString& locator, bool pg, qint64 account, const QString& progId,
    int reps = 3, int rounds = 100)
{
    const int computer = openSessionFor(locator, account);
    Bare bare(locator, pg);
    // A connection of its own: one that has just written itself finds its pages still current, one after another
    // connection's commit reads them again, and each side must meet the same.
    Bare same(locator, pg);
    int key = 0;
    auto engineBooking = [&] {
        QElapsedTimer t;
        t.start();
        double left = 0;
        if (!ObjectFactory::createWorkstationDataAccess(progId)->updateAccountFromClient(
                locator, int(account), 0.01, left, computer, ++key))
            throw std::runtime_error("the booking found no open session");
        return msSince(t);
    };
    auto bareBooking = [&] {
        QElapsedTimer t;
        t.start();
        bare.book(account);
        return msSince(t);
    };
    auto bareImmediate = [&] {
        QElapsedTimer t;
        t.start();
        bare.book(account, Bare::SqliteBooking::Immediate);
        return msSince(t);
    };
    // The keys go on from the engine's, so that each of these books too.
    auto sameStatements = [&] {
        QElapsedTimer t;
        t.start();
        same.bookKeyed(account, computer, ++key);
        return msSince(t);
    };
    using Side = std::function<double()>;
    std::vector<Side> sides{engineBooking, bareBooking};
    if (!pg) {
        sides.push_back(sameStatements);
        sides.push_back(bareImmediate);
    }
    std::vector<std::vector<double>> medians(sides.size());
    for (int r = 0; r < reps; ++r) {
        std::vector<std::vector<double>> ms(sides.size());
        for (int i = 0; i < rounds; ++i)
            for (std::size_t k = 0; k < sides.size(); ++k) {
                // Each side first in turn.
                const std::size_t side = (std::size_t(i) + k) % sides.size();
                ms[side].push_back(sides[side]());
            }
        for (std::size_t side = 0; side < sides.size(); ++side)
            medians[side].push_back(median(ms[side]));
    }
    if (pg)
        return {median(medians[0]), median(medians[1])};
    const double autocommit = median(medians[1]);
    const double immediate = median(medians[3]);
    return {median(medians[0]), std::min(autocommit, immediate),
        immediate < autocommit ? Bare::SqliteBooking::Immediate : Bare::SqliteBooking::Autocommit, autocommit,
        immediate, median(medians[2])};
}

} // namespace cafe::bench
