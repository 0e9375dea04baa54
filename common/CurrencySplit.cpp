/*
 * Splits a formatted amount at its first blank into symbol and number. The symbol's side is pure
 * text work, while the number's side relies on the regional parser.
 */
#include "common/CurrencySplit.h"

#include "common/ConversionError.h"
#include "common/Regional.h"

namespace cafe {

namespace {

// Only the blank (code 32), as the split itself.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString currencySymbolOf(const QString& formatted)
{
    const qsizetype blank = formatted.indexOf(QLatin1Char(' '));
    return trimBlanks(blank >= 0 ? formatted.left(blank) : formatted.left(1));
}

double currencyAmountOf(const QString& formatted)
{
    const qsizetype blank = formatted.indexOf(QLatin1Char(' '));
    // "$ 12" has its blank at 1 and leaves "12"; "$12" has none and loses only its first
    // character.
    const QString rest = trimBlanks(blank >= 0 ? formatted.mid(blank) : formatted.mid(1));
    bool ok = false;
    double amount = Regional::parseCurrency(rest, &ok);
    if (ok)
        return amount;
    // An amount without a leading symbol loses digits in the split, so the whole text gets a
    // second try.
    amount = Regional::parseCurrency(formatted, &ok);
    if (!ok)
        throw ConversionError(formatted);
    return amount;
}

} // namespace cafe
