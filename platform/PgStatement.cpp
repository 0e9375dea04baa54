#include "platform/PgStatement.h"

#include "platform/DbValues.h"
#include "platform/PgConnection.h"
#include "platform/PgCopyLine.h"

#include "common/Regional.h"
#include "common/TextBuilder.h"

#include <QDateTime>
#include <QVarLengthArray>

#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace cafe::dbdetail {

namespace {

// Type numbers of PostgreSQL's built-in types (pg_type.oid); others read as text.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
};

// The value's text as the server reads it, added to `out`.
void addParamText(const QVariant& v, QByteArray& out)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        out.append(v.toBool() ? "true" : "false");
        return;
    case QMetaType::LongLong: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v.toLongLong()).ptr;
        out.append(digits, end - digits);
        return;
    }
    case QMetaType::Double:
        out.append(QByteArray::number(v.toDouble(), 'g', 17));
        return;
    default:
        out.append(v.toString().toUtf8());
        return;
    }
}

// A timestamp with zone as the server writes it ("2004-05-13 09:15:00+02"), in local time, whole seconds.
QVariant zonedTimestamp(const QString& text)
{
    QString iso = text;
    if (iso.size() > 10 && iso[10] == u' ')
        iso[10] = u'T';
    const qsizetype sign = std::max(iso.lastIndexOf(u'+'), iso.lastIndexOf(u'-'));
    if (sign > 10 && iso.size() - sign == 3)
        iso += QStringLiteral(":00");
    const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate).toLocalTime();
    if (!dt.isValid())
        return text;
    const QTime t = dt.time();
    return QDateTime(dt.date(), QTime(t.hour(), t.minute(), t.second()));
}

// Hands the place of each "?" placeholder in `sql` (UTF-8) to `mark` in turn; a "?" inside quotes is text. Scanned as
// bytes: the quotes, ";" and "?" are ASCII, which never occurs inside a longer character's bytes. True when the
// text is one statement (no ";" outside quotes) with its quotes closed and `mark` took every placeholder; a mark
// that returns false ends the scan.
template <typename Mark>
bool scanPlaceholders(const QByteArray& sql, Mark&& mark)
{
    char quote = 0;
    bool oneStatement = true;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            oneStatement = false;
        } else if (c == '?' && !mark(i)) {
            return false;
        }
    }
    return oneStatement && quote == 0;
}

// The statement with its "?" placeholders numbered as PostgreSQL wants them ($1, $2 ...).
QByteArray numberedPlaceholders(const QString& sql)
{
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 16);
    int n = 0;
    qsizetype copied = 0;
    scanPlaceholders(in, [&](qsizetype at) {
        out.append(in.constData() + copied, at - copied).append('$').append(QByteArray::number(++n));
        copied = at + 1;
        return true;
    });
    return out.append(in.constData() + copied, in.size() - copied);
}

// The server's text of a number, when it reads whole as one.
std::optional<qint64> integerOf(const char* text, int length)
{
    // The server's usual text, a sign and at most 18 digits, read in one pass; anything else as from_chars reads it.
    if (length > 0 && length <= 19) {
        const bool negative = text[0] == '-';
        qint64 n = 0;
        int i = negative ? 1 : 0;
        if (i < length && length - i <= 18) {
            for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
                n = n * 10 + (text[i] - '0');
            if (i == length)
                return negative ? -n : n;
        }
    }
    qint64 n = 0;
    if (std::from_chars(text, text + length, n).ec == std::errc())
        return n;
    return std::nullopt;
}

