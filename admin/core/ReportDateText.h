#pragma once

#include <QDateTime>
#include <QString>

namespace cafe::admin {

// The text form of a report's date limit: month/day/year without leading zeros, then the typed time part as it
// was typed ("24.12.2004 14:00:00" gives "12/24/2004 14:00:00").
class ReportDateText {
public:
    // From a date and time typed in a report dialog: "d.M.yyyy" or "d.M.yy" (00-29 in this century, 30-99 in
    // the last), one or more blanks, "H:mm" or "H:mm:ss", blanks around ignored. The time part is kept as typed
    // from the first blank on. Empty for anything else, a date without a time included.
    static QString fromTyped(const QString& typed);
    // Reads the text back by one fixed rule, whatever the locale: "M/d/yyyy", blanks, "H:mm" or "H:mm:ss".
    // An invalid QDateTime for any other text.
    static QDateTime read(const QString& text);
};

} // namespace cafe::admin
