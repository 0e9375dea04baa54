#pragma once

#include "client/core/ClientVersion.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace cafe::client {

// One LanguageEntry split: the key and the text (everything after the second separator, whole).
struct LanguageText {
    QString key;
    QString text;
    bool valid = false;
};
LanguageText splitLanguageEntry(const QString& entry);

// The caption renderers' look-up: the last entry whose key equals the name without regard to case; nullopt-like
// `found` false when none.
QString captionFor(const QStringList& table, const QString& name, bool* found);
// The message dialog's look-up: the first entry with exactly this key; the key itself when it has no text.
QString messageText(const QStringList& table, const QString& key);

// Writes the table's texts onto the named controls below `window` (buttons, labels, group boxes: their caption)
// and, when titleKey is given, onto the window's title. Controls the language has no text for keep theirs.
void renderCaptions(QWidget* window, const QStringList& table, const QString& titleKey, const QStringList& controls);

// frmCallInfo: its title only; the window sets its version caption right after.
void renderCallInfoTexts(QWidget* window, const QStringList& table);

// The price list's third header: the currency sign with its spacing followed by "/ Min.".
QString pricePerMinuteHeader();
// A price per minute rounded to 2 places, halves to the even digit, in the regional decimal form.
QString pricePerMinuteText(double price);

} // namespace cafe::client
