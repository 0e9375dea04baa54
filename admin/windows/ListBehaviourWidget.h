#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QMdiSubWindow;
class QMenu;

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

// A button of a list window's own; one without handler closes the window, a cancel button answers Esc too.
struct ListButton {
    const char* name;
    QString caption;
    std::function<void(ListBehaviour&)> handler = {};
    bool cancel = false;
};

// How a list window shows its buttons: the grid windows keep cmdEdit, CmdDelete and cmdRefresh hidden (the
// toolbar, menu and grid press them) and name their grid. Esc closes every list as "&Schliessen" does.
struct ListWindowStyle {
    bool hiddenButtons = false;
    QString gridName = {};
    // A window with buttons of its own has those in place of cmdEdit, CmdDelete, cmdRefresh and "&Schliessen".
    QList<ListButton> ownButtons = {};
    // cmdEdit, CmdDelete and cmdRefresh made at all; the list views have only "&Schliessen".
    bool editButtons = true;
    QString deleteCaption = QStringLiteral("&Delete");
    // A button before "&Schliessen" (cmdOK), when named.
    const char* okButton = nullptr;
    QString okCaption = {};
    std::function<void(ListBehaviour&)> ok = {};
    // The items' sub-menus as the window's menus side by side, the one named here also as the list's pop-up
    // menu; otherwise every item goes into the one menu mnuEdit, which is the pop-up menu.
    const char* popup = nullptr;
    // The window places itself at the top left corner of the main window's work area when it first shows.
    bool topLeft = false;
    // Space does what a double click does, as Return does everywhere: for a grid whose rows are marked.
    bool spaceDoubleClicks = false;
};

// What a list with its own behaviour adds to the common list window: its menus (in the main window's menu bar while
// it is active, where its commands ask for that) with one as the grid's pop-up menu, the buttons
// cmdEdit, CmdDelete, cmdRefresh and "&Schliessen", a double click (and Return) that edits, a mouse release that ends the
// selection as one whole row, and its hint on activation.
void extendListWindow(frmListWindow& widget, ListWindows& windows, ListBehaviour& behaviour,
                      const QList<ListMenuItem>& menu, const ListWindowStyle& style = {});

// For a window of the work area with menus of its own (the search): while `sub` is the work area's active window,
// `menus` stand in the main window's menu bar in place of its own and the window's keys go before the main window's.
void menusInMainBarWhileActive(QMdiSubWindow& sub, const QList<QPointer<QMenu>>& menus);

} // namespace cafe::admin
