/*
 * Cuts record strings into fields and converts texts and recordset values to numbers, truth values
 * and times. Splitting comes in two forms that must agree: recordFields takes all fields,
 * recordFieldAt walks to a single one. The conversions answer nullopt where nothing can be read,
 * so callers can tell that from 0 or false.
 */
#include "admin/lists/SalesFields.h"

#include "admin/lists/RecordFields.h"

#include "common/RecordString.h"
#include "common/Regional.h"

#include <charconv>
#include <cmath>

namespace cafe::admin {

QStringList recordFields(const QString& record, int count, bool* complete)
{
    QStringList fields;
    fields.reserve(count);
    const QChar separator = RecordString::separator();
    qsizetype from = 0;
    bool whole = true;
    for (int i = 0; i < count; ++i) {
        // The last field keeps any further separators: with ";" as the separator and a count of 3,
        // "a;b;c;d" gives "a", "b" and "c;d".
        if (i == count - 1) {
            fields << (from <= record.size() ? record.mid(from) : QString());
            break;
        }
        const qsizetype at = from <= record.size() ? record.indexOf(separator, from) : -1;
        if (at < 0) {
            whole = false;
            fields << (from <= record.size() ? record.mid(from) : QString());
            // One past the end marks the record as used up, so the remaining fields come back
            // empty. A position equal to the size means something else: the record ended in a
            // separator, and its last field is present but empty.
            from = record.size() + 1;
            continue;
        }
        fields << record.mid(from, at - from);
        from = at + 1;
    }
    if (complete)
        *complete = whole;
    return fields;
}

QString recordFieldAt(const QString& record, int index, int count)
{
    if (index < 0 || index >= count)
        return {};
    const QChar separator = RecordString::separator();
    qsizetype from = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype at = record.indexOf(separator, from);
        if (at < 0)
            return {}; // a short record: the fields after its last one are empty
        from = at + 1;
    }
    // The last field takes the rest of the record, as in recordFields; an earlier field with no
    // separator after it does too.
    const qsizetype end = index == count - 1 ? -1 : record.indexOf(separator, from);
    return end < 0 ? record.mid(from) : record.mid(from, end - from);
}

namespace {

// A number in the form the regional number text writes is read without the locale's parser, which looks the
// locale up for each value: a list of 50,000 amounts asks for each as it shows and measures it.
std::optional<double> plainNumberOf(const QString& text)
{
    if (!Regional::isNumberTextOf(text, 4))
        return std::nullopt;
    char digits[40];
    int n = 0;
    bool seenDigit = false;
    // Rewrites the text for from_chars, which knows no locale: a character before the first digit
    // becomes a minus, one after it a point, and a repeated one is dropped. "-3,5" thus becomes
    // "-3.5".
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits[n++] = char(c.unicode());
            seenDigit = true;
        } else if (n == 0 || digits[n - 1] != (seenDigit ? '.' : '-')) {
            digits[n++] = seenDigit ? '.' : '-';
        }
        // A text that fills the buffer is given up here, before the next write could pass its end;
        // numberOf then uses the regional parser.
        if (n >= int(sizeof digits))
            return std::nullopt;
    }
    double value = 0;
    if (std::from_chars(digits, digits + n, value).ec != std::errc())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> numberOf(const QString& text)
{
    if (const auto plain = plainNumberOf(text))
        return plain;
    bool ok = false;
    const double value = Regional::parseNumber(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<qint64> wholeNumberOf(const QString& text)
{
    return wholeNumber(text);
}

std::optional<bool> truthOf(const QString& text)
{
    bool ok = false;
    // Mostly an ID or 0.
    if (const qint64 whole = text.toLongLong(&ok); ok)
        return whole != 0;
    const bool value = Regional::parseBool(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QTime> timeOf(const QString& text)
{
    bool ok = false;
    const QDateTime value = Regional::parseDateTime(text, &ok);
    if (ok && value.time().isValid())
        return value.time();
    const QString s = text.trimmed();
    // Reached when the text does not read as a date and time. "9:05" fails the format with seconds
    // and is read by the second one as 09:05:00.
    for (const char* format : {"H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(s, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

std::optional<double> numberOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // Texts take the regional path because QVariant's own conversion uses the C locale and would
    // refuse "4,5".
    if (value.typeId() == QMetaType::QString)
        return numberOf(value.toString());
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString shortTimeText(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

} // namespace cafe::admin
