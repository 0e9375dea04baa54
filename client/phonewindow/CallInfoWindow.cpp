/*
 * Shows one external call in a window that stays on top until the call's owner ends it. open()
 * builds the window, places it by how many are already visible and returns it as a CallInfoView,
 * whose setters then fill the labels. The price button and the activation both go back through
 * m_host, which must outlive the window. m_closing decides whether a close request is obeyed.
 */
#include "client/phonewindow/CallInfoWindow.h"

#include "client/phone/PhoneHost.h"
#include "client/windows/Artwork.h"
#include "client/windows/ClientTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace cafe::client {

CallInfoWindow::CallInfoWindow(PhoneHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_host(host)
{
    setObjectName(QStringLiteral("frmCallInfo"));
    setWindowTitle(QStringLiteral("Zorvane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(6);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture"));
    picture->setPixmap(bannerPicture(280, 30));
    picture->setFixedHeight(30);
    layout->addWidget(picture);

    auto* container = new QFrame(this);
    container->setObjectName(QStringLiteral("Container"));
    auto* inner = new QVBoxLayout(container);
    inner->setContentsMargins(12, 2, 12, 0);
    auto* top = new QHBoxLayout;
    m_number = new QLabel(container);
    m_number->setObjectName(QStringLiteral("lblNumberInfo"));
    QFont bold = m_number->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 1);
    m_number->setFont(bold);
    m_priceInfo = new QToolButton(container);
    m_priceInfo->setObjectName(QStringLiteral("picPriceInfo"));
    m_priceInfo->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    m_priceInfo->setIconSize(QSize(24, 24));
    m_priceInfo->setAutoRaise(true);
    m_priceInfo->setCursor(Qt::PointingHandCursor);
    m_priceInfo->setToolTip(QStringLiteral("Price Info"));
    m_priceInfo->setFocusPolicy(Qt::NoFocus);
    top->addWidget(m_number, 1);
    top->addWidget(m_priceInfo);
    inner->addLayout(top);
    m_time = new QLabel(container);
    m_time->setObjectName(QStringLiteral("lblCalltime"));
    m_cost = new QLabel(container);
    m_cost->setObjectName(QStringLiteral("lblCallCost"));
    inner->addWidget(m_time);
    inner->addWidget(m_cost);
    layout->addWidget(container);
    setMinimumWidth(280);
    // Measured once all children are in the layout: a widget added after this would not make the
    // window taller.
    setFixedHeight(sizeHint().height());

    connect(m_priceInfo, &QToolButton::clicked, this, &CallInfoWindow::showPriceInfo);
}

CallInfoWindow::~CallInfoWindow() = default;

std::unique_ptr<CallInfoView> CallInfoWindow::open(PhoneHost& host)
{
    // Counted before the new window exists, so the first gets 0; hidden windows do not count.
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CallInfoWindow*>(w) && w->isVisible())
            ++open;
    auto window = std::make_unique<CallInfoWindow>(host);
    window->adjustSize();
    // Each further call a step lower, so that no window hides another.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int step = window->frameGeometry().height() + 30;
        // At least one row, or a screen lower than one step would mean a division by zero below.
        // With an available height of 1040 and a step of 200 there are 5 rows: the fifth window
        // (open is 4) sits 840 down, the sixth starts again at 40, 30 further right.
        const int rows = std::max(1, (area.height() - 40) / step);
        window->move(area.left() + 40 + 30 * (open / rows), area.top() + 40 + step * (open % rows));
    }
    window->show();
    return window;
}

void CallInfoWindow::setNumberInfo(const QString& text) { m_number->setText(text); }
void CallInfoWindow::setCallTime(const QString& text) { m_time->setText(text); }
void CallInfoWindow::setCallCost(const QString& text) { m_cost->setText(text); }

// Hides and does not delete, because the unique_ptr from open() still owns the window.
void CallInfoWindow::closeWindow()
{
    m_closing = true;
    hide();
}

void CallInfoWindow::activate()
{
    // Runs inside event(), from where no exception may reach Qt's event loop. Without a session,
    // or when the texts fail, the caption below is still set.
    try {
        if (m_host.session)
            renderCallInfoTexts(this, m_host.session->state().getLanguageTable());
    } catch (...) {
    }
    setWindowTitle(phoneStandardCaption());
}

void CallInfoWindow::showPriceInfo()
{
    m_host.showPrefixList();
}

bool CallInfoWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        activate();
    return QWidget::event(event);
}

// An ignored close event leaves the window visible, so the title bar or close() cannot end it
// early.
void CallInfoWindow::closeEvent(QCloseEvent* event)
{
    if (m_closing)
        QWidget::closeEvent(event);
    else
        event->ignore();
}

} // namespace cafe::client