// The server writes an integer as its shortest text, which is the program's text of it: a sign and digits without
// leading zeros, at most 18 of them so that it fits.
bool isIntegerText(const char* text, int length)
{
    const int sign = length > 0 && text[0] == '-' ? 1 : 0;
    const int digits = length - sign;
    if (digits < 1 || digits > 18 || (text[sign] == '0' && (digits > 1 || sign == 1)))
        return false;
    for (int i = sign; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

std::optional<double> realOf(const char* text, int length)
{
    // A plain decimal as the server writes money ("-12.3400"): its digits as a whole number of at most 2^53 over a
    // power of ten up to 10^22 are both exact doubles, so their quotient is the correctly rounded value from_chars
    // gives. Anything else goes to from_chars.
    static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
        1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const int sign = length > 0 && text[0] == '-' ? 1 : 0;
    if (length - sign >= 1 && length - sign <= 19) {
        quint64 whole = 0;
        int i = sign;
        int point = -1;
        for (; i < length; ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9')
                whole = whole * 10 + quint64(c - '0');
            else if (c == '.' && point < 0 && i > sign && i + 1 < length)
                point = i;
            else
                break;
        }
        if (i == length && whole <= (quint64(1) << 53)) {
            const double d = double(whole) / kTens[point < 0 ? 0 : length - 1 - point];
            return sign ? -d : d;
        }
    }
    double d = 0;
    if (std::from_chars(text, text + length, d).ec == std::errc())
        return d;
    return std::nullopt;
}

// A workstation reads the same few columns at every booking: the last names read on the thread are handed out again
// when the result names the same columns, so that no text is made for them.
QStringList columnNames(const PGresult* result)
{
    thread_local QStringList lastNames;
    thread_local std::vector<QByteArray> lastBytes;
    const int count = PQnfields(result);
    bool same = std::size_t(count) == lastBytes.size();
    for (int c = 0; same && c < count; ++c)
        same = std::strcmp(PQfname(result, c), lastBytes[std::size_t(c)].constData()) == 0;
    if (same)
        return lastNames;
    QStringList names;
    std::vector<QByteArray> bytes;
    names.reserve(count);
    bytes.reserve(std::size_t(count));
    for (int c = 0; c < count; ++c) {
        bytes.emplace_back(PQfname(result, c));
        names.append(QString::fromUtf8(bytes.back()));
    }
    lastNames = names;
    lastBytes = std::move(bytes);
    return names;
}

std::vector<Oid> columnTypes(const PGresult* result)
{
    std::vector<Oid> types;
    for (int c = 0; c < PQnfields(result); ++c)
        types.push_back(PQftype(result, c));
    return types;
}

} // namespace

class PgCells final : public RowCells {
public:
    explicit PgCells(const std::vector<Oid>& types) : RowCells(int(types.size())), m_types(types) {}

    void setRow(const PGresult* result, int row)
    {
        m_result = result;
        m_row = row;
        m_copied = nullptr;
    }
    void setRow(const PgCopyRow& row) { m_copied = &row; }
    bool isNull(int column) const override
    {
        return m_copied ? m_copied->isNull(column) : PQgetisnull(m_result, m_row, column);
    }
    QVariant value(int column) const override
    {
        return isNull(column) ? QVariant() : PgStatement::cellValue(textOf(column), lengthOf(column), m_types[column]);
    }

    void appendText(int column, QString& out) const override
    {
        TextBuilder text;
        addText(column, text);
        out += text.view();
    }

    // The common types are written from the server's text directly; the rest through the value. Only a text can
    // be empty, and it writes what NULL writes: nothing.
    void addText(int column, TextBuilder& out) const override
    {
        const int length = lengthOf(column);
        if (length == 0)
            return;
        const char* text = textOf(column);
        switch (m_types[column]) {
        case kInt8:
        case kInt2:
        case kInt4:
        case kOid:
            if (isIntegerText(text, length))
                return out.addLatin1(text, length);
            if (const auto n = integerOf(text, length))
                return Regional::appendIntegerText(*n, out);
            break;
        case kFloat4:
        case kFloat8:
        case kNumeric:
            if (const auto d = realOf(text, length))
                return Regional::appendNumberText(*d, out);
            break;
        case kBool:
            out.add(Regional::boolText(length > 0 && text[0] == 't'));
            return;
        case kTimestamp: {
            QDate date;
            QTime time;
            if (m_days.readOneOffset(text, length, date, time))
                return Regional::appendDateText(date, time, out);
            break;
        }
        case kBytea:
        case kDate:
        case kTime:
        case kTimestampTz:
            break;
        default:
            return appendUtf8Text(text, length, out);
        }
        out.add(Regional::valueText(value(column)));
    }

private:
    const char* textOf(int column) const
    {
        return m_copied ? m_copied->text(column) : PQgetvalue(m_result, m_row, column);
    }
    int lengthOf(int column) const
    {
        return m_copied ? m_copied->length(column) : PQgetlength(m_result, m_row, column);
    }

    const PGresult* m_result = nullptr;
    const PgCopyRow* m_copied = nullptr;
    const std::vector<Oid>& m_types;
    int m_row = 0;
    mutable StoredDays m_days;
};

namespace {

// The values as libpq takes them: text, except binary data; an invalid value is NULL. The texts go into one buffer
// and binary data is read where the value holds it, so that a statement's values cost no allocation each.
struct ParamArrays {
    explicit ParamArrays(const QVariantList& values)
        : pointers(values.size(), nullptr), lengths(values.size(), 0), formats(values.size(), 0)
    {
        QVarLengthArray<qsizetype, kInPlace> at(values.size(), -1);
        texts.reserve(256);
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant& v = values.at(i);
            if (!v.isValid())
                continue;
            if (v.typeId() == QMetaType::QByteArray) {
                const auto* bytes = static_cast<const QByteArray*>(v.constData());
                pointers[i] = bytes->constData();
                lengths[i] = int(bytes->size());
                formats[i] = 1;
                continue;
            }
            at[i] = texts.size();
            addParamText(v, texts);
            lengths[i] = int(texts.size() - at[i]);
            texts.append('\0'); // libpq reads a text value up to its end, whatever its length says
        }
        // The buffer no longer moves.
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (at[i] >= 0)
                pointers[i] = texts.constData() + at[i];
        }
    }
    static constexpr qsizetype kInPlace = 16;
    QByteArray texts;
    QVarLengthArray<const char*, kInPlace> pointers;
    QVarLengthArray<int, kInPlace> lengths;
    QVarLengthArray<int, kInPlace> formats;
};

} // namespace

