#include "platform/Database.h"

#include <QAtomicInteger>
#include <QCollator>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUrl>
#include <QUrlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace cafe {

DbError::DbError(int number, QString text, QString nativeCode)
    : m_number(number)
    , m_text(std::move(text))
    , m_nativeCode(std::move(nativeCode))
    , m_what(m_text.toUtf8())
{
}

namespace {

void dropConnection(const QString& connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

// Opening a PostgreSQL connection costs far more than a statement, so each thread keeps a few idle ones
// and takes them up again for the same locator. A connection that saw a failure is never kept.
std::atomic<bool> poolingEnabled{true};
constexpr std::size_t kIdlePerThread = 4;

struct IdleConnection {
    QString locator;
    QString connectionName;
};

struct ConnectionPool {
    std::deque<IdleConnection> idle;

    ~ConnectionPool()
    {
        for (const IdleConnection& c : idle)
            dropConnection(c.connectionName);
    }

    void giveBack(const QString& locator, const QString& connectionName)
    {
        idle.push_back({locator, connectionName});
        while (idle.size() > kIdlePerThread) {
            dropConnection(idle.front().connectionName);
            idle.pop_front();
        }
    }

    // The newest idle connection for the locator, or an empty name.
    QString take(const QString& locator)
    {
        for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
            if (it->locator == locator) {
                const QString name = it->connectionName;
                idle.erase(std::next(it).base());
                return name;
            }
        }
        return {};
    }
};

ConnectionPool& threadPool()
{
    thread_local ConnectionPool pool;
    return pool;
}

const int kBusyTimeoutMs = 10000;

// SQLite's own busy handler sleeps up to 100 ms between tries and serves waiters in no order, so threads of one
// process that write the same file take turns here, first come first served, waiting at most the busy timeout;
// other processes are still met by the busy handler.
class WriteQueue {
public:
    bool acquire()
    {
        std::unique_lock lock(m_mutex);
        if (!m_held && m_waiters.empty()) {
            m_held = true;
            return true;
        }
        Waiter self;
        m_waiters.push_back(&self);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        if (self.cv.wait_until(lock, deadline, [&] { return self.granted; }))
            return true;
        m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &self));
        return false;
    }

    void release()
    {
        std::lock_guard lock(m_mutex);
        if (m_waiters.empty()) {
            m_held = false;
            return;
        }
        // Handed over directly, so no newcomer overtakes; notified under the lock because the waiter lives on its
        // own stack.
        Waiter* next = m_waiters.front();
        m_waiters.pop_front();
        next->granted = true;
        next->cv.notify_one();
    }

private:
    struct Waiter {
        std::condition_variable cv;
        bool granted = false;
    };
    std::mutex m_mutex;
    bool m_held = false;
    std::deque<Waiter*> m_waiters;
};

std::shared_ptr<WriteQueue> writeQueueFor(const QString& canonicalPath)
{
    static std::mutex mutex;
    static std::unordered_map<QString, std::weak_ptr<WriteQueue>> queues;
    static std::size_t pruneAt = 64;
    std::lock_guard lock(mutex);
    std::weak_ptr<WriteQueue>& slot = queues[canonicalPath];
    if (std::shared_ptr<WriteQueue> queue = slot.lock())
        return queue;
    auto queue = std::make_shared<WriteQueue>();
    slot = queue;
    if (queues.size() >= pruneAt) {
        std::erase_if(queues, [](const auto& entry) { return entry.second.expired(); });
        pruneAt = std::max<std::size_t>(64, 2 * queues.size());
    }
    return queue;
}

// A connection's place in its file's write queue.
struct WriteTurn {
    std::shared_ptr<WriteQueue> queue;
    bool held = false;

    ~WriteTurn() { release(); }

    bool take()
    {
        if (!held && queue)
            held = queue->acquire();
        return held || !queue;
    }

    void release()
    {
        if (held) {
            held = false;
            queue->release();
        }
    }
};

} // namespace

