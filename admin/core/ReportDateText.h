#pragma once

#include <QDateTime>
#include <QString>

namespace cafe::admin {

// The text form of a report's date limit: month/day/year without leading zeros, then the typed time part as it
// was typed ("24.12.2004 14:00:00" gives "12/24/2004 14:00:00").
class ReportDateText {
public:
    // From a date and time typed in a report dialog: the date before the first blank is read the regional way,
    // the rest from that blank on is kept verbatim. Without a blank there is no time part. Empty when the date
    // part is no date.
    static QString fromTyped(const QString& typed);
    // Reads the text back by one fixed rule, whatever the locale: "M/d/yyyy", blanks, "H:mm" or "H:mm:ss".
    // An invalid QDateTime for any other text.
    static QDateTime read(const QString& text);
};

} // namespace cafe::admin
