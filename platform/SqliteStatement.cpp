#include "platform/SqliteStatement.h"

#include "platform/DbValues.h"
#include "platform/DbWriteQueue.h"

#include "common/Regional.h"
#include "common/TextBuilder.h"

#include <QHash>

#include <mutex>
#include <optional>
#include <unordered_map>

namespace cafe::dbdetail {

namespace {

// The statements kept for one connection. A statement in use stays listed, so that a statement of the same text
// run inside it (a read row by row that asks again) prepares one of its own.
struct KeptStatements {
    struct Kept {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
        quint64 lastUse = 0;
    };
    QHash<QString, Kept> byText;
    quint64 uses = 0;
};

// Enough for the statements a workstation or a counter window runs again and again; the rarest used goes first.
constexpr qsizetype kKeptPerConnection = 32;

std::mutex keptMutex;
std::unordered_map<sqlite3*, KeptStatements> kept;

sqlite3_stmt* takeKept(sqlite3* handle, const QString& sql)
{
    const std::lock_guard lock(keptMutex);
    const auto found = kept.find(handle);
    if (found == kept.end())
        return nullptr;
    const auto it = found->second.byText.find(sql);
    if (it == found->second.byText.end() || it->inUse)
        return nullptr;
    it->inUse = true;
    it->lastUse = ++found->second.uses;
    return it->stmt;
}

// Keeps a statement after its use; false when it is not kept and must be finalized.
bool keep(sqlite3* handle, const QString& sql, sqlite3_stmt* stmt)
{
    const std::lock_guard lock(keptMutex);
    KeptStatements& statements = kept[handle];
    const auto it = statements.byText.find(sql);
    if (it != statements.byText.end()) {
        if (it->stmt != stmt)
            return false; // another of the same text is kept already
        it->inUse = false;
        return true;
    }
    if (statements.byText.size() >= kKeptPerConnection) {
        auto oldest = statements.byText.end();
        for (auto k = statements.byText.begin(); k != statements.byText.end(); ++k) {
            if (!k->inUse && (oldest == statements.byText.end() || k->lastUse < oldest->lastUse))
                oldest = k;
        }
        if (oldest == statements.byText.end())
            return false;
        sqlite3_finalize(oldest->stmt);
        statements.byText.erase(oldest);
    }
    statements.byText.insert(sql, {stmt, false, ++statements.uses});
    return true;
}

} // namespace

void forgetStatements(sqlite3* handle)
{
    const std::lock_guard lock(keptMutex);
    const auto found = kept.find(handle);
    if (found == kept.end())
        return;
    for (const KeptStatements::Kept& k : std::as_const(found->second.byText))
        sqlite3_finalize(k.stmt);
    kept.erase(found);
}

SqliteStatement::SqliteStatement(sqlite3* handle, const QString& sql)
    : m_handle(handle)
    , m_sql(sql)
{
    if ((m_stmt = takeKept(handle, sql))) {
        m_prepared = true;
        return;
    }
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        failed(rc);
        return;
    }
    // As Qt's driver did: one statement per call.
    for (; tail && *tail; ++tail) {
        if (!QChar::isSpace(uchar(*tail)) && *tail != ';') {
            m_errorCode = SQLITE_ERROR;
            m_errorText = QStringLiteral("Unable to execute multiple statements at a time");
            return;
        }
    }
    m_prepared = true;
}

SqliteStatement::~SqliteStatement()
{
    if (!m_stmt)
        return;
    if (m_prepared) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        if (keep(m_handle, m_sql, m_stmt))
            return;
    }
    sqlite3_finalize(m_stmt);
}

bool SqliteStatement::failed(int code)
{
    m_errorCode = code;
    m_errorText = QString::fromUtf8(sqlite3_errmsg(m_handle)).trimmed();
    // A lock names its cause, so that a failure under load tells what held the file.
    if (code == SQLITE_BUSY_SNAPSHOT)
        m_errorText += QStringLiteral(": another connection wrote since this transaction began to read");
    else if (code == SQLITE_BUSY_RECOVERY)
        m_errorText += QStringLiteral(": another connection is recovering the write-ahead log");
    else if ((code & 0xff) == SQLITE_BUSY)
        m_errorText += QStringLiteral(": other programs' connections kept the file locked for all of the %1 s "
                                      "this statement may wait")
                           .arg(QString::number(lockWaitMs() / 1000.0));
    return false;
}

