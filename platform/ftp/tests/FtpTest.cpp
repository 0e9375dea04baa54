/*
 * Checks the FTP operations against a real test server, and the text and listing functions on
 * fixed input. The server tests share one running server but start from an emptied home folder and
 * a fresh local folder. They call the curl functions directly, then compare files on both sides or
 * the FtpError that errorOf() catches. One test goes through the service instead and has to run
 * the event loop itself, because the answer arrives as a posted event.
 */
#include "platform/ftp/CurlFtp.h"
#include "testsupport/WaitFor.h"
#include "platform/ftp/FtpService.h"
#include "testsupport/FtpTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace cafe::ftp;
using cafe::test::FtpTestServer;

namespace {

// Creates the application object on first use and reuses one that exists already. argc and argv
// are static because QCoreApplication keeps referring to them for as long as it lives.
QCoreApplication& coreApplication()
{
    if (QCoreApplication::instance())
        return *QCoreApplication::instance();
    static int argc = 1;
    static char name[] = "ftp_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives "<missing>", so a comparison can tell it from an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Number 0 stands for "nothing was thrown". Exceptions of other types pass through and fail the
// test.
FtpError errorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const FtpError& error) {
        return error;
    }
    return FtpError(0, QStringLiteral("no error"));
}

// Starting the server once per suite saves time, but it makes its home folder shared state, which
// SetUp() must clear. The settings are rebuilt for each test, so a test may change them freely.
class FtpServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new FtpTestServer();
        server->start();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        QDir home(server->home());
        // Folders need removeRecursively(), since remove() deletes files only; one test leaves a
        // folder behind.
        for (const QString& entry : home.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            QFileInfo(home.filePath(entry)).isDir() ? QDir(home.filePath(entry)).removeRecursively()
                                                   : home.remove(entry);
        settings.host = server->host();
        settings.port = server->port();
        settings.userName = server->userName();
        settings.password = server->password();
        settings.timeoutSeconds = 5;
    }

    static FtpTestServer* server;
    FtpSettings settings;
    QTemporaryDir local;
};

FtpTestServer* FtpServerTest::server = nullptr;

TEST_F(FtpServerTest, UploadStoresTheFileUnderItsOwnNameByteForByteWithNoPartLeft)
{
    // 7 and 256 have no common factor, so the pattern runs through all 256 byte values before it
    // repeats. At 300000 bytes the upload needs more than one call of the read function.
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes.append(static_cast<char>(i * 7 % 256)); // CR and LF bytes included: a text transfer would change them
    writeFile(local.filePath("7Balance.mdb"), bytes);
    curl::uploadFile(settings, local.filePath("7Balance.mdb"));
    EXPECT_EQ(readFile(server->home() + "/7Balance.mdb"), bytes);
    // The exact list shows that the ".part" name is gone as well.
    EXPECT_EQ(QDir(server->home()).entryList(QDir::Files), QStringList{"7Balance.mdb"});

    // A second upload replaces the first.
    writeFile(local.filePath("7Balance.mdb"), "newer");
    curl::uploadFile(settings, local.filePath("7Balance.mdb"));
    EXPECT_EQ(readFile(server->home() + "/7Balance.mdb"), "newer");
    EXPECT_EQ(QDir(server->home()).entryList(QDir::Files), QStringList{"7Balance.mdb"});
}

TEST_F(FtpServerTest, DownloadIntoAFolderWithOrWithoutSlashWritesTheSameFileReplacingIt)
{
    // The length of 10 is given because the data holds a NUL: without it the array would end after
    // "\r\n".
    writeFile(server->home() + "/7Balance.mdb", QByteArray("\r\n\x00\x01remote", 10));
    const QString folder = local.filePath("dl");
    QDir().mkpath(folder);
    for (const QString& given : {folder, folder + "/"}) {
        // Longer than the remote file, so a download that wrote over it in place would leave old
        // bytes at the end.
        writeFile(folder + "/7Balance.mdb", "old local copy that is longer");
        curl::downloadFile(settings, given, "7Balance.mdb");
        EXPECT_EQ(readFile(folder + "/7Balance.mdb"), QByteArray("\r\n\x00\x01remote", 10)) << given.toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"7Balance.mdb"});
    }
}