PgStatement::PgStatement(PGconn* connection, const QString& sql, const QVariantList& values, PgRowReader* reader,
    std::optional<std::chrono::steady_clock::time_point> latest, bool rowByRow)
    : m_connection(connection)
{
    if (values.isEmpty()) {
        awaitAnswer(PQsendQuery(m_connection, sql.toUtf8().constData()), reader, latest,
            rowByRow ? Rows::OneByOne : Rows::Whole);
        return;
    }
    awaitAnswer(sendWithValues(m_connection, sql, values), reader, latest, rowByRow ? Rows::OneByOne : Rows::Whole);
}

PgStatement::PgStatement(PGconn* connection, const Prepared& statement, const QString& sql, int valueCount)
    : m_connection(connection)
{
    awaitAnswer(PQsendPrepare(m_connection, statement.name.constData(), numberedPlaceholders(sql).constData(),
        valueCount, nullptr));
}

PgStatement::PgStatement(PGconn* connection, const Prepared& statement, const QVariantList& values,
    PgRowReader* reader)
    : m_connection(connection)
{
    const ParamArrays params(values);
    awaitAnswer(PQsendQueryPrepared(m_connection, statement.name.constData(), int(values.size()),
                    params.pointers.data(), params.lengths.data(), params.formats.data(), 0),
        reader);
}

int PgStatement::sendWithValues(PGconn* connection, const QString& sql, const QVariantList& values)
{
    const ParamArrays params(values);
    return PQsendQueryParams(connection, numberedPlaceholders(sql).constData(), int(values.size()), nullptr,
        params.pointers.data(), params.lengths.data(), params.formats.data(), 0);
}

PgStatement::PgStatement(PGconn* connection, Sent statement,
    std::optional<std::chrono::steady_clock::time_point> latest)
    : m_connection(connection)
{
    awaitAnswer(statement.sent, nullptr, latest);
}

PgStatement::PgStatement(PGconn* connection, const Copy& statement, PgRowReader* reader) : m_connection(connection)
{
    awaitAnswer(PQsendQuery(m_connection, statement.text.constData()), reader, std::nullopt, Rows::Copied);
}

std::optional<QByteArray> PgStatement::copyText(const QString& select, const QVariantList& values)
{
    const QByteArray in = select.toUtf8();
    QByteArray body;
    body.reserve(in.size() + 16 * values.size());
    qsizetype n = 0;
    qsizetype copied = 0;
    const bool written = scanPlaceholders(in, [&](qsizetype at) {
        if (n >= values.size())
            return false;
        body.append(in.constData() + copied, at - copied);
        copied = at + 1;
        const QVariant& v = values.at(n++);
        if (!v.isValid()) {
            body.append("NULL");
            return true;
        }
        // Quoted, the value's type follows from where it stands, as a parameter's does. Only a truth value and a
        // number's exponent write letters.
        if (v.typeId() == QMetaType::QByteArray)
            return false;
        const bool letters = v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Double;
        const qsizetype from = body.size() + 1;
        body.append('\'');
        addParamText(v, body);
        for (qsizetype k = from; k < body.size(); ++k) {
            const char b = body[k];
            if (!((b >= '0' && b <= '9') || b == '-' || b == '+' || b == '.' || b == ':' || b == ' '
                    || (letters && b >= 'a' && b <= 'z')))
                return false;
        }
        body.append('\'');
        return true;
    });
    if (!written || n != values.size())
        return std::nullopt;
    body.append(in.constData() + copied, in.size() - copied);
    // The columns come from the same statement stopped before its first row, in the same round trip.
    return QByteArrayLiteral("SELECT * FROM (") + body + QByteArrayLiteral(") AS cafe_columns LIMIT 0; COPY (") + body
        + QByteArrayLiteral(") TO STDOUT");
}

