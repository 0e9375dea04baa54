/*
 * Reserves room at a window's foot by enlarging its bottom contents margin, then resizes and moves
 * the window to make up for it. The constructor and `widen` record what they changed as
 * differences, and the destructor takes those off the current size and position, so resizing or
 * moving done in between is kept.
 */
#include "admin/windows/FootStrip.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace cafe::admin {

namespace {

bool fillsScreen(const QWidget& window)
{
    return window.isMaximized() || window.isFullScreen();
}

} // namespace

FootStrip::FootStrip(QWidget& window, int height)
    : m_window(&window), m_margins(window.contentsMargins()), m_height(height)
{
    const QSize before = window.size();
    // The window's own margin, not its layout's: every layout (a main window's too) lays out inside it.
    window.setContentsMargins(m_margins + QMargins(0, 0, 0, height));
    if (!fillsScreen(window)) {
        int below = height;
        int above = 0;
        if (const QScreen* screen = window.screen()) {
            const QRect area = screen->availableGeometry();
            const QRect frame = window.frameGeometry();
            below = std::max(0, area.bottom() - frame.bottom());
            above = std::max(0, frame.top() - area.top());
        }
        // All or nothing: with too little room in total, the size stays and only the margin yields
        // the strip. With height 40, 15 below and 100 above, the window grows by 40 and moves up
        // 25.
        if (below + above >= height) {
            grow(QSize(before.width(), before.height() + height));
            if (const int up = height - std::min(below, height); up > 0) {
                m_moved = QPoint(0, -up);
                window.move(window.pos() + m_moved);
            }
        }
    }
    if (QLayout* layout = window.layout())
        layout->activate();
    // Measured after the layout has run, as that may enlarge the window further.
    m_added = window.size() - before;
}

FootStrip::~FootStrip()
{
    if (!m_window)
        return;
    QWidget& window = *m_window;
    window.setContentsMargins(m_margins);
    // Before the resize, since the layout's minimum size still counts the strip until then.
    if (QLayout* layout = window.layout())
        layout->activate();
    if (m_added != QSize(0, 0) && !fillsScreen(window))
        window.resize(window.size() - m_added);
    // Only after shrinking: a lower maximum would itself cut the size, and `m_added` would then
    // come off twice.
    if (m_maximum)
        window.setMaximumSize(*m_maximum);
    if (!m_moved.isNull())
        window.move(window.pos() - m_moved);
}

void FootStrip::widen(int width)
{
    if (!m_window || width <= m_window->width() || fillsScreen(*m_window))
        return;
    const QSize before = m_window->size();
    grow(QSize(width, before.height()));
    if (QLayout* layout = m_window->layout())
        layout->activate();
    m_added += m_window->size() - before;
}

QRect FootStrip::rect() const
{
    if (!m_window)
        return {};
    // The window's original bottom margin stays free below the strip.
    return {0, m_window->height() - m_margins.bottom() - m_height, m_window->width(), m_height};
}

void FootStrip::grow(QSize size)
{
    // A window of a fixed size grows too, by as much.
    const QSize maximum = m_window->maximumSize();
    if (size.width() > maximum.width() || size.height() > maximum.height()) {
        // Kept from the first growth only, so a later `widen` doesn't overwrite it with the raised
        // limit.
        if (!m_maximum)
            m_maximum = maximum;
        m_window->setMaximumSize(maximum.expandedTo(size));
    }
    m_window->resize(size);
}

} // namespace cafe::admin
