/*
 * Tests the diagnosis from its smallest parts up to the window: version records found in bytes,
 * ping outcomes, the install path, whole runs of the presenter, and the window's list.
 * MapResolver, FakePinger and RecordingProgress replace the network and the progress window, so a
 * test chooses addresses, statuses and the moment of a cancel; a few tests send a real echo to
 * loopback. DiagnosisTest gives each test a new SQLite cafe database and a temporary folder tree
 * in place of /net. The last suite reads the computers on both database backends.
 */
#include "tools/diagnosis/DiagnosisPresenter.h"
#include "tools/diagnosis/window/DiagnosisWindow.h"

#include "common/VersionRecord.h"
#include "platform/Database.h"
#include "schema/Schema.h"
#include "testsupport/EnvironmentGuard.h"
#include "testsupport/ScriptedPrompter.h"
#include "tools/testing/ToolTestApplication.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cafe;
using namespace cafe::diagnosis;

namespace {

CAFE_TOOL_TEST_APPLICATION();

// Copies the record as it lies in memory, which is also how a program file carries it.
QByteArray recordBytes(const VersionRecord& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

class MapResolver : public HostResolver {
public:
    // A name that was not entered gives an empty text, which the presenter takes as not resolved.
    QHash<QString, QString> addresses;
    QString firstIPv4(const QString& name) override { return addresses.value(name); }
};

// The real echo for loopback; a fixed status for any other address.
class FakePinger : public Pinger {
public:
    // An address without an entry counts as timed out, so a test lists only the statuses that
    // matter to it.
    QHash<QString, int> statuses;
    QStringList asked;
    int ping(const QString& address) override
    {
        asked << address;
        return statuses.value(address, PingStatus::TimedOut);
    }
};

class RecordingProgress : public DiagnosisProgress {
public:
    // run() counts its steps from 1, so the default 0 never matches and nothing is cancelled.
    int cancelAt = 0; // a click on "Abbrechen" seen when this step runs
    QStringList captions;
    QList<std::pair<int, int>> shown;
    int hidden = 0;
    void show(int minimum, int maximum) override { shown << std::pair{minimum, maximum}; }
    bool step(int value, const QString& caption) override
    {
        captions << caption;
        return value == cancelAt;
    }
    void hide() override { ++hidden; }
};

class DiagnosisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a folder.
        ASSERT_TRUE(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("cafe.db"));
        engine::Schema::createCafeDatabase(m_db, 1, QStringLiteral("Testcafe"));
        // The placeholder stays in until run() fills it: for "pc01" it leads to
        // net/pc01/opt/cafe/, the folder that installClient() writes to.
        m_template = m_dir.filePath(QStringLiteral("net/{ComputerName}/opt/cafe/"));
    }

    void addComputer(const QString& name, bool enabled)
    {
        // This connection is local to the helper, so it is gone before run() opens its own.
        Database db = Database::open(m_db);
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES (?, ?)"), {name, enabled});
    }

