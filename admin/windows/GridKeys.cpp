/*
 * Turns Return, Enter and, where asked, Space on an item view into a call of the given action, by
 * an event filter on the view. A key comes through twice: as a shortcut override, which is
 * claimed, then as the key press that runs the action.
 */
#include "admin/windows/GridKeys.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>

namespace cafe::admin {

namespace {

class GridKeys final : public QObject {
public:
    GridKeys(QAbstractItemView& grid, std::function<void()> act, bool alsoSpace)
        : QObject(&grid), m_grid(&grid), m_act(std::move(act)), m_alsoSpace(alsoSpace)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_grid || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!acts(*key))
            return false;
        // Claimed before any shortcut or default button can take it.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return false;
        }
        // The key is swallowed even where nothing runs (a repeat, no current row), so that the
        // view doesn't act on it.
        if (!key->isAutoRepeat() && m_grid->currentIndex().isValid() && m_act)
            m_act();
        return true;
    }

private:
    bool acts(const QKeyEvent& key) const
    {
        // The keypad's Enter carries KeypadModifier, so that one is let through; Ctrl+Return stays
        // the view's.
        if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || (m_alsoSpace && key.key() == Qt::Key_Space);
    }

    QAbstractItemView* m_grid;
    std::function<void()> m_act;
    bool m_alsoSpace;
};

} // namespace

void doubleClickByKeys(QAbstractItemView& grid, std::function<void()> act, bool alsoSpace)
{
    // The grid owns the filter as its parent.
    grid.installEventFilter(new GridKeys(grid, std::move(act), alsoSpace));
}

} // namespace cafe::admin
