/*
 * Fits windows into an area by rectangle arithmetic: a child window once per call, a top-level
 * window in two steps. fit() stores the wanted place and applies it at once; the event filter
 * applies it one more time, when a frame shows in the geometry or the window is activated.
 */
#include "admin/windows/WorkArea.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <algorithm>

namespace cafe::admin {

QRect insideWorkArea(const QRect& frame, const QSize& area)
{
    if (area.isEmpty())
        return frame;
    const QSize size = frame.size().boundedTo(area);
    // The size is cut to the area first, so the upper bound is never below 0, as std::clamp needs.
    // In an area 800 wide, a frame 300 wide at x 700 moves to 500.
    const int x = std::clamp(frame.x(), 0, area.width() - size.width());
    const int y = std::clamp(frame.y(), 0, area.height() - size.height());
    return {QPoint(x, y), size};
}

void keepInsideWorkArea(QMdiSubWindow& window)
{
    if (QMdiArea* area = window.mdiArea())
        window.setGeometry(insideWorkArea(window.geometry(), area->viewport()->size()));
}

WorkAreaFit::WorkAreaFit(QWidget& window) : QObject(&window), m_window(window)
{
    m_window.installEventFilter(this);
}

void WorkAreaFit::fit(QPoint offset, int width)
{
    m_offset = offset;
    m_width = width;
    m_frameAwaited = true;
    apply();
}

bool WorkAreaFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window || !m_frameAwaited)
        return false;
    const QEvent::Type type = event->type();
    const bool framed = m_window.frameGeometry() != m_window.geometry();
    if (((type == QEvent::Move || type == QEvent::Resize) && framed) || type == QEvent::WindowActivate) {
        // Cleared first, because the move and resize in apply() send events back through this
        // filter.
        m_frameAwaited = false;
        apply();
    }
    return false;
}

void WorkAreaFit::apply()
{
    const QScreen* screen = m_window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = m_window.frameGeometry();
    const QRect client = m_window.geometry();
    // Zero while no frame is known; resize() takes the size without the frame, so this is
    // subtracted below.
    const QSize frameAdds = frame.size() - client.size();
    const QPoint corner = area.topLeft() + m_offset;
    // QRect::right() is left + width - 1, hence the + 1.
    const int width = std::min(m_width > 0 ? m_width : frame.width(), area.right() + 1 - corner.x());
    const int height = area.bottom() + 1 - corner.y();
    m_window.move(corner);
    if (width > frameAdds.width() && height > frameAdds.height())
        m_window.resize(width - frameAdds.width(), height - frameAdds.height());
}

} // namespace cafe::admin
