#pragma once

#include "common/Clock.h"
#include "ui/WidgetPrompter.h"

#include <functional>

class QDialog;
class QObject;
class QPixmap;
class QWidget;

namespace cafe::admin {
class CounterMain;
class StatusPanel;
class modDataAccess;
class modOperations;
}

namespace cafe::screenshots {

class DemoCafe;

// The prompter and the clock of every window the tool makes; they live until the application ends.
WidgetPrompter& shotPrompter();
SystemClock& shotClock();
// The data access of those windows, telling its failures on shotPrompter().
admin::modDataAccess& shotData();
// A status bar that only keeps its texts, for dialogs shown without the main window.
admin::StatusPanel& shotPanel();

// Locators of a cafe on PostgreSQL with the password in them, as staff type them; a window shows them masked.
QString postgresKeyValueLocator();
QString postgresUrlLocator();

// The counter's settings and globals as after a login of level 0 as Max.Muster of "Cafe Central" on the demo cafe.
void logInToCounter(const DemoCafe& demo);

// The counter as the program starts it after a login (its windows, operations and dialogs), its main window at
// the size it opens with. Hand it to still() (or to another owner) so that it goes while the application still
// runs. startCounter logs in on the demo cafe first; startLoggedInCounter takes the login as it stands.
admin::CounterMain& startCounter(const DemoCafe& demo);
admin::CounterMain& startLoggedInCounter();
// The operations of a counter started by the two above.
admin::modOperations& operationsOf(admin::CounterMain& counter);
// Polls the orders once, as the counter's timer does, so that the main window counts the open ones.
void pollOrders(admin::CounterMain& counter);

// The modal window that `command` opens, as the counter shows it, photographed the moment it is up (after
// `prepare`) and closed; the counter goes with the picture.
QWidget* modalStill(admin::CounterMain& counter, const std::function<void()>& command,
    const std::function<void(QDialog&)>& prepare = {});

// A label showing the picture; it takes `owner` (when given) as its child, so that goes with the shot's window.
QWidget* pictureLabel(const QPixmap& picture, QObject* owner = nullptr);

// What the window shows once pending events (layouts, texts set since) are handled, as pictureLabel(); the window
// is hidden. `prepare` runs once the window is active: what its activation writes would overwrite it before.
QWidget* still(QWidget& window, QObject* owner = nullptr, const std::function<void()>& prepare = {});

} // namespace cafe::screenshots
