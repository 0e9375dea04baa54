/*
 * Fills the payment forms list, the two dialogs that use payment forms, and the payments window.
 * Records arrive as strings and are split into fields when a cell or a dialog box needs them. The
 * lists keep a shared copy of the records behind their source function, while the dialog fillers
 * copy the values and report the result as a FillOutcome. The payments window is the one that
 * shows progress, the hourglass and finally itself, modally.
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

const QString formsForm = QStringLiteral("frmPaymentForms");
const QString paymentsForm = QStringLiteral("frmPayments");

// Text that is no whole number gives an empty cell, not a zero.
Cell wholeNumberCell(const QString& field)
{
    Cell cell;
    if (const auto n = wholeNumberOf(field))
        cell.text = Regional::integerText(*n);
    return cell;
}

// The grid has every row from the start; rows past the last one written stay empty.
struct GridProgress {
    int written = 0;
};

} // namespace

// ---- payment forms ------------------------------------------------------------------------------------------

void renderPaymentForms(const QStringList& forms, RenderServices& services)
{
    ListWindow& window = services.windows.window(formsForm);
    ListModel& grid = window.list();
    grid.clear(sharedColumns(window, SalesWindows::designGridWidthTwips(), [](int gridTwips) {
        const int width = gridColumnWidth(gridTwips, 3);
        return QList<ListColumn>{{QStringLiteral("ID"), 0}, {QStringLiteral("Zahlungsart"), width},
            {QStringLiteral("Beschreibung"), width}};
    }));
    auto rows = std::make_shared<const QStringList>(forms);
    // Splits the record anew for each cell, so nothing but the strings is stored. Column 0 goes
    // through the number check; the others show their field as it is.
    grid.setSource([rows](int row, int column) {
        const QStringList f = recordFields(rows->at(row), 3);
        if (column == 0)
            return wholeNumberCell(f.at(0));
        Cell cell;
        cell.text = f.value(column);
        return cell;
    });
    grid.setWrittenRows(int(rows->size()));
    // Leaves no row current after filling.
    grid.setCurrentRow(-1);
}

// Puts a payment form's name and description into the dialog. The boxes are written after the
// loop, so an incomplete record leaves them as they were, and with several records the last one
// counts. An empty list clears both boxes and returns Empty.
FillOutcome fillPaymentForm(const QStringList& forms, FieldForm& dialog, RenderServices& services)
{
    QString name;
    QString description;
    for (const QString& record : forms) {
        bool complete = false;
        const QStringList f = recordFields(record, 3, &complete);
        if (!complete) {
            services.prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
            return FillOutcome::Failed;
        }
        name = f.at(1);
        description = f.at(2);
    }
    dialog.setField(QStringLiteral("txtPaymentForm"), name);
    dialog.setField(QStringLiteral("txtDescription"), description);
    return forms.isEmpty() ? FillOutcome::Empty : FillOutcome::Filled;
}

// Offers the payment forms' names in the combo box, selects "Account" and writes the amount as
// currency. An empty list still counts as Filled: the box then has no entries, but selection and
// amount are set all the same.
FillOutcome fillPaymentMode(const QStringList& forms, double amount, DialogForm& dialog, RenderServices& services)
{
    const QString combo = QStringLiteral("txtPaymentMode");
    QStringList entries;
    for (const QString& record : forms) {
        bool complete = false;
        const QStringList f = recordFields(record, 3, &complete);
        if (!complete) {
            // The entries added before the bad record stay.
            dialog.setItems(combo, entries);
            services.prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
            return FillOutcome::Failed;
        }
        entries << f.at(1);
    }
    dialog.setItems(combo, entries);
    dialog.setField(combo, QStringLiteral("Account"));
    dialog.setField(QStringLiteral("txtAmount"), Regional::currencyText(amount));
    return FillOutcome::Filled;
}

// ---- payments -----------------------------------------------------------------------------------------------

Cell paymentsCell(const QString& payment, int column)
{
    // The column number is also the field number in the nine-field record, so the titles in
    // renderPayments must keep the record's order.
    const QString field = recordFieldAt(payment, column, 9);
    Cell cell;
    switch (column) {
    case 0:
    case 1:
    case 2:
        return wholeNumberCell(field);
    case 5:
        if (const auto amount = numberOf(field))
            cell.text = Regional::currencyText(*amount);
        break;
    case 8: {
        // A top-up names its account; an order's payment has 0 or nothing there.
        if (field.isEmpty()) {
            cell.text = QStringLiteral("Bestellung");
        } else if (const auto account = truthOf(field)) {
            cell.text = *account ? QStringLiteral("Account") : QStringLiteral("Bestellung");
        }
        break;
    }
    default:
        cell.text = field;
        break;
    }
    return cell;
}

// Shows the payments in a modal window. The hourglass is switched off on both ways out, and before
// showModal, so that it is not left on while the user works in the window.
void renderPayments(const QStringList& payments, RenderServices& services, SalesWindows& screen)
{
    screen.setHourglass(true);
    if (payments.isEmpty()) {
        endEmptyRead(services, paymentsForm, QStringLiteral("Keine Zahlungen zum anzeigen."));
        screen.setHourglass(false);
        return;
    }

    QPointer<ListWindow> window = &services.windows.window(paymentsForm);
    ListModel& grid = window->list();
    grid.clear(sharedColumns(*window, SalesWindows::designGridWidthTwips(), [](int gridTwips) {
        // Six of the nine columns share the width; the three ID columns get 0. A grid of 12000
        // twips gives 2000 each.
        const int width = int(Regional::roundHalfEven(gridTwips / 6.0, 0));
        return QList<ListColumn>{{QStringLiteral("Zahlungs ID"), 0}, {QStringLiteral("Mitarbeiter ID"), 0},
            {QStringLiteral("User ID"), 0}, {QStringLiteral("Mitarbeiter"), width}, {QStringLiteral("User"), width},
            {QStringLiteral("Betrag"), width}, {QStringLiteral("Zahlungsart"), width},
            {QStringLiteral("Datum"), width}, {QStringLiteral("Typ"), width}};
    }));
    const int count = int(payments.size());
    auto rows = std::make_shared<const QStringList>(payments);
    // Shared between the loop, which raises the count, and the grid's source, which reads it: a
    // change here takes effect in the cells without setting a new source.
    auto state = std::make_shared<GridProgress>();
    grid.setSource([rows, state](int row, int column) {
        return row < state->written ? paymentsCell(rows->at(row), column) : Cell{};
    });
    // Sets the full row count before the loop. If progress stops at row 3 of 10, the grid keeps
    // ten rows, of which the last seven are empty.
    grid.setWrittenRows(count);

    RenderProgress progress(services, count, RenderProgress::Shows::WhenSlow);
    // The plain pointer is valid because rows lives until this function returns, longer than
    // progress. Rows are counted from 1, hence row - 1; field 4 is the one shown in the User
    // column.
    progress.labelRows([all = rows.get()](int row) {
        return QStringLiteral("Anzeige: ") + recordFieldAt(all->at(row - 1), 4, 9);
    });
    for (int row = 1; row <= count && window; ++row) {
        state->written = row;
        if (!progress.step(row))
            break;
    }
    progress.close();
    screen.setHourglass(false);
    // The window may have gone during a progress step, and grid is part of it, so nothing below
    // may run then.
    if (!window)
        return;
    window->setCaption(window->caption() + QStringLiteral(" [") + QString::number(count) + QStringLiteral("]"));
    grid.setCurrentRow(-1);
    screen.showModal(*window);
}

} // namespace cafe::admin
