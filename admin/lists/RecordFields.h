#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace cafe::admin {

// Field k (counted from 1) of a split record string; the empty text where the record is shorter.
inline QString recordField(const QStringList& fields, int k)
{
    return fields.value(k - 1);
}

// A field read as a whole number as Basic's conversion reads it ("0042" is 42, "4,5" rounds to the even 4);
// nothing when the text holds no number.
std::optional<qint64> wholeNumber(const QString& text);

} // namespace cafe::admin
