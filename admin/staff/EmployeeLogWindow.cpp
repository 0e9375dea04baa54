/*
 * Adds up the hours of the selected rows in a work-time log and deletes the log after a
 * confirmation. cmdSum_Click() gathers the hour cells as text, sumText() turns them into a
 * finished message or into nothing, and the handler tells whichever applies. Deletion goes through
 * modOperations, which is held by reference and therefore has to outlive the window.
 */
#include "admin/staff/EmployeeLogWindow.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/modOperations.h"
#include "common/Prompter.h"
#include "common/Regional.h"

#include <cmath>

namespace cafe::admin {

namespace {
// Counted from zero, so this is the fifth column; it has to follow the list's column layout.
constexpr int hoursColumn = 4;
} // namespace

EmployeeLogWindow::EmployeeLogWindow(
    ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations)
    : ListBehaviour(window, prompter, status, ListCommands{hintText(), {}, {}, {}, {}, {}}), m_operations(operations)
{
}

QString EmployeeLogWindow::hintText()
{
    return QStringLiteral("Sie sehen nun das Log Ihrer Mitarbeiter. Sie können die Stundenanzahl der "
                          "Programmbenutztung summieren.");
}

std::optional<QString> EmployeeLogWindow::sumText(const QStringList& hours)
{
    // The cells carry two places: summed as whole hundredths, so no binary remainder shows in the sum.
    qint64 hundredths = 0;
    int entries = 0;
    int unavailable = 0;
    for (const QString& cell : hours) {
        // Tested before parsing, because one cell that fails to parse discards the whole result.
        // These rows add nothing to the sum and are counted apart from the entries.
        if (cell == QLatin1String("N/A")) {
            ++unavailable;
            continue;
        }
        bool ok = false;
        const double value = Regional::parseNumber(cell, &ok);
        // An infinite or NaN value has no meaningful whole number for llround below.
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        // Cells parsed as 1.25 and 0.50 add 125 + 50 = 175, which the message shows as 175 / 100.0
        // = 1.75.
        hundredths += std::llround(value * 100.0);
        ++entries;
    }
    return QStringLiteral("Ergebnis:                      \r\n\r\nStunden:\t\t\t")
        + Regional::numberText(double(hundredths) / 100.0) + QStringLiteral("\r\nEinträge:\t\t\t")
        + QString::number(entries) + QStringLiteral("\r\nNicht verfügbar:\t\t") + QString::number(unavailable);
}

void EmployeeLogWindow::cmdSum_Click()
{
    // Every selected row from the lower to the higher, whichever way the selection was made.
    QStringList hours;
    for (int row : m_window.list().selectedRows())
        hours << m_window.list().cell(row, hoursColumn).text;
    const std::optional<QString> text = sumText(hours);
    if (!text) {
        tellNoEntrySelected(m_prompter);
        return;
    }
    m_prompter.tell(*text, QStringLiteral("Zorvane"), Icon::Information);
}

void EmployeeLogWindow::CmdDelete_Click()
{
    if (!confirmDelete(m_prompter))
        return;
    m_operations.deleteEmployeeLog();
}

} // namespace cafe::admin
