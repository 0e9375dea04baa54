/*
 * Decides what a list action may act on before it runs: it reads an ID out of cell text, narrows a
 * selection to one row, and asks before a delete or a log-out. A refused selection is told through
 * the Prompter here, so a caller that gets nullopt from singleSelectedRow just stops without a
 * message of its own. Nothing is kept between calls.
 */
#include "admin/core/GridSelection.h"

#include "admin/core/ListModel.h"
#include "common/Prompter.h"

namespace cafe::admin {

// Tells nothing itself; the caller decides how to answer nullopt. Blanks around the number are
// dropped, so " 42 " gives 42, while "", "4.5" and "3000000000" (beyond int) give nullopt.
std::optional<int> plainWholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString noEntrySelectedText()
{
    return QStringLiteral("Bitte wählen Sie einen Eintrag aus der Liste.");
}

QString severalEntriesSelectedText()
{
    return QStringLiteral("Die Aktion kann nicht an mehreren Objekten gleichzeitig ausgeführt werden.");
}

QString ownEmployeeRowText()
{
    return QStringLiteral("Sie können sich nicht selbst aus der Mitarbeiterliste löschen.");
}

void tellNoEntrySelected(Prompter& prompter)
{
    prompter.tell(noEntrySelectedText(), QStringLiteral("Zorvane"), Icon::Exclamation);
}

QString deleteQuestionText()
{
    return QStringLiteral("Warnung: Diese Operation kann nicht rückgängig gemacht werden.\r\n"
                          "Sind Sie sicher dass Sie die ausgewählten Objekte löschen wollen?");
}

bool confirmDelete(Prompter& prompter)
{
    return prompter.ask(Question{Icon::Exclamation, QStringLiteral("Zorvane"), deleteQuestionText(), Buttons::YesNo, 0})
        != Answer::No;
}

QString logoutQuestionText()
{
    return QStringLiteral("Warnung: Diese Operation kann nicht rückgängig gemacht werden.\r\n"
                          "Sind Sie sicher dass Sie die ausgewählten User ausloggen wollen?");
}

bool confirmLogout(Prompter& prompter)
{
    return prompter.ask(Question{Icon::Exclamation, QStringLiteral("Zorvane"), logoutQuestionText(), Buttons::YesNo, 0})
        != Answer::No;
}

std::optional<int> singleSelectedRow(const ListModel& grid, Prompter& prompter, const QString& noneText)
{
    const int row = grid.currentRow();
    // Tested before the missing row, so that a range gets its own text: current row 2 with end row
    // 5 is refused as several. The end may lie above or below the current row, hence the test for
    // inequality.
    if (row >= 0 && grid.selectionEndRow() != row) {
        prompter.tell(severalEntriesSelectedText(), QStringLiteral("Zorvane"), Icon::Exclamation);
        return std::nullopt;
    }
    // A current row past the written ones counts as no selection; in an empty list that holds for
    // row 0 too.
    if (row < 0 || row >= grid.writtenRows()) {
        prompter.tell(noneText, QStringLiteral("Zorvane"), Icon::Exclamation);
        return std::nullopt;
    }
    return row;
}

} // namespace cafe::admin
