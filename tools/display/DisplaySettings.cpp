#include "tools/display/DisplaySettings.h"

#include "common/Regional.h"
#include "common/SettingsStore.h"

#include <cmath>
#include <limits>

namespace cafe::display {

bool wholeNumber(const QString& text, qint64 minimum, qint64 maximum, qint64& out)
{
    bool ok = false;
    const double value = Regional::parseNumber(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return false;
    const double rounded = Regional::roundHalfEven(value, 0);
    if (rounded < double(minimum) || rounded > double(maximum))
        return false;
    out = qint64(rounded);
    return true;
}

namespace ModRegistry {

namespace {

QString read(const QString& key, const QString& fallback)
{
    return SettingsStore::readSetting(kApplication, kSection, key, fallback);
}

void save(const QString& key, const QString& text)
{
    SettingsStore::saveSetting(kApplication, kSection, key, text);
}

qint32 readWhole(const QString& key, qint64 fallback)
{
    qint64 value = 0;
    if (!wholeNumber(read(key, QString::number(fallback)), std::numeric_limits<qint32>::min(),
                     std::numeric_limits<qint32>::max(), value))
        return 0;
    return qint32(value);
}

} // namespace

qint32 getTimeForeGround() { return readWhole(QStringLiteral("TimeForeGround"), 10); }
void saveTimeForeGround(const QString& text) { save(QStringLiteral("TimeForeGround"), text); }
qint32 getTimeBackGround() { return readWhole(QStringLiteral("TimeBackGround"), 10); }
void saveTimeBackGround(const QString& text) { save(QStringLiteral("TimeBackGround"), text); }
QString getDatabaseName() { return read(QStringLiteral("DatabaseName"), QString()); }
void saveDatabaseName(const QString& text) { save(QStringLiteral("DatabaseName"), text); }
qint32 getBackColor() { return readWhole(QStringLiteral("BackColor"), 0); }
void saveBackColor(qint32 color) { save(QStringLiteral("BackColor"), QString::number(color)); }
qint32 getForeColorAdditionalText() { return readWhole(QStringLiteral("ForeColorAdditionalText"), kSystemWindowColor); }
void saveForeColorAdditionalText(qint32 color)
{
    save(QStringLiteral("ForeColorAdditionalText"), QString::number(color));
}
qint32 getForeColorTimeDisplay() { return readWhole(QStringLiteral("ForeColorTimeDisplay"), kSystemWindowColor); }
void saveForeColorTimeDisplay(qint32 color) { save(QStringLiteral("ForeColorTimeDisplay"), QString::number(color)); }
QString getAdditionalText() { return read(QStringLiteral("Additional Text"), QString()); }
void saveAdditionalText(const QString& text) { save(QStringLiteral("Additional Text"), text); }
QString getAdditionalText2() { return read(QStringLiteral("Additional Text2"), QString()); }
void saveAdditionalText2(const QString& text) { save(QStringLiteral("Additional Text2"), text); }

bool getStandardOption()
{
    bool ok = false;
    const bool value = Regional::parseBool(read(QStringLiteral("StandardOption"), Regional::boolText(true)), &ok);
    return ok && value;
}
void saveStandardOption(bool standard) { save(QStringLiteral("StandardOption"), Regional::boolText(standard)); }

double getMoneyBase()
{
    bool ok = false;
    const double value = Regional::parseNumber(read(QStringLiteral("MoneyBase"), Regional::numberText(1)), &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}
void saveMoneyBase(double amount) { save(QStringLiteral("MoneyBase"), Regional::numberText(amount)); }

QString getTextSizeAdditionalText() { return read(QStringLiteral("TextSizeAdditionalText"), QStringLiteral("30")); }
void saveTextSizeAdditionalText(const QString& text) { save(QStringLiteral("TextSizeAdditionalText"), text); }
QString getTextSizeDisplay() { return read(QStringLiteral("TextSizeDisplay"), QStringLiteral("30")); }
void saveTextSizeDisplay(const QString& text) { save(QStringLiteral("TextSizeDisplay"), text); }
QString getFootNoteTextSize() { return read(QStringLiteral("FootNoteTextSize"), QStringLiteral("30")); }
void saveFootNoteTextSize(const QString& text) { save(QStringLiteral("FootNoteTextSize"), text); }

} // namespace ModRegistry

QColor colorOf(qint32 color, const QPalette& palette)
{
    const quint32 bits = quint32(color);
    if (bits & 0x80000000u) {
        // The system colours by their index, as far as the palette has a counterpart.
        switch (bits & 0xFFu) {
        case 1: return palette.color(QPalette::Window);          // desktop
        case 4: return palette.color(QPalette::Window);          // menu
        case 5: return palette.color(QPalette::Base);            // window background
        case 6: return palette.color(QPalette::Dark);            // window frame
        case 7: return palette.color(QPalette::WindowText);      // menu text
        case 8: return palette.color(QPalette::Text);            // window text
        case 13: return palette.color(QPalette::Highlight);
        case 14: return palette.color(QPalette::HighlightedText);
        case 15: return palette.color(QPalette::Button);         // button face
        case 16: return palette.color(QPalette::Mid);            // button shadow
        case 17: return palette.color(QPalette::PlaceholderText); // grey text
        case 18: return palette.color(QPalette::ButtonText);
        case 20: return palette.color(QPalette::Light);          // button highlight
        case 23: return palette.color(QPalette::ToolTipText);
        case 24: return palette.color(QPalette::ToolTipBase);
        default: return palette.color(QPalette::Window);
        }
    }
    return QColor(int(bits & 0xFF), int(bits >> 8 & 0xFF), int(bits >> 16 & 0xFF));
}

qint32 storedColor(quint32 rgb)
{
    const quint32 r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return qint32(r | g << 8 | b << 16);
}

} // namespace cafe::display
