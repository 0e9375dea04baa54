/*
 * Gives each engine test its own cafe database on SQLite or PostgreSQL, under a German locale and
 * a fixed clock. The first test that needs a database with defaults builds a template, which lives
 * as long as the process; that test and later ones work on copies of it. SetUp() puts locale and
 * clock in place before it makes and opens the copy, and TearDown() takes everything down in
 * reverse. PostgreSQL databases are noted by name as they are made, because TearDown() has to drop
 * them on the server.
 */
#include "testsupport/engine/EngineFixture.h"

#include "enginecore/EngineSupport.h"
#include "schema/Schema.h"
#include "testsupport/PgTestCluster.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QLocale>
#include <QStringList>

#include <stdexcept>

namespace cafe::test {

namespace {

QString pgDatabaseName(const QString& locator)
{
    const QString name = locator.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive)
        ? QUrl(locator).path().mid(1)
        : QRegularExpression(QStringLiteral("(?:^|\\s)dbname=(\\S+)")).match(locator).captured(1);
    if (name.isEmpty())
        throw std::runtime_error("the test database's locator names no database");
    return name;
}

QString pgLocatorFor(const QString& locator, const QString& name)
{
    if (locator.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive)) {
        QUrl url(locator);
        url.setPath(QLatin1Char('/') + name);
        return url.toString();
    }
    QString copy = locator;
    // \1 puts back the blank matched before dbname, so the setting stays apart from the one in
    // front of it.
    return copy.replace(QRegularExpression(QStringLiteral("(^|\\s)dbname=\\S+")), QStringLiteral("\\1dbname=") + name);
}

// Copying a ready-made cafe database is much faster than building the schema for every test.
struct Templates {
    QTemporaryDir dir;
    QString sqliteFile;
    QString pgLocator;
    // Counts over all tests of the process, so a database name is not used twice.
    int copies = 0;
};

Templates& templates()
{
    static Templates t;
    return t;
}

// The connection is local and gone on return, which the PostgreSQL copy relies on: CREATE DATABASE
// refuses a template that other sessions are using.
void fillCafeDatabase(const QString& locator, bool withDefaults)
{
    Database db = Database::open(locator, Database::OpenMode::CreateIfMissing);
    Transaction tx(db);
    engine::Schema::create(db);
    if (withDefaults)
        engine::Schema::installDefaults(db, EngineTest::cafeId, EngineTest::cafeLongName());
    tx.commit();
}

} // namespace

// A Monday afternoon in local time. Expected dates and times in tests hang on this value.
QDateTime EngineTest::fixedNow()
{
    return QDateTime(QDate(2026, 3, 2), QTime(17, 30, 0));
}

void EngineTest::SetUp()
{
    m_locale.emplace(QLocale(QLocale::German, QLocale::Germany));
    m_clock.emplace(fixedNow());
    // The scope is built on the clock object, so the clock must be there first and, in TearDown(),
    // go last.
    m_clockScope.emplace(*m_clock);

    m_locator = makeCafeDatabase(true);
    m_db.emplace(Database::open(m_locator));
}

void EngineTest::TearDown()
{
    // Engine and connection go before the databases are dropped; FORCE then ends sessions that are
    // still open.
    m_engine.reset();
    m_db.reset();
    // A cluster keeps every database until the process ends; hundreds of tests would fill the disk.
    if (isPostgreSQL() && !m_pgDatabases.isEmpty()) {
        Database admin = Database::open(PgTestCluster::instance().adminLocator());
        for (const QString& name : std::as_const(m_pgDatabases))
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        m_pgDatabases.clear();
    }
    m_clockScope.reset();
    m_clock.reset();
    m_locale.reset();
}

QString EngineTest::freshLocator()
{
    return freshLocator(QString());
}

// On PostgreSQL the database exists on return, without the cafe schema. On SQLite only a new path
// comes back, cafe1.db, then cafe2.db, and the file is left for the caller to create.
QString EngineTest::freshLocator(const QString& pgCreateOptions)
{
    if (isPostgreSQL()) {
        const QString loc = PgTestCluster::instance().createDatabase(pgCreateOptions);
        m_pgDatabases << pgDatabaseName(loc);
        return loc;
    }
    if (!m_dir) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            throw std::runtime_error("no temporary folder for the test database");
    }
    return m_dir->filePath(QStringLiteral("cafe%1.db").arg(++m_fileCount));
}

