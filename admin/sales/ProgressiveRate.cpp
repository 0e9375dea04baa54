/*
 * Edits the steps of a price scale, each a pair of minutes and amount, and stores them as one
 * list. The constructor copies titles and rows out of the grid; from then on the button handlers
 * change m_rows and call showRows, which rebuilds the grid from it. After that the grid supplies
 * only its column layout and the current row. Nothing is sent to the data access object before
 * CmdSave_Click.
 */
#include "admin/sales/ProgressiveRate.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"

#include <stdexcept>

namespace cafe::admin {

namespace {

const QString timeBox = QStringLiteral("txtTime");
const QString moneyBox = QStringLiteral("txtMoney");
// A step reaches at most a month of minutes; a longer one is a slip of the keyboard.
constexpr int stepMinutesMaximum = 31 * 24 * 60;

// A cell's number; an empty cell counts as 0.
double cellNumber(const QString& text)
{
    // Rows blanked by cmdClear_Click reach this on saving and must count as 0 instead of raising
    // an error.
    if (text.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const double value = Regional::parseNumber(text, &ok);
    if (!ok)
        throw std::runtime_error("not a number");
    return value;
}

} // namespace

ProgressiveRate::ProgressiveRate(Services services, ListWindow& window, QObject* parent)
    : DialogPresenter(QStringLiteral("frmProgressiveRate"), QStringLiteral("Progressiver Stundensatz (Flat Accounts)"),
          services, parent),
      m_window(window)
{
    setField(timeBox, QString());
    setField(moneyBox, QString());
    const ListModel& grid = window.list();
    for (const ListColumn& column : grid.columns())
        m_titles << column.title;
    while (m_titles.size() < 2)
        m_titles << QString();
    for (int row = 0; row < grid.writtenRows(); ++row)
        m_rows << QStringList{grid.cell(row, 0).text, grid.cell(row, 1).text};
}

QString ProgressiveRate::hintText()
{
    return QStringLiteral("Sie bearbeiten jetzt den progressiven Stundensatz (flat rate accounts) Ihres Cafes. "
                          "Wählen Sie die Staffelung der Preise.");
}

QString ProgressiveRate::saveFailedText()
{
    return QStringLiteral("Ein unbekannter Fehler ist während dem Datenbankzugriff aufgetreten.");
}

void ProgressiveRate::showRows(int currentRow)
{
    ListModel& grid = m_window.list();
    QList<ListColumn> columns = grid.columns();
    for (int c = 0; c < columns.size() && c < m_titles.size(); ++c)
        columns[c].title = m_titles.at(c);
    // The grid's source captures this copy, so a later change to m_rows stays invisible until
    // showRows runs again, and the source cannot ask for a row that m_rows has lost.
    const QList<QStringList> rows = m_rows;
    grid.clear(columns);
    grid.setSource([rows](int row, int column) { return Cell{rows.at(row).value(column)}; });
    grid.setWrittenRows(int(rows.size()));
    // Keeps the current row inside the list: deleting row 2 of three leaves two rows, so 2 becomes
    // 1. An empty list gives -1.
    grid.setCurrentRow(currentRow < int(rows.size()) ? currentRow : int(rows.size()) - 1);
}

void ProgressiveRate::cmdAddToList_Click()
{
    const QString minutes = text(timeBox);
    const QString money = text(moneyBox);
    if (minutes.isEmpty() || money.isEmpty()) {
        setFocusTo(timeBox);
        return;
    }
    int wholeMinutes = 0;
    double amount = 0;
    // Accepts 1 to 44640 minutes (31 * 24 * 60). If the minutes or the amount are refused, m_rows
    // is unchanged and both boxes keep their text.
    if (!attempt(Icon::Exclamation,
            [&] { wholeMinutes = typedQuantity(timeBox, QStringLiteral("Zeit [Minuten]"), 1, stepMinutesMaximum); }))
        return;
    if (!attempt(Icon::Exclamation, [&] { amount = amountOf(QStringLiteral("Betrag"), money); })) {
        setFocusTo(moneyBox);
        return;
    }
    // Rows hold formatted text, not numbers, so CmdSave_Click has to parse them again.
    m_rows << QStringList{Regional::integerText(wholeMinutes), Regional::currencyText(amount)};
    showRows(int(m_rows.size()) - 1);
    setField(timeBox, QString());
    setField(moneyBox, QString());
    // The next step is typed from its minutes on, as after a refused add.
    setFocusTo(timeBox);
}

void ProgressiveRate::cmdEdit_Click()
{
    const int row = m_window.list().currentRow();
    if (row < 0 || row >= m_rows.size()) {
        setField(timeBox, m_titles.value(0));
        setField(moneyBox, m_titles.value(1));
        return;
    }
    // The step leaves m_rows here and comes back only through cmdAddToList_Click, which appends it
    // at the end. Saving before that stores the scale without it.
    const QStringList taken = m_rows.takeAt(row);
    setField(timeBox, taken.value(0));
    setField(moneyBox, taken.value(1));
    showRows(row);
    // The step taken back is changed in its boxes.
    setFocusTo(timeBox);
}

void ProgressiveRate::CmdDelete_Click()
{
    const int row = m_window.list().currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.removeAt(row);
    showRows(row);
}

void ProgressiveRate::cmdClear_Click()
{
    // The rows are blanked but stay in the list, so their number does not change; CmdSave_Click
    // skips them.
    for (QStringList& row : m_rows)
        row = QStringList{QString(), QString()};
    m_titles = QStringList{QStringLiteral("Zeit [Min.]"), QStringLiteral("Betrag")};
    showRows(m_window.list().currentRow());
}

void ProgressiveRate::CmdSave_Click()
{
    const bool saved = attempt(Icon::Critical, [&] {
        // Complete rows only, whatever number of incomplete rows stands beside them.
        QStringList entries;
        for (const QStringList& row : std::as_const(m_rows)) {
            // A cell that is not a number throws here, before the storing call, so no part of the
            // scale is stored.
            const double minutes = cellNumber(row.value(0));
            const QString typedMoney = row.value(1);
            const double money = typedMoney.trimmed().isEmpty()
                ? 0
                : amountOf(QStringLiteral("Betrag"), typedMoney);
            // A row with 60 minutes and an amount of 5 is stored; with 60 minutes and a blank
            // amount, money is 0 and the row is left out.
            if (minutes != 0 && money != 0)
                entries << RecordString::join({Regional::numberText(minutes), Regional::numberText(money)});
        }
        // The entries are captured by reference, so they must live until the call has finished.
        BackgroundCall::run([&] {
            ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                ->createProgressiveRate(ModGlobal::getLoggedInSecurityLevel(), ModGlobal::getDataBasePath(), entries);
        });
    }, saveFailedText());
    if (saved)
        unload(true);
}

} // namespace cafe::admin
