#include "admin/windows/ValueColumnFit.h"

#include "common/Regional.h"

#include <QAbstractItemModel>

#include <algorithm>

namespace cafe::admin {

void ValueColumnFit::reset(int columns)
{
    m_columns = QList<Column>(columns);
}

void ValueColumnFit::takeRows(
    const QAbstractItemModel& model, int first, int last, const QFontMetrics& metrics, int padding)
{
    for (int c = 0; c < m_columns.size(); ++c) {
        Column& column = m_columns[c];
        for (int row = first; row <= last && column.values; ++row) {
            const QModelIndex index = model.index(row, c);
            const QString text = model.data(index, Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            if (column.looked < cellsToJudge) {
                ++column.looked;
                if (!isValueText(text)) {
                    column.values = false;
                    column.widest = 0;
                    break;
                }
            }
            const int picture = model.data(index, Qt::DecorationRole).isValid() ? metrics.height() + 4 : 0;
            column.widest = std::max(column.widest, metrics.horizontalAdvance(text) + padding + picture);
        }
    }
}

int ValueColumnFit::minimumWidth(int column) const
{
    if (column < 0 || column >= m_columns.size() || !m_columns.at(column).values)
        return 0;
    return m_columns.at(column).widest;
}

bool ValueColumnFit::isValueText(const QString& text)
{
    bool ok = false;
    Regional::parseCurrency(text, &ok);
    if (!ok)
        Regional::parseDateTime(text, &ok);
    return ok;
}

} // namespace cafe::admin
