/*
 * Shows stock items in the frmStockItems list and copies an item into the fields of a dialog.
 * renderStockItems sets up columns and a cell source first, then raises a shared row count step by
 * step with the progress display. The source converts a cell through stockCell when the list asks
 * for it and leaves rows beyond that count blank. fillStockItem reads the same six-field records
 * but ends with the render error when ID, price or quantity does not convert.
 */
#include "admin/core/ListWindow.h"
#include "admin/lists/GridWidth.h"
#include "admin/lists/SalesFields.h"
#include "admin/lists/SalesLists.h"
#include "common/Regional.h"

#include <QPointer>

#include <memory>

namespace cafe::admin {

namespace {

const QString stockForm = QStringLiteral("frmStockItems");

// How far the render has come; shared between the loop and the cell source, which stays with the
// list after the call.
struct Written {
    int rows = 0;
};

} // namespace

Cell stockCell(const QString& item, int column)
{
    const QStringList f = recordFields(item, 6);
    Cell cell;
    switch (column) {
    case 0:
        if (const auto id = wholeNumberOf(f.at(0)))
            cell.text = Regional::integerText(*id);
        break;
    case 2:
        if (const auto price = numberOf(f.at(2)))
            cell.text = Regional::numberText(*price);
        break;
    case 4:
        // No warehouse row: nothing in stock.
        if (f.at(4).isEmpty())
            cell.text = QStringLiteral("0");
        else if (const auto quantity = wholeNumberOf(f.at(4)))
            cell.text = Regional::integerText(*quantity);
        break;
    default:
        cell.text = f.value(column);
        break;
    }
    return cell;
}

void renderStockItems(const QStringList& items, RenderServices& services)
{
    const int count = int(items.size());
    if (count == 0) {
        endEmptyRead(services, stockForm, QStringLiteral("Keine Waren zum anzeigen."));
        return;
    }

    // The window can go away while the progress steps run, so it is tested before each further
    // use; grid refers into it and is valid no longer than the window.
    QPointer<ListWindow> window = &services.windows.window(stockForm);
    ListModel& grid = window->list();
    grid.clear(sharedColumns(*window, SalesWindows::designGridWidthTwips(), [](int gridTwips) {
        const int width = gridColumnWidth(gridTwips, 6);
        return QList<ListColumn>{{QStringLiteral("ID"), 0}, {QStringLiteral("Ware"), width},
            {QStringLiteral("Preis"), width}, {QStringLiteral("Definition"), width}, {QStringLiteral("Menge"), width},
            {QStringLiteral("Letzte Lieferung"), width}};
    }));
    auto rows = std::make_shared<const QStringList>(items);
    auto written = std::make_shared<Written>();
    grid.setSource([rows, written](int row, int column) {
        return row < written->rows ? stockCell(rows->at(row), column) : Cell{};
    });
    grid.setWrittenRows(count);

    RenderProgress progress(services, count);
    for (int row = 1; row <= count && window; ++row) {
        written->rows = row;
        // The label is field 1, the item's name. A cancelled step leaves the later rows blank, yet
        // the window is still shown and its caption still gives the full count.
        if (!progress.step(row, QStringLiteral("Anzeige: ") + recordFields(rows->at(row - 1), 6).at(1)))
            break;
    }
    progress.close();
    if (!window)
        return;
    // Twelve items add " [12 ]" to the caption the window already has.
    window->setCaption(window->caption() + QStringLiteral(" [") + QString::number(count) + QStringLiteral(" ]"));
    grid.setCurrentRow(-1);
    window->show();
}

FillOutcome fillStockItem(const QStringList& items, FieldForm& dialog, RenderServices& services)
{
    for (const QString& record : items) {
        bool complete = false;
        const QStringList f = recordFields(record, 6, &complete);
        const auto id = wholeNumberOf(f.at(0));
        const auto price = numberOf(f.at(2));
        const auto quantity = wholeNumberOf(f.at(4));
        // The values are checked before the first setField, so a bad record leaves nothing of
        // itself in the dialog.
        if (!complete || !id || !price || !quantity) {
            services.prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
            return FillOutcome::Failed;
        }
        dialog.setField(QStringLiteral("txtStockName"), f.at(1));
        // At the four decimals its column keeps: an older version stored some with more, which no box takes.
        dialog.setField(QStringLiteral("txtSinglePrice"), Regional::numberText(Regional::roundHalfEven(*price, 4)));
        dialog.setField(QStringLiteral("txtDescription"), f.at(3));
        dialog.setField(QStringLiteral("txtQuantity"), Regional::integerText(*quantity));
        dialog.setField(QStringLiteral("txtInputDate"), f.at(5));
    }
    return items.isEmpty() ? FillOutcome::Empty : FillOutcome::Filled;
}

} // namespace cafe::admin