struct Database::State {
    // First member, so that the turn is given up only after the connection below has been closed.
    WriteTurn turn;
    QString connectionName;
    Backend backend = Backend::SQLite;
    int transactionDepth = 0;
    bool transactionFailed = false;
    QString poolLocator; // set for connections that may go back to the thread's pool
    bool failed = false;

    ~State()
    {
        if (connectionName.isEmpty())
            return;
        if (!poolLocator.isEmpty() && !failed && transactionDepth == 0 && poolingEnabled.load()) {
            threadPool().giveBack(poolLocator, connectionName);
            return;
        }
        dropConnection(connectionName);
    }
};

namespace {

QString uniqueConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("cafe-db-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// ---- SQLite: Unicode case-insensitive collation and functions ----------------------------------------

QString utf8Arg(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

bool isAscii(const char* s, int n)
{
    for (int i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    }
    return true;
}

// Case-folded text in the root collation order (as PostgreSQL's ICU "und" orders citext); ties broken by
// code point so that only texts equal after folding compare equal and the order stays total.
int collateUnicase(void*, int n1, const void* p1, int n2, const void* p2)
{
    const auto* s1 = static_cast<const char*>(p1);
    const auto* s2 = static_cast<const char*>(p2);
    if (n1 == n2 && isAscii(s1, n1) && isAscii(s2, n2) && qstrnicmp(s1, s2, n1) == 0)
        return 0;
    const QString a = QString::fromUtf8(s1, n1).toCaseFolded();
    const QString b = QString::fromUtf8(s2, n2).toCaseFolded();
    thread_local const QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
    int c = collator.compare(a, b);
    if (c == 0)
        c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void functionLower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, utf8Arg(argv[0]).toLower());
}

void functionUpper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, utf8Arg(argv[0]).toUpper());
}

bool likeMatch(const QList<uint>& p, const QList<uint>& s, uint escape)
{
    qsizetype pi = 0, si = 0, starP = -1, starS = 0;
    while (si < s.size()) {
        if (pi < p.size()) {
            const uint c = p[pi];
            if (escape && c == escape && pi + 1 < p.size()) {
                if (p[pi + 1] == s[si]) {
                    pi += 2;
                    ++si;
                    continue;
                }
            } else if (c == U'%') {
                starP = ++pi;
                starS = si;
                continue;
            } else if (c == U'_' || c == s[si]) {
                ++pi;
                ++si;
                continue;
            }
        }
        if (starP >= 0) {
            pi = starP;
            si = ++starS;
            continue;
        }
        return false;
    }
    while (pi < p.size() && p[pi] == U'%')
        ++pi;
    return pi == p.size();
}

// like(pattern, text [, escape]) as SQLite calls it for "text LIKE pattern [ESCAPE escape]".
void functionLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    }
    uint escape = 0;
    if (argc == 3) {
        const QList<uint> e = utf8Arg(argv[2]).toUcs4();
        if (e.size() != 1)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        escape = e.front();
    }
    const QList<uint> pattern = utf8Arg(argv[0]).toCaseFolded().toUcs4();
    const QList<uint> text = utf8Arg(argv[1]).toCaseFolded().toUcs4();
    if (escape)
        escape = QString::fromUcs4(reinterpret_cast<const char32_t*>(&escape), 1).toCaseFolded().toUcs4().value(0, escape);
    sqlite3_result_int(ctx, likeMatch(pattern, text, escape) ? 1 : 0);
}