void PgStatement::awaitAnswer(int sent, PgRowReader* reader, std::optional<std::chrono::steady_clock::time_point> latest,
    Rows rows)
{
    bool timedOut = false;
    const auto wait = pgAnswerWait();
    const auto started = std::chrono::steady_clock::now();
    const auto waited = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    };
    // The rows come in the statement's whole result unless asked for one by one: in libpq's single-row mode each
    // row's result copies the column names again, which costs a short read more than it saves; a long read saves
    // holding the whole answer.
    if (sent != 0 && reader && rows == Rows::Copied) {
        const PgEachRow columns = [reader](const PGresult* r) {
            if (PQresultStatus(r) == PGRES_TUPLES_OK)
                reader->takeColumns(r);
        };
        const PgCopyLine line = [reader](char* text, int length) { reader->takeLine(text, length); };
        m_result = pgAwaitResult(m_connection, wait, timedOut, true, &columns, latest, &line);
    } else if (sent != 0 && reader) {
        // Refused only where libpq cannot take it; the rows then come in the whole result.
        if (rows == Rows::OneByOne)
            PQsetSingleRowMode(m_connection);
        const PgEachRow each = [reader](const PGresult* r) { reader->take(r); };
        m_result = pgAwaitResult(m_connection, wait, timedOut, true, &each, latest);
    } else if (sent != 0) {
        m_result = pgAwaitResult(m_connection, wait, timedOut, true, nullptr, latest);
    }
    if (timedOut) {
        // Whether the server ran it is unknown (a COMMIT cut here may have been written): a failure, never a success.
        m_errorText = pgNoAnswerText(waited());
        m_errorCode = QStringLiteral("08006");
        m_noAnswer = true;
        m_noAnswerSeconds = pgWaitedSecondsGerman(waited());
        return;
    }
    const ExecStatusType status = m_result ? PQresultStatus(m_result) : PGRES_FATAL_ERROR;
    m_ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
    if (!m_ok) {
        // As Qt's driver gave it: the connection's message and the SQLSTATE in brackets.
        m_errorText = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        if (m_result) {
            m_errorCode = QString::fromLatin1(PQresultErrorField(m_result, PG_DIAG_SQLSTATE));
            if (m_errorCode == QLatin1String("55P03")) {
                m_errorText = pgLockWaitText(waited());
                m_lockWaitSeconds = pgWaitedSecondsGerman(waited());
            }
            else if (m_errorCode == QLatin1String("57014"))
                m_errorText = pgCancelledText(waited());
            if (!m_errorCode.isEmpty())
                m_errorText += QStringLiteral("(%1)").arg(m_errorCode);
        }
        // A connection cut without a word from the server (a network that drops it) carries no code: the server may
        // have carried the statement out, a COMMIT too, so it is a lost connection, never a refusal.
        if (m_errorCode.isEmpty() && PQstatus(m_connection) == CONNECTION_BAD)
            m_errorCode = QStringLiteral("08006");
    }
}

int PgStatement::changes() const
{
    if (!m_result)
        return 0;
    const char* text = PQcmdTuples(m_result);
    int n = 0;
    std::from_chars(text, text + std::strlen(text), n);
    return n;
}