    // An installed client with an engine linked into it, between other bytes.
    void installClient(const QString& computer, const QByteArray& content)
    {
        const QString folder = m_dir.filePath(QStringLiteral("net/%1/opt/cafe").arg(computer));
        // A failed ASSERT only leaves this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(QDir().mkpath(folder));
        // Named without ".exe", so the client is found by its second candidate and a linked engine
        // by its last one. The file is closed, and its content written out, when f goes out of
        // scope.
        QFile f(folder + QStringLiteral("/ZorvaneClient"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // Gives all cells as text, so that a whole row compares at once; an icon appears as its
    // number, such as "2" for IconOnline.
    QStringList row(const DiagnosisPresenter& p, int r) const
    {
        QStringList out;
        for (int c = 0; c < ColumnCount; ++c)
            out << p.rows().value(r, c).toString();
        return out;
    }

    QTemporaryDir m_dir;
    QString m_db;
    QString m_template;
    test::ScriptedPrompter m_prompter;
    MapResolver m_resolver;
};

TEST(VersionRecordTest, FindsTheRecordOfTheNamedComponentOnly)
{
    const QByteArray client = recordBytes(makeVersionRecord("ZorvaneClient", 3, 0, 0, 132));
    // 65535 fills a 16-bit part completely; read as a signed number it would come out as -1.
    const QByteArray engine = recordBytes(makeVersionRecord("KolmDataEngine", 4, 0, 65535, 1));
    const QByteArray longer = recordBytes(makeVersionRecord("KolmDataEngineX", 9, 9, 9, 9));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString component;
        // The 1001 filler bytes put the record at an odd offset, so the search must not count on
        // alignment. An empty version means that no record was found.
        QString version;
    } cases[] = {
        {"alone", client, "ZorvaneClient", "3.0.0.132"},
        {"between other bytes", QByteArray(1001, '\xBD') + client + QByteArray(7, 'x'), "ZorvaneClient",
         "3.0.0.132"},
        {"a high part stays unsigned", longer + engine, "KolmDataEngine", "4.0.65535.1"},
        {"another component's record", client, "KolmSeatStore", ""},
        {"a longer name is another component", longer, "KolmDataEngine", ""},
        {"a record cut short", client.left(60), "ZorvaneClient", ""},
        {"no bytes", {}, "ZorvaneClient", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findFileVersion(c.bytes, c.component), c.version);
    }
    // The search in bytes answers an empty text when there is no record; the search in a file
    // answers kNotAvailable, also when the file does not exist.
    EXPECT_EQ(fileVersionOf(QStringLiteral("/nonexistent/file"), QStringLiteral("ZorvaneClient")), kNotAvailable);
}

TEST(VersionRecordTest, ALinkedEngineCarriesItsRecordIntoTheProgram)
{
    // This test program links the engine library without calling its record's file.
    EXPECT_EQ(fileVersionOf(QStringLiteral("/proc/self/exe"), QStringLiteral("KolmDataEngine")),
              QStringLiteral("%1.%2.%3.%4")
                  .arg(kReleaseMajor)
                  .arg(kReleaseMinor)
                  .arg(kReleaseBuild)
                  .arg(kReleaseRevision));
}

TEST(PingTest, ThePingProgramsOutcomeGivesTheStatus)
{
    struct Case {
        bool started;
        int exitCode;
        QByteArray output;
        // The second and third cases share exit code 1 and are told apart by the output alone.
        int status;
    } cases[] = {
        {true, 0, "64 bytes from 127.0.0.1", PingStatus::Reply},
        {true, 1, "1 packets transmitted, 0 received", PingStatus::TimedOut},
        {true, 1, "From 10.0.0.1 icmp_seq=1 Destination Host Unreachable", PingStatus::Unreachable},
        {true, 2, "ping: socket: Operation not permitted", PingStatus::SetupFailed},
        {false, 0, "", PingStatus::SetupFailed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IcmpPinger::programStatus(c.started, c.exitCode, c.output), c.status) << c.output.constData();
    // QProcess passes each element as one argument without a shell, so the list is compared
    // element by element.
    EXPECT_EQ(IcmpPinger::programArguments(QStringLiteral("127.0.0.1")),
              (QStringList{"-n", "-c", "1", "-W", "0.5", "127.0.0.1"}));
}

TEST(PingTest, LoopbackAnswersAndNoIcmpAtAllIsASetUpFailure)
{
    IcmpPinger pinger;
    // Either way may give this answer, since ping() turns to the program where the socket is
    // refused. The next check forces the program and so needs ping to be installed.
    EXPECT_EQ(pinger.ping(QStringLiteral("127.0.0.1")), PingStatus::Reply);
    EXPECT_EQ(IcmpPinger::pingByProgram(QStringLiteral("127.0.0.1")), PingStatus::Reply);
    // With an explicit path there is no search for another ping, so a missing file ends in
    // SetupFailed.
    EXPECT_EQ(IcmpPinger::pingByProgram(QStringLiteral("127.0.0.1"), QStringLiteral("/nonexistent/ping")),
              PingStatus::SetupFailed);
    // Neither text is an IPv4 address, so both are turned away before a socket is opened. ping()
    // looks up no names; that is the resolver's part.
    EXPECT_EQ(pinger.ping(QString()), PingStatus::NoAddress);
    EXPECT_EQ(pinger.ping(QStringLiteral("pc-gone.invalid")), PingStatus::NoAddress);
}

TEST(PathTest, TheComputerNameFillsTheTemplateButCannotLeaveIt)
{
    EXPECT_EQ(installFolder(kDefaultInstallPath, QStringLiteral("pc01")), QStringLiteral("/net/pc01/opt/cafe/"));
    // The first three names equal a refused value; the last three contain a path separator.
    for (const char* bad : {"", ".", "..", "../etc", "a/b", "a\\b"})
        EXPECT_EQ(installFolder(kDefaultInstallPath, QString::fromLatin1(bad)), QString()) << bad;
}

TEST_F(DiagnosisTest, AnsweringAndUnresolvableComputers)
{
    // Entered against the name order, so finding localhost in row 0 also shows that the query
    // sorts.
    addComputer(QStringLiteral("pc-gone.invalid"), false);
    addComputer(QStringLiteral("localhost"), true);
    // One file with two records gives two versions. There is none for KolmSeatStore, so that
    // column stays "N/A" although the computer answers.
    installClient(QStringLiteral("localhost"),
                  QByteArray(300, '\0') + recordBytes(makeVersionRecord("ZorvaneClient", 3, 0, 0, 132))
                      + QByteArray(50, 'z') + recordBytes(makeVersionRecord("KolmDataEngine", 4, 0, 65535, 1)));
    m_resolver.addresses.insert(QStringLiteral("localhost"), QStringLiteral("127.0.0.1"));
    IcmpPinger pinger; // the real echo to 127.0.0.1
    RecordingProgress progress;

    DiagnosisPresenter presenter(m_prompter, m_resolver, pinger);
    presenter.run(m_db, m_template, progress);

    ASSERT_EQ(presenter.rows().rowCount(), 2);
    EXPECT_EQ(row(presenter, 0), (QStringList{"localhost", "127.0.0.1", QString::number(IconOnline),
                                              QString::number(IconEnabled), "3.0.0.132", "4.0.65535.1", "N/A"}));
    // Without an address there is no echo and no look at files. IconOffline in the fourth column
    // comes from the Enabled flag, not from the ping.
    EXPECT_EQ(row(presenter, 1), (QStringList{"pc-gone.invalid", "", QString::number(IconNoAddress),
                                              QString::number(IconOffline), "N/A", "N/A", "N/A"}));
    EXPECT_EQ(progress.shown, (QList<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(progress.captions, (QStringList{"Status (1 von 2)", "Status (2 von 2)"}));
    EXPECT_EQ(progress.hidden, 1);
    // A name that does not resolve is an ordinary result and raises no dialog.
    EXPECT_TRUE(m_prompter.questions().isEmpty());
}

TEST_F(DiagnosisTest, OnlyAnAnsweredEchoReadsTheFiles)
{
    const QByteArray client = recordBytes(makeVersionRecord("ZorvaneClient", 3, 0, 0, 132));
    struct Case {
        const char* name;
        int status;
        int icon;
        QString version;
    } cases[] = {
        {"reply", PingStatus::Reply, IconOnline, "3.0.0.132"},
        {"silent", PingStatus::TimedOut, IconOffline, "N/A"},
        {"unreachable", PingStatus::Unreachable, IconOffline, "N/A"},
        {"no ICMP", PingStatus::SetupFailed, IconOffline, "N/A"},
    };
    addComputer(QStringLiteral("pc01"), true);
    // The client is installed in all four cases, so "N/A" can only mean that the file was not
    // read.
    installClient(QStringLiteral("pc01"), client);
    m_resolver.addresses.insert(QStringLiteral("pc01"), QStringLiteral("10.0.0.1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new prompter for each case, so that the questions are counted from zero.
        test::ScriptedPrompter prompter;
        // SetupFailed is the one status here that ends in a dialog, and that dialog needs an
        // answer.
        if (c.status == PingStatus::SetupFailed)
            prompter.answer(Answer::Ok);
        FakePinger pinger;
        pinger.statuses.insert(QStringLiteral("10.0.0.1"), c.status);
        RecordingProgress progress;
        DiagnosisPresenter presenter(prompter, m_resolver, pinger);
        presenter.run(m_db, m_template, progress);
        ASSERT_EQ(presenter.rows().rowCount(), 1);
        EXPECT_EQ(presenter.rows().value(0, ColStatus).toInt(), c.icon);
        EXPECT_EQ(presenter.rows().value(0, ColClient).toString(), c.version);
        EXPECT_EQ(prompter.questions().size(), c.status == PingStatus::SetupFailed ? 1 : 0);
    }
}

TEST_F(DiagnosisTest, AMissingIcmpIsReportedOncePerRun)
{
    for (int i = 0; i < 3; ++i)
        addComputer(QStringLiteral("pc%1").arg(i), true);
    FakePinger pinger;
    for (int i = 0; i < 3; ++i) {
        m_resolver.addresses.insert(QStringLiteral("pc%1").arg(i), QStringLiteral("10.0.0.%1").arg(i));
        pinger.statuses.insert(QStringLiteral("10.0.0.%1").arg(i), PingStatus::SetupFailed);
    }
    RecordingProgress progress;
    // A single answer for three failing computers: the run may ask only once.
    m_prompter.answer(Answer::Ok);
    DiagnosisPresenter presenter(m_prompter, m_resolver, pinger);
    presenter.run(m_db, m_template, progress);
    ASSERT_EQ(m_prompter.questions().size(), 1);
    EXPECT_EQ(m_prompter.lastQuestion().text, kErrorIntro + "\r\n\r\n" + QString::number(kIcmpSetupError)
                                                     + "\r\n" + kIcmpSetupText);
    // The failure does not stop the run; every computer still gets its row.
    EXPECT_EQ(presenter.rows().rowCount(), 3);
}

TEST_F(DiagnosisTest, AnEmptyTableShowsNothing)
{
    FakePinger pinger;
    RecordingProgress progress;
    DiagnosisPresenter presenter(m_prompter, m_resolver, pinger);
    presenter.run(m_db, m_template, progress);
    // run() returns before it shows the progress window, as a range from 1 to 0 would make no
    // sense.
    EXPECT_TRUE(progress.shown.isEmpty());
    EXPECT_TRUE(m_prompter.questions().isEmpty());
    EXPECT_EQ(presenter.rows().rowCount(), 0);
}

TEST_F(DiagnosisTest, AMissingDatabaseShowsTheNumberAndText)
{
    FakePinger pinger;
    RecordingProgress progress;
    DiagnosisPresenter presenter(m_prompter, m_resolver, pinger);
    // A path without a file and an empty path must both be reported as a failed connection.
    for (const QString& path : {m_dir.filePath(QStringLiteral("nothing.db")), QString()}) {
        // Both rounds share one prompter, so the new question is counted from here.
        const int before = int(m_prompter.questions().size());
        m_prompter.answer(Answer::Ok);
        presenter.run(path, m_template, progress);
        ASSERT_EQ(m_prompter.questions().size(), before + 1);
        const auto q = m_prompter.lastQuestion();
        EXPECT_EQ(q.icon, Icon::Critical);
        // The message splits into the intro, an empty line, the number and the text. The text may
        // hold line breaks of its own, hence at least four parts.
        const QStringList parts = q.text.split(QStringLiteral("\r\n"));
        ASSERT_GE(parts.size(), 4) << q.text.toStdString();
        EXPECT_EQ(parts.at(0), kErrorIntro);
        EXPECT_EQ(parts.at(1), QString());
        EXPECT_EQ(parts.at(2), QString::number(DbError::ConnectionFailed));
        EXPECT_FALSE(parts.at(3).isEmpty());
        EXPECT_TRUE(progress.shown.isEmpty());
        EXPECT_EQ(presenter.rows().rowCount(), 0);
    }
    // SQLite by default creates a missing file when it opens one; a diagnosis must not leave an
    // empty database behind.
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("nothing.db"))));
}

TEST_F(DiagnosisTest, CancelDuringRowThreeKeepsTheFirstThreeRows)
{
    // One digit each, so the text order of the names is also their number order and row index 2 is
    // "pc2". None of them resolves, so no echo is asked for.
    for (int i = 0; i < 10; ++i)
        addComputer(QStringLiteral("pc%1").arg(i), true);
    FakePinger pinger;
    RecordingProgress progress;
    progress.cancelAt = 4; // clicked while row 3 ran, seen when the window's events run before row 4
    DiagnosisPresenter presenter(m_prompter, m_resolver, pinger);
    presenter.run(m_db, m_template, progress);
    EXPECT_EQ(presenter.rows().rowCount(), 3);
    EXPECT_EQ(presenter.rows().value(2, ColName).toString(), QStringLiteral("pc2"));
    EXPECT_EQ(progress.captions.first(), QStringLiteral("Status (1 von 10)"));
    // The progress window is hidden after a cancel just as after a full run.
    EXPECT_EQ(progress.hidden, 1);
}

// Started by scripts/run.sh, the window asks for the database it just made (and named) only when there is none.
TEST_F(DiagnosisTest, TheWindowOffersTheCafeDatabaseOfTheDataFolder)
{
    FakePinger pinger;
    {
        // The inner block ends this window and this guard before the same variable is set again
        // below.
        test::EnvironmentGuard data("CAFE_DATA", m_dir.filePath(QStringLiteral("none")).toUtf8());
        DiagnosisWindow window(m_prompter, m_resolver, pinger);
        EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("txtDataBase"))->text(), QString());
    }
    // The fixture's file is "cafe.db". Where file names are case-sensitive, the window finds
    // "Cafe.db" only through this copy.
    ASSERT_TRUE(QFile::copy(m_db, m_dir.filePath(QStringLiteral("Cafe.db"))));
    test::EnvironmentGuard data("CAFE_DATA", m_dir.path().toUtf8());
    DiagnosisWindow window(m_prompter, m_resolver, pinger);
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("txtDataBase"))->text(),
        m_dir.filePath(QStringLiteral("Cafe.db")));
}

