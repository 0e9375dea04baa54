#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class QTableView;

namespace cafe {

// One column of a list window as data: which field it shows, its caption, width, alignment and display form.
struct TableColumn {
    enum class Form {
        Auto,     // by the value's type (a record field's text as it stands)
        Text,
        Number,   // up to 15 significant digits
        Integer,
        Currency, // the regional currency form
        DateTime, // date and time; the date alone at midnight
        Date,
        Time,
        Bool      // True/False
    };

    QString field = {}; // the field's name; empty: `index` counts
    int index = -1;  // the field's position when no name is given
    QString caption = {};
    int width = 0;   // pixels; 0 leaves the view's width
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Form form = Form::Auto;

    // A value in this column's form through Regional; NULL (or an empty record field) gives the empty text.
    QString displayText(const QVariant& value) const;
};

// Sets the view's column widths from the columns (a width of 0 is left as it is).
void applyColumnWidths(QTableView& view, const QList<TableColumn>& columns);

} // namespace cafe
