/*
 * Implements two windows that stay on top and hold a PageView. The blocker shows either pages or a
 * logo; its presenter's signals say when to open an address or move the logo. Logo positions are
 * worked out relative to the area below the message line, then shifted back to window coordinates,
 * and placeLogo() applies them. The display window shows a page until its button is pressed, then
 * runs the callbacks collected since the last close.
 */
#include "client/windows/PageWindows.h"

#include "client/windows/Artwork.h"
#include "client/windows/ClientTexts.h"
#include "client/windows/Guarded.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace cafe::client {

ScreenBlockerWindow::ScreenBlockerWindow(SessionState& state, Clock& clock, const PageViewFactory& pages,
    QWidget* parent)
    : QWidget(parent,
          Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_presenter(state, clock, [] { return QCursor::pos(); })
{
    setObjectName(QStringLiteral("frmScreenBlocker"));
    setWindowTitle(QStringLiteral("Zorvane"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    m_pages = pages;
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("PictureKolm"));
    m_logo->setPixmap(logoPicture());
    m_logo->resize(m_logo->sizeHint());
    connect(&m_presenter, &BlockerPresenter::openPage, this, [this](const QString& address) {
        passOver([&] { pageView()->open(address); });
    });
    connect(&m_presenter, &BlockerPresenter::logoStepDue, this, [this] {
        const QRect area = logoArea();
        const QRect moved = m_presenter.moveLogo(m_logo->geometry().translated(-area.topLeft()), area.size(),
            keptClear().translated(-area.topLeft()));
        placeLogo(moved.isNull() ? moved : moved.translated(area.topLeft()));
    });
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lblLockMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QFont font = m_message->font();
    font.setPointSize(font.pointSize() * 2);
    font.setBold(true);
    m_message->setFont(font);
    m_message->hide();
    // Comes after the connections and both labels, since the logo slot reads m_message through
    // logoArea().
    m_presenter.load();
    centreLogo();
}

void ScreenBlockerWindow::setMessage(const QString& text)
{
    m_message->setText(text);
    m_message->setGeometry(0, 0, width(), m_message->heightForWidth(width()) + 40);
    // The visibility must be set before centreLogo(), because logoArea() leaves room only for a
    // message that is shown. An empty text hides the line and gives the room back.
    m_message->setVisible(!text.isEmpty());
    m_message->raise();
    if (!text.isEmpty() && m_logo->geometry().intersects(m_message->geometry()))
        centreLogo();
}

ScreenBlockerWindow::~ScreenBlockerWindow()
{
    // Runs while the page view and the labels still exist.
    m_presenter.unload();
}

PageView* ScreenBlockerWindow::pageView()
{
    // Made on first use: a blocker with the logo only needs no browser.
    if (!m_page) {
        m_page = m_pages(this);
        m_page->widget()->setGeometry(rect());
        // A new child lies above its older siblings; lowered, the page does not cover the message.
        m_page->widget()->lower();
    }
    return m_page.get();
}

void ScreenBlockerWindow::setPagesMode(bool pages)
{
    // The presenter is told first, because placeLogo() asks it for the mode. Going back to the
    // logo hides a page view that exists but does not create one.
    m_presenter.setPagesMode(pages);
    if (pages)
        pageView()->widget()->show();
    else if (m_page)
        m_page->widget()->hide();
    m_logo->setVisible(!pages);
    if (!pages)
        centreLogo();
}

void ScreenBlockerWindow::centreLogo()
{
    const QRect area = logoArea();
    const QRect place =
        BlockerPresenter::logoPlace(m_logo->size(), area.size(), keptClear().translated(-area.topLeft()));
    placeLogo(place.isNull() ? place : place.translated(area.topLeft()));
}

QRect ScreenBlockerWindow::logoArea() const
{
    // Below the line across the top, which would hide it.
    const int top = m_message->isVisibleTo(this) ? m_message->geometry().bottom() + 1 : 0;
    return QRect(0, top, width(), std::max(0, height() - top));
}

void ScreenBlockerWindow::placeLogo(const QRect& place)
{
    // Where it fits nowhere beside the login window, it is not drawn half behind it.
    if (!place.isNull())
        m_logo->move(place.topLeft());
    // In pages mode the logo is still moved but stays hidden.
    m_logo->setVisible(!m_presenter.pagesMode() && !place.isNull());
}

// One window at a time is kept clear: the filter leaves the former one, and null lifts the
// restriction.
void ScreenBlockerWindow::keepClearOf(QWidget* window)
{
    if (m_keptClear)
        m_keptClear->removeEventFilter(this);
    m_keptClear = window;
    if (window)
        window->installEventFilter(this);
    centreLogo();
}

QRect ScreenBlockerWindow::keptClear() const
{
    if (!m_keptClear || !m_keptClear->isVisible())
        return {};
    // A little room, so that the logo does not touch the window's frame.
    constexpr int margin = 8;
    const QRect frame = m_keptClear->frameGeometry();
    // The frame is in screen coordinates, so it is mapped into the blocker. A frame of 400 by 300
    // at local (100, 100) becomes 416 by 316 at (92, 92).
    return QRect(mapFromGlobal(frame.topLeft()), frame.size()).adjusted(-margin, -margin, margin, margin);
}

bool ScreenBlockerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_keptClear.data()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            // A hidden logo is tried again too, since the other window may have moved and made
            // room. A visible one that is not touched stays where it is.
            if (m_logo->geometry().intersects(keptClear()) || m_logo->isHidden())
                centreLogo();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScreenBlockerWindow::resizeEvent(QResizeEvent* event)
{
    if (m_page)
        m_page->widget()->setGeometry(rect());
    centreLogo();
    // The same text is set again to wrap it for the new width; the logo is centred once more if
    // the line now covers it.
    setMessage(m_message->text());
    QWidget::resizeEvent(event);
}

bool ScreenBlockerWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        centreLogo();
        Q_EMIT activated();
    }
    return QWidget::event(event);
}

