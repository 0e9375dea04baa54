#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace cafe {

// One row of a ResultTable, read in place. Valid while the table (or the ResultRows it came from) lives unchanged.
class ResultRow {
public:
    ResultRow(const QVariant* cells, int width) : m_cells(cells), m_width(width) {}

    int size() const { return m_width; }
    // 0 <= column < size().
    const QVariant& at(int column) const { return m_cells[column]; }
    // Out of range: a null QVariant.
    QVariant value(int column) const { return column >= 0 && column < m_width ? m_cells[column] : QVariant(); }
    const QVariant* begin() const { return m_cells; }
    const QVariant* end() const { return m_cells + m_width; }
    QVariantList toList() const { return QVariantList(begin(), end()); }
    // As QList::mid.
    QVariantList mid(int from, int count = -1) const { return toList().mid(from, count); }

private:
    const QVariant* m_cells;
    int m_width;
};

namespace detail {

// Makes the values of cells a table keeps as their texts until they are first read.
class CellMaker {
public:
    virtual ~CellMaker() = default;
    // The value of a cell of `column` from its text, which ends in a zero byte at text[length]; nullptr for NULL.
    virtual QVariant make(int column, const char* text, int length) = 0;
    // Database::wallClockOrder of the value make() would give, where it follows from the text alone; nullopt
    // leaves it to the value.
    virtual std::optional<qint64> wallClockOrder(int /*column*/, const char* /*text*/, int /*length*/)
    {
        return std::nullopt;
    }
};

// The texts of a block's rows, row after row, each cell's in order ending in a zero byte, and where each cell lies:
// a row's cells after the rows before it in the block.
struct TextCells {
    struct Cell {
        quint32 at;
        qint32 length; // -1 for NULL
    };
    // Room for the cells of `rows` rows of `width`, not yet written.
    TextCells(int rows, int width) : cells(new Cell[std::size_t(rows) * std::size_t(width)]), rows(rows) {}
    TextCells(const TextCells&) = delete;
    TextCells& operator=(const TextCells&) = delete;
    ~TextCells() { std::free(bytes); }
    // Room for `more` bytes after the used ones; where they start.
    char* roomFor(std::size_t more) { return used + more <= capacity ? bytes + used : grownFor(more); }

    char* bytes = nullptr;
    std::size_t used = 0;
    std::size_t capacity = 0;
    std::unique_ptr<Cell[]> cells;

private:
    int rows;
    char* grownFor(std::size_t more);
};

// The next row kept as texts: the block's texts, and the place of its cells.
struct TextRow {
    TextCells& texts;
    TextCells::Cell* cells;
};

// A table's cells, row after row in blocks of 2^shift rows, each block allocated once at its full size (the
// first grows to it while the count is unknown). A block may hold its rows' texts instead, whose values are made
// all at once when one of its rows is first read as a row (a value read alone is made alone); the lock keeps two
// threads that read one table from making a block twice.
struct ResultCells {
    struct Block {
        Block(QVariant* cells, int rows) : cells(cells), rows(rows) {}
        Block(Block&& other) noexcept
            : cells(other.cells.load(std::memory_order_relaxed)), rows(other.rows), texts(std::move(other.texts))
        {
        }
        std::atomic<QVariant*> cells; // null while the rows are texts
        int rows;                     // room for
        std::unique_ptr<TextCells> texts;
    };
    explicit ResultCells(int width);
    ResultCells(const ResultCells& other);
    ResultCells& operator=(const ResultCells&) = delete;
    ~ResultCells() { clear(); }

    QVariant* rowAt(int row) const
    {
        const Block& block = blocks[std::size_t(row >> shift)];
        QVariant* cells = block.cells.load(std::memory_order_acquire);
        return (cells ? cells : made(row >> shift)) + (row & mask) * width;
    }
    ResultRow row(int at) const { return {width == 0 ? nullptr : rowAt(at), width}; }
    // One cell's value; a block kept as texts stays so.
    QVariant valueAt(int row, int column) const;
    // ResultTable::wallClockOrders; the maker's key from the text where a row is kept as texts and it gives one.
    std::vector<qint64> wallClockOrders(int column, qint64 none) const;
    // The rows put in the order given, as texts, where every block holds texts; false leaves them as they were.
    bool reorderTexts(const std::vector<int>& order);
    // Room for the next row's cells, not yet made.
    QVariant* placeForNextRow(int reserved);
    // The block the next row goes into, kept as texts; the row counts once its cells are written.
    TextRow nextTextRow()
    {
        const std::size_t index = std::size_t(count >> shift);
        if (index == blocks.size())
            addTextBlock();
        TextCells& texts = *blocks[index].texts;
        return {texts, texts.cells.get() + std::size_t(count & mask) * std::size_t(width)};
    }
    // Every block's values made: the table then holds no texts.
    void makeAll();
    // Every cell made and every block freed.
    void clear();

