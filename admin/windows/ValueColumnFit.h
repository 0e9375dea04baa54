#pragma once

#include <QFontMetrics>
#include <QList>

class QAbstractItemModel;

namespace cafe::admin {

// Columns of dates, times and amounts are never cut: each keeps at least the width of its widest value. A
// column counts as one of values when its first non-empty cells all read as a date, a time or an amount; other
// columns keep whatever width they are given. Rows are taken as they are written, so a list filled in steps
// costs one look at each cell.
class ValueColumnFit {
public:
    // `padding` is what a cell adds around its text (margins, a picture).
    void reset(int columns);
    void takeRows(const QAbstractItemModel& model, int first, int last, const QFontMetrics& metrics, int padding);
    // The least width of a column in pixels; 0 when it is not a column of values or holds none yet.
    int minimumWidth(int column) const;

    static bool isValueText(const QString& text);

private:
    struct Column {
        int looked = 0;
        bool values = true;
        int widest = 0;
    };
    static constexpr int cellsToJudge = 20;
    QList<Column> m_columns;
};

} // namespace cafe::admin
