#include "common/RecordString.h"

#include "common/Regional.h"

#include <stdexcept>

namespace cafe {

QString RecordString::join(const QStringList& fields)
{
    for (const QString& field : fields) {
        if (field.contains(separator()))
            throw std::invalid_argument("A record field holds the record separator");
    }
    return fields.join(separator());
}

QStringList RecordString::split(const QString& record)
{
    return record.split(separator(), Qt::KeepEmptyParts);
}

QString RecordString::fromValues(const QVariantList& values)
{
    QStringList fields;
    fields.reserve(values.size());
    for (const QVariant& value : values)
        fields << Regional::valueText(value);
    return join(fields);
}

} // namespace cafe
