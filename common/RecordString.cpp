/*
 * Joins fields into one record and splits it again; join() and fromValues() both go through
 * Builder, so its separator check covers either.
 */
#include "common/RecordString.h"

#include "common/Regional.h"

#include <stdexcept>

namespace cafe {

QString RecordString::join(const QStringList& fields)
{
    Builder record;
    for (const QString& field : fields)
        record.add(field);
    return record.take();
}

QStringList RecordString::split(const QString& record)
{
    return record.split(separator(), Qt::KeepEmptyParts);
}

QString RecordString::fromValues(const QVariant* first, const QVariant* last)
{
    Builder record;
    for (; first != last; ++first)
        record.add(Regional::valueText(*first));
    return record.take();
}

void RecordString::Builder::add(const QString& field)
{
    if (field.contains(separator()))
        throw std::invalid_argument("A record field holds the record separator");
    // m_empty means that no field was added yet, not that the text is empty: an empty field
    // followed by "a" gives the separator, then "a".
    if (m_empty)
        m_empty = false;
    else
        m_record += separator();
    m_record += field;
}

} // namespace cafe
