/*
 * Builds small networks of cafes for the balance tests and moves data between them. A test derives
 * from BalanceTest, creates cafes with makeCafe, fills their production databases through addUser
 * and addAccount, then calls exchange to carry one cafe's collected changes into another. The
 * cafes share the fixture's temporary directory and its manual clock, so SetUp has to run before
 * makeCafe. ScriptedPrompter stands in for the user's dialogs, and failOn plants database errors
 * for tests of the failure paths. BALANCE_TEST_SUITE runs a suite once per backend.
 */
#pragma once

#include "balance/core/BalanceData.h"
#include "common/Prompter.h"
#include "platform/Database.h"
#include "schema/Schema.h"
#include "testsupport/ManualClock.h"
#include "testsupport/PgTestCluster.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

namespace cafe::balance::test {

using Backend = Database::Backend;

// Answers from a queue; every question is recorded.
class ScriptedPrompter final : public Prompter {
public:
    std::deque<Answer> answers;
    // A queued nullopt gives the same answer as an empty queue, so it can place a cancelled folder
    // choice between two real ones.
    std::deque<std::optional<QString>> folders;
    QList<Question> asked;

    Answer ask(const Question& q) override
    {
        // Recorded before the queue is looked at, so questions answered by default show up in
        // `asked` too. The text, file, folder and colour requests are not recorded.
        asked << q;
        if (answers.empty())
            return q.defaultAnswer();
        // Copied before pop_front, which destroys the queued element.
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> askOpenFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> askSaveFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> askFolder(const QString&, const QString&) override
    {
        if (folders.empty())
            return std::nullopt;
        auto f = folders.front();
        folders.pop_front();
        return f;
    }
    std::optional<quint32> askColor(const QString&, quint32) override { return std::nullopt; }
};

// One cafe: its program folder, its production database, its log and alerts.
struct Cafe {
    QString id;
    // Held by pointer and declared before ctx, which keeps a raw pointer to it; members are
    // destroyed in reverse order, so the context goes first.
    std::unique_ptr<BalanceLog> log;
    AlertQueue alerts;
    std::unique_ptr<BalanceContext> ctx;

    // Opens the database anew on each call and needs ctx to be set, as makeCafe does.
    Database db() const { return Database::open(ctx->productionDatabase); }
    clsData data() const { return clsData(*ctx); }
    QString folder() const { return ctx->paths.folder(); }
};

// Production databases on SQLite or on the PostgreSQL test cluster; the balance files are SQLite in temporary
// program folders; the clock stands still at 14 March 2026, 12:00.
class BalanceTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // A fatal failure here leaves SetUp before the clock is installed; TearDown still runs,
        // and resetting the empty optional does nothing.
        ASSERT_TRUE(m_dir->isValid());
        m_clockScope.emplace(clock);
    }

    void TearDown() override
    {
        m_clockScope.reset();
    }

    // Local time on the same day as the fixture's clock: at(11, 0), the default change time of the
    // rows below, lies one hour before its 12:00.
    static QDateTime at(int h, int m, int s = 0) { return QDateTime(QDate(2026, 3, 14), QTime(h, m, s)); }

    // A cafe with its local row `id` and the given peers (CafeID, active).
    Cafe& makeCafe(const QString& id, const QList<QPair<QString, bool>>& peers)
    {
        QString locator;
        // The SQLite file name carries the id, so ids must differ within a test; PostgreSQL gets a
        // new database from the cluster instead.
        if (GetParam() == Backend::PostgreSQL)
            locator = cafe::test::PgTestCluster::instance().createDatabase();
        else
            locator = m_dir->filePath(QStringLiteral("production_%1.db").arg(id));
        engine::Schema::createCafeDatabase(locator, 1, QStringLiteral("Cafe ") + id);
        {
            Database db = Database::open(locator);
            // There is no WHERE clause, so this must run before the peers are inserted; afterwards
            // it would give them the local id as well.
            db.exec(QStringLiteral("UPDATE Tbl_NetworkCafes SET CafeID = ?"), {id});
            for (const auto& [peer, active] : peers)
                db.exec(QStringLiteral("INSERT INTO Tbl_NetworkCafes (CafeID, CafeLongName, Active, IsLocal, "
                                       "IPAddress, Port) VALUES (?, ?, ?, ?, ?, ?)"),
                        {peer, QStringLiteral("Cafe ") + peer, active, false, QStringLiteral("127.0.0.1"), 8200});
        }
        const QString folder = m_dir->filePath(QStringLiteral("cafe_") + id);
        // The log file and the balance database belong in this folder, so it is created before
        // either is set up.
        QDir().mkpath(folder);
        auto cafe = std::make_unique<Cafe>();
        cafe->id = id;
        BalancePaths paths(folder);
        cafe->log = std::make_unique<BalanceLog>(paths.logFile());
        // The context points into the Cafe object. Since that object sits on the heap, moving its
        // unique_ptr into m_cafes leaves these pointers valid.
        cafe->ctx = std::make_unique<BalanceContext>(BalanceContext{paths, locator, {}, cafe->log.get(), &cafe->alerts});
        ensureBalanceDatabase(paths);
        m_cafes.push_back(std::move(cafe));
        // The reference stays good when later calls make the vector grow, because only the owning
        // pointers move.
        return *m_cafes.back();
    }

