#include "common/RecordString.h"

#include "common/Regional.h"

namespace cafe {

QString RecordString::join(const QStringList& fields)
{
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
