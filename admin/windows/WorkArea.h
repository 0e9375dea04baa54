#pragma once

#include <QRect>

class QMdiSubWindow;

namespace cafe::admin {

// A child window's frame moved, and shrunk where it must be, so that it lies inside a work area of that size.
QRect insideWorkArea(const QRect& frame, const QSize& area);
// Places a child window inside its work area's visible part.
void keepInsideWorkArea(QMdiSubWindow& window);

} // namespace cafe::admin