TEST_F(DiagnosisTest, TheWindowsListFollowsTheRun)
{
    addComputer(QStringLiteral("pc01"), true);
    FakePinger pinger;
    DiagnosisWindow window(m_prompter, m_resolver, pinger);
    // Checks during the whole run that the model stays consistent, for example that its row count
    // fits the insertions it announces.
    QAbstractItemModelTester tester(window.model());
    auto* path = window.findChild<QLineEdit*>(QStringLiteral("txtDataBase"));
    ASSERT_NE(path, nullptr);
    path->setText(m_db);
    window.findChild<QLineEdit*>(QStringLiteral("txtClientPath"))->setText(m_template);
    window.startDiagnosis();
    // The row is checked right after the call, without an event loop, so startDiagnosis() must
    // return only when the run is over.
    ASSERT_EQ(window.model()->rowCount(), 1);
    EXPECT_EQ(window.model()->index(0, ColName).data().toString(), QStringLiteral("pc01"));
    // The status is an icon without text: the decoration is set while the display value stays
    // null.
    EXPECT_FALSE(window.model()->index(0, ColStatus).data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(window.model()->index(0, ColStatus).data().isNull());

    // Every column, the three versions included, fits in the window.
    window.show();
    // Measured after show(), because the viewport gets its real size only with the layout of a
    // shown window.
    auto* list = window.findChild<QTableView*>(QStringLiteral("ListClientPC"));
    ASSERT_NE(list, nullptr);
    int total = 0;
    for (int c = 0; c < window.model()->columnCount(); ++c)
        total += list->columnWidth(c);
    EXPECT_LE(total, list->viewport()->width());
    // Starts behind ColEnabled and so covers the three version columns, each of which must be wide
    // enough for a version like this one.
    for (int c = ColEnabled + 1; c < window.model()->columnCount(); ++c)
        EXPECT_GE(list->columnWidth(c), list->fontMetrics().horizontalAdvance(QStringLiteral("4.0.0.107")));
}

} // namespace

