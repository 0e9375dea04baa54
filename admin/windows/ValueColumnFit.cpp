#include "admin/windows/ValueColumnFit.h"

#include "common/Regional.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <limits>

namespace cafe::admin {

int ModelFitCells::rowCount() const
{
    return m_model.rowCount();
}

QStringView ModelFitCells::text(int row, int column) const
{
    m_text = m_model.data(m_model.index(row, column), Qt::DisplayRole).toString();
    return m_text;
}

bool ModelFitCells::hasPicture(int row, int column) const
{
    return m_model.data(m_model.index(row, column), Qt::DecorationRole).isValid();
}

void ValueColumnFit::reset(int columns)
{
    m_columns = QList<Column>(columns);
    m_pending.clear();
    ++m_changes;
    m_latin1Advance.fill(-1);
    m_advance.clear();
}

void ValueColumnFit::passOver(int column)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].passedOver = true;
}

bool ValueColumnFit::passesOver(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns.at(column).passedOver;
}

void ValueColumnFit::takeRows(const FitCells& cells, int first, int last, const QFontMetrics& metrics, int padding)
{
    addRows(first, last);
    takeSome(cells, metrics, padding, std::numeric_limits<int>::max());
}

void ValueColumnFit::addRows(int first, int last)
{
    if (last < first)
        return;
    // Rows written in steps join the range before them.
    if (!m_pending.isEmpty() && m_pending.last().last + 1 == first)
        m_pending.last().last = last;
    else
        m_pending.append({first, last});
}

void ValueColumnFit::removeRows(int first, int last)
{
    const int count = last - first + 1;
    if (count <= 0)
        return;
    auto moved = [&](int row, int inside) { return row < first ? row : row > last ? row - count : inside; };
    QList<Rows> kept;
    for (const Rows& range : std::as_const(m_pending)) {
        const Rows now{moved(range.first, first), moved(range.last, first - 1)};
        if (now.first <= now.last)
            kept.append(now);
    }
    m_pending = std::move(kept);
}

bool ValueColumnFit::takeSome(const FitCells& list, const QFontMetrics& metrics, int padding, int cells)
{
    // No events run meanwhile, so the locale stays; the cells' texts and the judging of values need not look at
    // it for each cell.
    const Regional::FormsHold forms;
    const int rows = list.rowCount();
    while (!m_pending.isEmpty() && cells > 0) {
        Rows& range = m_pending.first();
        range.last = std::min(range.last, rows - 1); // rows taken out meanwhile
        for (; range.first <= range.last && cells > 0; ++range.first)
            cells -= std::max(1, takeRow(list, range.first, metrics, padding));
        if (range.first > range.last)
            m_pending.removeFirst();
    }
    return hasRowsLeft();
}

int ValueColumnFit::takeRow(const FitCells& cells, int row, const QFontMetrics& metrics, int padding)
{
    int looked = 0;
    for (int c = 0; c < m_columns.size(); ++c) {
        Column& column = m_columns[c];
        if (column.passedOver)
            continue;
        ++looked;
        const QStringView text = cells.text(row, c);
        if (text.isEmpty())
            continue;
        if (column.values && column.looked < cellsToJudge) {
            ++column.looked;
            // Reading a date costs many times the rest of a cell's measuring; a text laid out as the last value
            // met reads as one too.
            if (!sameLayout(text, column.lastValue)) {
                const QString whole = text.toString();
                column.values = isValueText(whole);
                if (column.values)
                    column.lastValue = whole;
                else
                    ++m_changes;
            }
        }
        const int picture = cells.hasPicture(row, c) ? metrics.height() + 4 : 0;
        const qreal sum = advances(text, metrics) + picture;
        if (sum <= column.widestAdvances)
            continue;
        column.widestAdvances = sum;
        const int widest = std::max(column.widest, metrics.horizontalAdvance(text.toString()) + padding + picture);
        if (widest != column.widest)
            ++m_changes;
        column.widest = widest;
    }
    return looked;
}

