#pragma once

#include <QFontMetrics>
#include <QHash>
#include <QList>

#include <array>

class QAbstractItemModel;

namespace cafe::admin {

// What the fit reads of a list's cells. A list of 100,000 rows has half a million of them: each is read by one call,
// without a QVariant, a model index or a view model in between.
class FitCells {
public:
    virtual ~FitCells() = default;
    virtual int rowCount() const = 0;
    // A cell's text; it holds until the next call.
    virtual QStringView text(int row, int column) const = 0;
    // Whether a picture stands beside the text just read (of the same cell).
    virtual bool hasPicture(int row, int column) const = 0;
};

// The cells of an item model: the texts of its display role, the pictures of its decoration role.
class ModelFitCells final : public FitCells {
public:
    explicit ModelFitCells(const QAbstractItemModel& model) : m_model(model) {}
    int rowCount() const override;
    QStringView text(int row, int column) const override;
    bool hasPicture(int row, int column) const override;

private:
    const QAbstractItemModel& m_model;
    mutable QString m_text;
};

// Columns of dates, times and amounts are never cut: each keeps at least the width of its widest value. A
// column counts as one of values when its first non-empty cells all read as a date, a time or an amount. Other
// columns widen to their widest text as far as the list has room (`share`). Rows are taken as they are written, so a list filled in steps
// costs one look at each cell; a long list is looked at in slices, so that its window shows before every row
// is measured and widens as the slices find wider values. A text is shaped only when the sum of its characters'
// advances passes the widest sum the column has met, so a column of 100,000 dates of one layout shapes few.
class ValueColumnFit {
public:
    // `padding` is what a cell adds around its text (margins, a picture). The metrics stay the same until the
    // next reset.
    void reset(int columns);
    // A hidden column is not measured: it reads 0 wide until the next reset.
    void passOver(int column);
    bool passesOver(int column) const;
    // Measures these rows at once.
    void takeRows(const FitCells& cells, int first, int last, const QFontMetrics& metrics, int padding);
    void takeRows(const QAbstractItemModel& model, int first, int last, const QFontMetrics& metrics, int padding)
    {
        takeRows(ModelFitCells(model), first, last, metrics, padding);
    }
    // Rows still to be measured.
    void addRows(int first, int last);
    // Rows taken out of the list: those still to be measured below them move up with them.
    void removeRows(int first, int last);
    // Measures the rows still to be measured, about `cells` cells of them; true while some are left.
    bool takeSome(const FitCells& list, const QFontMetrics& metrics, int padding, int cells);
    bool takeSome(const QAbstractItemModel& model, const QFontMetrics& metrics, int padding, int cells)
    {
        return takeSome(ModelFitCells(model), metrics, padding, cells);
    }
    bool hasRowsLeft() const { return !m_pending.isEmpty(); }
    // The least width of a column in pixels; 0 when it is not a column of values or holds none yet.
    int minimumWidth(int column) const;
    // The width of a column's widest cell met so far, of any column; 0 while it holds none.
    int widestWidth(int column) const;
    // Grows whenever a column's widths may have changed.
    int changes() const { return m_changes; }

    // Column widths for a list `room` pixels wide: each column has at least its `least` width and widens
    // towards its `wanted` one as far as the room goes, the narrowest needs first, the rest shared evenly; the
    // last column takes what room is left.
    static QList<int> share(const QList<int>& least, const QList<int>& wanted, int room);
    // The widths for a list `room` pixels wide whose columns need `content` to show their widest text and heading
    // whole. While that room lets every column show whole at its `least` width or wider, as share() gives them.
    // Else the columns whose texts need less than their least width give the difference to the cut ones first, and
    // take back what is left; the last column takes the rest.
    static QList<int> fit(const QList<int>& least, const QList<int>& content, int room);

    static bool isValueText(const QString& text);

private:
    struct Column {
        int looked = 0;
        bool values = true;
        int widest = 0;
        qreal widestAdvances = -1;
        bool passedOver = false;
        QString lastValue; // the last text judged a value
    };
    struct Rows {
        int first;
        int last;
    };
    // The cells of one row; how many were looked at.
    int takeRow(const FitCells& cells, int row, const QFontMetrics& metrics, int padding);
    // The same length, digits in the same places and the same other characters.
    static bool sameLayout(QStringView a, QStringView b);
    qreal advances(QStringView text, const QFontMetrics& metrics);
    qreal advance(QChar c, const QFontMetrics& metrics);

    static constexpr int cellsToJudge = 20;
    QList<Column> m_columns;
    QList<Rows> m_pending;
    int m_changes = 0;
    // Of the metrics given since the last reset: Latin-1 by index (-1 while unknown), the rest hashed.
    static constexpr std::array<qreal, 256> unknownAdvances()
    {
        std::array<qreal, 256> advances{};
        advances.fill(-1);
        return advances;
    }
    std::array<qreal, 256> m_latin1Advance = unknownAdvances();
    QHash<QChar, qreal> m_advance;
};

} // namespace cafe::admin