bool SqliteStatement::bind(const QVariantList& values)
{
    if (!m_stmt)
        return values.isEmpty();
    if (sqlite3_bind_parameter_count(m_stmt) != values.size()) {
        m_errorCode = SQLITE_RANGE;
        m_errorText = QStringLiteral("Parameter count mismatch");
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_stmt, i + 1, *static_cast<const qint64*>(v.constData()));
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, i + 1, *static_cast<const double*>(v.constData()));
            break;
        case QMetaType::QString: {
            const QString& s = *static_cast<const QString*>(v.constData());
            // A short text of ASCII (a time, a key, a name) goes in as the file's UTF-8, copied once: as UTF-16
            // SQLite copied it and translated it again at each step.
            char ascii[256];
            const qsizetype size = s.size();
            const ushort* units = s.utf16();
            qsizetype k = 0;
            if (size <= qsizetype(sizeof ascii)) {
                for (; k < size && units[k] < 0x80; ++k)
                    ascii[k] = char(units[k]);
            }
            rc = k == size && size <= qsizetype(sizeof ascii)
                ? sqlite3_bind_text(m_stmt, i + 1, ascii, int(size), SQLITE_TRANSIENT)
                : sqlite3_bind_text16(m_stmt, i + 1, units, int(size * sizeof(char16_t)), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            rc = v.isValid() ? SQLITE_MISMATCH : sqlite3_bind_null(m_stmt, i + 1);
            break;
        }
        if (rc != SQLITE_OK)
            return failed(rc);
    }
    return true;
}

// The common pairs of stored type and declared kind are made directly; the rest as read, then typed. The cell is
// read through its sqlite3_value, which spares the checks of every sqlite3_column_ call; that is safe as a
// connection is used on one thread only.
QVariant SqliteStatement::cell(int i, Kind kind, ColumnTexts* texts) const
{
    sqlite3_value* cell = sqlite3_column_value(m_stmt, i);
    switch (sqlite3_value_type(cell)) {
    case SQLITE_INTEGER: {
        const qint64 n = sqlite3_value_int64(cell);
        switch (kind) {
        case Kind::Integer:
        case Kind::Storage:
            return QVariant(n);
        case Kind::Real:
            return QVariant(double(n));
        case Kind::Bool:
            return QVariant(n != 0);
        default:
            return typedValue(QVariant(n), kind);
        }
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(cell);
        if (kind == Kind::Real || kind == Kind::Storage)
            return QVariant(d);
        return typedValue(QVariant(d), kind);
    }
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        const int length = sqlite3_value_bytes(cell);
        if (kind == Kind::DateTime) {
            // A time that is no local time (in the hour the clock skips) stays its text, as any text that is no
            // date.
            if (const std::optional<QDateTime> stored = storedLocalDateTime(text, length); stored && stored->isValid())
                return QVariant(*stored);
        }
        // A shared text goes into the cell without a copy between.
        if (texts && (kind == Kind::Text || kind == Kind::Storage))
            return QVariant(texts->text(text, length));
        QString value = texts ? texts->text(text, length) : QString::fromUtf8(text, length);
        switch (kind) {
        case Kind::Text:
        case Kind::Storage:
            return QVariant(std::move(value));
        case Kind::DateTime: {
            const QDateTime dt = parseDateTime(value);
            return dt.isValid() ? QVariant(dt) : QVariant(std::move(value));
        }
        default:
            return typedValue(QVariant(std::move(value)), kind);
        }
    }
    case SQLITE_BLOB: {
        const char* data = static_cast<const char*>(sqlite3_value_blob(cell));
        return typedValue(QVariant(QByteArray(data, sqlite3_value_bytes(cell))), kind);
    }
    default:
        return QVariant();
    }
}

namespace {

class SqliteCells final : public RowCells {
public:
    SqliteCells(const SqliteStatement& stmt, const QList<Kind>& kinds)
        : RowCells(int(kinds.size())), m_stmt(stmt), m_handle(stmt.handle()), m_kinds(kinds)
    {
    }