// Busy handler for locks held by other processes (this process's writers queue in WriteQueue): short sleeps, so
// the lock is taken soon after it is freed, for at most the busy timeout.
int busyWait(void*, int count)
{
    thread_local std::chrono::steady_clock::time_point since;
    const auto now = std::chrono::steady_clock::now();
    if (count == 0)
        since = now;
    if (now - since >= std::chrono::milliseconds(kBusyTimeoutMs))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

void registerSqliteFunctions(sqlite3* h)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_collation_v2(h, "UNICASE", SQLITE_UTF8, nullptr, collateUnicase, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(h, "lower", 1, flags, nullptr, functionLower, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(h, "upper", 1, flags, nullptr, functionUpper, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(h, "like", 2, flags, nullptr, functionLike, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(h, "like", 3, flags, nullptr, functionLike, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw DbError(DbError::ConnectionFailed,
                      QStringLiteral("Cannot register text functions: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))),
                      QString::number(rc));
    }
}

// ---- PostgreSQL locators ------------------------------------------------------------------------------

struct PgParams {
    QString host, user, password, dbname;
    int port = -1;
    QList<QPair<QString, QString>> options;
};

// libpq "key=value key='quoted value'" pairs; false when the text is not of that form.
bool parseKeyValues(const QString& text, QList<QPair<QString, QString>>& out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipSpace = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    skipSpace();
    if (i == n)
        return false;
    while (i < n) {
        const qsizetype keyStart = i;
        while (i < n && (text[i].isLetterOrNumber() || text[i] == u'_'))
            ++i;
        if (i == keyStart)
            return false;
        const QString key = text.mid(keyStart, i - keyStart).toLower();
        skipSpace();
        if (i >= n || text[i] != u'=')
            return false;
        ++i;
        skipSpace();
        QString value;
        if (i < n && text[i] == u'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == u'\\' && i + 1 < n) {
                    value += text[i + 1];
                    i += 2;
                } else if (text[i] == u'\'') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += text[i++];
                }
            }
            if (!closed)
                return false;
        } else {
            while (i < n && !text[i].isSpace()) {
                if (text[i] == u'\\' && i + 1 < n) {
                    value += text[i + 1];
                    i += 2;
                } else {
                    value += text[i++];
                }
            }
        }
        out.append({key, value});
        skipSpace();
    }
    return true;
}

bool isUri(const QString& locator)
{
    const QString t = locator.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

bool parsePg(const QString& locator, PgParams& pg)
{
    QList<QPair<QString, QString>> pairs;
    if (isUri(locator)) {
        const QUrl url(locator.trimmed(), QUrl::StrictMode);
        if (!url.isValid())
            return false;
        if (!url.host().isEmpty())
            pairs.append({QStringLiteral("host"), url.host(QUrl::FullyDecoded)});
        if (url.port() > 0)
            pairs.append({QStringLiteral("port"), QString::number(url.port())});
        if (!url.userName().isEmpty())
            pairs.append({QStringLiteral("user"), url.userName(QUrl::FullyDecoded)});
        if (!url.password().isEmpty())
            pairs.append({QStringLiteral("password"), url.password(QUrl::FullyDecoded)});
        const QString path = url.path(QUrl::FullyDecoded);
        if (path.size() > 1)
            pairs.append({QStringLiteral("dbname"), path.mid(1)});
        const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        for (const auto& item : items)
            pairs.append({item.first.toLower(), item.second});
    } else {
        if (!parseKeyValues(locator, pairs))
            return false;
        bool hasTarget = false;
        for (const auto& p : pairs)
            hasTarget = hasTarget || p.first == QLatin1String("host") || p.first == QLatin1String("dbname");
        if (!hasTarget)
            return false;
    }
    for (const auto& [key, value] : pairs) {
        if (key == QLatin1String("host"))
            pg.host = value;
        else if (key == QLatin1String("port"))
            pg.port = value.toInt();
        else if (key == QLatin1String("user"))
            pg.user = value;
        else if (key == QLatin1String("password"))
            pg.password = value;
        else if (key == QLatin1String("dbname"))
            pg.dbname = value;
        else {
            pg.options.removeIf([&](const auto& o) { return o.first == key; });
            pg.options.append({key, value});
        }
    }
    return true;
}

QString quoteOption(const QString& value)
{
    QString v = value;
    v.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString scrubbed(QString text, const QString& secret)
{
    if (!secret.isEmpty())
        text.replace(secret, QLatin1String("***"));
    return text;
}

// ---- values ---------------------------------------------------------------------------------------------

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

QVariant bindValue(const QVariant& v, Database::Backend backend)
{
    if (!v.isValid())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return backend == Database::Backend::SQLite ? QVariant(qint64(v.toBool() ? 1 : 0)) : QVariant(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(v.toLongLong());
    case QMetaType::ULongLong:
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw DbError(DbError::InvalidArgument, QStringLiteral("Integer value out of range"));
        return QVariant(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            throw DbError(DbError::InvalidArgument, QStringLiteral("Number value is not finite"));
        return QVariant(d);
    }
    case QMetaType::QString: {
        const QString s = v.toString();
        return QVariant(s.isNull() ? QString(QLatin1String("")) : s);
    }
    case QMetaType::QChar:
        return QVariant(QString(v.toChar()));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return QVariant();
        return QVariant(dt.toLocalTime().toString(kDateTimeFormat));
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            return QVariant();
        return QVariant(QDateTime(d, QTime(0, 0)).toString(kDateTimeFormat));
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid())
            return QVariant();
        return QVariant(t.toString(kTimeFormat));
    }
    case QMetaType::QByteArray:
        return v;
    default:
        throw DbError(DbError::InvalidArgument,
                      QStringLiteral("Unsupported value type %1").arg(QString::fromLatin1(v.typeName())));
    }
}

enum class Kind { Storage, Integer, Real, Bool, DateTime, Time, Text };

Kind kindOfDeclType(const char* declType)
{
    if (!declType)
        return Kind::Storage;
    const QByteArray t = QByteArray(declType).toUpper().trimmed();
    if (t.startsWith("BOOL") || t == "BIT" || t == "YESNO")
        return Kind::Bool;
    if (t.startsWith("DATETIME") || t.startsWith("TIMESTAMP") || t.startsWith("DATE"))
        return Kind::DateTime;
    if (t.startsWith("TIME"))
        return Kind::Time;
    if (t.contains("INT"))
        return Kind::Integer;
    if (t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB") || t.contains("NUMERIC")
        || t.contains("DECIMAL") || t.contains("MONEY") || t.contains("CURRENCY"))
        return Kind::Real;
    if (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT"))
        return Kind::Text;
    return Kind::Storage;
}

bool isIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QDateTime parseDateTime(const QString& text)
{
    QString s = text.trimmed();
    if (s.size() == 10) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    s = s.left(19);
    if (s.size() > 10 && s[10] == u'T')
        s[10] = u' ';
    return QDateTime::fromString(s, kDateTimeFormat);
}

QTime parseTime(const QString& text)
{
    QString s = text.trimmed();
    const qsizetype space = s.indexOf(u' ');
    if (space >= 0)
        s = s.mid(space + 1);
    if (s.size() == 5)
        return QTime::fromString(s, QStringLiteral("HH:mm"));
    return QTime::fromString(s.left(8), kTimeFormat);
}

QVariant typedValue(const QVariant& raw, Kind kind)
{
    switch (kind) {
    case Kind::Integer:
        if (isIntegral(raw))
            return QVariant(raw.toLongLong());
        if (raw.typeId() == QMetaType::Double) {
            const double d = raw.toDouble();
            if (d == double(qint64(d)))
                return QVariant(qint64(d));
        }
        return raw;
    case Kind::Real:
        if (isIntegral(raw) || raw.typeId() == QMetaType::Double)
            return QVariant(raw.toDouble());
        return raw;
    case Kind::Bool:
        if (isIntegral(raw) || raw.typeId() == QMetaType::Double)
            return QVariant(raw.toDouble() != 0);
        if (raw.typeId() == QMetaType::QString) {
            const QString s = raw.toString().trimmed().toLower();
            if (s == QLatin1String("true") || s == QLatin1String("1"))
                return QVariant(true);
            if (s == QLatin1String("false") || s == QLatin1String("0"))
                return QVariant(false);
        }
        return raw;
    case Kind::DateTime:
        if (raw.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTime(raw.toString());
            return dt.isValid() ? QVariant(dt) : raw;
        }
        return raw;
    case Kind::Time:
        if (raw.typeId() == QMetaType::QString) {
            const QTime t = parseTime(raw.toString());
            return t.isValid() ? QVariant(t) : raw;
        }
        return raw;
    case Kind::Text:
        return QVariant(raw.toString());
    case Kind::Storage:
        break;
    }
    if (isIntegral(raw))
        return QVariant(raw.toLongLong());
    return raw;
}

// QPSQL hands a timestamp back as local wall-clock time (a timestamptz converted to local time).
QVariant pgValue(const QVariant& raw)
{
    switch (raw.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = raw.toDateTime().toLocalTime();
        const QTime t = dt.time();
        return QVariant(QDateTime(dt.date(), QTime(t.hour(), t.minute(), t.second())));
    }
    case QMetaType::QDate:
        return QVariant(QDateTime(raw.toDate(), QTime(0, 0)));
    case QMetaType::QTime: {
        const QTime t = raw.toTime();
        return QVariant(QTime(t.hour(), t.minute(), t.second()));
    }
    case QMetaType::Float:
        return QVariant(raw.toDouble());
    default:
        return isIntegral(raw) ? QVariant(raw.toLongLong()) : raw;
    }
}

QString firstLine(const QString& sql)
{
    QString s = sql.simplified();
    if (s.size() > 300)
        s = s.left(300) + QLatin1String("...");
    return s;
}

} // namespace

// ---- Database -------------------------------------------------------------------------------------------

bool Database::keyValuePairs(const QString& locator, QList<QPair<QString, QString>>& out)
{
    return parseKeyValues(locator, out);
}

bool Database::isPostgreSQLUri(const QString& locator)
{
    return isUri(locator);
}

bool Database::isPostgreSQLLocator(const QString& locator)
{
    if (isUri(locator))
        return true;
    PgParams pg;
    return parsePg(locator, pg);
}

Database Database::open(const QString& locator, OpenMode mode)
{
    auto state = std::make_unique<State>();
    PgParams pg;
    const bool isPg = isUri(locator) || parsePg(locator, pg);
    if (isUri(locator) && !parsePg(locator, pg))
        throw DbError(DbError::ConnectionFailed, QStringLiteral("Invalid PostgreSQL connection string"));

    if (isPg) {
        state->backend = Backend::PostgreSQL;
        const bool reusable = mode == OpenMode::Reusable && poolingEnabled.load();
        if (reusable) {
            // An idle connection is taken up again once it answers; one the server dropped is discarded.
            for (QString idle = threadPool().take(locator); !idle.isEmpty(); idle = threadPool().take(locator)) {
                auto reused = std::make_unique<State>();
                reused->backend = Backend::PostgreSQL;
                reused->connectionName = idle;
                reused->poolLocator = locator;
                Database candidate(std::move(reused));
                try {
                    candidate.exec(QStringLiteral("SELECT 1"));
                    return candidate;
                } catch (const DbError&) {
                }
            }
        }
        const QString name = uniqueConnectionName();
        QString errorText;
        QString nativeCode;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            if (!db.isValid()) {
                errorText = QStringLiteral("The PostgreSQL driver is not available");
            } else {
                db.setHostName(pg.host);
                if (pg.port > 0)
                    db.setPort(pg.port);
                db.setUserName(pg.user);
                db.setPassword(pg.password);
                db.setDatabaseName(pg.dbname);
                QStringList options;
                bool hasTimeout = false;
                for (const auto& [key, value] : pg.options) {
                    hasTimeout = hasTimeout || key == QLatin1String("connect_timeout");
                    options.append(key + QLatin1Char('=') + quoteOption(value));
                }
                if (!hasTimeout)
                    options.append(QStringLiteral("connect_timeout=10"));
                db.setConnectOptions(options.join(QLatin1Char(';')));
                db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
                if (!db.open()) {
                    errorText = scrubbed(db.lastError().databaseText().trimmed(), pg.password);
                    if (errorText.isEmpty())
                        errorText = scrubbed(db.lastError().text().trimmed(), pg.password);
                    nativeCode = db.lastError().nativeErrorCode();
                }
            }
        }
        if (!errorText.isEmpty()) {
            QSqlDatabase::removeDatabase(name);
            const QString target = QStringLiteral("host %1 port %2 database %3")
                                       .arg(pg.host.isEmpty() ? QStringLiteral("(default)") : pg.host)
                                       .arg(pg.port > 0 ? QString::number(pg.port) : QStringLiteral("(default)"))
                                       .arg(pg.dbname.isEmpty() ? QStringLiteral("(default)") : pg.dbname);
            throw DbError(DbError::ConnectionFailed,
                          QStringLiteral("Cannot connect to PostgreSQL (%1): %2").arg(target, errorText), nativeCode);
        }
        state->connectionName = name;
        if (reusable)
            state->poolLocator = locator;
        return Database(std::move(state));
    }

    state->backend = Backend::SQLite;
    const QString path = locator.trimmed();
    if (path.isEmpty())
        throw DbError(DbError::ConnectionFailed, QStringLiteral("No database given"));
    const QFileInfo info(path);
    if (mode != OpenMode::CreateIfMissing && !info.exists())
        throw DbError(DbError::ConnectionFailed, QStringLiteral("Database file not found: %1").arg(path));
    if (info.isDir())
        throw DbError(DbError::ConnectionFailed, QStringLiteral("Database path is a folder: %1").arg(path));

    const QString name = uniqueConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(name);
            throw DbError(DbError::ConnectionFailed, QStringLiteral("The SQLite driver is not available"));
        }
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open()) {
            const QString text = db.lastError().text().trimmed();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(DbError::ConnectionFailed, QStringLiteral("Cannot open database %1: %2").arg(path, text));
        }
        sqlite3* handle = sqliteHandle(db);
        if (!handle) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(DbError::ConnectionFailed, QStringLiteral("The SQLite driver gives no handle"));
        }
        sqlite3_busy_handler(handle, busyWait, nullptr);
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    state->turn.queue = writeQueueFor(canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical);
    state->connectionName = name;
    Database result(std::move(state)); // removes the connection again if anything below throws
    try {
        registerSqliteFunctions(sqliteHandle(QSqlDatabase::database(name, false)));
        const QVariant journal = result.scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (journal.toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            throw DbError(DbError::ConnectionFailed, QStringLiteral("Cannot switch the database to WAL mode"));
        result.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        result.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    } catch (const DbError& e) {
        if (e.number() == DbError::ConnectionFailed)
            throw;
        throw DbError(DbError::ConnectionFailed, QStringLiteral("Cannot open database %1: %2").arg(path, e.text()),
                      e.nativeCode());
    }
    return result;
}