TEST_F(FtpServerTest, FailedDownloadKeepsTheLocalFile)
{
    const QString folder = local.filePath("dl");
    QDir().mkpath(folder);
    writeFile(folder + "/9Balance.mdb", "keep me");
    // SetUp() emptied the server's folder, so the server refuses the request. libcurl's result has
    // no case of its own in errorFor(), and the kept "550" reply makes it 12003.
    const FtpError error = errorOf([&] { curl::downloadFile(settings, folder, "9Balance.mdb"); });
    EXPECT_EQ(error.number(), 12003);
    EXPECT_TRUE(error.description().startsWith("550")) << error.description().toStdString();
    EXPECT_EQ(error.source(), "WinInet");
    EXPECT_EQ(readFile(folder + "/9Balance.mdb"), "keep me");
    // A temporary file left beside the target would show up in this list.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"9Balance.mdb"});
}

TEST_F(FtpServerTest, ListingGivesFileNamesOnlyAndAnEmptyFolderNothing)
{
    EXPECT_TRUE(curl::listFiles(settings).isEmpty());
    QDir(server->home()).mkdir("sub folder");
    // A folder alone must still give an empty list, even though the server now sends a line for
    // it.
    EXPECT_TRUE(curl::listFiles(settings).isEmpty());
    writeFile(server->home() + "/1Balance.mdb", "a");
    writeFile(server->home() + "/name with blanks.mdb", "b");
    QStringList names = curl::listFiles(settings);
    // Sorted because the server's order is not fixed.
    names.sort();
    EXPECT_EQ(names, (QStringList{"1Balance.mdb", "name with blanks.mdb"}));
}

TEST_F(FtpServerTest, DeletingRemovesTheFileAndAMissingOneGivesTheServersReply)
{
    writeFile(server->home() + "/7Balance.mdb", "x");
    curl::deleteFile(settings, "7Balance.mdb");
    EXPECT_FALSE(QFile::exists(server->home() + "/7Balance.mdb"));

    // The second deletion fails because the first one succeeded. The command is sent without "*",
    // so the refusal reaches the caller.
    const FtpError error = errorOf([&] { curl::deleteFile(settings, "7Balance.mdb"); });
    EXPECT_EQ(error.number(), 12003);
    EXPECT_TRUE(error.description().startsWith("550 ")) << error.description().toStdString();
    EXPECT_TRUE(error.description().contains("7Balance.mdb")) << error.description().toStdString();
}

TEST_F(FtpServerTest, ConnectionFailuresGiveTheirCodesAndTexts)
{
    struct Case {
        const char* what;
        std::function<void(FtpSettings&)> change;
        int code;
        const char* text;
    };
    // Each case spoils one setting and names the expected number and text. The first also raises
    // the timeout from 5 to 20 seconds, as the server's pause could otherwise end in 12002. The
    // ".invalid" domain is reserved and does not resolve.
    const std::vector<Case> cases = {
        // The server answers a wrong password only after a pause of some seconds.
        {"wrong password", [](FtpSettings& s) { s.password = "wrong"; s.timeoutSeconds = 20; }, 12014,
         "Request to connect and login to an FTP server could not be completed because the supplied password is "
         "incorrect. "},
        {"unknown host", [](FtpSettings& s) { s.host = "nosuch.invalid"; }, 12007,
         "Server name could not be resolved."},
        {"closed port", [](FtpSettings& s) { s.port = cafe::test::freeTcpPort(); }, 12029,
         "Attempt to connect to the server failed."},
    };
    for (const Case& c : cases) {
        // Changes a copy, so that one case does not affect the next.
        FtpSettings changed = settings;
        c.change(changed);
        const FtpError error = errorOf([&] { curl::testConnection(changed); });
        EXPECT_EQ(error.number(), c.code) << c.what;
        EXPECT_EQ(error.description(), c.text) << c.what;
        EXPECT_EQ(error.source(), "WinInet") << c.what;
        EXPECT_FALSE(error.description().contains("secret")) << c.what;
    }
    // The unchanged settings still log in, so the errors above come from the changes and not from
    // the server.
    EXPECT_NO_THROW(curl::testConnection(settings));
}

TEST_F(FtpServerTest, EmptyUserAndPasswordLogInAnonymously)
{
    writeFile(server->home() + "/7Balance.mdb", "x");
    // With both fields empty the session passes no login to libcurl, which then uses its anonymous
    // one. Seeing the file shows that this login reaches the same folder.
    settings.userName.clear();
    settings.password.clear();
    EXPECT_EQ(curl::listFiles(settings), QStringList{"7Balance.mdb"});
}

