// Another program's lock on an SQLite file: waited out, and where it outlasts the wait, named as it was.

#include "platform/Database.h"

#include "testsupport/WaitFor.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace cafe;
using namespace std::chrono_literals;

namespace {

class SqliteLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("cafe.db"));
        Database db = Database::open(m_file, Database::OpenMode::CreateIfMissing);
        db.exec(QStringLiteral("CREATE TABLE T (V INTEGER)"));
    }
    void TearDown() override
    {
        Database::setLockWait(60s);
        if (m_other)
            sqlite3_close(m_other);
    }

    // A connection of its own, outside this program's write queue, as another program's: it takes the file's
    // write lock.
    void lockAsAnotherProgram()
    {
        ASSERT_EQ(sqlite3_open_v2(m_file.toUtf8().constData(), &m_other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(m_other, "BEGIN IMMEDIATE; INSERT INTO T VALUES (1)", nullptr, nullptr, nullptr),
            SQLITE_OK);
    }
    void commitOther() { sqlite3_exec(m_other, "COMMIT", nullptr, nullptr, nullptr); }

    QTemporaryDir m_dir;
    QString m_file;
    sqlite3* m_other = nullptr;
};

TEST_F(SqliteLock, AWriterWaitsUntilAnotherProgramLetsGo)
{
    lockAsAnotherProgram();
    std::thread other([&] {
        std::this_thread::sleep_for(1500ms);
        commitOther();
    });
    Database db = Database::open(m_file);
    EXPECT_EQ(db.exec(QStringLiteral("INSERT INTO T VALUES (2)")), 1);
    other.join();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(V) FROM (SELECT V FROM T ORDER BY V)")).toString(),
        QStringLiteral("1,2"));
}

TEST_F(SqliteLock, ALockHeldLongerThanTheWaitFailsTheStatementAndSaysSo)
{
    Database::setLockWait(300ms);
    lockAsAnotherProgram();
    Database db = Database::open(m_file);
    try {
        db.exec(QStringLiteral("INSERT INTO T VALUES (2)"));
        ADD_FAILURE() << "written under another program's lock";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::StatementFailed);
        EXPECT_TRUE(e.text().contains(
            QStringLiteral("other programs' connections kept the file locked for all of the 0.3 s this statement "
                           "may wait")))
            << e.text().toStdString();
    }
    commitOther();
    EXPECT_EQ(db.exec(QStringLiteral("INSERT INTO T VALUES (2)")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 2);
}

// 200 writers of this program queue behind one of them that waits for another program's lock for longer than any
// turn took before (a slow disk, another program's long write), within the wait a statement has: none gives up
// because the turn stayed with that one writer, and each books once.
TEST_F(SqliteLock, EveryWriterOfThisProgramBooksWhileTheOneAtTheTurnWaitsForAnotherProgram)
{
    constexpr int writers = 200;
    constexpr auto held = 11s; // longer than a turn was once allowed to stay, well within the minute
    lockAsAnotherProgram();
    std::atomic<int> calling{0};
    std::mutex mutex;
    QStringList failures;
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i) {
        threads.emplace_back([&, i] {
            try {
                Database db = Database::open(m_file);
                ++calling;
                db.exec(QStringLiteral("INSERT INTO T VALUES (?)"), {i + 10});
            } catch (const DbError& e) {
                const std::lock_guard guard(mutex);
                failures << e.text();
            }
        });
    }
    ASSERT_TRUE(cafe::test::waitFor([&] { return calling.load() == writers; }, cafe::test::ProgramWaitMs));
    std::this_thread::sleep_for(held);
    commitOther();
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failed, first: " << failures.value(0).toStdString();
    Database db = Database::open(m_file);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(DISTINCT V) FROM T WHERE V >= 10")).toInt(), writers);
}

// A file that cannot be opened is told by its cause in English and German, without SQLite's own words.
TEST_F(SqliteLock, AFileThatCannotBeOpenedSaysWhyInBothLanguages)
{
    Database::setLockWait(300ms);
    const QString noDatabase = m_dir.filePath(QStringLiteral("notes.db"));
    {
        QFile file(noDatabase);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    struct Case {
        const char* name;
        QString path;
        std::function<void()> prepare;
        QString german;
    };
    const Case cases[] = {
        {"no database", noDatabase, [] {}, QStringLiteral("ist keine Datenbank")},
        {"held by another program", m_file,
            [&] {
                ASSERT_EQ(sqlite3_open_v2(m_file.toUtf8().constData(), &m_other, SQLITE_OPEN_READWRITE, nullptr),
                    SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(m_other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                                "INSERT INTO T VALUES (1)",
                              nullptr, nullptr, nullptr),
                    SQLITE_OK);
            },
            QStringLiteral("ist von einem anderen Programm gesperrt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        try {
            Database::open(c.path).scalar(QStringLiteral("SELECT count(*) FROM T"));
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(c.german)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.path)) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains(QLatin1String("Cannot open")) || e.text().contains(QLatin1String("file is"))
                || e.text().contains(QLatin1String("database is locked")))
                << e.text().toStdString();
        }
    }
}

} // namespace
