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
    // A second cluster that keeps fsync, synchronous_commit and full_page_writes on, for tests that stop the server
    // hard and for benchmarks held against the disk. CAFE_TEST_PG replaces it too (taken to be durable).
    static PgTestCluster& durable();

    // Only a cluster of our own can be stopped and started again.
    bool ownCluster() const;
    // Stops the server at once, as a crash would ("pg_ctl stop -m immediate"), and starts it again on the same port.
    void stopImmediately();
    void start();
    // Stops every process of the server (SIGSTOP), as a server that hangs or a network that drops its packets
    // looks to its clients: connections are taken by the system but nothing answers. resume() lets it go on: the
    // processes that serve connections until each has done what it had received (a COMMIT is carried out), and only
    // then the main one, which takes the new connections and cancel requests that came meanwhile.
    void pause();
    void resume();

    // Locator of a new, empty database (with the citext extension). The options, of the test's own making, follow
    // CREATE DATABASE name (e.g. "TEMPLATE template0 LOCALE_PROVIDER libc LOCALE 'C'").
    QString createDatabase(const QString& createOptions = {});
    // Locator of the maintenance database.
    QString adminLocator() const;
    // Locator that reaches nothing: the cluster's host with a closed port.
    QString unreachableLocator() const;

    ~PgTestCluster();
    PgTestCluster(const PgTestCluster&) = delete;
    PgTestCluster& operator=(const PgTestCluster&) = delete;

    struct Impl;

private:
    explicit PgTestCluster(bool durable);
    std::unique_ptr<Impl> d;
};

} // namespace cafe::test
