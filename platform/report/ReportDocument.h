#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace cafe::report {

// A column of a section: its heading, its share of the line's width, and where its text sits.
struct ReportColumn {
    QString caption;
    int share = 1;
    bool alignRight = false;
};

// One printed line. A row, subtotal or total has one text per column; a group heading or a text line spans
// the whole width with its first text.
struct ReportLine {
    enum class Kind { Row, Group, Subtotal, Total, Text };
    Kind kind = Kind::Row;
    QStringList cells;
};

// A block of lines under one set of column headings (which every page repeats).
struct ReportSection {
    QString heading;
    QList<ReportColumn> columns;
    QList<ReportLine> lines;
};

// A finished report, independent of the device it is painted on.
struct ReportDocument {
    QString name;          // the report's name, e.g. "RPT_TotalTurnover"
    QString title;
    QStringList subtitles; // period, person, filters: under the title on every page
    bool landscape = false;
    QList<ReportSection> sections;
};

} // namespace cafe::report
