#pragma once

class QDialog;

namespace cafe::admin {

class ClosedWindowsKept;
class ListWindow;
class ListWindows;

// A dialog that shows a list window lives as long as that window, and unloads it once the show that opened it
// has returned, so the next opening is a fresh window. Closed, it goes to `closed` where given (keys typed behind
// its close are sent on from its window), else with the list window.
void tieDialogToListWindow(QDialog& dialog, ListWindows& windows, ListWindow& window, ClosedWindowsKept* closed);

} // namespace cafe::admin