TEST_F(FtpServerTest, AnUploadOfAMissingLocalFileFailsAndLeavesTheServerAlone)
{
    writeFile(server->home() + "/7Balance.mdb", "keep");
    // The local folder is new and empty, so opening the file fails before a session is built.
    const FtpError error = errorOf([&] { curl::uploadFile(settings, local.filePath("7Balance.mdb")); });
    EXPECT_NE(error.number(), 0);
    EXPECT_EQ(readFile(server->home() + "/7Balance.mdb"), "keep");
}

TEST_F(FtpServerTest, TheServiceAnswersOnTheCallersThreadWhileTheLoopRuns)
{
    writeFile(server->home() + "/7Balance.mdb", "x");
    // Must exist before start(), whose worker posts the answer to the application object.
    coreApplication();
    CurlFtpService service;
    QObject context;
    std::optional<FtpOutcome> outcome;
    FtpRequest request;
    request.kind = FtpRequest::Kind::List;
    service.start(settings, request, &context, [&](const FtpOutcome& o) {
        EXPECT_EQ(QThread::currentThread(), context.thread());
        outcome = o;
    });
    QElapsedTimer waited;
    waited.start();
    // The answer is delivered only while events are processed here; the time limit keeps a lost
    // answer from hanging the test.
    while (!outcome && waited.elapsed() < cafe::test::ProgramWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // ASSERT rather than EXPECT, because the lines below read the value.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->ok());
    EXPECT_EQ(outcome->names, QStringList{"7Balance.mdb"});

    // A context gone before the answer drops it.
    bool called = false;
    {
        // Destroyed at the end of this block, before this thread processes events again. Even if
        // the worker finishes first, its posted call finds the context gone.
        QObject shortLived;
        service.start(settings, request, &shortLived, [&](const FtpOutcome&) { called = true; });
    }
    // Waits until the worker has posted its answer, and the next line delivers it. Without both
    // steps the check could pass merely because nothing had happened yet.
    QThreadPool::globalInstance()->waitForDone(cafe::test::ProgramWaitMs);
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST(FtpTexts, CodesAndNames)
{
    EXPECT_EQ(inetErrorText(12003, "550 Could not delete x\0junk"), "550 Could not delete x");
    EXPECT_EQ(inetErrorText(12003), "Extended error returned from server.");
    EXPECT_EQ(inetErrorText(12011), "Request option can not be set, only queried. ");
    // Neither 12033 nor 2 is in the table, so both give the general text.
    EXPECT_EQ(inetErrorText(12033), "Error details not available.");
    EXPECT_EQ(inetErrorText(2), "Error details not available.");
    EXPECT_EQ(remoteNameOf("/var/balance/7Balance.mdb"), "7Balance.mdb");
    EXPECT_EQ(remoteNameOf("7Balance.mdb"), "7Balance.mdb");
    EXPECT_EQ(localTargetOf("/tmp/dl", "7Balance.mdb"), "/tmp/dl/7Balance.mdb");
    EXPECT_EQ(localTargetOf("/tmp/dl/", "7Balance.mdb"), "/tmp/dl/7Balance.mdb");
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b"})
        EXPECT_FALSE(isPlainFileName(bad)) << bad;
    EXPECT_TRUE(isPlainFileName("7Balance.mdb"));
}

// Mixes both forms in one listing, since the form is chosen line by line from the first character.
// Of the nine lines, the "total" line and four directories drop out.
TEST(FtpListing, UnixAndDosLinesLeaveOutFoldersDotsAndLinkTargets)
{
    const QByteArray listing = "total 3\r\n"
                               "drwxr-xr-x    2 0   0   4096 Mar 14 12:00 .\r\n"
                               "drwxr-xr-x    2 0   0   4096 Mar 14 12:00 ..\r\n"
                               "drwxr-xr-x    2 0   0   4096 Mar 14 12:00 folder\r\n"
                               "-rw-r--r--    1 0   0     12 Mar 14  2025 1Balance.mdb\r\n"
                               "-rw-r--r--    1 0   0     12 Mar 14 12:00 name with blanks\r\n"
                               "lrwxrwxrwx    1 0   0     12 Mar 14 12:00 link -> target\r\n"
                               "03-14-26  12:00PM       <DIR>          dosfolder\r\n"
                               "03-14-26  12:00PM                 1234 2Balance.mdb\r\n";
    // "name with blanks" keeps its inner blanks, and "link -> target" is cut to "link".
    EXPECT_EQ(curl::fileNamesFromListing(listing),
              (QStringList{"1Balance.mdb", "name with blanks", "link", "2Balance.mdb"}));
}

} // namespace
