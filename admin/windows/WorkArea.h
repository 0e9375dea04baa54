#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QMdiSubWindow;
class QWidget;

namespace cafe::admin {

// A child window's frame moved, and shrunk where it must be, so that it lies inside a work area of that size.
QRect insideWorkArea(const QRect& frame, const QSize& area);
// Places a child window inside its work area's visible part.
void keepInsideWorkArea(QMdiSubWindow& window);

// Keeps a top-level window inside its screen's work area, its frame included. A window manager frames the window
// only once it is shown, so the fit is made again when the frame is known (or the window is active without one).
class WorkAreaFit final : public QObject {
public:
    explicit WorkAreaFit(QWidget& window);
    // The frame's corner `offset` from the work area's, `width` wide at most and as high as the area's room.
    void fit(QPoint offset, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QWidget& m_window;
    QPoint m_offset;
    int m_width = 0;
    bool m_frameAwaited = false;
};

} // namespace cafe::admin
