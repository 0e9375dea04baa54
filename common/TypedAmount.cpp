/*
 * Turns typed money into a double or a refusal with a German message. The text must first pass
 * plainForm, a strict check against the default locale, and only then does Regional::parseCurrency
 * compute the number. The sign and the size are checked after that, and the first failing check
 * supplies the message. On success the error text is left untouched.
 */
#include "common/TypedAmount.h"

#include "common/Regional.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace cafe {

namespace {

void fail(QString* error, const QString& label, const QString& text)
{
    if (error)
        *error = label.isEmpty() ? text : label + QStringLiteral(": ") + text;
}

// What Regional::parseCurrency would also read but no one types for an amount: 1e5, +5, 1,005, 1.5.5.
bool plainForm(const QString& typed, int decimals)
{
    const QLocale locale;
    QString s = typed;
    // No-break blanks, plain and narrow, become ordinary ones here and in the group separator
    // below, so a typed blank matches a locale that groups with either.
    s.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    s = s.trimmed();
    if (s.size() > 2 && s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')')))
        s = s.mid(1, s.size() - 2).trimmed(); // the accounting form of a negative amount
    const QString minus = locale.negativeSign();
    const QString symbol = locale.currencySymbol();
    const auto dropSign = [&] {
        if (s.startsWith(minus))
            s = s.mid(minus.size()).trimmed();
    };
    // The sign is dropped before and after the symbol, since it may stand on either side of it.
    dropSign();
    if (!symbol.isEmpty()) {
        if (s.startsWith(symbol))
            s = s.mid(symbol.size()).trimmed();
        else if (s.endsWith(symbol))
            s = s.chopped(symbol.size()).trimmed();
    }
    dropSign();
    QString group = locale.groupSeparator();
    group.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    // Either bare digits or groups of three, then optional decimals. With a point for groups, a
    // comma for decimals and two decimals, "1.234,50" matches, while "1.5" fails because a group
    // needs three digits. The separators are escaped because a bare point would match any
    // character.
    const QRegularExpression plain(QStringLiteral("^([0-9]+|[0-9]{1,3}(%1[0-9]{3})+)(%2[0-9]{1,%3})?$")
                                       .arg(QRegularExpression::escape(group),
                                           QRegularExpression::escape(locale.decimalPoint()))
                                       .arg(decimals));
    return plain.match(s).hasMatch();
}

} // namespace

QString TypedAmount::negativeText()
{
    return QStringLiteral("Der Betrag darf nicht negativ sein.");
}

QString TypedAmount::tooLargeText()
{
    return QStringLiteral("Der Betrag darf höchstens %1 sein.").arg(Regional::currencyText(maximum));
}

bool TypedAmount::withinMaximum(double value)
{
    // The limit itself is accepted, with either sign.
    return std::isfinite(value) && std::abs(value) <= maximum;
}

std::optional<double> TypedAmount::read(const QString& text, Sign sign, QString* error)
{
    return read(QString(), text, sign, error);
}

std::optional<double> TypedAmount::read(
    const QString& label, const QString& text, Sign sign, QString* error, int decimals)
{
    bool ok = false;
    // A separator of the other convention ("1.5" where the comma is the decimal one) is no number here: read
    // leniently it would book 1,00 or 15,00 without a word.
    const double value = plainForm(text, decimals) ? Regional::parseCurrency(text, &ok) : 0.0;
    // Stays false when plainForm refused the text, so both kinds of failure share this message.
    if (!ok) {
        fail(error, label,
            QStringLiteral("\"%1\" ist kein Betrag. Bitte geben Sie einen Betrag wie %2 ein.")
                .arg(text.trimmed(), Regional::numberText(1.5)));
        return std::nullopt;
    }
    if (sign == Sign::NotNegative && value < 0) {
        fail(error, label, negativeText());
        return std::nullopt;
    }
    if (!withinMaximum(value)) {
        fail(error, label, tooLargeText());
        return std::nullopt;
    }
    return value == 0.0 ? 0.0 : value; // no -0
}

} // namespace cafe
