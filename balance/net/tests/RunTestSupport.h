/*
 * Builds a small network of cafes for tests, with real databases, real UDP and a real FTP server
 * but virtual time. The fixture makes the server once per test suite, and a port range and clock
 * scope for each test. addCafe then creates a cafe's database, ini file and program, and pumping
 * moves the clock in small steps. The FTP wrapper counts transfers in flight, and the fixture
 * holds the clock still while there are some, so a slow machine does not cause false timeouts.
 */
#pragma once

#include "NetTestSupport.h"
#include "balance/core/BalanceFiles.h"
#include "balance/net/BalanceProgram.h"
#include "schema/Schema.h"
#include "platform/Database.h"
#include "testsupport/FtpTestServer.h"
#include "testsupport/PgTestCluster.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/WaitFor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace cafe::balance::test {

// The real FTP layer, counting the operations in flight so the virtual clock waits for real transfers.
class CountingFtp final : public ftp::FtpService {
public:
    // Passes the request to the real service in one of three ways: with another local file, with a
    // late report of success, or unchanged. The count goes up before the transfer starts and down
    // before the callback runs, so a callback that starts the next transfer finds the count right.
    void start(const ftp::FtpSettings& settings, const ftp::FtpRequest& request, QObject* context, Done done) override
    {
        ++inFlight;
        // Only the file names are compared, so the replacement must have the same name as the file
        // it stands in for, in another folder.
        if (request.kind == ftp::FtpRequest::Kind::Upload && !uploadInstead.isEmpty()
            && QFileInfo(request.localPath).fileName() == QFileInfo(uploadInstead).fileName()) {
            ftp::FtpRequest other = request;
            other.localPath = uploadInstead;
            real.start(settings, other, context, [this, done](const ftp::FtpOutcome& outcome) {
                --inFlight;
                done(outcome);
            });
            // A replaced upload is reported at once, even if delayUploadOf would match it too.
            return;
        }
        const bool delayed = request.kind == ftp::FtpRequest::Kind::Upload && !delayUploadOf.isEmpty()
            && request.localPath.endsWith(delayUploadOf);
        real.start(settings, request, context, [this, done, delayed](const ftp::FtpOutcome& outcome) {
            --inFlight;
            // The count is already lowered at this point. If a held report still counted as in
            // flight, the clock would stand still and the 20 virtual seconds would never pass.
            if (!delayed) {
                done(outcome);
                return;
            }
            // The file is on the server; its sender learns so only much later.
            held.push_back(clock->once(std::chrono::seconds(20), [done, outcome] { done(outcome); }));
        });
    }
    ftp::CurlFtpService real;
    int inFlight = 0;
    // Matched against the end of the local path; while empty, no upload is delayed.
    QString delayUploadOf;
    // A file of the same name that goes to the server in place of the one a cafe uploads (an older copy).
    QString uploadInstead;
    // Must be set before delayUploadOf is used, because the delayed report is timed on it.
    Clock* clock = nullptr;
    // Owns the timers of the delayed reports, which would otherwise be destroyed as soon as they
    // were made.
    std::vector<std::unique_ptr<Timer>> held;
};

// Starts nothing and reports success, keeping only the arguments of each call for the test to
// read.
class RecordingLauncher final : public AlertLauncher {
public:
    bool startDetached(const QString&, const QStringList& arguments, QString*) override
    {
        calls << arguments;
        return true;
    }
    QList<QStringList> calls;
};

struct CafeSpec {
    QString id;
    QString address;
    int port;
    bool postgres = false;
};

// One cafe of a test network: its folder with KolmBalance.ini, its production database and its program.
struct NetCafe {
    CafeSpec spec;
    QString folder;
    QString locator;
    cafe::test::ScriptedPrompter prompter;
    RecordingLauncher launcher;
    // Declared after the prompter and the launcher it is given, so it is destroyed before them.
    std::unique_ptr<BalanceProgram> program;
    // Empty until a run ends, then whether it succeeded. A test that waits for a second run must
    // clear it first.
    std::optional<bool> finished;

    Database db() const { return Database::open(locator); }
};

class NetworkFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        coreApplication();
        server = new cafe::test::FtpTestServer();
        server->start();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        coreApplication();
        // A test may have stopped the shared server, so it is started again, and files left by
        // earlier tests are removed.
        if (!server->isRunning())
            server->start();
        QDir home(server->home());
        for (const QString& f : home.entryList(QDir::Files))
            home.remove(f);
        // Makes the manual clock the current one, which addUserWithAccount reads through
        // Clock::current().
        m_scope = std::make_unique<CurrentClockScope>(clock);
        // 25 ports on each address reach past base + 20, where C listens, and so cover the send
        // ports just above it as well.
        base = freeUdpBase({"127.0.0.2", "127.0.0.3", "127.0.0.4"}, 25);
        ASSERT_NE(base, 0);
    }
    void TearDown() override
    {
        // The programs go first, while the clock they were started under is still the current one.
        cafes.clear();
        m_scope.reset();
    }

    QList<CafeSpec> network() const
    {
        return {{"A", "127.0.0.2", base, false}, {"B", "127.0.0.3", base + 10, false},
                {"C", "127.0.0.4", base + 20, true}};
    }

    // The last three values are filled in by a single call, so a percent sign in the password or
    // the extra text is not taken for a placeholder. The extra text follows the FTP keys and
    // belongs to that section unless it opens a new one.
    void writeIni(NetCafe& cafe, const QString& extra = {})
    {
        QFile ini(cafe.folder + "/KolmBalance.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Settings]\r\nProductionDatabase= %1 \r\nScheduleMinutes=15\r\nOperationTimeout=%2\r\n"
                                 "LogErrors=True\r\n[FTP]\r\nFTPRemoteHost=%3\r\nFTPRemotePort=%4\r\nFTPUserName=%5\r\n"
                                 "FTPPassword=%6\r\n%7")
                      .arg(cafe.locator)
                      .arg(timeout)
                      .arg(server->host())
                      .arg(server->port())
                      .arg(server->userName(), server->password(), extra)
                      .toUtf8());
        ini.close();
        // Owner-only access keeps the warning about other users out of the log.
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    NetCafe& addCafe(const CafeSpec& spec, bool start = true)
    {
        auto cafe = std::make_unique<NetCafe>();
        cafe->spec = spec;
        cafe->folder = dir.filePath("cafe_" + spec.id);
        QDir().mkpath(cafe->folder);
        cafe->locator = spec.postgres ? cafe::test::PgTestCluster::instance().createDatabase()
                                      : dir.filePath("production_" + spec.id + ".db");
        engine::Schema::createCafeDatabase(cafe->locator, 1, "Cafe " + spec.id);
        {
            Database db = Database::open(cafe->locator);
            // The update has no condition and hits every row, so it must run before the other
            // cafes are inserted.
            db.exec("UPDATE Tbl_NetworkCafes SET CafeID = ?, IPAddress = ?, Port = ?",
                    {spec.id, spec.address, QString::number(spec.port)});
            // Every other cafe of the network is entered as active, whether or not the test adds
            // it.
            for (const CafeSpec& other : network())
                if (other.id != spec.id)
                    db.exec("INSERT INTO Tbl_NetworkCafes (CafeID, CafeLongName, Active, IsLocal, IPAddress, Port) "
                            "VALUES (?, ?, ?, ?, ?, ?)",
                            {other.id, "Cafe " + other.id, true, false, other.address, QString::number(other.port)});
        }
        writeIni(*cafe);
        ensureBalanceDatabase(BalancePaths(cafe->folder));
        // The reference stays valid when more cafes are added, because the vector moves only the
        // pointers and not the cafes.
        NetCafe& ref = *cafe;
        cafes.push_back(std::move(cafe));
        if (start)
            startProgram(ref);
        return ref;
    }

    void startProgram(NetCafe& cafe)
    {
        cafe.program = std::make_unique<BalanceProgram>(
            cafe.folder, BalanceProgram::Services{clock, cafe.prompter, ftpService, cafe.launcher});
        // Connected before the settings are loaded, so a run that follows from loading them is not
        // missed.
        QObject::connect(cafe.program.get(), &BalanceProgram::runFinished, [&cafe](bool ok) { cafe.finished = ok; });
        cafe.program->LoadSettings();
    }

    // Moves virtual time in steps, waiting in real time for transfers in flight.
    void pumpFor(std::chrono::milliseconds total)
    {
        const auto step = std::chrono::milliseconds(100);
        // Events and transfers are settled before each step, so replies already on their way are
        // handled before a timer can fire.
        for (std::chrono::milliseconds done(0); done < total; done += step) {
            settle();
            clock.advance(step);
        }
        settle();
    }
    // Virtual time stands still until the transfers in flight have ended, however long they take at load.
    void settle()
    {
        // This timer runs in real time and ends the wait when a transfer hangs; the check below
        // then fails the test. The loop body runs at least once, so events are handled even
        // without transfers.
        QElapsedTimer real;
        real.start();
        do {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            if (ftpService.inFlight > 0)
                QThread::msleep(2);
        } while (ftpService.inFlight > 0 && real.elapsed() < cafe::test::ProgramWaitMs);
        EXPECT_EQ(ftpService.inFlight, 0) << "transfers still in flight after " << real.elapsed() << " ms";
    }
    template <typename Condition>
    bool pumpUntil(Condition condition, std::chrono::seconds limit)
    {
        const auto step = std::chrono::milliseconds(100);
        // The limit is virtual time. The condition is tested before each step and once more after
        // the last one.
        for (std::chrono::milliseconds done(0); done < limit; done += step) {
            if (condition())
                return true;
            pumpFor(step);
        }
        return condition();
    }

    // Adds a user and one account rooted at the given cafe, both marked for the next balance, and
    // returns the user's key. The dates come from the current clock, so they agree with the
    // virtual time of the test.
    static qint64 addUserWithAccount(NetCafe& cafe, const QString& userName, double amount = 10.0)
    {
        Database db = cafe.db();
        const QDateTime now = Clock::current().now();
        const qint64 user = db.insert("INSERT INTO Tbl_Users (FirstName, LastName, City, DateCreated, DateLastModified, "
                                      "BalanceNext, DeleteNext) VALUES (?, ?, ?, ?, ?, ?, ?)",
                                      {"First " + userName, "Last " + userName, "Berlin", now, now, true, false});
        db.insert("INSERT INTO Tbl_Accounts (UserID, UserName, RootCafe, PassWord, AccountType, AccountAmount, "
                  "CurrentRate, LoggedIn, LastComputer, AllowPhoneCalls, Enabled, DateCreated, DateExpiring, "
                  "DateLastModified, BalanceNext, DeleteNext) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {user, userName, cafe.spec.id, "$argon2id$v=19$m=65536,t=2,p=1$fake$hash", "FLAT", amount, 0.05, false,
                   "PC1", true, true, now, QVariant(), now, true, false});
        return user;
    }

    static qint64 scalar(NetCafe& cafe, const QString& sql, const QVariantList& values = {})
    {
        Database db = cafe.db();
        // A null result converts to 0, so a test cannot tell it from a real zero.
        return db.scalar(sql, values).toLongLong();
    }

    static QStringList logTexts(NetCafe& cafe)
    {
        QStringList texts;
        for (const LogEntry& e : cafe.program->log().entries())
            texts << e.severity + " " + e.description;
        return texts;
    }

    static cafe::test::FtpTestServer* server;
    // One minute before a quarter hour, so a 15-minute schedule comes due after 60 virtual
    // seconds.
    cafe::test::ManualClock clock{QDateTime(QDate(2026, 3, 14), QTime(10, 14, 0))};
    CountingFtp ftpService;
    QTemporaryDir dir;
    int base = 0;
    // Seconds for OperationTimeout; writeIni reads it, so a test must change it before adding the
    // cafe.
    int timeout = 10;
    std::vector<std::unique_ptr<NetCafe>> cafes;

private:
    std::unique_ptr<CurrentClockScope> m_scope;
};

// Inline, so that several test sources can include this header without defining the pointer twice.
inline cafe::test::FtpTestServer* NetworkFixture::server = nullptr;

} // namespace cafe::balance::test
