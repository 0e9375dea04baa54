#pragma once

#include <QString>

#include <memory>

namespace cafe::test {

// One throw-away PostgreSQL 15 cluster per test process, started on first use and removed at exit.
// CAFE_TEST_PG (the locator of a running server whose user may create databases) replaces it.
// Throws std::runtime_error with the server's output when the cluster cannot start, so the test fails.
class PgTestCluster {
public:
    static PgTestCluster& instance();

    // Locator of a new, empty database (with the citext extension).
    QString createDatabase();
    // Locator of the maintenance database.
    QString adminLocator() const;
    // Locator that reaches nothing: the cluster's host with a closed port.
    QString unreachableLocator() const;

    ~PgTestCluster();
    PgTestCluster(const PgTestCluster&) = delete;
    PgTestCluster& operator=(const PgTestCluster&) = delete;

    struct Impl;

private:
    PgTestCluster();
    std::unique_ptr<Impl> d;
};

} // namespace cafe::test