QString EngineTest::unreadableLocator()
{
    if (isPostgreSQL())
        return PgTestCluster::instance().unreachableLocator();
    const QString path = freshLocator();
    QFile broken(path);
    // An empty file would pass as a new SQLite database; 4096 times 'x' lacks the header SQLite
    // looks for.
    if (!broken.open(QIODevice::WriteOnly) || broken.write(QByteArray(4096, 'x')) != 4096)
        throw std::runtime_error("no broken database file for the test");
    return path;
}

QString EngineTest::makeCafeDatabase(bool withDefaults)
{
    // The template holds the defaults, so a database without them is built from the schema each
    // time.
    if (!withDefaults) {
        const QString loc = freshLocator();
        fillCafeDatabase(loc, false);
        return loc;
    }
    Templates& t = templates();
    if (isPostgreSQL()) {
        if (t.pgLocator.isEmpty()) {
            // Not added to m_pgDatabases, or the first TearDown() would drop the template. The
            // locator is stored only after filling succeeded, so after an exception the next test
            // builds a new one.
            const QString loc = PgTestCluster::instance().createDatabase();
            fillCafeDatabase(loc, true);
            t.pgLocator = loc;
        }
        // Names of our own making only: an identifier cannot be a bound value.
        const QString name = QStringLiteral("cafe_fixture_%1_%2").arg(QCoreApplication::applicationPid()).arg(++t.copies);
        Database admin = Database::open(PgTestCluster::instance().adminLocator());
        // Run outside a Transaction, as PostgreSQL allows neither CREATE DATABASE nor DROP
        // DATABASE inside one.
        admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(name, pgDatabaseName(t.pgLocator)));
        m_pgDatabases << name;
        return pgLocatorFor(t.pgLocator, name);
    }
    if (t.sqliteFile.isEmpty()) {
        if (!t.dir.isValid())
            throw std::runtime_error("no temporary folder for the template database");
        const QString file = t.dir.filePath(QStringLiteral("template.db"));
        fillCafeDatabase(file, true);
        t.sqliteFile = file;
    }
    const QString loc = freshLocator();
    // QFile::copy() does not overwrite, which works because freshLocator() has only named the
    // file.
    if (!QFile::copy(t.sqliteFile, loc))
        throw std::runtime_error("cannot copy the template database");
    return loc;
}

// Valid between SetUp() and TearDown() only; outside them the optional is empty.
Database& EngineTest::db()
{
    return *m_db;
}

// Built on first use and kept for the rest of the test, so repeated calls share one engine and its
// state.
KolmDataEngine::clsDataAccess& EngineTest::engine()
{
    if (!m_engine)
        m_engine = std::make_unique<KolmDataEngine::clsDataAccess>();
    return *m_engine;
}

// Columns, marks and params grow in step, so the nth mark gets the nth value: columns a and b give
// "(a,b) VALUES (?,?)". Values are appended to params, which must come in empty. Table and column
// names go into the text as they are.
QString EngineTest::insertSql(const QString& table, const Row& values, QVariantList& params)
{
    // An empty column list is no valid SQL on either database, hence the separate form.
    if (values.empty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    QStringList cols, marks;
    for (const auto& [column, value] : values) {
        cols << column;
        marks << QStringLiteral("?");
        params << value;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), marks.join(u','));
}

qint64 EngineTest::insertRow(const QString& table, const Row& values)
{
    QVariantList params;
    const QString sql = insertSql(table, values, params);
    return db().insert(sql, params);
}

void EngineTest::addRow(const QString& table, const Row& values)
{
    QVariantList params;
    const QString sql = insertSql(table, values, params);
    db().exec(sql, params);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ
// from each other.
std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::PostgreSQL ? "PostgreSQL" : "SQLite";
}

} // namespace cafe::test
