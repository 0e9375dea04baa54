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

// How a list window shows its buttons: the grid windows keep cmdEdit, CmdDelete and cmdRefresh hidden (the
// toolbar, menu and grid press them), name their grid and close on Esc.
struct ListWindowStyle {
    bool hiddenButtons = false;
    bool escapeCloses = false;
    QString gridName = {};
    // The sub-menu of mnuEdit that is the grid's pop-up menu (the employees' "&Ansicht"); null: mnuEdit itself.
    const char* popupMenu = nullptr;
};

// What a list with its own behaviour adds to the common list window: its menu mnuEdit as the grid's pop-up menu, the buttons
// cmdEdit, CmdDelete, cmdRefresh and "&Schliessen", a double click that edits, a mouse release that ends the
// selection as one whole row, and its hint on activation.
void extendListWindow(frmListWindow& widget, ListWindows& windows, ListBehaviour& behaviour,
                      const QList<ListMenuItem>& menu, const ListWindowStyle& style = {});

} // namespace cafe::admin