    // `changed` fills both the creation and the modification date; `marked` goes into BalanceNext,
    // while DeleteNext starts out false.
    static qint64 addUser(Cafe& c, const QString& first, const QString& last, bool marked,
                          const QDateTime& changed = at(11, 0))
    {
        Database db = c.db();
        return db.insert(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName, City, DateCreated, "
                                        "DateLastModified, BalanceNext, DeleteNext) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {first, last, QStringLiteral("Berlin"), changed, changed, marked, false});
    }

    // RootCafe is the id of the cafe whose database receives the row. The 17 values are bound by
    // position and must keep the order of the column list.
    static qint64 addAccount(Cafe& c, qint64 userId, const QString& name, bool marked,
                             const QDateTime& changed = at(11, 0), double amount = 10.0)
    {
        Database db = c.db();
        return db.insert(
            QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, RootCafe, PassWord, AccountType, AccountAmount, "
                           "CurrentRate, LoggedIn, LastLogin, LastComputer, AllowPhoneCalls, Enabled, DateCreated, "
                           "DateExpiring, DateLastModified, BalanceNext, DeleteNext) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {userId, name, c.id, QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$fake$hash"), QStringLiteral("FLAT"),
             amount, 0.05, false, QVariant(), QStringLiteral("PC1"), true, true, changed, QVariant(), changed, marked,
             false});
    }

    static qint64 count(Database& db, const QString& sql, const QVariantList& params = {})
    {
        return db.scalar(sql, params).toLongLong();
    }

    // Collection at `from`, its transfer file copied into the folder of `to`, rebuild, merge and application.
    static void exchange(Cafe& from, Cafe& to, bool apply = true)
    {
        const QString transfer = from.data().CollectData(from.ctx->productionDatabase,
                                                         from.ctx->paths.balanceDatabase(), false);
        const QString target = to.ctx->paths.transferFile(from.id);
        // QFile::copy refuses to overwrite, so the file of an earlier exchange has to go first.
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(transfer, target));
        // With `apply` false the transfer file stays in the target's folder, ready for the test to
        // run the later steps itself.
        if (!apply)
            return;
        clsData data = to.data();
        data.RebuildNetworkDatabase();
        data.MergeNetworkData(from.id);
        data.BalanceProduction(to.ctx->productionDatabase, to.ctx->paths.networkDatabase());
    }

    // A trigger that makes statements on a table fail for one user name, on either backend.
    static void failOn(Database& db, const QString& table, const QString& event, const QString& column,
                       const QString& value)
    {
        if (db.backend() == Backend::PostgreSQL) {
            // A deleted row exists only as OLD; inserts and updates are judged by their NEW
            // values.
            const QString row = event == QLatin1String("DELETE") ? QStringLiteral("OLD") : QStringLiteral("NEW");
            // The function returns the row because a BEFORE trigger returning NULL would silently
            // skip the operation for rows that do not match.
            db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION forced_failure() RETURNS trigger LANGUAGE plpgsql AS "
                                   "$f$ BEGIN IF %1.%2 = '%3' THEN RAISE EXCEPTION 'forced failure'; END IF; "
                                   "RETURN %1; END $f$")
                        .arg(row, column, value));
            db.exec(QStringLiteral("CREATE TRIGGER forced_%1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION "
                                   "forced_failure()")
                        .arg(event.toLower(), event, table));
        } else {
            const QString row = event == QLatin1String("DELETE") ? QStringLiteral("OLD") : QStringLiteral("NEW");
            // ABORT undoes the failing statement but leaves an open transaction usable, whereas
            // the PostgreSQL exception blocks further statements until a rollback.
            db.exec(QStringLiteral("CREATE TRIGGER forced_%1 BEFORE %2 ON %3 WHEN %4.%5 = '%6' "
                                   "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                        .arg(event.toLower(), event, table, row, column, value));
        }
    }

    // Declared before m_clockScope, so it outlives the scope that is built on it.
    cafe::test::ManualClock clock{QDateTime(QDate(2026, 3, 14), QTime(12, 0))};
    std::unique_ptr<QTemporaryDir> m_dir;

private:
    std::optional<CurrentClockScope> m_clockScope;
    // Declared after m_dir and therefore destroyed before it, so the logs are gone when the
    // directory is removed.
    std::vector<std::unique_ptr<Cafe>> m_cafes;
};

// Becomes the last part of the test name, as in Backends/Suite.Case/SQLite; GoogleTest accepts
// letters, digits and underscores here and needs distinct names.
inline std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::PostgreSQL ? "PostgreSQL" : "SQLite";
}

// The names are fully qualified from the global namespace, so the macro does not depend on using
// declarations where it is invoked. The caller adds the closing semicolon.
#define BALANCE_TEST_SUITE(Suite)                                                                             \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                                 \
                             ::testing::Values(::cafe::Database::Backend::SQLite,                             \
                                               ::cafe::Database::Backend::PostgreSQL),                        \
                             ::cafe::balance::test::backendName)

} // namespace cafe::balance::test
