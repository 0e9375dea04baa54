#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPair>
#include <QList>
#include <QString>

#include <functional>

namespace cafe {
class TextBuilder;
}

namespace cafe::admin {

// One cell as a renderer hands it over: the model shows it as given.
struct Cell {
    QString text;
    int icon = -1; // index into the window's image list; -1 for none
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

struct ListColumn {
    QString title;
    int widthTwips = 0; // 0 hides the column
};

// The model of every list and grid of the counter. Rows are written by count; their cells come from a source
// function that formats on demand, so a list of 100,000 rows costs one reset and no texts up front.
class ListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using CellSource = std::function<Cell(int row, int column)>;
    // A cell's text as its Cell has it, appended: a writer of every cell then makes no Cell, QString or QVariant
    // for each. Only for lists whose cells have no pictures: the column fit takes a written text to stand alone.
    using TextSource = std::function<void(int row, int column, TextBuilder& out)>;

    explicit ListModel(QObject* parent = nullptr);

    void setColumns(const QList<ListColumn>& columns);
    const QList<ListColumn>& columns() const { return m_columns; }
    void setColumnWidth(int column, int widthTwips);
    // The widths of the first columns at once, with one signal: a view lays out its columns again for each.
    void setColumnWidths(const QList<int>& widthsTwips);

    // Removes every row and the source.
    void clear();
    // The same with these columns laid out, in one reset: a view lays itself out once.
    void clear(const QList<ListColumn>& columns);
    // The cells of every row to come, and their texts alone where the renderer gives them; the rows themselves
    // appear with setWrittenRows.
    void setSource(CellSource source, TextSource texts = nullptr);
    // Shows rows 0 .. count-1 of the source (only ever grows between clears).
    void setWrittenRows(int count);
    int writtenRows() const { return m_rows; }

    // Takes these rows out of the list (a row outside the written ones is passed over); the rows below move up
    // and the selection ends.
    void removeRows(const QList<int>& rows);

    // The cell as written; an empty cell outside the written rows.
    Cell cell(int row, int column) const;
    // The cell's text appended to `out`.
    void appendText(int row, int column, TextBuilder& out) const;
    // Whether appendText writes the texts in place rather than making each cell first.
    bool writesTexts() const { return bool(m_texts); }
    // An editor's write-back into a written row; it holds until the next clear or fill.
    void setCell(int row, int column, const Cell& cell);
    // Keeps only these written rows, in the order given, with their cells; the header row becomes current.
    void keepRows(const QList<int>& rows);

    // The grid's selection as rows of this model (the grid's data row k is model row k-1). The current row is
    // -1 when the header row is current; the selection runs from the current row to its end row, which lies
    // above or below it. Making a row current ends the selection in that row, as in the grids of the windows.
    int currentRow() const { return m_currentRow; }
    int selectionEndRow() const { return m_endRow; }
    void setCurrentRow(int row) { setSelection(row, row); }
    void setSelection(int currentRow, int endRow);
    // Every selected row from the lower to the higher; empty when the header row is current.
    QList<int> selectedRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The picture of a cell as its index in the window's image list (the window maps it to the picture).
    static constexpr int IconIndexRole = Qt::UserRole + 1;
    static constexpr int WidthTwipsRole = Qt::UserRole + 2;

Q_SIGNALS:
    // A width changed without a reset.
    void columnWidthsChanged();
    // The current row or the selection's end row changed (by code or by the view).
    void selectionChanged();

private:
    // Lets go of the sources on another thread.
    void releaseSources();

    QList<ListColumn> m_columns;
    // The source row of each shown row once rows were taken out; empty while they are the same.
    int sourceRow(int row) const;
    // The source rows of the shown rows from `from` up to before `to`, appended.
    void appendSourceRows(QList<int>& into, int from, int to) const;

    CellSource m_source;
    TextSource m_texts;
    QList<int> m_sourceRows;
    QHash<QPair<int, int>, Cell> m_written;
    int m_rows = 0;
    int m_currentRow = -1;
    int m_endRow = -1;
};

} // namespace cafe::admin
