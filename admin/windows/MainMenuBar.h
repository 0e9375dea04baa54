#pragma once

class QMainWindow;

namespace cafe::admin {

class MainMenus;
class ListWindows;
class ProgramDialogs;

// Builds the menu bar, the toolbars and the quick buttons' wiring of the main window from MainMenus' design.
// Entries the window already has (the file menu, the online-users button) are left as they are. A list
// toolbar shows while its list window is loaded.
void installMainMenus(QMainWindow& window, MainMenus& menus, ListWindows& lists, ProgramDialogs& dialogs);

} // namespace cafe::admin
