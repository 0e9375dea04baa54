#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>

namespace cafe::test {

// Runs `act` with the window `find` gives as soon as it gives one. A command may let the event loop turn before
// its window comes up (a list read on the worker), so a zero timer alone can fire too early. The watch gives up
// after `ms` without such a window.
inline void whenUp(std::function<QWidget*()> find, std::function<void(QWidget*)> act, int ms = 10000)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(1);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(timer, &QTimer::timeout, [timer, since, find = std::move(find), act = std::move(act), ms] {
        QWidget* window = find();
        if (!window && since->elapsed() < ms)
            return;
        timer->stop();
        timer->deleteLater();
        if (window)
            act(window);
    });
    timer->start();
}

// The same for the modal window of type Dialog.
template <class Dialog = QWidget>
void whenModal(std::function<void(Dialog*)> act, int ms = 10000)
{
    whenUp([] { return qobject_cast<Dialog*>(QApplication::activeModalWidget()); },
        [act = std::move(act)](QWidget* w) { act(static_cast<Dialog*>(w)); }, ms);
}

} // namespace cafe::test
