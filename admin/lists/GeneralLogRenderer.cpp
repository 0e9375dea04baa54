/*
 * Shows a log recordset in a list whose columns come from the recordset itself. The old list is
 * cleared, a shared copy of the table becomes the new source, and a loop then publishes the rows
 * in batches while the progress window moves. The source answers in two ways, as a formatted cell
 * and as text appended to a builder, and both go through fieldOf so that they agree. The view
 * decides the caption, the status text, the report entry and the call picture.
 */
#include "admin/lists/GeneralLogRenderer.h"

#include "admin/core/ListWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modGeneral.h"
#include "admin/lists/ShownTable.h"
#include "common/Regional.h"
#include "common/TextBuilder.h"

#include <QPointer>

#include <memory>

namespace cafe::admin {

namespace {

const QString generalLogForm = QStringLiteral("frmGeneralLog");
const QString reportEntry = QStringLiteral("mnuCreateReport");

// The field a column shows: the item's text is the field ID, wherever the recordset carries it (-1 where not).
int fieldOf(int idField, int column)
{
    // With the ID at field 0 every column shows the field of its own number; elsewhere only column
    // 0 is redirected.
    return column == 0 ? idField : column;
}

Cell cellOf(const ResultTable& table, int idField, bool callRows, int row, int column)
{
    Cell cell;
    const int field = fieldOf(idField, column);
    // A recordset without an ID field leaves column 0 without text, though a call row still gets
    // its picture.
    if (field >= 0)
        cell.text = Regional::valueText(table.value(row, field));
    if (column == 0 && callRows)
        cell.icon = 0; // picture 1 of ImageListLogType, the telephone receiver
    return cell;
}

// Gives the text of cellOf without building a cell. The full range test is needed because at()
// requires an existing position; outside it nothing is appended.
void appendTextOf(const ResultTable& table, int idField, int row, int column, TextBuilder& out)
{
    const int field = fieldOf(idField, column);
    if (field >= 0 && field < table.columnCount() && row >= 0 && row < table.rowCount())
        Regional::appendValueText(table.row(row).at(field), out);
}

} // namespace

void renderGeneralLog(ResultTable& log, const QString& view, RenderServices& services)
{
    if (log.isEmpty()) {
        endEmptyRead(services, generalLogForm, QStringLiteral("Keine Logdaten zum anzeigen."));
        return;
    }

    QPointer<ListWindow> window = &services.windows.window(generalLogForm);
    window->BlockDisplay();
    ListModel& list = window->list();
    // Done before events run below, so the list has let go of its old columns by then.
    showTable(*window, nullptr, [&] {
        list.clear({});
    });

    auto table = std::make_shared<const ResultTable>(log);
    const int count = table->rowCount();
    RenderProgress progress(services, count);

    ProgressCounter counter(100, 100);
    services.processEvents();

    // The events just processed may have closed the window, and list was obtained from it.
    if (window) {
        QList<ListColumn> columns;
        for (const QString& name : table->columnNames())
            columns.append({name, 1700});
        // first() needs an element, hence the test; the leading column is narrower than the
        // others.
        if (!columns.isEmpty())
            columns.first().widthTwips = 1000;
        list.setColumns(columns);
        // Looked up once and captured by both functions, instead of a search by name for each
        // cell.
        const int idField = table->columnIndex(QStringLiteral("ID"));
        const bool callRows = view == callLogView();
        showTable(*window, table, [&] {
            list.setSource(
                [table, idField, callRows](int row, int column) {
                    return cellOf(*table, idField, callRows, row, column);
                },
                [table, idField](int row, int column, TextBuilder& out) {
                    appendTextOf(*table, idField, row, column, out);
                });
        });
    }

    int written = 0;
    for (int row = 1; row <= count && window; ++row) {
        written = row;
        if (!counter.stepDue())
            continue;
        // Goes through the window again, whose pointer the loop condition has just tested.
        window->list().setWrittenRows(written);
        if (!progress.step(row, QStringLiteral("Anzeige wird erstellt")))
            break;
        counter.reset();
    }

    progress.close();
    if (!window) {
        // The caller's recordset ends up empty on this path as on the normal one.
        log = ResultTable();
        return;
    }
    window->list().setWrittenRows(written);

    const QDateTime now = services.clock.now();
    const QString updated = QStringLiteral(" Letzte Aktualisierung [") + Regional::dateText(now) + QStringLiteral("]");
    // The opening bracket ends each title below, so 12 rows read "Anrufsprotokoll [12] Letzte
    // Aktualisierung [...]".
    const QString counted = QString::number(count) + QStringLiteral("]");
    // A view other than these two keeps the present caption, status text and report entry, but is
    // still stored as the context.
    if (view == callLogView()) {
        window->setCaption(QStringLiteral("Anrufsprotokoll [") + counted + updated);
        services.status.setPanelText(3, QStringLiteral("Sie sehen jetzt das Anrufsprotokoll ihres Cafes."));
        // Copies the caption, so it has to follow setCaption.
        window->setLblMessage(window->caption());
        window->setSwitch(reportEntry, true);
    } else if (view == computerLogView()) {
        window->setCaption(QStringLiteral("Computerbenutzungsprotokoll [") + counted + updated);
        services.status.setPanelText(3, QStringLiteral("Sie sehen jetzt das Computerbenutzungsprotokoll ihres Cafes."));
        window->setLblMessage(window->caption());
        window->setSwitch(reportEntry, false);
    }
    window->setContext(view);
    // Lifts the block set before the list was cleared, once caption and rows are complete.
    window->relaseDisplay();
    log = ResultTable();
    window->show();
}

void showIpCallReport(modGeneral& general)
{
    // Without a dialog callback the call does nothing.
    if (const auto& showDialog = general.services().showDialog)
        showDialog(QStringLiteral("frmIpCallReport"));
}

} // namespace cafe::admin
