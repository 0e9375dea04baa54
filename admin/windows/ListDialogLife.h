#pragma once

class QDialog;

namespace cafe::admin {

class ListWindow;
class ListWindows;

// A dialog that shows a list window lives as long as that window, and unloads it once the show that opened it
// has returned, so the next opening is a fresh window.
void tieDialogToListWindow(QDialog& dialog, ListWindows& windows, ListWindow& window);

} // namespace cafe::admin