#include "testsupport/engine/EngineFixture.h"

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own, under which they
// are instantiated for both backends.
class DiagnosisBackendTest : public cafe::test::EngineTest {};

TEST_P(DiagnosisBackendTest, ReadsTheComputersInNameOrder)
{
    // Inserted out of name order, and with Enabled false for "pc-c" alone, so that the flag can be
    // seen to stay with its row.
    for (const char* name : {"pc-b", "PC-A", "pc-c"})
        insertRow(QStringLiteral("Tbl_Computer"), {{QStringLiteral("ComputerName"), QString::fromLatin1(name)},
                                                   {QStringLiteral("Enabled"), QString::fromLatin1(name) != "pc-c"}});
    // Left empty, so no computer has an address; the names and the Enabled flags must be listed
    // all the same.
    MapResolver resolver;
    FakePinger pinger;
    RecordingProgress progress;
    test::ScriptedPrompter prompter;
    DiagnosisPresenter presenter(prompter, resolver, pinger);
    // The locator is a file path or a PostgreSQL connection string, and run() passes either on to
    // Database::open().
    presenter.run(locator(), kDefaultInstallPath, progress);
    ASSERT_EQ(presenter.rows().rowCount(), 3);
    EXPECT_EQ(presenter.rows().value(0, ColName).toString(), QStringLiteral("PC-A"));
    // With three rows and the first and last one fixed, "pc-b" can only be in the middle.
    EXPECT_EQ(presenter.rows().value(2, ColName).toString(), QStringLiteral("pc-c"));
    EXPECT_EQ(presenter.rows().value(0, ColEnabled).toInt(), IconEnabled);
    EXPECT_EQ(presenter.rows().value(2, ColEnabled).toInt(), IconOffline);
}

CAFE_ENGINE_TEST_SUITE(DiagnosisBackendTest);

} // namespace
