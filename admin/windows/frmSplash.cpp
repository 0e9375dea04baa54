/*
 * Shows a frameless splash window with a picture painted in code, so no image file is needed. A
 * key press or click, on the picture or beside it, ends in the presenter's trigger(); what follows
 * is the presenter's decision, as the window does not close itself.
 */
#include "admin/windows/frmSplash.h"

#include "admin/core/SplashPresenter.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace cafe::admin {

frmSplash::frmSplash(SplashPresenter& presenter, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_presenter(presenter)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Closing only hides the window; the object lives on.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("picSplash"));
    m_picture->setPixmap(productPicture(QSize(480, 300)));
    // A QLabel takes no focus by default; with it, key presses reach the label and so the event
    // filter.
    m_picture->setFocusPolicy(Qt::StrongFocus);
    m_picture->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_picture);
    // The picture's 480 x 300 plus a margin of 8 on each side gives 496 x 316.
    setFixedSize(sizeHint());
}

QPixmap frmSplash::productPicture(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, QColor(0x1f, 0x3b, 0x73));
    band.setColorAt(1, QColor(0x3f, 0x7f, 0xbf));
    // The band takes the upper three fifths: 180 of 300 pixels, leaving 120 for the line below.
    // Multiplying first matters, as 3 / 5 alone is 0 in whole numbers.
    p.fillRect(QRect(0, 0, size.width(), size.height() * 3 / 5), band);
    QFont title(QStringLiteral("Arial"), 40, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size.width(), size.height() * 3 / 5), Qt::AlignCenter, QStringLiteral("Zorvane"));
    QFont sub(QStringLiteral("Arial"), 14);
    p.setFont(sub);
    p.setPen(QColor(0x1f, 0x3b, 0x73));
    p.drawText(QRect(0, size.height() * 3 / 5, size.width(), size.height() * 2 / 5), Qt::AlignCenter,
        QStringLiteral("Internetcafé-Verwaltung"));
    return pixmap;
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            m_presenter.trigger();
            // Handled here, so the event does not go on to the parent's handlers and trigger a
            // second time.
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmSplash::keyPressEvent(QKeyEvent*)
{
    m_presenter.trigger();
}

// Reached by clicks on the margin around the picture; Qt's default double-click handler calls it
// too.
void frmSplash::mousePressEvent(QMouseEvent*)
{
    m_presenter.trigger();
}

} // namespace cafe::admin
