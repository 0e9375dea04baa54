#pragma once

#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace cafe::admin {

// A strip of its own at a window's foot for as long as it lives, so that what stands in it covers none of the
// window's controls. The window's contents end above it: the window grows by the strip where the screen has room
// (moved up as far as the screen's foot asks), so that its controls keep their places; where the screen has no room
// (a maximized window, one as tall as the screen) the layout gives the room. Its end gives the room back; a size
// the user gave the window meanwhile stays as given.
class FootStrip {
public:
    FootStrip(QWidget& window, int height);
    ~FootStrip();
    FootStrip(const FootStrip&) = delete;
    FootStrip& operator=(const FootStrip&) = delete;

    // At least this wide, where the window can grow.
    void widen(int width);
    // In the window's coordinates.
    QRect rect() const;

private:
    void grow(QSize size);

    QPointer<QWidget> m_window;
    QMargins m_margins;
    int m_height;
    QSize m_added{0, 0};
    QPoint m_moved;
    std::optional<QSize> m_maximum;
};

} // namespace cafe::admin
