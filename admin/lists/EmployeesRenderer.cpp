/*
 * Fills the employees list and the work-time log from record strings. Both split one record at a
 * time into a row of text, append it to a GridCells that the list's source shares, and then raise
 * the number of written rows. The progress step can end either loop early, and the window can
 * vanish while it runs. The log also works out the hours of each entry and gives up at the first
 * one whose dates do not read.
 */
#include "admin/lists/EmployeesRenderer.h"

#include "admin/core/ListWindow.h"
#include "admin/lists/GridWidth.h"
#include "admin/lists/RecordFields.h"
#include "common/RecordString.h"
#include "common/Regional.h"

#include <QPointer>

#include <cstdlib>
#include <memory>

namespace cafe::admin {

namespace {

// Cells written so far; rows not reached stay empty.
struct GridCells {
    QList<QStringList> rows;
    Cell cell(int row, int column) const
    {
        // The row test and value() answer a position without data with an empty cell. This is
        // needed because finishGrid announces all rows even when the loop stopped early.
        Cell c;
        if (row >= 0 && row < rows.size())
            c.text = rows.at(row).value(column);
        return c;
    }
};

void installGrid(ListModel& grid, const QList<ListColumn>& columns, const std::shared_ptr<GridCells>& cells)
{
    // The source captures the shared pointer, so the rows live on after the render function
    // returns.
    grid.clear(columns);
    grid.setSource([cells](int row, int column) { return cells->cell(row, column); });
}

// The closing steps of both grids after the loop: all n rows present, the caption counted, no current row.
void finishGrid(ListWindow& window, int count)
{
    window.list().setWrittenRows(count);
    window.setCaption(countedCaption(window.caption(), count, nullptr));
    window.list().setCurrentRow(-1);
}

} // namespace

void renderEmployees(const QStringList& employees, RenderServices& services)
{
    const int count = int(employees.size());
    if (count == 0) {
        endEmptyRead(services, QStringLiteral("frmEmployees"), QStringLiteral("Keine Mitarbeiter zum anzeigen."));
        return;
    }

    QPointer<ListWindow> window = &services.windows.window(QStringLiteral("frmEmployees"));
    const QList<ListColumn> columns = sharedColumns(*window, employeesDesignWidthTwips, [](int gridTwips) {
        const int width = gridColumnWidth(gridTwips, 13);
        // The list is still empty when the first title is added, so the ID gets width 0 and is
        // hidden.
        QList<ListColumn> columns;
        for (const char* title : {"ID", "Nachname", "Vorname", "Geb. Datum", "Geschlecht", "Strasse", "PLZ", "Stadt",
                 "Staat", "Telefon", "Mobil", "Email", "Homepage"})
            columns.append({QString::fromUtf8(title), columns.isEmpty() ? 0 : width});
        return columns;
    });
    auto cells = std::make_shared<GridCells>();
    installGrid(window->list(), columns, cells);

    RenderProgress progress(services, count);
    for (int i = 1; i <= count && window; ++i) {
        const QStringList fields = RecordString::split(employees.at(i - 1));
        QStringList row;
        // A field that does not convert leaves its own cell empty.
        const auto id = wholeNumber(recordField(fields, 1));
        row << (id ? QString::number(*id) : QString());
        // Field positions count from 1. Only fields up to 13 are copied, so anything after them in
        // the record never reaches the grid.
        for (int k = 2; k <= 13; ++k)
            row << recordField(fields, k);
        cells->rows.append(row);
        // Raised after the append, so the list is not told of a row that has no data yet.
        window->list().setWrittenRows(i);
        if (!progress.step(i, QStringLiteral("Anzeige: ") + recordField(fields, 2)))
            break;
    }
    progress.close();
    if (!window)
        return;
    finishGrid(*window, count);
    window->show();
}

// An entry with either date missing is a normal result, "N/A"; an empty optional is kept for text
// that is present but no date.
std::optional<QString> employeeLogHours(const QString& dateStart, const QString& dateEnd)
{
    if (dateStart.isEmpty() || dateEnd.isEmpty())
        return QStringLiteral("N/A");
    bool startOk = false;
    bool endOk = false;
    const QDateTime start = Regional::parseDateTime(dateStart, &startOk);
    const QDateTime end = Regional::parseDateTime(dateEnd, &endOk);
    if (!startOk || !endOk || !start.isValid() || !end.isValid())
        return std::nullopt;
    // Hundredths of an hour from whole seconds, exactly: seconds / 36, a half to the even neighbour.
    const qint64 seconds = start.secsTo(end);
    // Rounding works on the magnitude and the sign returns at the end, so an end before the start
    // rounds the same way as its reverse.
    const qint64 magnitude = std::llabs(seconds);
    qint64 hundredths = magnitude / 36;
    const qint64 rest = magnitude % 36;
    // 5400 seconds give 150 hundredths, or 1.5 hours. Ties show the even rule: 90 seconds are 2
    // rest 18 and stay at 0.02, 126 are 3 rest 18 and become 0.04.
    if (rest * 2 > 36 || (rest * 2 == 36 && hundredths % 2 == 1))
        ++hundredths;
    return Regional::numberText(double(seconds < 0 ? -hundredths : hundredths) / 100.0);
}

void renderEmployeeLog(const QStringList& entries, RenderServices& services)
{
    const int count = int(entries.size());
    if (count == 0) {
        endEmptyRead(services, QStringLiteral("frmEmployeeLog"), QStringLiteral("Kein Mitarbeiter Log zum anzeigen."));
        return;
    }

    QPointer<ListWindow> window = &services.windows.window(QStringLiteral("frmEmployeeLog"));
    const QList<ListColumn> columns = sharedColumns(*window, employeeLogDesignWidthTwips, [](int gridTwips) {
        // A grid 9300 wide gives (9300 - 300) / 5 = 1800 for each of the five columns.
        const int width = int(Regional::roundHalfEven(double(gridTwips - 300) / 5.0, 0));
        QList<ListColumn> columns;
        for (const char* title : {"Nachname", "Vorname", "Start", "Ende", "Stunden"})
            columns.append({QString::fromUtf8(title), width});
        return columns;
    });
    auto cells = std::make_shared<GridCells>();
    installGrid(window->list(), columns, cells);

    RenderProgress progress(services, count);
    for (int i = 1; i <= count && window; ++i) {
        const QStringList fields = RecordString::split(entries.at(i - 1));
        const auto hours = employeeLogHours(recordField(fields, 3), recordField(fields, 4));
        if (!hours) {
            // The progress window is closed before the message appears. The grid then announces
            // all rows, of which those from the failed entry on are empty, and the caption is not
            // counted.
            progress.close();
            if (window)
                window->list().setWrittenRows(count);
            services.prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
            return;
        }
        // Start and end are shown as stored; only the hours are computed.
        cells->rows.append({recordField(fields, 1), recordField(fields, 2), recordField(fields, 3),
            recordField(fields, 4), *hours});
        window->list().setWrittenRows(i);
        if (!progress.step(i, QStringLiteral("Anzeige: ") + recordField(fields, 1)))
            break;
    }
    progress.close();
    if (!window)
        return;
    finishGrid(*window, count);
    window->showModal();
}

} // namespace cafe::admin
