#include "platform/ResultTable.h"

#include "common/FreedMemory.h"
#include "common/RecordString.h"
#include "platform/Database.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace cafe {

namespace detail {

namespace {

// A full block's cells: under malloc's threshold for a mapping of its own, so that a block freed is used again.
constexpr int kBlockBytes = 64 * 1024;
// Rows a first block starts with when the count is not known; it grows by doubling up to a full block.
constexpr int kFirstBlockRows = 8;
// The cells of a table whose freeing is worth giving memory back for: some ten megabytes with their texts.
constexpr qint64 kLargeCells = 200000;

QVariant* roomFor(int cells)
{
    return static_cast<QVariant*>(::operator new(std::size_t(cells) * sizeof(QVariant)));
}

} // namespace

ResultCells::ResultCells(int width)
    : width(width)
{
    if (width > 0) {
        const auto rowsPerBlock = unsigned(std::max(1, kBlockBytes / (width * int(sizeof(QVariant)))));
        shift = std::bit_width(rowsPerBlock) - 1; // the largest power of two that fits
        mask = (1 << shift) - 1;
    }
}

char* TextCells::grownFor(std::size_t more)
{
    // A block's first row gives the room its rows will take, up to a bound; a longer row than those before
    // doubles it.
    constexpr std::size_t kFirstRoom = 256 * 1024;
    const std::size_t grown = capacity == 0 ? std::max(more, std::min(more * std::size_t(rows), kFirstRoom))
                                            : std::max(used + more, capacity * 2);
    char* moved = static_cast<char*>(std::realloc(bytes, grown));
    if (!moved)
        throw std::bad_alloc();
    bytes = moved;
    capacity = grown;
    return bytes + used;
}

ResultCells::ResultCells(const ResultCells& other)
    : width(other.width), shift(other.shift), mask(other.mask)
{
    try {
        for (std::size_t b = 0; b < other.blocks.size(); ++b)
            other.rowAt(int(b) << shift);
        blocks.reserve(other.blocks.size());
        for (const Block& block : other.blocks)
            blocks.emplace_back(roomFor(block.rows * width), block.rows);
        for (; count < other.count; ++count)
            std::uninitialized_copy_n(other.rowAt(count), width, rowAt(count));
    } catch (...) {
        clear();
        throw;
    }
}

void ResultCells::clear()
{
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        QVariant* const cells = blocks[b].cells.load(std::memory_order_relaxed);
        if (!cells)
            continue;
        const int first = int(b) << shift;
        std::destroy_n(cells, qsizetype(std::clamp(count - first, 0, blocks[b].rows)) * width);
        ::operator delete(cells);
    }
    blocks.clear();
    maker.reset();
    // A long list's rows take tens of megabytes, which the heap would keep.
    if (qint64(count) * width >= kLargeCells)
        freedmemory::returnWhenIdle();
    count = 0;
}

QVariant* ResultCells::made(int index) const
{
    const std::lock_guard<std::mutex> lock(m_making);
    const Block& block = blocks[std::size_t(index)];
    if (QVariant* cells = block.cells.load(std::memory_order_relaxed))
        return cells; // made by another thread meanwhile
    const int rows = std::clamp(count - (index << shift), 0, block.rows);
    QVariant* cells = roomFor(std::max(rows, 1) * width);
    const TextCells& texts = *block.texts;
    int done = 0;
    try {
        for (; done < rows * width; ++done) {
            const TextCells::Cell& cell = texts.cells[std::size_t(done)];
            new (cells + done) QVariant(maker->make(
                done % width, cell.length < 0 ? nullptr : texts.bytes + cell.at, std::max(cell.length, 0)));
        }
    } catch (...) {
        std::destroy_n(cells, done);
        ::operator delete(cells);
        throw;
    }
    // Only the block's own rows are held from now on: a row added later grows it as a first block grows.
    Block& own = const_cast<Block&>(block);
    own.rows = std::max(rows, 1);
    own.texts.reset();
    own.cells.store(cells, std::memory_order_release);
    return cells;
}

void ResultCells::addTextBlock()
{
    auto texts = std::make_unique<TextCells>(mask + 1, width);
    blocks.emplace_back(nullptr, mask + 1);
    blocks.back().texts = std::move(texts);
}

