#include "platform/DbValues.h"

#include <QString>

#include <cmath>
#include <limits>

namespace cafe::dbdetail {

namespace {

// Every date read turns into local time. While TZ is unset glibc looks at /etc/localtime again at each such
// conversion, which was most of a 100,000-row read; naming the file lets it keep the zone it read. Set before
// main, so before any thread. A changed system time zone applies from the next start of the program.
const bool localZoneSettled = [] {
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    return true;
}();

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

} // namespace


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

} // namespace cafe::dbdetail