QVariant PgStatement::cellValue(const char* text, int length, Oid type, ColumnTexts* texts, StoredDays* days)
{
    switch (type) {
    case kBool:
        return QVariant(length > 0 && text[0] == 't');
    case kInt8:
    case kInt2:
    case kInt4:
    case kOid:
        if (const auto n = integerOf(text, length))
            return QVariant(*n);
        break;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        if (const auto d = realOf(text, length))
            return QVariant(*d);
        break;
    case kBytea: {
        size_t size = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        if (!raw)
            break;
        const QByteArray bytes(reinterpret_cast<const char*>(raw), qsizetype(size));
        PQfreemem(raw);
        return QVariant(bytes);
    }
    case kDate:
    case kTimestamp: {
        // A time that is no local time (in the hour the clock skips) stays its text, as any text that is no date.
        const std::optional<QDateTime> stored = days ? days->readLocal(text, length) : storedLocalDateTime(text, length);
        if (stored && stored->isValid())
            return QVariant(*stored);
        const QString s = QString::fromLatin1(text, length);
        const QDateTime dt = parseDateTime(s);
        return dt.isValid() ? QVariant(dt) : QVariant(s);
    }
    case kTimestampTz:
        return zonedTimestamp(QString::fromLatin1(text, length));
    case kTime: {
        const QString s = QString::fromLatin1(text, length);
        const QTime t = parseTime(s);
        return t.isValid() ? QVariant(t) : QVariant(s);
    }
    default:
        break;
    }
    if (texts)
        return QVariant(texts->text(text, length));
    return QVariant(QString::fromUtf8(text, length));
}

// ---- rows as they come ----------------------------------------------------------------------------------------