QVariant ResultCells::valueAt(int row, int column) const
{
    const Block& block = blocks[std::size_t(row >> shift)];
    const std::size_t at = std::size_t(row & mask) * std::size_t(width) + std::size_t(column);
    if (const QVariant* cells = block.cells.load(std::memory_order_acquire))
        return cells[at];
    const std::lock_guard<std::mutex> lock(m_making);
    if (const QVariant* cells = block.cells.load(std::memory_order_relaxed))
        return cells[at];
    const TextCells::Cell& cell = block.texts->cells[at];
    return maker->make(column, cell.length < 0 ? nullptr : block.texts->bytes + cell.at, std::max(cell.length, 0));
}

std::vector<qint64> ResultCells::wallClockOrders(int column, qint64 none) const
{
    std::vector<qint64> keys(std::size_t(count), none);
    std::vector<int> fromValues; // rows of texts whose keys only their values give
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Block& block = blocks[b];
        const int first = int(b) << shift;
        const int rows = std::clamp(count - first, 0, block.rows);
        const QVariant* cells = block.cells.load(std::memory_order_acquire);
        if (!cells) {
            const std::lock_guard<std::mutex> lock(m_making);
            cells = block.cells.load(std::memory_order_relaxed);
            if (!cells) {
                const TextCells& texts = *block.texts;
                for (int r = 0; r < rows; ++r) {
                    const TextCells::Cell& cell = texts.cells[std::size_t(r) * std::size_t(width) + std::size_t(column)];
                    const std::optional<qint64> key = cell.length < 0
                        ? std::nullopt
                        : maker->wallClockOrder(column, texts.bytes + cell.at, cell.length);
                    if (key)
                        keys[std::size_t(first + r)] = *key;
                    else
                        fromValues.push_back(first + r);
                }
                continue;
            }
        }
        for (int r = 0; r < rows; ++r)
            keys[std::size_t(first + r)]
                = Database::wallClockOrder(cells[std::size_t(r) * std::size_t(width) + std::size_t(column)])
                      .value_or(none);
    }
    for (const int row : fromValues)
        keys[std::size_t(row)] = Database::wallClockOrder(valueAt(row, column)).value_or(none);
    return keys;
}

bool ResultCells::reorderTexts(const std::vector<int>& order)
{
    for (const Block& block : blocks) {
        if (!block.texts)
            return false;
    }
    std::vector<Block> reordered;
    for (int row = 0; row < count; ++row) {
        const std::size_t index = std::size_t(row >> shift);
        if (index == reordered.size()) {
            reordered.emplace_back(nullptr, mask + 1);
            reordered.back().texts = std::make_unique<TextCells>(mask + 1, width);
        }
        TextCells& to = *reordered[index].texts;
        const int from = order[std::size_t(row)];
        const TextCells& texts = *blocks[std::size_t(from >> shift)].texts;
        const TextCells::Cell* in = texts.cells.get() + std::size_t(from & mask) * std::size_t(width);
        TextCells::Cell* out = to.cells.get() + std::size_t(row & mask) * std::size_t(width);
        // A row's texts lie in order, each ending in a zero byte: they move at once.
        const quint32 first = in[0].at;
        const std::size_t length = in[width - 1].at + std::size_t(std::max(in[width - 1].length, 0)) + 1 - first;
        // Rows of other blocks may not fit one block's offsets: such a table is made and moved as values.
        if (to.used + length >= std::numeric_limits<quint32>::max())
            return false;
        char* place = to.roomFor(length);
        std::memcpy(place, texts.bytes + first, length);
        const auto moved = quint32(place - to.bytes);
        for (int c = 0; c < width; ++c)
            out[c] = {in[c].at - first + moved, in[c].length};
        to.used += length;
    }
    blocks = std::move(reordered);
    return true;
}

void ResultCells::makeAll()
{
    for (std::size_t b = 0; b < blocks.size(); ++b)
        rowAt(int(b) << shift);
    maker.reset();
}

QVariant* ResultCells::placeForNextRow(int reserved)
{
    if (width == 0)
        return nullptr;
    if (maker)
        makeAll();
    const int rowsPerBlock = mask + 1;
    const std::size_t index = std::size_t(count >> shift);
    const int inBlock = count & mask;
    if (index == blocks.size()) {
        int rows = rowsPerBlock;
        if (reserved > count)
            rows = std::min(rowsPerBlock, reserved - count);
        else if (index == 0)
            rows = std::min(rowsPerBlock, kFirstBlockRows);
        blocks.emplace_back(roomFor(rows * width), rows);
    } else if (inBlock == blocks[index].rows) {
        // Only a block begun smaller than full grows, and it moves its cells once per doubling.
        Block& block = blocks[index];
        QVariant* const cells = block.cells.load(std::memory_order_relaxed);
        const int rows = std::min(rowsPerBlock, 2 * block.rows);
        QVariant* moved = roomFor(rows * width);
        std::uninitialized_move_n(cells, inBlock * width, moved);
        std::destroy_n(cells, inBlock * width);
        ::operator delete(cells);
        block.cells.store(moved, std::memory_order_relaxed);
        block.rows = rows;
    }
    return blocks[index].cells.load(std::memory_order_relaxed) + inBlock * width;
}

} // namespace detail

