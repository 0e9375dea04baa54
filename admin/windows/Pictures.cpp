/*
 * Paints the small window pictures at run time and builds the two label arrangements that show
 * them. The icon painters start from a transparent square and place their shapes mostly as
 * fractions of the requested size, so the same code serves a list icon and a larger dialog
 * picture. The header strip is an opaque gradient instead. Nothing is cached or shared: each call
 * paints a new pixmap.
 */
#include "admin/windows/Pictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace cafe::admin {

namespace {

// A new QPixmap has undefined contents, so the fill has to come before any painting; without it
// leftover pixels would show around the antialiased shapes.
QPixmap blank(int w, int h)
{
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

} // namespace

QPixmap headerPicture(int width, int height)
{
    // No transparent fill is needed here, as the gradient covers the whole rectangle. It changes
    // only from left to right, so stretching the strip does not distort it.
    QPixmap p(width, height);
    QPainter painter(&p);
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, QColor(0x1f, 0x3a, 0x68));
    g.setColorAt(1, QColor(0x6d, 0x8f, 0xc7));
    painter.fillRect(p.rect(), g);
    return p;
}

QPixmap infoPicture(int size)
{
    QPixmap p = blank(size, size);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2b, 0x6c, 0xd4));
    painter.setPen(Qt::NoPen);
    // One pixel stays free on each side, so the smoothed edge is not cut off: at size 32 the
    // circle is 30 wide.
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    painter.setPen(Qt::white);
    QFont f = painter.font();
    f.setBold(true);
    // Truncated to whole pixels: size 32 gives 22.4 and so 22. A size of 1 would give 0, which Qt
    // does not accept as a pixel size.
    f.setPixelSize(int(size * 0.7));
    painter.setFont(f);
    painter.drawText(p.rect(), Qt::AlignCenter, QStringLiteral("i"));
    return p;
}

QLabel* topicLabel(QWidget* parent, int width)
{
    auto* topic = new QLabel(parent);
    topic->setObjectName(QStringLiteral("PicTopic"));
    topic->setPixmap(headerPicture(width, 8));
    // The strip spans the dialog however wide its contents make it.
    topic->setScaledContents(true);
    // Ignored keeps the pixmap's width out of the layout's calculation, so a wide picture cannot
    // force the dialog wider.
    topic->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    topic->setFixedHeight(8);
    return topic;
}

QHBoxLayout* infoHeader(QWidget* parent, QLabel** message)
{
    auto* info = new QLabel(parent);
    info->setObjectName(QStringLiteral("PicInfo"));
    info->setPixmap(infoPicture(32));
    auto* text = new QLabel(parent);
    text->setObjectName(QStringLiteral("lblMessage"));
    text->setWordWrap(true);
    if (message)
        *message = text;
    // The row is returned without a parent; the caller has to put it into a layout, which then
    // owns it. Stretch 1 gives the text the spare width.
    auto* row = new QHBoxLayout;
    row->addWidget(info, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return row;
}

QPixmap orderPicture(int size, bool newOrder)
{
    QPixmap p = blank(size, size);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor body = newOrder ? QColor(0xe0, 0x3c, 0x31) : QColor(0x9a, 0xa5, 0xb1);
    painter.setPen(QPen(body.darker(140), 1.5));
    painter.setBrush(body);
    // A shopping basket.
    QPainterPath basket;
    basket.moveTo(size * 0.12, size * 0.38);
    basket.lineTo(size * 0.88, size * 0.38);
    basket.lineTo(size * 0.76, size * 0.86);
    basket.lineTo(size * 0.24, size * 0.86);
    basket.closeSubpath();
    painter.drawPath(basket);
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 draws the upper half of the
    // ellipse. Its ends lie at 0.1 + 0.25 = 0.35 of the size, just above the basket's rim at 0.38.
    painter.drawArc(QRectF(size * 0.3, size * 0.1, size * 0.4, size * 0.5), 0, 180 * 16);
    if (newOrder) {
        painter.setPen(Qt::white);
        QFont f = painter.font();
        f.setBold(true);
        f.setPixelSize(int(size * 0.38));
        painter.setFont(f);
        painter.drawText(QRectF(0, size * 0.38, size, size * 0.48), Qt::AlignCenter, QStringLiteral("!"));
    }
    return p;
}

QPixmap telephonePicture(int size)
{
    QPixmap p = blank(size, size);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x22, 0x22, 0x22));
    // A receiver: two ear pieces joined by a handle.
    painter.drawRoundedRect(QRectF(size * 0.05, size * 0.55, size * 0.32, size * 0.3), 2, 2);
    painter.drawRoundedRect(QRectF(size * 0.63, size * 0.55, size * 0.32, size * 0.3), 2, 2);
    QPainterPath handle;
    handle.moveTo(size * 0.12, size * 0.6);
    // A quadratic curve reaches only halfway to its control point: starting at 0.6 with the
    // control point at 0, the handle peaks at 0.3 of the size.
    handle.quadTo(size * 0.5, size * 0.0, size * 0.88, size * 0.6);
    painter.setPen(QPen(QColor(0x22, 0x22, 0x22), size * 0.16, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(handle);
    return p;
}

QPixmap noEntryPicture(int size)
{
    QPixmap p = blank(size, size);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd3, 0x1f, 0x1f));
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(size * 0.2, size * 0.42, size * 0.6, size * 0.16));
    return p;
}

int twipsToPixels(int twips, int dpi)
{
    // An inch has 1440 twips: 1000 twips at 96 dpi are 66.67 and become 67 pixels. Multiplying as
    // double avoids an integer overflow with large values.
    return int(std::lround(double(twips) * dpi / 1440.0));
}

} // namespace cafe::admin