    int width;
    int shift = 0;
    int mask = 0;
    int count = 0;
    std::vector<Block> blocks;
    std::shared_ptr<CellMaker> maker; // of the rows kept as texts

private:
    void addTextBlock();
    // The cells of the block, made from its texts under the lock.
    QVariant* made(int block) const;
    mutable std::mutex m_making;
};

} // namespace detail

// The rows of a ResultTable, in order, for a range-for. It shares the cells, so it may outlive its table.
class ResultRows {
public:
    class iterator {
    public:
        iterator(const ResultRows* rows, int row) : m_rows(rows), m_row(row) {}
        ResultRow operator*() const { return m_rows->at(m_row); }
        iterator& operator++()
        {
            ++m_row;
            return *this;
        }
        bool operator==(const iterator& other) const { return m_row == other.m_row; }

    private:
        const ResultRows* m_rows;
        int m_row;
    };

    int size() const { return m_cells ? m_cells->count : 0; }
    // 0 <= row < size().
    ResultRow at(int row) const { return m_cells->row(row); }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

private:
    friend class ResultTable;
    explicit ResultRows(std::shared_ptr<const detail::ResultCells> cells) : m_cells(std::move(cells)) {}
    std::shared_ptr<const detail::ResultCells> m_cells;
};

// A result read completely from the database; it stays valid after the connection is gone.
// Values: null QVariant for NULL, qint64, double, bool, QDateTime, QTime, QString (QByteArray for blobs).
// The cells lie row after row in blocks of many rows, so that a long result takes no allocation per row and is
// never moved as it grows. Copies share the cells until one of them changes.
class ResultTable {
public:
    ResultTable() = default;
    explicit ResultTable(QStringList columnNames, const QList<QVariantList>& rows = {});

    const QStringList& columnNames() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_cells ? m_cells->count : 0; }
    bool isEmpty() const { return rowCount() == 0; }

    // Out-of-range rows or columns give a null QVariant.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const;
    // Database::wallClockOrder of each row's value in `column`, `none` where it gives none. Rows kept as texts give
    // their keys from the texts where they can, without making their values.
    std::vector<qint64> wallClockOrders(int column, qint64 none) const;
    // Column names are matched without regard to case (PostgreSQL folds unquoted names); -1 when absent.
    int columnIndex(const QString& name) const;

    // 0 <= row < rowCount().
    ResultRow row(int row) const { return m_cells->row(row); }
    ResultRows rows() const { return ResultRows(m_cells); }
    // Every row as a list of its own.
    QList<QVariantList> rowLists() const;

    // A row must have columnCount() values; shorter rows are padded with NULL, longer ones cut.
    void appendRow(const QVariantList& row);
    // One row of columnCount() values, cellAt(column) giving each in turn.
    template <class CellAt>
    void appendRowOf(CellAt&& cellAt);
    // Rows kept as their texts until first read, for a long read that is mostly shown in part: `maker` makes their
    // values. A table that holds other rows first has none of them.
    void keepRowsAsTexts(std::shared_ptr<detail::CellMaker> maker);
    // The next row kept as texts, whose texts and cells the reader writes; it counts with textRowAdded().
    detail::TextRow nextTextRow() { return (m_cells.use_count() == 1 ? *m_cells : ownCells()).nextTextRow(); }
    void textRowAdded() { ++m_cells->count; }
    // Room for this many rows in all, where the count is known before.
    void reserveRows(int count) { m_reserved = std::max(m_reserved, count); }
    // The rows put in the order given: row i becomes the row that was at order[i]. order holds each of
    // 0 .. rowCount() - 1 once.
    void reorderRows(const std::vector<int>& order);

    // One record string per row.
    QStringList recordStrings() const;

private:
    // The cells, this table's own.
    detail::ResultCells& ownCells();

    QStringList m_columns;
    std::shared_ptr<detail::ResultCells> m_cells;
    int m_reserved = 0;
};

template <class CellAt>
void ResultTable::appendRowOf(CellAt&& cellAt)
{
    detail::ResultCells& cells = ownCells();
    QVariant* row = cells.placeForNextRow(m_reserved);
    int made = 0;
    try {
        // Each value is made in its place.
        for (; made < cells.width; ++made)
            new (row + made) QVariant(cellAt(made));
    } catch (...) {
        std::destroy_n(row, made); // no half row
        throw;
    }
    ++cells.count;
}

} // namespace cafe
