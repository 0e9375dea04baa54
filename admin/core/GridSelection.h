#pragma once

#include <QString>

#include <optional>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class ListModel;

// A whole number as the record carries it, digits only (no regional rounding); nullopt when it is not one.
std::optional<int> plainWholeNumber(const QString& text);

// The list windows' answer to a selection that an action cannot take.
QString noEntrySelectedText();      // "Bitte wählen Sie einen Eintrag aus der Liste."
QString severalEntriesSelectedText(); // "Die Aktion kann nicht an mehreren Objekten gleichzeitig ..."
// The employees' delete answers the logged-in employee's own row with it (critical icon).
QString ownEmployeeRowText();

// The one row an action for one record acts on: the current model row when the selection is that row alone.
// Otherwise it tells why not (no current row, several rows) with the exclamation icon and gives nullopt.
// `noneText` is what it tells when no row is selected.
std::optional<int> singleSelectedRow(const ListModel& grid, Prompter& prompter,
                                     const QString& noneText = noEntrySelectedText());

// Tells that no entry is selected, as for an action on a row that cannot be read.
void tellNoEntrySelected(Prompter& prompter);

// The list windows' question before a delete, with Yes and No; any answer but No goes on.
QString deleteQuestionText();
bool confirmDelete(Prompter& prompter);
// The lists' question before logging out the selected rows, with Yes and No; any answer but No goes on.
QString logoutQuestionText();
bool confirmLogout(Prompter& prompter);

} // namespace cafe::admin