ResultTable::ResultTable(QStringList columnNames, const QList<QVariantList>& rows)
    : m_columns(std::move(columnNames)), m_cells(std::make_shared<detail::ResultCells>(columnCount()))
{
    reserveRows(int(rows.size()));
    for (const QVariantList& row : rows)
        appendRow(row);
}

void ResultTable::keepRowsAsTexts(std::shared_ptr<detail::CellMaker> maker)
{
    m_cells = std::make_shared<detail::ResultCells>(columnCount());
    m_cells->maker = std::move(maker);
}

detail::ResultCells& ResultTable::ownCells()
{
    if (!m_cells)
        m_cells = std::make_shared<detail::ResultCells>(columnCount());
    else if (m_cells.use_count() > 1)
        m_cells = std::make_shared<detail::ResultCells>(*m_cells);
    return *m_cells;
}

QVariant ResultTable::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return m_cells->valueAt(row, column);
}

QVariant ResultTable::value(int row, const QString& column) const
{
    return value(row, columnIndex(column));
}

std::vector<qint64> ResultTable::wallClockOrders(int column, qint64 none) const
{
    if (column < 0 || column >= columnCount())
        return std::vector<qint64>(std::size_t(rowCount()), none);
    return m_cells ? m_cells->wallClockOrders(column, none) : std::vector<qint64>();
}

int ResultTable::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QList<QVariantList> ResultTable::rowLists() const
{
    QList<QVariantList> all;
    all.reserve(rowCount());
    for (const ResultRow& row : rows())
        all.append(row.toList());
    return all;
}

void ResultTable::appendRow(const QVariantList& row)
{
    const qsizetype given = row.size();
    appendRowOf([&](int column) { return column < given ? row.at(column) : QVariant(); });
}

void ResultTable::reorderRows(const std::vector<int>& order)
{
    // Checked whole before anything moves, so a wrong order leaves the table as it was.
    std::vector<bool> placed(order.size());
    if (order.size() != std::size_t(rowCount()))
        throw std::invalid_argument("ResultTable::reorderRows: the order does not name every row");
    for (const int from : order) {
        if (from < 0 || std::size_t(from) >= order.size() || placed[std::size_t(from)])
            throw std::invalid_argument("ResultTable::reorderRows: the order does not name each row once");
        placed[std::size_t(from)] = true;
    }
    if (columnCount() == 0)
        return;
    detail::ResultCells& cells = ownCells();
    if (cells.reorderTexts(order))
        return;
    cells.makeAll();
    // Each cycle of the order is walked once, its first row held aside. A QVariant may be moved by its bytes,
    // and a row's bytes moved at once cost a fraction of moving its values one by one.
    static_assert(QTypeInfo<QVariant>::isRelocatable);
    std::fill(placed.begin(), placed.end(), false);
    const std::size_t rowBytes = std::size_t(cells.width) * sizeof(QVariant);
    std::vector<std::byte> held(rowBytes);
    for (int start = 0; start < cells.count; ++start) {
        if (placed[std::size_t(start)])
            continue;
        std::memcpy(held.data(), static_cast<void*>(cells.rowAt(start)), rowBytes);
        int to = start;
        for (int from = order[std::size_t(to)]; from != start; from = order[std::size_t(to)]) {
            placed[std::size_t(to)] = true;
            std::memcpy(static_cast<void*>(cells.rowAt(to)), static_cast<const void*>(cells.rowAt(from)), rowBytes);
            to = from;
        }
        placed[std::size_t(to)] = true;
        std::memcpy(static_cast<void*>(cells.rowAt(to)), held.data(), rowBytes);
    }
}

QStringList ResultTable::recordStrings() const
{
    QStringList result;
    result.reserve(rowCount());
    for (const ResultRow& row : rows())
        result.append(RecordString::fromValues(row.begin(), row.end()));
    return result;
}

} // namespace cafe
