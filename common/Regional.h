#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace cafe {

class TextBuilder;

// The one place where values become text and back, following QLocale() with the forms the
// cafe's programs have always shown: plain numbers, a four-digit year, no time zone.
class Regional {
public:
    // The date that marks a value holding a time of day only.
    static QDate zeroDate() { return QDate(1899, 12, 30); }

    // Up to 15 significant digits, no grouping, the regional decimal separator.
    static QString numberText(double value);
    static QString integerText(qint64 value);
    // The regional currency form, rounded half to even to the currency's two decimals.
    static QString currencyText(double value);
    // Short date with four-digit year, a blank and the long time; the date alone at midnight;
    // the time alone on the zero date.
    static QString dateText(const QDateTime& value);
    // Short date with four-digit year, a blank and the long time, also at midnight.
    static QString dateAndTimeText(const QDateTime& value);
    static QString dateOnlyText(const QDate& value);
    static QString timeText(const QTime& value);
    static QString boolText(bool value);
    // Dispatch by type; a null or invalid value gives the empty text.
    static QString valueText(const QVariant& value);
    // The same text appended to `out`, for writers of many values.
    static void appendValueText(const QVariant& value, TextBuilder& out);
    // The same texts appended to `out`, for writers of many values.
    static void appendNumberText(double value, QString& out);
    static void appendIntegerText(qint64 value, QString& out);
    // As dateText of a date-time that shows this date and time.
    static void appendDateText(QDate date, QTime time, QString& out);
    static void appendNumberText(double value, TextBuilder& out);
    static void appendIntegerText(qint64 value, TextBuilder& out);
    static void appendDateText(QDate date, QTime time, TextBuilder& out);

    // The formats dateText and timeText write, as Qt format strings for the current locale.
    static QString shortDateFormat();
    static QString longTimeFormat();

    static double parseNumber(const QString& text, bool* ok = nullptr);
    // True when `text` is what numberText writes for a number of at most `decimals` decimal places (0 to 4): a
    // list can then show a stored number's text as it is, without reading it back into a number.
    static bool isNumberTextOf(QStringView text, int decimals);
    // Like parseNumber, also accepting the regional currency symbol before or after the number.
    static double parseCurrency(const QString& text, bool* ok = nullptr);
    // Accepts what dateText writes (date and time, date alone, time alone on the zero date).
    static QDateTime parseDateTime(const QString& text, bool* ok = nullptr);
    // "True"/"False" in any case, or a number: 0 is false, any other number true.
    static bool parseBool(const QString& text, bool* ok = nullptr);

    // Rounds half to even at the given number of decimals, deciding ties on the value's
    // 15-digit decimal form so that 2.675 counts as the tie it is shown as.
    static double roundHalfEven(double value, int digits);

    // While one lives on a thread, the texts above take the regional forms of its start there without looking
    // at the current locale for each value: a reader of many rows holds one. The locale must not change meanwhile.
    class FormsHold {
    public:
        FormsHold();
        ~FormsHold();
        FormsHold(const FormsHold&) = delete;
        FormsHold& operator=(const FormsHold&) = delete;
    };
};

} // namespace cafe
