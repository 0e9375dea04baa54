#pragma once

#include "admin/windows/ListBehaviourWidget.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QObject;

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class CounterMain;
class CounterOperations;
class ListWindow;
class StatusPanel;

using ListHandler = std::function<void(ListBehaviour&)>;
using MakeListBehaviour = std::function<ListBehaviour*(ListWindow&, Prompter&, StatusPanel&)>;

// A handler of a list window's own kind of behaviour.
template <class Window>
ListHandler handlerOf(void (Window::*method)())
{
    return [method](ListBehaviour& b) { (static_cast<Window&>(b).*method)(); };
}

// A list window's behaviour as the program brings it in: made with each loaded window, its widget extended.
struct ListSetup {
    QString formName;
    MakeListBehaviour make;
    QList<ListMenuItem> menu;
    // The toolbar's methods by the names the main menus call.
    QList<QPair<const char*, ListHandler>> methods;
    ListWindowStyle style = {};
};

// The toolbar methods every editable list has: edit, delete and refresh.
QList<QPair<const char*, ListHandler>> editingMethods();

// A grid list (the stock, the payment forms): the menu's select all, new, edit and delete with their captions,
// the toolbar's mnuAddNew_Click beside edit, delete and refresh, hidden buttons, the grid named Grid and Esc
// closing the window.
ListSetup gridListSetup(const QString& formName, MakeListBehaviour make, const QString& selectAllCaption,
                        const QString& addNewCaption);

void installList(const ListSetup& setup, CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                 QObject* owner);

} // namespace cafe::admin
