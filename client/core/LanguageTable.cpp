/*
 * Cuts language records at their first two separators and searches a table of them row by row,
 * passing over a row with fewer than two separators.
 */
#include "client/core/LanguageTable.h"

#include "common/RecordString.h"

namespace cafe::client {

LanguageText splitLanguageEntry(const QString& entry)
{
    const QChar sep = RecordString::separator();
    const qsizetype first = entry.indexOf(sep);
    if (first < 0)
        return {};
    const qsizetype second = entry.indexOf(sep, first + 1);
    if (second < 0)
        return {};
    // With | as the separator, 7|OK|a|b gives the key OK and the text a|b.
    return LanguageText{entry.mid(first + 1, second - first - 1), entry.mid(second + 1), true};
}

QString captionFor(const QStringList& table, const QString& name, bool* found)
{
    QString text;
    bool any = false;
    for (const QString& entry : table) {
        const LanguageText t = splitLanguageEntry(entry);
        if (t.valid && t.key.compare(name, Qt::CaseInsensitive) == 0) {
            text = t.text; // no early exit: the later row wins
            any = true;
        }
    }
    if (found)
        *found = any;
    return text;
}

QString messageText(const QStringList& table, const QString& key)
{
    for (const QString& entry : table) {
        const LanguageText t = splitLanguageEntry(entry);
        // The first match decides: an empty text gives the key back, even if a later row has one.
        if (t.valid && t.key == key)
            return t.text.isEmpty() ? key : t.text;
    }
    return key;
}

} // namespace cafe::client
