#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

namespace cafe::display {

// The program's settings (application "KolmDisplay", section "General"). Every value is stored as text;
// a getter falls back to its default when the key is missing and gives 0 (numbers, colours) or false
// (truth value) for a text that does not convert. Nothing here reports a failure.
namespace ModRegistry {

inline const QString kApplication = QStringLiteral("KolmDisplay");
inline const QString kSection = QStringLiteral("General");

// &H80000005: the system colour of a window's background.
constexpr qint32 kSystemWindowColor = qint32(0x80000005u);

qint32 getTimeForeGround();
void saveTimeForeGround(const QString& text);
qint32 getTimeBackGround();
void saveTimeBackGround(const QString& text);
QString getDatabaseName();
void saveDatabaseName(const QString& text);
qint32 getBackColor();
void saveBackColor(qint32 color);
qint32 getForeColorAdditionalText();
void saveForeColorAdditionalText(qint32 color);
qint32 getForeColorTimeDisplay();
void saveForeColorTimeDisplay(qint32 color);
QString getAdditionalText();
void saveAdditionalText(const QString& text);
QString getAdditionalText2();
void saveAdditionalText2(const QString& text);
bool getStandardOption();
void saveStandardOption(bool standard);
double getMoneyBase();
void saveMoneyBase(double amount);
// The three font sizes come back as stored text; their readers convert it.
QString getTextSizeAdditionalText();
void saveTextSizeAdditionalText(const QString& text);
QString getTextSizeDisplay();
void saveTextSizeDisplay(const QString& text);
QString getFootNoteTextSize();
void saveFootNoteTextSize(const QString& text);

} // namespace ModRegistry

// A stored colour as shown: red in the lowest byte, or with the top bit set a system colour by index.
QColor colorOf(qint32 color, const QPalette& palette = QPalette());
// A chosen 0xRRGGBB as a stored colour.
qint32 storedColor(quint32 rgb);
// A whole number of a text as the old conversion made it (regional number, halves to even); false when
// the text is no number or out of the 32-bit range.
bool wholeNumber(const QString& text, qint64 minimum, qint64 maximum, qint64& out);

} // namespace cafe::display
