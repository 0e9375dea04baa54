/*
 * Gathers change notices into one later pass over the open lists. changed() only arms a zero
 * timer; follow() then runs from the event loop and tells the lists found by form name, leaving
 * out the one in the active sub-window.
 */
#include "admin/windows/AccountListsFollow.h"

#include "admin/core/ListBehaviour.h"
#include "admin/core/ListWindow.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace cafe::admin {

AccountListsFollow::AccountListsFollow(CounterMain& counter, QObject* parent) : QObject(parent), m_counter(counter) {}

void AccountListsFollow::changed()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, so a change told while follow() runs arms a new one.
        m_pending = false;
        follow();
    });
}

void AccountListsFollow::follow()
{
    const auto* area = m_counter.window().findChild<QMdiArea*>();
    const QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
    // By name: a list read again may close, and a window of another name with it.
    for (const QString& formName : m_counter.windows().formNames()) {
        ListWindow* window = m_counter.windows().find(formName);
        const auto* widget = m_counter.window().findChild<frmListWindow*>(formName);
        // With no active sub-window nothing is left out but names without a window.
        if (!window || (active && widget && active->widget() == widget))
            continue;
        ListBehaviour::followAccountChange(window);
    }
}

} // namespace cafe::admin
