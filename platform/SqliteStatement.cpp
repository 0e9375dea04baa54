#include "platform/SqliteStatement.h"

#include "platform/DbValues.h"
#include "platform/DbWriteQueue.h"

#include "common/Regional.h"
#include "common/TextBuilder.h"

namespace cafe::dbdetail {

SqliteStatement::SqliteStatement(sqlite3* handle, const QString& sql)
    : m_handle(handle)
{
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
            rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
            break;
        case QMetaType::QString: {
            const QString s = v.toString();
            rc = sqlite3_bind_text16(m_stmt, i + 1, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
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

bool SqliteStatement::readEach(const std::function<void(const RowCells&)>& eachRow)
{
    if (!m_stmt)
        return m_prepared;
    const int count = sqlite3_column_count(m_stmt);
    QList<Kind> kinds;
    for (int i = 0; i < count; ++i)
        kinds.append(kindOfDeclType(sqlite3_column_decltype(m_stmt, i)));
    const SqliteCells cells(*this, kinds);
    return stepToEnd([&] { eachRow(cells); });
}

bool SqliteStatement::stepToEnd(const std::function<void()>& onRow)
{
    for (;;) {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            return failed(rc);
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
    const int count = sqlite3_column_count(m_stmt);
    QList<Kind> kinds;
    if (rows) {
        QStringList columns;
        for (int i = 0; i < count; ++i) {
            // Qt's driver dropped the quotes of a quoted name; the engine's lists rely on that.
            columns.append(QString::fromUtf8(sqlite3_column_name(m_stmt, i)).remove(u'"'));
            kinds.append(kindOfDeclType(sqlite3_column_decltype(m_stmt, i)));
        }
        *rows = ResultTable(columns);
    }
    if (!rows)
        return stepToEnd({});
    std::vector<ColumnTexts> texts(count);
    return stepToEnd([&] { rows->appendRowOf([&](int i) { return cell(i, kinds.at(i), &texts[i]); }); });
}

} // namespace cafe::dbdetail
