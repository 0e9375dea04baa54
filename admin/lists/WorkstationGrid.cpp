/*
 * Holds the common path from record strings to a filled list window, together with the record
 * splitting and picture choice for grids. renderGrid lets a callback write each row into a
 * GridFill, whose cells the list reads through a shared pointer; renderGridOnDemand keeps the
 * records and computes a cell when the list asks. Both step a progress display, break off when a
 * step is refused or the window is gone, and finish in finishGrid if the window still exists. A
 * record reported as unreadable ends either one with the render error instead.
 */
#include "admin/lists/WorkstationGrid.h"

#include "admin/core/ListWindow.h"
#include "admin/lists/GridWidth.h"
#include "common/RecordString.h"

#include <algorithm>

namespace cafe::admin {

int gridWidthTwips(const ListWindow& window)
{
    return currentWidthTwips(window, designGridWidthTwips);
}

void setGridWidthTwips(ListWindow& window, int twips)
{
    reportWidthTwips(window, twips);
}

QStringList gridRecordFields(const QString& record, int count)
{
    QStringList fields;
    qsizetype from = 0;
    // Splitting stops one short of count, so the last field takes the rest with its separators:
    // writing ; for the separator, 1;a;b;c at count 3 gives 1, a and b;c. A shorter record gives
    // fewer fields, an empty one a single empty field.
    while (fields.size() < count - 1) {
        const qsizetype at = record.indexOf(RecordString::separator(), from);
        if (at < 0)
            break;
        fields << record.mid(from, at - from);
        from = at + 1;
    }
    fields << record.mid(from);
    return fields;
}

QString gridRecordField(const QString& record, int index, int count)
{
    return gridRecordFieldView(record, index, count).toString();
}

// The result points into record's own characters, so the caller must keep record alive and
// unchanged while using it. A field the record does not reach comes back as a null view.
QStringView gridRecordFieldView(const QString& record, int index, int count)
{
    // One pass over the characters: a list of 100,000 rows asks for half a million fields.
    const QChar separator = RecordString::separator();
    const QChar* const end = record.constData() + record.size();
    const QChar* from = record.constData();
    for (int i = 0; i < index; ++i) {
        from = std::find(from, end, separator);
        if (from == end)
            return {};
        ++from;
    }
    // The field at count - 1 runs to the end of the record, as in gridRecordFields. This holds
    // only while index stays below count.
    const QChar* const to = index < count - 1 ? std::find(from, end, separator) : end;
    return QStringView(from, to - from);
}

int activePicture(bool enabled, bool outOfOrder)
{
    if (outOfOrder)
        return enabled ? picOutOfOrder : picOfflineOutOfOrder;
    return enabled ? picOnline : picOffline;
}

bool showsOutOfOrder(int picture)
{
    return picture == picOutOfOrder || picture == picOfflineOutOfOrder;
}

// Publishes at once, so the list has its full number of blank rows from the start; cells set later
// go into the same Rows object the source reads.
GridFill::GridFill(ListWindow& window, const QList<ListColumn>& columns, int rows)
    : m_window(&window), m_rows(std::make_shared<Rows>(rows, QList<Cell>(columns.size()))),
      m_columns(int(columns.size()))
{
    ListModel& list = window.list();
    list.clear(columns);
    publish();
}

// Rows count from 1 here, as in the render loops, while columns and the list's own rows count from
// 0: row 1 lands at index 0. A position outside the grid is ignored.
void GridFill::set(int row, int column, const Cell& cell)
{
    if (row < 1 || row > m_rows->size() || column < 0 || column >= m_columns)
        return;
    (*m_rows)[row - 1][column] = cell;
}

void GridFill::publish()
{
    if (!m_window)
        return;
    const int rows = int(m_rows->size());
    // The source shares ownership of the cells, so they outlive the GridFill that renderGrid keeps
    // on its stack.
    std::shared_ptr<const Rows> cells = m_rows;
    ListModel& list = m_window->list();
    list.setSource([cells](int row, int column) {
        if (row < 0 || row >= cells->size() || column < 0 || column >= cells->at(row).size())
            return Cell{};
        return cells->at(row).at(column);
    });
    list.setWrittenRows(rows);
}

namespace {

QList<ListColumn> gridColumns(ListWindow& window, const GridRender& spec)
{
    const QStringList titles = spec.titles;
    const int hidden = spec.hiddenColumns;
    return sharedColumns(window, designGridWidthTwips, [titles, hidden](int gridTwips) {
        const int columnCount = int(titles.size());
        QList<ListColumn> columns;
        // Hidden columns get width 0 and take no share: five titles with one hidden divide the
        // width among four.
        const int shared = sharedWidth(gridTwips, columnCount - hidden);
        for (int k = 0; k < columnCount; ++k)
            columns.append({titles.at(k), k < hidden ? 0 : shared});
        return columns;
    });
}

void finishGrid(ListWindow* window, int count)
{
    if (!window)
        return;
    window->setCaption(countedCaption(window->caption(), count, nullptr));
    window->list().setCurrentRow(-1);
    window->show();
}

} // namespace

void renderGrid(const GridRender& spec, const QStringList& records, RenderServices& services,
    const std::function<QString(GridFill& fill, int row, const QString& record)>& writeRow)
{
    const int count = int(records.size());
    if (count == 0) {
        endEmptyRead(services, spec.formName, spec.emptyText);
        return;
    }

    // The window may be closed while events run during the loop; it is then left alone.
    QPointer<ListWindow> window = &services.windows.window(spec.formName);
    GridFill fill(*window, gridColumns(*window, spec), count);

    RenderProgress progress(services, count);
    try {
        for (int row = 1; row <= count; ++row) {
            const QString label = writeRow(fill, row, records.at(row - 1));
            // The step comes first because events running in it can close the window; testing the
            // window afterwards catches that.
            if (!progress.step(row, QStringLiteral("Anzeige: ") + label) || !window)
                break;
        }
    } catch (const RenderFailure&) {
        // Rows written so far stay; the caption is not extended and the window not shown.
        progress.close();
        fill.publish();
        services.prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
        return;
    }

    progress.close();
    if (!window)
        return;
    fill.publish();
    finishGrid(window, count);
}

void renderGridOnDemand(const GridRender& spec, const QStringList& records, RenderServices& services,
    const GridCellOf& cellOf, const std::function<QString(const QString& record)>& labelOf,
    const std::function<bool(const QString& record)>& readable, const GridTextOf& textOf)
{
    const int count = int(records.size());
    if (count == 0) {
        endEmptyRead(services, spec.formName, spec.emptyText);
        return;
    }

    QPointer<ListWindow> window = &services.windows.window(spec.formName);
    window->list().clear(gridColumns(*window, spec));
    // The rows the render has reached; the rows not reached (a cancel) stay empty.
    auto reached = std::make_shared<int>(0);
    const ListModel::CellSource source = [records, cellOf, reached](int row, int column) {
        return row < *reached ? cellOf(records.at(row), column) : Cell{};
    };
    ListModel::TextSource texts;
    if (textOf) {
        texts = [records, textOf, reached](int row, int column, TextBuilder& out) {
            if (row < *reached)
                textOf(records.at(row), column, out);
        };
    }
    // The rows join the list once the render is through with them: an open window would measure and paint the
    // rows not reached yet as empty ones and keep the widths of the empty cells.
    auto publish = [&] {
        window->list().setSource(source, texts);
        window->list().setWrittenRows(count);
    };

    RenderProgress progress(services, count);
    // The captured references only need to last as long as progress, which ends with this call.
    progress.labelRows([&labelOf, &records](int row) {
        return QStringLiteral("Anzeige: ") + labelOf(records.at(row - 1));
    });
    for (int row = 1; row <= count; ++row) {
        // Tested before reached is raised, so the row that fails stays blank in the published
        // list.
        if (readable && !readable(records.at(row - 1))) {
            // Rows reached so far stay; the caption is not extended and the window not shown.
            progress.close();
            if (window)
                publish();
            services.prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
            return;
        }
        *reached = row;
        if (!progress.step(row) || !window)
            break;
    }
    progress.close();
    if (!window)
        return;
    // The full row count is set even after a cancel; the source leaves the rows past reached
    // blank.
    publish();
    finishGrid(window, count);
}

} // namespace cafe::admin
