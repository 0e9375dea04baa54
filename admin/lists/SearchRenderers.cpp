/*
 * Rebuilds the search window's three-column grid from record strings, with one public function per
 * kind of search. Each passes its titles, a mode and a small function for columns 1 and 2 to
 * renderSearch, which sets columns, cell source and row count on the window's list. In the
 * skipping mode a row is converted when the list first asks for it; in the stopping mode the rows
 * are converted in a loop before renderSearch returns. The cell source and the loop share one
 * SearchCells object, which the source keeps alive after the call.
 */
#include "admin/lists/SearchRenderers.h"

#include "admin/core/ListWindow.h"
#include "admin/lists/GridWidth.h"
#include "admin/lists/RecordFields.h"
#include "common/RecordString.h"
#include "common/Regional.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cafe::admin {

namespace {

// StepSkipping leaves a cell that does not convert empty and goes on with the next; Stopping ends
// the row there, and renderSearch then ends the whole search.
enum class Mode { StepSkipping, Stopping };

// Columns 1 and 2 of a record; nothing when a value does not convert.
using Columns = std::function<std::optional<QString>(const QStringList& fields, int column)>;

// The three cells of one record; the column that did not convert, if any, and the cells after it stay empty.
QStringList rowCells(const QString& record, const Columns& columns, Mode mode, int* failedColumn)
{
    QStringList row{QString(), QString(), QString()};
    const QStringList fields = RecordString::split(record);
    for (int column = 0; column < 3; ++column) {
        std::optional<QString> text;
        if (column == 0) {
            if (const auto id = wholeNumber(recordField(fields, 1)))
                text = QString::number(*id);
        } else {
            text = columns(fields, column);
        }
        if (text) {
            row[column] = *text;
        } else if (mode == Mode::Stopping) {
            *failedColumn = column;
            return row;
        }
    }
    return row;
}

// A search that skips what does not convert writes its cells when they are first shown: tens of thousands of
// found customers would hold up the window otherwise. A stopping search writes them all at once, since the first
// failure ends it.
struct SearchCells {
    QStringList records;
    Columns columns;
    QList<QStringList> rows;
    std::vector<bool> written;

    const QStringList& row(int k)
    {
        // A row is converted once: the flag, not the row's content, tells whether it was done, so
        // a row whose cells all came out empty is not tried again.
        if (!written[std::size_t(k)]) {
            int failed = -1;
            rows[k] = rowCells(records.at(k), columns, Mode::StepSkipping, &failed);
            written[std::size_t(k)] = true;
        }
        return rows[k];
    }
};

void renderSearch(const QStringList& records, RenderServices& services, const QStringList& titles, Mode mode,
                  const Columns& columns)
{
    ListWindow& window = services.windows.window(searchFormName());
    ListModel& grid = window.list();
    const int count = int(records.size());
    auto cells = std::make_shared<SearchCells>();
    cells->records = records;
    cells->columns = columns;
    cells->rows.resize(count);
    // For a stopping search all rows count as written from the start, so row() never converts one
    // itself; rows the loop has not filled are empty lists, and value() in the source reads those
    // as empty text.
    cells->written.assign(std::size_t(count), mode == Mode::Stopping);

    grid.clear(sharedColumns(window, searchDesignWidthTwips, [titles](int width) {
        // The ID keeps 1000 twips and the other two columns share the rest: at the design width of
        // 9000 each gets (9000 - 1000) / 2 = 4000.
        const int shared = int(Regional::roundHalfEven(double(width - 1000) / 2.0, 0));
        return QList<ListColumn>{{titles.value(0), 1000}, {titles.value(1), shared}, {titles.value(2), shared}};
    }));
    grid.setSource([cells](int row, int column) {
        Cell c;
        if (row >= 0 && row < int(cells->rows.size()))
            c.text = cells->row(row).value(column);
        return c;
    });
    grid.setWrittenRows(count);

    if (mode == Mode::Stopping) {
        for (int k = 0; k < count; ++k) {
            int failed = -1;
            cells->rows[k] = rowCells(records.at(k), columns, mode, &failed);
            // The partly filled row is already stored, so the cells before the failed column show;
            // the rows after it stay blank although the list counts them.
            if (failed >= 0) {
                // The cell that failed stays current.
                grid.setCurrentRow(k);
                services.prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
                return;
            }
        }
    }
    grid.setCurrentRow(-1);
}

std::optional<QString> plain(const QStringList& fields, int k)
{
    return recordField(fields, k);
}

} // namespace

void renderUserSearch(const QStringList& records, RenderServices& services)
{
    // Column 1 takes record field 2 and column 2 takes field 3.
    renderSearch(records, services, {QStringLiteral("User ID"), QStringLiteral("Nachname"), QStringLiteral("Vorname")},
        Mode::StepSkipping, [](const QStringList& f, int column) { return plain(f, column == 1 ? 2 : 3); });
}

void renderAccountSearch(const QStringList& records, RenderServices& services)
{
    renderSearch(records, services,
        {QStringLiteral("Account ID"), QStringLiteral("Username"), QStringLiteral("Passwort")}, Mode::StepSkipping,
        [](const QStringList& f, int column) -> std::optional<QString> {
            if (column == 1)
                return recordField(f, 3);
            // Only the length of a password is shown; the engine hands none out, so the cell stays empty.
            return QString(recordField(f, 4).size(), QLatin1Char('*'));
        });
}

void renderEmployeeSearch(const QStringList& records, RenderServices& services)
{
    renderSearch(records, services, {QStringLiteral("ID"), QStringLiteral("Nachname"), QStringLiteral("Vorname")},
        Mode::Stopping, [](const QStringList& f, int column) { return plain(f, column == 1 ? 2 : 3); });
}

void renderComputerSearch(const QStringList& records, RenderServices& services)
{
    renderSearch(records, services,
        {QStringLiteral("Computer ID"), QStringLiteral("Computername"), QStringLiteral("Prozessor")}, Mode::Stopping,
        [](const QStringList& f, int column) { return plain(f, column == 1 ? 2 : 3); });
}

void renderPhoneSearch(const QStringList& records, RenderServices& services)
{
    renderSearch(records, services,
        {QStringLiteral("ID"), QStringLiteral("Bestimmungsland"), QStringLiteral("Preis pro Minute")}, Mode::Stopping,
        [](const QStringList& f, int column) -> std::optional<QString> {
            // The columns run against the record's order here: column 1 reads field 4 and column 2
            // reads field 3.
            if (column == 1)
                return recordField(f, 4);
            bool ok = false;
            const double price = Regional::parseNumber(recordField(f, 3), &ok);
            // An empty price counts as a failure even if the parser accepts it, so it stops the
            // search instead of showing as an amount.
            if (!ok || recordField(f, 3).trimmed().isEmpty())
                return std::nullopt;
            return Regional::currencyText(price);
        });
}

} // namespace cafe::admin
