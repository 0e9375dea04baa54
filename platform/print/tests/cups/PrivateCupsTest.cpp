#include "platform/print/QtTicketPrinter.h"

#include "testsupport/CupsTestServer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace cafe {
namespace {

// The queues that hold a job, one line per job in the order they came ("Kasse-3 ..." gives "Kasse"). The test
// server's queues are stopped, so every job stays there.
QStringList queuesWithJobs(test::CupsTestServer& cups)
{
    QStringList queues;
    const QString listing = cups.run(QStringLiteral("lpstat"), {QStringLiteral("-o")});
    for (const QString& line : listing.split(u'\n', Qt::SkipEmptyParts))
        queues.append(line.section(u' ', 0, 0).section(u'-', 0, -2));
    return queues;
}

TEST(PrivateCups, TheTicketReachesTheExactQueueAndAnotherCaseGoesToTheDefault)
{
    std::unique_ptr<test::CupsTestServer> cups;
    try {
        cups = std::make_unique<test::CupsTestServer>();
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << "cupsd could not be started here (package cups-daemon): " << e.what();
    }
    cups->addQueue(QStringLiteral("Kasse"));
    cups->addQueue(QStringLiteral("Buero"));
    cups->run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("Buero")});
    // Before the first use of the print system in this program.
    qputenv("CUPS_SERVER", cups->socketPath().toUtf8());
    static int argc = 1;
    static char name[] = "print_tests_cups";
    static char* argv[] = {name, nullptr};
    static auto* app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);

    QtTicketPrinter printer;
    EXPECT_TRUE(printer.printers().contains(QStringLiteral("Kasse")));
    EXPECT_FALSE(printer.selectPrinter(QStringLiteral("kasse")));
    EXPECT_TRUE(printer.printLine(QStringLiteral("Username:  Tourist7CC")));
    EXPECT_TRUE(printer.endDoc());
    EXPECT_EQ(queuesWithJobs(*cups), QStringList{QStringLiteral("Buero")});

    ASSERT_TRUE(printer.selectPrinter(QStringLiteral("Kasse")));
    EXPECT_TRUE(printer.printLine(QStringLiteral("Username:  Tourist8CC")));
    EXPECT_TRUE(printer.endDoc());
    EXPECT_EQ(queuesWithJobs(*cups), QStringList({QStringLiteral("Buero"), QStringLiteral("Kasse")}));

    // A raw queue, as a receipt printer has, is given bytes: the command as it stands and the lines as text.
    ASSERT_TRUE(QtTicketPrinter::isRawQueue(QStringLiteral("Kasse")));
    const QByteArray logo = QByteArray::fromHex("1b1c700100");
    EXPECT_TRUE(printer.printRaw(logo));
    EXPECT_TRUE(printer.printLine(QStringLiteral("Username:  Tourist9CC")));
    EXPECT_TRUE(printer.endDoc());
    // Job files are numbered: the last name is the newest job's document.
    const QStringList jobs = QDir(cups->folder() + QStringLiteral("/spool"))
                                 .entryList({QStringLiteral("d*")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(jobs.isEmpty());
    QFile file(cups->folder() + QStringLiteral("/spool/") + jobs.last());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray newest = file.readAll();
    EXPECT_EQ(newest, logo + QByteArray("Username:  Tourist9CC\n"));
}

} // namespace
} // namespace cafe
