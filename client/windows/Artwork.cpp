/*
 * Paints the logo and the banner strip into pixmaps of the size the caller asks for. bannerAcross
 * ties a banner to a label: an event filter owned by the label repaints the strip at the label's
 * current width on each resize, while the height stays as given.
 */
#include "client/windows/Artwork.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace cafe::client {

QPixmap logoPicture(int width, int height)
{
    QPixmap pixmap(width, height);
    // A new pixmap's contents are undefined; clearing it keeps the corners outside the rounded
    // shape transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    fill.setColorAt(1, QColor(0x0b, 0x2a, 0x4a));
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, width, height), 18, 18);
    p.setPen(QColor(0xff, 0xc8, 0x3d));
    QFont font(QStringLiteral("Arial Black"));
    // Whole pixels: at the default height of 110 the name is 44 high and the smaller line below it
    // 110 / 7 = 15.
    font.setPixelSize(height * 2 / 5);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(0, 0, width, height * 0.72), Qt::AlignCenter, QStringLiteral("Zorvane"));
    QFont small = font;
    small.setPixelSize(height / 7);
    small.setBold(false);
    p.setFont(small);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, height * 0.62, width, height * 0.3), Qt::AlignCenter, QStringLiteral("Internet Café"));
    return pixmap;
}

QPixmap bannerPicture(int width, int height)
{
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    QLinearGradient fill(0, 0, width, 0);
    fill.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    fill.setColorAt(1, QColor(0x4a, 0x90, 0xd9));
    p.fillRect(pixmap.rect(), fill);
    if (height < 20)
        return pixmap; // a plain band
    p.setPen(QColor(0xff, 0xc8, 0x3d));
    QFont font(QStringLiteral("Arial Black"));
    font.setPixelSize(height * 11 / 20);
    font.setBold(true);
    p.setFont(font);
    p.drawText(pixmap.rect().adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Zorvane"));
    return pixmap;
}

namespace {

class BannerFill final : public QObject {
public:
    // With the label as parent the filter is deleted together with it.
    BannerFill(QLabel* label, int height) : QObject(label), m_label(label), m_height(height) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Resize)
            draw();
        return QObject::eventFilter(watched, event);
    }
    // A label not laid out yet may be 0 wide, and a null pixmap cannot be painted on.
    void draw() { m_label->setPixmap(bannerPicture(std::max(1, m_label->width()), m_height)); }

private:
    QLabel* m_label;
    int m_height;
};

} // namespace

void bannerAcross(QLabel* label, int height)
{
    // The label's width is the layout's to give; the picture follows it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label->setFixedHeight(height);
    auto* fill = new BannerFill(label, height);
    label->installEventFilter(fill);
    // Gives the label a picture before its first resize event.
    fill->draw();
}

} // namespace cafe::client
