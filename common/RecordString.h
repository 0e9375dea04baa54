#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace cafe {

// One record's fields as text joined by the character with code 2. Nothing is escaped, so a field that holds
// that character would shift every field after it: join() throws std::invalid_argument instead.
class RecordString {
public:
    static QChar separator() { return QChar(2); }
    static QString join(const QStringList& fields);
    // n-1 separators give n fields; the empty text is one empty field.
    static QStringList split(const QString& record);
    // Each value through Regional::valueText; NULL gives an empty field.
    static QString fromValues(const QVariantList& values)
    {
        return fromValues(values.constData(), values.constData() + values.size());
    }
    static QString fromValues(const QVariant* first, const QVariant* last);

    // A record made field by field, without a list of fields between; a field holding the separator throws as
    // in join().
    class Builder {
    public:
        void add(const QString& field);
        QString take() { return std::move(m_record); }

    private:
        QString m_record;
        bool m_empty = true;
    };
};

} // namespace cafe
