/*
 * Works off one order line by line: a double click flips a row between "Open" and "Done", and
 * these marks stand only in the grid until OK reads them. OK then either deletes the whole order,
 * when each line is open, or hands the done and open lines to one dbProcessOrder call and offers
 * the payment of the summed prices. Marking, OK and the giving back on cancel all depend on
 * readOnly(). The unloading signal leads to closing(), which lets the orders list read its view
 * again.
 */
#include "admin/sales/OrderDetail.h"

#include "admin/core/GridSelection.h"
#include "admin/core/KeyedWrite.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/sales/OrderPayment.h"
#include "admin/sales/OrdersWindow.h"
#include "common/ConversionError.h"
#include "common/Prompter.h"
#include "common/Regional.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"

namespace cafe::admin {

namespace {

// The marks are compared as exact text with the status column. A row holding anything else is
// neither counted as open nor processed by OK.
const QString openMark = QStringLiteral("Open");
const QString doneMark = QStringLiteral("Done");
// Column positions counted from 0; they have to match the order in which the grid is filled.
constexpr int idColumn = 0;
constexpr int stockColumn = 1;
constexpr int priceColumn = 4;
constexpr int statusColumn = 5;

// An ID that cannot be read becomes an exception, so that OK stops in its catch block and does not
// go on with a substitute number.
int checkedWholeNumber(const QString& text)
{
    const std::optional<int> value = plainWholeNumber(text);
    if (!value)
        throw ConversionError(text);
    return *value;
}

} // namespace

OrderDetail::OrderDetail(ListWindow& window, Prompter& prompter, StatusPanel& status, ListWindows& windows,
    modOperations& operations, modDataAccess& data, const OrderOpenings& openings, std::function<void()> ordersChanged)
    : ListBehaviour(window, prompter, status, ListCommands{hintText(), {}, {}, {}, {}, {}}),
      m_windows(windows),
      m_operations(operations),
      m_data(data),
      m_openings(openings),
      m_ordersChanged(std::move(ordersChanged))
{
    // The signal comes for whichever window unloads, so the handler compares pointers to react to
    // its own window only.
    connect(&windows, &ListWindows::unloading, this, [this](ListWindow* unloading) {
        if (unloading == &m_window)
            closing();
    });
}

QString OrderDetail::hintText()
{
    return QStringLiteral("Sie sehen jetzt die Detailansicht einer Bestellung die ein Kunde von seinem Platz aus "
                          "abgebeben hat. Doppelklicken Sie auf den Eintrag den Sie bearbeitet haben, anschliessend "
                          "auf OK um die Bezahlung einzuleiten.");
}

QString OrderDetail::allOpenQuestionText()
{
    return QStringLiteral("Alle Details dieser Bestellung sind 'Open', daraus folgt dass die Bestellung gelöscht "
                          "wird. Sind Sie sicher dass Sie das wollen?");
}

// One switch off is enough. OrdersWindow turns both off when it opens the details from the unpaid
// or the full view.
bool OrderDetail::readOnly() const
{
    return !m_window.isSwitchedOn(QStringLiteral("Grid")) || !m_window.isSwitchedOn(QStringLiteral("cmdOK"));
}

void OrderDetail::Grid_DblClick()
{
    ListModel& grid = m_window.list();
    const int row = grid.currentRow();
    if (readOnly() || row < 0 || row >= grid.writtenRows())
        return;
    // Any text but "Done" becomes "Done", so a second double click takes the first one back.
    // Nothing is stored here.
    grid.setCell(row, statusColumn, Cell{grid.cell(row, statusColumn).text == doneMark ? openMark : doneMark});
    selectRow();
}

void OrderDetail::cmdOK_Click()
{
    if (readOnly())
        return;
    const ListModel& grid = m_window.list();
    const int lines = grid.writtenRows();
    int openLines = 0;
    for (int row = 0; row < lines; ++row)
        openLines += grid.cell(row, statusColumn).text == openMark ? 1 : 0;

    // An order without lines comes this way too, since 0 equals 0, and is deleted after the same
    // question.
    if (openLines == lines) {
        if (m_prompter.ask(Question{Icon::Exclamation, QStringLiteral("Zorvane"), allOpenQuestionText(),
                Buttons::YesNo, 0})
            == Answer::No)
            return;
        m_data.dbDeleteOrder(m_window.record());
        close();
        return;
    }

    // Every price is read before anything is written, so that a cell that does not convert changes nothing.
    double total = 0;
    QList<int> openIds;
    QList<OrderLineRef> doneLines;
    try {
        // An open line gives only its ID; a done line gives its ID, its stock ID and its price.
        // Done lines at 2.50 and 1.20 beside an open one at 3.00 make a total of 3.70, two entries
        // in doneLines and one in openIds.
        for (int row = 0; row < lines; ++row) {
            const QString status = grid.cell(row, statusColumn).text;
            if (status == openMark) {
                openIds.append(checkedWholeNumber(grid.cell(row, idColumn).text));
            } else if (status == doneMark) {
                doneLines.append(OrderLineRef{checkedWholeNumber(grid.cell(row, idColumn).text),
                    checkedWholeNumber(grid.cell(row, stockColumn).text)});
                const QString priceText = grid.cell(row, priceColumn).text;
                bool ok = false;
                const double price = Regional::parseCurrency(priceText, &ok);
                if (!ok)
                    throw ConversionError(priceText);
                total += price;
            }
        }
    } catch (const std::exception& error) {
        // Nothing has been written at this point, so the employee finds the window and its marks
        // unchanged after the message.
        m_prompter.tell(modDataAccess::shownText(error), QStringLiteral("Zorvane"), Icon::Critical);
        return;
    }
    // A level that may not delete keeps the open lines, told once; the order is processed without them.
    if (!openIds.isEmpty()
        && !ObjectFactory::createSecurity(modGeneral::securityProgId(), ModGlobal::getServerName())
                ->allowAction(QStringLiteral("DeleteOrder"), ModGlobal::getLoggedInSecurityLevel())) {
        m_prompter.tell(modGeneral::actionDeniedText(), QStringLiteral("Zorvane"), Icon::Critical);
        openIds.clear();
    }
    // The done lines' stock, the order's total and the open lines' deletion go together, under this window's key:
    // after a failure the window stays with every line, and OK again takes nothing twice.
    const int order = m_window.record();
    if (!m_data.dbProcessOrder(order, m_openings.handOf(order), m_processing, doneLines, openIds, m_ordersChanged))
        return;

    // The payment is offered only after the order is stored. Its outcome does not matter for the
    // window: after No or a cancelled payment it closes all the same, and the order can be paid
    // later from the orders list.
    if (m_prompter.ask(Question{Icon::Question, QStringLiteral("Zorvane"), payOrderQuestionText(), Buttons::YesNo, 0})
        == Answer::Yes)
        payOrder(m_operations, QStringLiteral("PayOrder"), order, total);
    close();
}

void OrderDetail::cmdCancel_Click()
{
    // An order looked at from the other views was processed before: it must not count as open again.
    if (!readOnly()) {
        const int order = m_window.record();
        // Clearing the done flag is what gives the order back. Marks set in the grid are lost, as
        // only OK stores them.
        m_data.dbSetDoneFlagOnOrder(order, false, m_openings.handOf(order), m_ordersChanged);
    }
    close();
}

void OrderDetail::close()
{
    // Unloading goes through ListWindows so that its signal triggers closing(); the orders list
    // needs no separate call here.
    m_windows.unload(m_window.formName());
}

void OrderDetail::closing()
{
    // The orders window may not be loaded; the cast then yields null and there is nothing to
    // refresh. Otherwise readAgain also lifts the input lock that cmdEdit_Click set.
    if (OrdersWindow* orders = OrdersWindow::of(m_windows.find(OrdersWindow::formName())))
        orders->readAgain();
}

} // namespace cafe::admin
