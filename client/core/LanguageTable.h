#pragma once

#include <QString>
#include <QStringList>

namespace cafe::client {

// The client's texts of one language: LanguageEntry records of ID, key and text joined by character 2.

// One LanguageEntry split: the key and the text (everything after the second separator, whole).
struct LanguageText {
    QString key;
    QString text;
    bool valid = false;
};
LanguageText splitLanguageEntry(const QString& entry);

// The caption renderers' look-up: the last entry whose key equals the name without regard to case; `found` false
// when none.
QString captionFor(const QStringList& table, const QString& name, bool* found);
// The message dialog's look-up: the first entry with exactly this key; the key itself when it has no text.
QString messageText(const QStringList& table, const QString& key);

} // namespace cafe::client
