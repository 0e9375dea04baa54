/*
 * Fills three order views: the orders list, the details of one order and the counter-order window.
 * Each gives its list a source function that makes a cell's text on demand from data held by a
 * shared pointer, then says how many rows are written. The orders list also reports progress and
 * may be stopped or lose its window on the way. The first two take their columns through
 * sharedColumns, so their widths follow the grid.
 */
#include "admin/core/ListWindow.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/lists/GridWidth.h"
#include "admin/lists/SalesFields.h"
#include "admin/lists/SalesLists.h"
#include "common/Regional.h"

#include <QPointer>

#include <memory>

namespace cafe::admin {

namespace {

const QString ordersForm = QStringLiteral("frmOrders");
const QString detailForm = QStringLiteral("frmOrderDetail");

// Titles and widths for a list that has no columns yet. The order of the columns must match the
// cases in orderCell; the two ID columns have width 0.
QList<ListColumn> ordersDesign()
{
    return {{QStringLiteral("Order ID"), 0}, {QStringLiteral("User ID"), 0}, {QStringLiteral("Vorname"), 2400},
        {QStringLiteral("Nachname"), 2400}, {QStringLiteral("Computername"), 2400},
        {QStringLiteral("Bestellt um"), 2400}, {QStringLiteral("Preis"), 2400}};
}

// Column positions looked up by name once, so that making a cell needs no search. The two IDs are
// missing here because orderCell reads them by position, as the recordset's columns 0 and 1.
struct OrderFields {
    explicit OrderFields(const ResultTable& t)
        : firstName(t.columnIndex(QStringLiteral("Firstname"))),
          lastName(t.columnIndex(QStringLiteral("LastName"))),
          computerName(t.columnIndex(QStringLiteral("ComputerName"))),
          datePlaced(t.columnIndex(QStringLiteral("DatePlaced"))),
          totalPrice(t.columnIndex(QStringLiteral("TotalPrice")))
    {
    }
    int firstName, lastName, computerName, datePlaced, totalPrice;
};

Cell orderCell(const ResultTable& t, const OrderFields& f, int row, int column)
{
    Cell cell;
    // A name the order lacks (no customer, no computer) says so.
    const auto named = [&](int field) {
        const QVariant value = t.value(row, field);
        return value.isNull() ? QStringLiteral("N/A") : Regional::valueText(value);
    };
    switch (column) {
    case 0:
    case 1:
        cell.text = Regional::valueText(t.value(row, column));
        break;
    case 2:
        cell.text = named(f.firstName);
        break;
    case 3:
        cell.text = named(f.lastName);
        break;
    case 4:
        cell.text = named(f.computerName);
        break;
    case 5:
        cell.text = Regional::valueText(t.value(row, f.datePlaced));
        break;
    case 6:
        // A price that numberOf cannot read leaves the cell empty instead of showing a zero
        // amount.
        if (const auto price = numberOf(t.value(row, f.totalPrice)))
            cell.text = Regional::currencyText(*price);
        break;
    default:
        break;
    }
    return cell;
}

} // namespace

// Shares the width among the columns after the two ID columns: 12000 twips and 7 columns give
// 12000 / 5 = 2400 each. With two columns or fewer the result is 0, which also avoids dividing by
// zero.
double ordersColumnWidth(double listWidthTwips, int columnCount)
{
    if (columnCount <= 2)
        return 0;
    return listWidthTwips / double(columnCount - 2);
}

// Looks the field positions up again on each call, which suits single cells; renderOrders keeps
// one OrderFields for the whole list instead.
Cell ordersCell(const ResultTable& orders, int row, int column)
{
    return orderCell(orders, OrderFields(orders), row, column);
}

void renderOrders(const ResultTable& orders, RenderServices& services)
{
    const int count = orders.rowCount();
    if (count == 0) {
        endEmptyRead(services, ordersForm, QStringLiteral("Keine Bestellungen zum anzeigen."));
        return;
    }

    // The loop below reports progress and the window may be gone after a step. The QPointer then
    // reads null, and neither the window nor its list may be touched.
    QPointer<ListWindow> window = &services.windows.window(ordersForm);
    ListModel& list = window->list();
    list.clear();
    // The width rule runs over the headers the list has, then the design's titles are written again.
    QList<ListColumn> headers = list.columns().isEmpty() ? ordersDesign() : list.columns();
    const QList<ListColumn> design = ordersDesign();
    for (int c = 0; c < design.size() && c < headers.size(); ++c)
        headers[c].title = design.at(c).title;
    // The window keeps this rule after the call returns, so it captures the headers by value. The
    // result is cut to whole twips: a width of 10003 gives 2000.6, hence 2000 for each visible
    // column.
    list.setColumns(sharedColumns(*window, SalesWindows::designGridWidthTwips(), [headers](int gridTwips) {
        QList<ListColumn> columns = headers;
        const double width = ordersColumnWidth(gridTwips, int(columns.size()));
        for (int c = 0; c < columns.size(); ++c)
            columns[c].widthTwips = c < 2 ? 0 : int(width);
        return columns;
    }));

    // The source outlives this call and is asked for cells later, so it owns a copy of the
    // recordset and does not refer to the caller's.
    auto table = std::make_shared<const ResultTable>(orders);
    auto fields = std::make_shared<const OrderFields>(*table);
    list.setSource([table, fields](int row, int column) { return orderCell(*table, *fields, row, column); });

    RenderProgress progress(services, count);

    // Starting at 100 makes the first row report at once; after that every hundredth row does.
    // With 250 rows the steps come at rows 1, 101 and 201, and the call after the loop brings the
    // written rows from 201 to 250.
    int counter = 100;
    int written = 0;
    for (int row = 1; row <= count && window; ++row) {
        written = row;
        ++counter;
        if (counter < 100)
            continue;
        counter = 0;
        list.setWrittenRows(written);
        // Rows are counted from 1 here but from 0 in the table, hence row - 1. A false result ends
        // the loop, and the rows written so far stay in the list.
        if (!progress.step(row, QStringLiteral("Anzeige: ") + Regional::valueText(table->value(row - 1, fields->datePlaced))))
            break;
    }

    progress.close();
    if (!window)
        return;
    list.setWrittenRows(written);
    // The number is the size of the recordset, also when the loop stopped early. It is appended to
    // the caption the window has at this moment.
    window->setCaption(window->caption() + QStringLiteral(" [") + QString::number(count) + QStringLiteral("]"));
    window->show();
}

// ---- order details ------------------------------------------------------------------------------------------

Cell orderDetailCell(const QString& line, int column)
{
    // The cases below index fields 0 to 4 and rely on the five asked for here.
    const QStringList f = recordFields(line, 5);
    Cell cell;
    switch (column) {
    case 0:
    case 1:
        if (const auto id = wholeNumberOf(f.at(column)))
            cell.text = Regional::integerText(*id);
        break;
    case 2:
        cell.text = f.at(2);
        break;
    case 3:
        if (const auto quantity = numberOf(f.at(3)))
            cell.text = Regional::numberText(*quantity);
        break;
    case 4:
        if (const auto price = numberOf(f.at(4)))
            cell.text = Regional::currencyText(*price);
        break;
    case 5:
        // Fixed text for column 5; the record has no field for it.
        cell.text = QStringLiteral("Open");
        break;
    default:
        break;
    }
    return cell;
}

// Prepares the detail window's rows, current row and caption, but does not show it. The lines are
// copied into a shared list because the grid's source reads them after this call.
void renderOrderDetail(const QStringList& lines, const QString& userName, const QString& computerName,
    RenderServices& services)
{
    ListWindow& window = services.windows.window(detailForm);
    ListModel& grid = window.list();
    grid.clear(sharedColumns(window, SalesWindows::designGridWidthTwips(), [](int gridTwips) {
        // A quarter of the grid for each of the four visible columns, with halves going to the
        // even number: 10002 / 4 = 2500.5 becomes 2500, and 10006 / 4 = 2501.5 becomes 2502.
        const int width = int(Regional::roundHalfEven(gridTwips / 4.0, 0));
        return QList<ListColumn>{{QStringLiteral("ID"), 0}, {QStringLiteral("Waren ID"), 0},
            {QStringLiteral("Ware"), width}, {QStringLiteral("Menge"), width}, {QStringLiteral("Preis"), width},
            {QStringLiteral("Status"), width}};
    }));
    auto rows = std::make_shared<const QStringList>(lines);
    grid.setSource([rows](int row, int column) { return orderDetailCell(rows->at(row), column); });
    grid.setWrittenRows(int(rows->size()));
    // The first line is current and highlighted; without lines there is none.
    grid.setCurrentRow(rows->isEmpty() ? -1 : 0);
    window.setCaption(QStringLiteral("Bestellungsdetail, Bestellung von ") + userName + QStringLiteral(" auf Computer ")
        + computerName);
}

// ---- counter order ------------------------------------------------------------------------------------------

void renderOrdersOnDesk(const QStringList& stockItems, RenderServices& services, SalesWindows& screen)
{
    if (stockItems.isEmpty()) {
        services.prompter.tell(QStringLiteral("Keine Waren zum anzeigen."), programTitle(), Icon::Information);
        return;
    }
    // A local object, so each call starts with an empty order and nothing of it remains after the
    // return.
    OrdersOnDesk window;
    window.ListOrder().clear();

    struct Good {
        qint64 id;
        QString name;
        double price;
    };
    auto goods = std::make_shared<QList<Good>>();
    bool failed = false;
    for (const QString& record : stockItems) {
        bool complete = false;
        const QStringList f = recordFields(record, 6, &complete);
        const auto id = wholeNumberOf(f.at(0));
        const auto price = numberOf(f.at(2));
        // The first record that is incomplete, or whose ID or price cannot be read, ends the
        // reading. The goods before it still go into the list, but the error message then takes
        // the place of showing the window.
        if (!complete || !id || !price) {
            failed = true;
            break;
        }
        goods->append({*id, f.at(1), *price});
    }
    // Holding the shared pointer keeps the goods alive for as long as the list has this source.
    window.List().setSource([goods](int row, int column) {
        const Good& good = goods->at(row);
        Cell cell;
        if (column == 0)
            cell.text = Regional::integerText(good.id);
        else if (column == 1)
            cell.text = good.name;
        else if (column == 2)
            cell.text = Regional::currencyText(good.price);
        return cell;
    });
    window.List().setWrittenRows(int(goods->size()));
    if (failed) {
        services.prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
        return;
    }
    screen.showModal(window);
}

} // namespace cafe::admin