Database::Database(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

Database::State& Database::state() const
{
    if (!m_state || m_state->connectionName.isEmpty())
        throw DbError(DbError::ConnectionFailed, QStringLiteral("The database connection is closed"));
    return *m_state;
}

Database::Backend Database::backend() const
{
    return state().backend;
}

bool Database::isOpen() const
{
    return m_state && !m_state->connectionName.isEmpty();
}

void Database::close()
{
    if (m_state)
        m_state->poolLocator.clear();
    m_state.reset();
}

void Database::setConnectionPooling(bool enabled)
{
    poolingEnabled.store(enabled);
}

namespace {

DbError lockedError(const QString& sql)
{
    return DbError(DbError::StatementFailed, QStringLiteral("database is locked (statement: %1)").arg(firstLine(sql)),
                   QString::number(SQLITE_BUSY));
}

// Gives the write turn back once the connection has left its transaction; a connection still inside one (a
// failed ROLLBACK) keeps it until the Database ends.
void endTransactionTurn(Database::State& st)
{
    if (!st.turn.held)
        return;
    sqlite3* h = st.connectionName.isEmpty() ? nullptr : sqliteHandle(QSqlDatabase::database(st.connectionName, false));
    if (!h || sqlite3_get_autocommit(h))
        st.turn.release();
}

// The write turn taken for one statement outside a transaction, held until its query has been finished.
struct StatementTurn {
    Database::State* st = nullptr;
    ~StatementTurn()
    {
        if (st)
            st->turn.release();
    }
};

bool isPragma(const QString& sql)
{
    return QStringView(sql).trimmed().startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive);
}

// A writing statement outside a transaction waits for the file's write turn. Pragmas (set when opening) do not.
void takeStatementTurn(Database::State& st, QSqlQuery& q, const QString& sql, StatementTurn& turn)
{
    if (!st.turn.queue || st.turn.held || !q.result())
        return;
    const QVariant handle = q.result()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return;
    sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(handle.data());
    if (!stmt || sqlite3_stmt_readonly(stmt) || !sqlite3_get_autocommit(sqlite3_db_handle(stmt)) || isPragma(sql))
        return;
    if (!st.turn.take()) {
        st.failed = true;
        throw lockedError(sql);
    }
    turn.st = &st;
}

// Runs one statement; the query is positioned before the first row.
void run(Database::State& st, QSqlQuery& q, const QString& sql, const QVariantList& params, StatementTurn& turn)
{
    auto fail = [&](const QSqlError& error) {
        st.failed = true;
        if (st.transactionDepth > 0)
            st.transactionFailed = true;
        QString text = error.databaseText().trimmed();
        if (text.isEmpty())
            text = error.text().trimmed();
        throw DbError(DbError::StatementFailed,
                      QStringLiteral("%1 (statement: %2)").arg(text, firstLine(sql)), error.nativeErrorCode());
    };
    if (st.backend == Database::Backend::SQLite)
        q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // PostgreSQL cannot PREPARE statements such as CREATE or SET, so those without values run directly.
    if (params.isEmpty() && st.backend == Database::Backend::PostgreSQL) {
        if (!q.exec(sql))
            fail(q.lastError());
        return;
    }
    QVariantList values;
    values.reserve(params.size());
    try {
        for (const QVariant& v : params)
            values.append(bindValue(v, st.backend));
    } catch (const DbError&) {
        if (st.transactionDepth > 0)
            st.transactionFailed = true;
        throw;
    }
    if (!q.prepare(sql))
        fail(q.lastError());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (st.backend == Database::Backend::SQLite)
        takeStatementTurn(st, q, sql, turn);
    if (!q.exec())
        fail(q.lastError());
}

ResultTable readAll(Database::State& st, QSqlQuery& q, const QString& sql)
{
    const QSqlRecord record = q.record();
    QStringList columns;
    QList<Kind> kinds;
    for (int i = 0; i < record.count(); ++i) {
        columns.append(record.fieldName(i));
        kinds.append(Kind::Storage);
    }
    if (st.backend == Database::Backend::SQLite && q.result()) {
        const QVariant handle = q.result()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0) {
            sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(handle.data());
            if (stmt && sqlite3_column_count(stmt) == columns.size()) {
                for (int i = 0; i < columns.size(); ++i)
                    kinds[i] = kindOfDeclType(sqlite3_column_decltype(stmt, i));
            }
        }
    }
    ResultTable table(columns);
    while (q.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            if (q.isNull(i))
                row.append(QVariant());
            else if (st.backend == Database::Backend::SQLite)
                row.append(typedValue(q.value(i), kinds[i]));
            else
                row.append(pgValue(q.value(i)));
        }
        table.appendRow(std::move(row));
    }
    if (q.lastError().type() != QSqlError::NoError) {
        if (st.transactionDepth > 0)
            st.transactionFailed = true;
        throw DbError(DbError::StatementFailed,
                      QStringLiteral("%1 (statement: %2)").arg(q.lastError().text().trimmed(), firstLine(sql)),
                      q.lastError().nativeErrorCode());
    }
    return table;
}

} // namespace