bool ValueColumnFit::sameLayout(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const bool digit = a.at(i).isDigit();
        if (digit != b.at(i).isDigit() || (!digit && a.at(i) != b.at(i)))
            return false;
    }
    return true;
}

qreal ValueColumnFit::advances(QStringView text, const QFontMetrics& metrics)
{
    // Every cell of a long list comes here: the advances known already are looked up without a call.
    qreal sum = 0;
    for (const QChar c : text) {
        const qreal known = c.unicode() < m_latin1Advance.size() ? m_latin1Advance[c.unicode()] : -1;
        sum += known >= 0 ? known : advance(c, metrics);
    }
    return sum;
}

qreal ValueColumnFit::advance(QChar c, const QFontMetrics& metrics)
{
    if (c.unicode() < m_latin1Advance.size()) {
        qreal& known = m_latin1Advance[c.unicode()];
        if (known < 0)
            known = QFontMetricsF(metrics).horizontalAdvance(c);
        return known;
    }
    auto found = m_advance.constFind(c);
    if (found == m_advance.cend())
        found = m_advance.insert(c, QFontMetricsF(metrics).horizontalAdvance(c));
    return *found;
}

int ValueColumnFit::minimumWidth(int column) const
{
    if (column < 0 || column >= m_columns.size() || !m_columns.at(column).values)
        return 0;
    return m_columns.at(column).widest;
}

int ValueColumnFit::widestWidth(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return 0;
    return m_columns.at(column).widest;
}

namespace {

// Widens the columns towards their wanted widths from `left` pixels, the narrowest needs first and the rest shared
// evenly; what is not needed is returned.
int growTowards(QList<int>& widths, const QList<int>& wanted, int left)
{
    QList<int> needy;
    for (int c = 0; c < widths.size(); ++c)
        if (c < wanted.size() && wanted.at(c) > widths.at(c))
            needy.append(c);
    std::sort(needy.begin(), needy.end(),
        [&](int a, int b) { return wanted.at(a) - widths.at(a) < wanted.at(b) - widths.at(b); });
    for (int i = 0; i < needy.size() && left > 0; ++i) {
        const int c = needy.at(i);
        const int given = std::min(wanted.at(c) - widths.at(c), left / int(needy.size() - i));
        widths[c] += given;
        left -= given;
    }
    return left;
}

int sum(const QList<int>& widths)
{
    int total = 0;
    for (const int w : widths)
        total += w;
    return total;
}

} // namespace

QList<int> ValueColumnFit::share(const QList<int>& least, const QList<int>& wanted, int room)
{
    QList<int> widths = least;
    const int left = growTowards(widths, wanted, room - sum(least));
    if (left > 0 && !widths.isEmpty())
        widths.last() += left;
    return widths;
}

QList<int> ValueColumnFit::fit(const QList<int>& least, const QList<int>& content, int room)
{
    QList<int> wanted = least;
    QList<int> shrunk = least;
    for (int c = 0; c < least.size() && c < content.size(); ++c) {
        wanted[c] = std::max(least.at(c), content.at(c));
        shrunk[c] = std::min(least.at(c), content.at(c));
    }
    const QList<int> shared = share(least, wanted, room);
    // Given widths past the room leave the columns beyond it to a scroll bar, though they may need less; a pixel a
    // column past it is the rounding of widths given as shares of the room.
    bool whole = sum(least) <= room + int(least.size());
    for (int c = 0; c < shared.size(); ++c)
        whole = whole && shared.at(c) >= wanted.at(c);
    if (whole)
        return shared;
    // The cut ones grow first; the ones that gave up width show whole already and take back what is left.
    QList<int> widths = shrunk;
    int left = growTowards(widths, content, room - sum(shrunk));
    left = growTowards(widths, least, left);
    if (left > 0 && !widths.isEmpty())
        widths.last() += left;
    return widths;
}

bool ValueColumnFit::isValueText(const QString& text)
{
    // Every date, time and amount has a digit; the date parser takes long to turn a name down.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        return false;
    bool ok = false;
    Regional::parseCurrency(text, &ok);
    if (!ok)
        Regional::parseDateTime(text, &ok);
    return ok;
}

} // namespace cafe::admin
