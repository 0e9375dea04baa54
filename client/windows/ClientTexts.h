#pragma once

#include "client/core/ClientVersion.h"
#include "client/core/LanguageTable.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace cafe::client {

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