int Database::exec(const QString& sql, const QVariantList& params)
{
    State& st = state();
    StatementTurn turn; // outlives the query, which ends the statement's own transaction
    QSqlQuery q(QSqlDatabase::database(st.connectionName, false));
    run(st, q, sql, params, turn);
    return q.numRowsAffected();
}

ResultTable Database::query(const QString& sql, const QVariantList& params)
{
    State& st = state();
    StatementTurn turn; // outlives the query, which ends the statement's own transaction
    QSqlQuery q(QSqlDatabase::database(st.connectionName, false));
    run(st, q, sql, params, turn);
    return readAll(st, q, sql);
}

qint64 Database::insert(const QString& sql, const QVariantList& params, const QString& idColumn)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(idColumn).hasMatch())
        throw DbError(DbError::InvalidArgument, QStringLiteral("Invalid id column name"));
    QString statement = sql.trimmed();
    while (statement.endsWith(u';'))
        statement.chop(1);
    statement += QStringLiteral(" RETURNING ") + idColumn;
    const ResultTable result = query(statement, params);
    bool ok = false;
    const qint64 id = result.value(0, 0).toLongLong(&ok);
    if (result.rowCount() != 1 || !ok)
        throw DbError(DbError::StatementFailed,
                      QStringLiteral("The insert returned no id (statement: %1)").arg(firstLine(sql)));
    return id;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    return query(sql, params).value(0, 0);
}

