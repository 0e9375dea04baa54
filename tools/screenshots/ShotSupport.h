#pragma once

#include "common/Clock.h"
#include "ui/WidgetPrompter.h"

#include <QSize>

class QObject;
class QPixmap;
class QWidget;

namespace cafe::admin {
class CounterMain;
class StatusPanel;
}

namespace cafe::screenshots {

class DemoCafe;

// The prompter and the clock of every window the tool makes; they live until the application ends.
WidgetPrompter& shotPrompter();
SystemClock& shotClock();
// A status bar that only keeps its texts, for dialogs shown without the main window.
admin::StatusPanel& shotPanel();

// The counter's settings and globals as after a login of level 0 as Max.Muster of "Cafe Central" on the demo cafe.
void logInToCounter(const DemoCafe& demo);

// The counter, logged in on the demo cafe and started, its main window at the size given. Hand it to still() (or
// to another owner) so that it goes while the application still runs.
admin::CounterMain& startCounter(const DemoCafe& demo, QSize size);

// A label showing the picture; it takes `owner` (when given) as its child, so that goes with the shot's window.
QWidget* pictureLabel(const QPixmap& picture, QObject* owner = nullptr);

// What the window shows once pending events (layouts, texts set since) are handled, as pictureLabel(); the window
// is hidden.
QWidget* still(QWidget& window, QObject* owner = nullptr);

} // namespace cafe::screenshots
