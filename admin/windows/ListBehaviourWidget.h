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

// A button of a list window; a button without handler closes the window, a cancel button answers Esc too.
struct ListButton {
    const char* name;
    QString caption;
    std::function<void(ListBehaviour&)> handler = {};
    bool cancel = false;
};

// What a list with its own behaviour adds to the common list window: its menu mnuEdit as the grid's pop-up menu, the buttons
// cmdEdit, CmdDelete, cmdRefresh and "&Schliessen", a double click that edits, a mouse release that ends the
// selection as one whole row, and its hint on activation. A window with buttons of its own gets those instead.
void extendListWindow(frmListWindow& widget, ListWindows& windows, ListBehaviour& behaviour,
                      const QList<ListMenuItem>& menu, const QList<ListButton>& ownButtons = {});

} // namespace cafe::admin
