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
class ListBehaviour;
class ListWindow;
class StatusPanel;

using ListHandler = std::function<void(ListBehaviour&)>;

// A handler of a list's own behaviour class.
template <class Window>
ListHandler of(void (Window::*method)())
{
    return [method](ListBehaviour& b) { (static_cast<Window&>(b).*method)(); };
}

// A list window's behaviour in the running counter: made with each loaded window, its menu on the widget,
// and its toolbar methods by the names the main menus call.
struct ListSetup {
    QString formName;
    std::function<ListBehaviour*(ListWindow&, Prompter&, StatusPanel&)> make;
    QList<ListMenuItem> menu;
    QList<QPair<const char*, ListHandler>> methods;
    ListWidgetOptions options = {};
};

// The toolbar methods that most lists share.
const QList<QPair<const char*, ListHandler>>& editingMethods();

void installList(const ListSetup& setup, CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                 QObject* owner);

} // namespace cafe::admin