// ---- Transaction ----------------------------------------------------------------------------------------

Transaction::Transaction(Database& db)
    : m_db(&db)
{
    Database::State& st = db.state();
    if (st.transactionDepth > 0) {
        ++st.transactionDepth;
        return;
    }
    if (st.backend == Database::Backend::SQLite) {
        const QString begin = QStringLiteral("BEGIN IMMEDIATE");
        if (!st.turn.take()) {
            st.failed = true;
            throw lockedError(begin);
        }
        try {
            db.exec(begin);
        } catch (...) {
            endTransactionTurn(st);
            throw;
        }
    } else {
        db.exec(QStringLiteral("BEGIN"));
    }
    st.transactionDepth = 1;
    st.transactionFailed = false;
    m_outer = true;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        rollback();
    } catch (...) {
        // a lost connection has rolled back by itself
    }
}

void Transaction::commit()
{
    if (m_done)
        throw DbError(DbError::TransactionFailed, QStringLiteral("The transaction has already ended"));
    Database::State& st = m_db->state();
    if (!m_outer) {
        m_done = true;
        --st.transactionDepth;
        return;
    }
    if (st.transactionFailed) {
        rollback();
        throw DbError(DbError::TransactionFailed,
                      QStringLiteral("A statement of the transaction failed; nothing was written"));
    }
    m_done = true;
    st.transactionDepth = 0;
    try {
        m_db->exec(QStringLiteral("COMMIT"));
    } catch (const DbError& e) {
        try {
            m_db->exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
        endTransactionTurn(st);
        throw DbError(DbError::TransactionFailed, QStringLiteral("Commit failed: %1").arg(e.text()), e.nativeCode());
    }
    endTransactionTurn(st);
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_db->isOpen())
        return;
    Database::State& st = m_db->state();
    if (!m_outer) {
        --st.transactionDepth;
        st.transactionFailed = true;
        return;
    }
    st.transactionDepth = 0;
    st.transactionFailed = false;
    try {
        m_db->exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
        endTransactionTurn(st);
        throw;
    }
    endTransactionTurn(st);
}

} // namespace cafe