void ScreenBlockerWindow::closeEvent(QCloseEvent* event)
{
    // Refuses the close, so Alt+F4 does not take the blocker away; its owner can still hide or
    // delete it.
    event->ignore();
}

DisplayWindow::DisplayWindow(ClientSession& session, const PageViewFactory& pages, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_session(session)
{
    setObjectName(QStringLiteral("frmDisplay"));
    setWindowTitle(QStringLiteral("Info"));
    m_page = pages(this);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_close->resize(120, 32);
    connect(m_close, &QPushButton::clicked, this, &DisplayWindow::pressClose);
    // Escape clicks the button, so both ways of closing run pressClose().
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, m_close, &QPushButton::click);
    renderDisplayTexts();
}

DisplayWindow::~DisplayWindow() = default;

void DisplayWindow::renderDisplayTexts()
{
    renderCaptions(this, m_session.state().getLanguageTable(), QString(), {QStringLiteral("cmdClose")});
}

void DisplayWindow::openPage(const QString& address, std::function<void()> closed)
{
    // Callbacks add up: a second page opened before the close keeps the first one's callback
    // waiting. The window is not shown here; that is left to the caller.
    if (closed)
        m_closed.push_back(std::move(closed));
    passOver([&] { m_page->open(address); });
}

void DisplayWindow::pressClose()
{
    hide();
    passOver([&] { m_page->stop(); });
    // The list is taken out before the calls, so a callback that opens another page adds to a
    // fresh list for the next close and does not disturb this loop.
    auto waiting = std::move(m_closed);
    m_closed.clear();
    for (auto& closed : waiting)
        passOver([&] { closed(); });
    Q_EMIT closedByButton();
}

void DisplayWindow::resizeEvent(QResizeEvent* event)
{
    const int buttonHeight = m_close->height();
    // A strip two buttons high stays free below the page. At a height of 600 and a button of 32,
    // the page gets 536 and the button sits at 552, with 16 pixels above and below it.
    m_page->widget()->setGeometry(0, 0, width(), height() - 2 * buttonHeight);
    m_close->move(width() / 2 - m_close->width() / 2, height() - 2 * buttonHeight + buttonHeight / 2);
    QWidget::resizeEvent(event);
}

} // namespace cafe::client