    bool isNull(int column) const override { return sqlite3_column_type(m_handle, column) == SQLITE_NULL; }
    QVariant value(int column) const override { return m_stmt.cell(column, m_kinds.at(column)); }

    void appendText(int column, QString& out) const override
    {
        TextBuilder text;
        addText(column, text);
        out += text.view();
    }

    // The common pairs of stored type and declared kind are written directly; the rest through the value. The
    // cell is read through its sqlite3_value, which spares the checks of every sqlite3_column_ call; that is safe
    // as a connection is used on one thread only.
    void addText(int column, TextBuilder& out) const override
    {
        const Kind kind = m_kinds.at(column);
        sqlite3_value* cell = sqlite3_column_value(m_handle, column);
        switch (sqlite3_value_type(cell)) {
        case SQLITE_NULL:
            return;
        case SQLITE_INTEGER:
            if (kind == Kind::Integer || kind == Kind::Storage)
                return Regional::appendIntegerText(sqlite3_value_int64(cell), out);
            if (kind == Kind::Real)
                return Regional::appendNumberText(double(sqlite3_value_int64(cell)), out);
            if (kind == Kind::Bool) {
                out.add(Regional::boolText(sqlite3_value_int64(cell) != 0));
                return;
            }
            break;
        case SQLITE_FLOAT:
            if (kind == Kind::Real || kind == Kind::Storage)
                return Regional::appendNumberText(sqlite3_value_double(cell), out);
            break;
        case SQLITE_TEXT: {
            const char* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
            const int length = sqlite3_value_bytes(cell);
            if (kind == Kind::Text || kind == Kind::Storage)
                return appendUtf8Text(text, length, out);
            QDate date;
            QTime time;
            if (kind == Kind::DateTime && storedDateAndTime(text, length, date, time) && oneOffsetDay(date))
                return Regional::appendDateText(date, time, out);
            break;
        }
        default:
            break;
        }
        out.add(Regional::valueText(value(column)));
    }

private:
    const SqliteStatement& m_stmt;
    sqlite3_stmt* m_handle;
    const QList<Kind>& m_kinds;
};

} // namespace

// The columns are read after the first step: a kept statement is prepared again by that step when the schema
// changed since, and may then have other columns.
bool SqliteStatement::readEach(const std::function<void(const RowCells&)>& eachRow)
{
    if (!m_stmt)
        return m_prepared;
    QList<Kind> kinds;
    std::optional<SqliteCells> cells;
    return stepToEnd(
        [&] {
            for (int i = 0, count = sqlite3_column_count(m_stmt); i < count; ++i)
                kinds.append(kindOfDeclType(sqlite3_column_decltype(m_stmt, i)));
            cells.emplace(*this, kinds);
        },
        [&] { eachRow(*cells); });
}

bool SqliteStatement::stepToEnd(const std::function<void()>& onFirst, const std::function<void()>& onRow)
{
    for (bool first = true;; first = false) {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            return failed(rc);
        if (first && onFirst)
            onFirst();
        if (rc == SQLITE_DONE)
            break;
        if (onRow)
            onRow();
    }
    m_changes = sqlite3_changes(m_handle);
    return true;
}

bool SqliteStatement::readAll(ResultTable* rows)
{
    if (!m_stmt)
        return m_prepared;
    if (!rows)
        return stepToEnd({}, {});
    QList<Kind> kinds;
    std::vector<ColumnTexts> texts;
    return stepToEnd(
        [&] {
            const int count = sqlite3_column_count(m_stmt);
            QStringList columns;
            for (int i = 0; i < count; ++i) {
                // Qt's driver dropped the quotes of a quoted name; the engine's lists rely on that.
                columns.append(QString::fromUtf8(sqlite3_column_name(m_stmt, i)).remove(u'"'));
                kinds.append(kindOfDeclType(sqlite3_column_decltype(m_stmt, i)));
            }
            *rows = ResultTable(columns);
            texts.resize(size_t(count));
        },
        [&] { rows->appendRowOf([&](int i) { return cell(i, kinds.at(i), &texts[size_t(i)]); }); });
}

} // namespace cafe::dbdetail
