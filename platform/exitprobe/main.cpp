// Ends as a program ends while worker threads still keep database connections: each worker of a pool that belongs
// to the application reads the database on several Reusable connections, which wait in its idle pool, and main
// returns at once. Exit status 0, else 2 for a read that failed.
//
//     pool_exit_probe LOCATOR WORKERS

#include "platform/Database.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: pool_exit_probe LOCATOR WORKERS\n", stderr);
        return 64;
    }
    const QString locator = args.at(1);
    const int workers = args.at(2).toInt();
    // As the counter's worker: a child of the application, its threads kept until the application ends.
    auto* pool = new QThreadPool(&app);
    pool->setMaxThreadCount(workers);
    pool->setExpiryTimeout(-1);
    std::atomic<int> failed{0};
    QSemaphore started;
    QSemaphore read;
    for (int w = 0; w < workers; ++w) {
        pool->start([&] {
            started.release();
            started.acquire(workers); // every worker on a thread of its own
            started.release(workers);
            try {
                std::vector<cafe::Database> open;
                for (int c = 0; c < 4; ++c) {
                    open.push_back(cafe::Database::open(locator, cafe::Database::OpenMode::Reusable));
                    open.back().scalar(QStringLiteral("SELECT 1"));
                }
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s\n", error.what());
                ++failed;
            }
            read.release();
        });
    }
    read.acquire(workers);
    return failed ? 2 : 0;
}
