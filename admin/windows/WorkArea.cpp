#include "admin/windows/WorkArea.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace cafe::admin {

QRect insideWorkArea(const QRect& frame, const QSize& area)
{
    if (area.isEmpty())
        return frame;
    const QSize size = frame.size().boundedTo(area);
    const int x = std::clamp(frame.x(), 0, area.width() - size.width());
    const int y = std::clamp(frame.y(), 0, area.height() - size.height());
    return {QPoint(x, y), size};
}

void keepInsideWorkArea(QMdiSubWindow& window)
{
    if (QMdiArea* area = window.mdiArea())
        window.setGeometry(insideWorkArea(window.geometry(), area->viewport()->size()));
}

} // namespace cafe::admin
