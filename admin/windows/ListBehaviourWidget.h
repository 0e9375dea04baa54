#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace cafe::admin {

class frmListWindow;
class ListBehaviour;
class ListWindows;

// One item of a list window's menu mnuEdit.
struct ListMenuItem {
    const char* name;
    QString caption;
    const char* shortcut;
    std::function<void(ListBehaviour&)> handler;
    // Items of a sub-menu name it and its caption.
    const char* submenu = nullptr;
    QString submenuCaption = {};
};

// A menu handler from a method of a list's own behaviour class.
template <class Window>
std::function<void(ListBehaviour&)> handlerOf(void (Window::*method)())
{
    return [method](ListBehaviour& b) { (static_cast<Window&>(b).*method)(); };
}

// How a list window's widget is put together beyond its menu.
struct ListWidgetParts {
    // cmdEdit, CmdDelete and cmdRefresh beside "&Schliessen" (the grids); the list views have only the latter.
    bool editButtons = true;
    // A button before "&Schliessen" (cmdOK), when named.
    const char* okButton = nullptr;
    QString okCaption = {};
    std::function<void(ListBehaviour&)> ok = {};
    // The items' sub-menus as the window's own menu bar, the one named by `popup` also as the list's pop-up menu;
    // otherwise every item goes into the pop-up menu mnuEdit.
    const char* popup = nullptr;
};

// What a list with its own behaviour adds to the common list window: its menu mnuEdit as the grid's pop-up menu, the buttons
// cmdEdit, CmdDelete, cmdRefresh and "&Schliessen", a double click that edits, a mouse release that ends the
// selection as one whole row, and its hint on activation.
void extendListWindow(frmListWindow& widget, ListWindows& windows, ListBehaviour& behaviour,
                      const QList<ListMenuItem>& menu, const ListWidgetParts& parts = {});

} // namespace cafe::admin