void PgRowReader::take(const PGresult* result) noexcept
{
    const ExecStatusType status = PQresultStatus(result);
    const bool ends = status != PGRES_SINGLE_TUPLE;
    try {
        if (m_statementStarts)
            restart();
        m_statementStarts = ends;
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK)
            return;
        const int rows = PQntuples(result);
        for (int row = 0; row < rows && !m_failure; ++row)
            read(result, row);
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void PgRowReader::takeBlock(const PGresult* result) noexcept
{
    try {
        const int rows = PQntuples(result);
        for (int row = 0; row < rows && !m_failure; ++row)
            read(result, row);
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void PgRowReader::takeColumns(const PGresult* columns) noexcept
{
    try {
        m_copyColumns = PQnfields(columns);
        describe(columns);
    } catch (...) {
        m_failure = std::current_exception();
    }
}

bool PgRowReader::readLine(char* /*line*/, int /*length*/)
{
    return false;
}

void PgRowReader::takeLine(char* line, int length) noexcept
{
    if (m_failure)
        return;
    try {
        if (readLine(line, length))
            return;
        if (!m_copyRow.parse(line, length, m_copyColumns))
            throw std::runtime_error("A row of the read does not hold the columns of its statement");
        read(m_copyRow);
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void PgRowReader::rethrowFailure() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void PgTableReader::setColumns(const PGresult* columns)
{
    m_table = ResultTable(columnNames(columns));
    m_types = columnTypes(columns);
    m_texts.assign(m_types.size(), ColumnTexts());
    m_days.assign(m_types.size(), StoredDays());
    m_textRows = false;
    m_started = true;
}

namespace {

// The values of a long read's cells as PgStatement::cellValue types them, made when their rows are first read.
class PgCellMaker final : public detail::CellMaker {
public:
    explicit PgCellMaker(std::vector<Oid> types)
        : m_types(std::move(types)), m_texts(m_types.size()), m_days(m_types.size())
    {
    }
    QVariant make(int column, const char* text, int length) override
    {
        if (!text)
            return {};
        const auto c = std::size_t(column);
        return PgStatement::cellValue(text, length, m_types[c], &m_texts[c], &m_days[c]);
    }
    // A timestamp's stored text on a day of one offset is made into a date-time that shows exactly its date and
    // time (storedWallClockOrder); any other text is left to its value.
    std::optional<qint64> wallClockOrder(int column, const char* text, int length) override
    {
        if (m_types[std::size_t(column)] != kTimestamp)
            return std::nullopt;
        return storedWallClockOrder(text, length);
    }

private:
    std::vector<Oid> m_types;
    std::vector<ColumnTexts> m_texts;
    std::vector<StoredDays> m_days;
};

} // namespace

void PgTableReader::describe(const PGresult* columns)
{
    setColumns(columns);
    keepTextRows();
}

void PgTableReader::keepTextRows()
{
    // A long list is mostly shown a screen at a time: its rows stay texts until read, a block of them at once.
    if (!m_types.empty()) {
        m_table.keepRowsAsTexts(std::make_shared<PgCellMaker>(m_types));
        m_textRows = true;
    }
}

void PgTableReader::read(const PGresult* result, int row)
{
    if (!m_started) {
        setColumns(result);
        if (m_blocksAsTexts)
            keepTextRows();
    }
    if (m_textRows) {
        // The row's texts as the result holds them, each with its zero byte.
        const int columns = int(m_types.size());
        std::size_t length = 0;
        for (int c = 0; c < columns; ++c)
            length += std::size_t(PQgetlength(result, row, c)) + 1;
        const detail::TextRow kept = m_table.nextTextRow();
        detail::TextCells& texts = kept.texts;
        if (texts.used + length >= std::numeric_limits<quint32>::max())
            throw std::length_error("A block of rows of the read outgrows its texts' room");
        char* const to = texts.roomFor(length);
        std::size_t at = 0;
        for (int c = 0; c < columns; ++c) {
            const int cellLength = PQgetlength(result, row, c);
            std::memcpy(to + at, PQgetvalue(result, row, c), std::size_t(cellLength) + 1);
            const bool null = cellLength == 0 && PQgetisnull(result, row, c);
            kept.cells[c] = {quint32(to - texts.bytes + at), null ? -1 : cellLength};
            at += std::size_t(cellLength) + 1;
        }
        texts.used += length;
        m_table.textRowAdded();
        return;
    }
    m_table.appendRowOf([&](int c) {
        // Only an empty text can be NULL, so libpq's NULL mark, a call of its own for every cell, is asked for only
        // then.
        const int length = PQgetlength(result, row, c);
        if (length == 0 && PQgetisnull(result, row, c))
            return QVariant();
        return PgStatement::cellValue(PQgetvalue(result, row, c), length, m_types[std::size_t(c)],
            &m_texts[std::size_t(c)], &m_days[std::size_t(c)]);
    });
}

namespace {

[[noreturn]] void rowOfAnotherWidth()
{
    throw std::runtime_error("A row of the read does not hold the columns of its statement");
}

} // namespace

bool PgTableReader::readLine(char* line, int length)
{
    if (!m_textRows)
        return false;
    // The line is kept with its cells cut, the room after it as cutCopyLine needs it. No half row and no row of
    // another statement's width is kept.
    const detail::TextRow row = m_table.nextTextRow();
    detail::TextCells& texts = row.texts;
    if (texts.used + std::size_t(length) >= std::numeric_limits<quint32>::max())
        throw std::length_error("A block of rows of the read outgrows its texts' room");
    char* const kept = texts.roomFor(std::size_t(length) + kCopyRoom);
    std::memcpy(kept, line, std::size_t(length));
    if (!cutCopyLine(kept, length, int(m_types.size()), row.cells, quint32(kept - texts.bytes)))
        rowOfAnotherWidth();
    texts.used += std::size_t(length) + 1;
    m_table.textRowAdded();
    return true;
}

bool PgCopyRow::parse(const char* line, int length, int columns)
{
    if (columns == 0)
        return length == 0;
    m_kept.resize(std::size_t(length) + kCopyRoom);
    std::memcpy(m_kept.data(), line, std::size_t(length));
    m_cells.resize(std::size_t(columns));
    return cutCopyLine(m_kept.data(), length, columns, m_cells.data(), 0);
}

void PgTableReader::read(const PgCopyRow& row)
{
    m_table.appendRowOf([&](int c) {
        if (row.isNull(c))
            return QVariant();
        return PgStatement::cellValue(row.text(c), row.length(c), m_types[std::size_t(c)], &m_texts[std::size_t(c)],
            &m_days[std::size_t(c)]);
    });
}

void PgTableReader::restart()
{
    m_started = false;
}

ResultTable PgTableReader::table(const PGresult* last)
{
    if (!m_started)
        return last && PQresultStatus(last) == PGRES_TUPLES_OK ? ResultTable(columnNames(last)) : ResultTable();
    return std::move(m_table);
}

PgCellsReader::PgCellsReader(const std::function<void(const RowCells&)>& eachRow) : m_eachRow(eachRow) {}

PgCellsReader::~PgCellsReader() = default;

void PgCellsReader::describe(const PGresult* columns)
{
    m_types = columnTypes(columns);
    m_cells = std::make_unique<PgCells>(m_types);
}

void PgCellsReader::read(const PgCopyRow& row)
{
    m_cells->setRow(row);
    m_eachRow(*m_cells);
}

void PgCellsReader::read(const PGresult* result, int row)
{
    if (!m_cells) {
        m_types = columnTypes(result);
        m_cells = std::make_unique<PgCells>(m_types);
    }
    m_cells->setRow(result, row);
    m_eachRow(*m_cells);
}

} // namespace cafe::dbdetail
