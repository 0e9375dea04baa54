/*
 * Builds the topmost windows for messages and errors, each around a presenter that it takes over
 * as its child. Buttons, Enter, Escape and the title bar's close all turn into calls on the
 * presenter. Its signals come back to change the title, raise the window and, once it has
 * finished, hide and delete it. Showing or activating a window starts the presenter's count-down
 * afresh.
 */
#include "client/windows/DialogWindows.h"

#include "client/windows/Artwork.h"
#include "client/windows/ClientTexts.h"
#include "ui/AnswerGuard.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace cafe::client {

namespace {

QLabel* picture(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    bannerAcross(label, 36);
    return label;
}

QLabel* messageLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lblMessage"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(font.pointSize() + 1);
    label->setFont(font);
    // A short message stands on one line at any font; a longer one wraps at a width that still reads as a message.
    constexpr int narrowest = 340;
    constexpr int widest = 480;
    // With no margin, a text 200 pixels wide needs 202 and gets 340, one of 400 gets 402, and one
    // of 900 gets 480 and wraps.
    const int oneLine = QFontMetrics(font).horizontalAdvance(text) + 2 * label->margin() + 2;
    label->setMinimumSize(std::clamp(oneLine, narrowest, widest), 70);
    return label;
}

// Enter answers OK whichever button has the focus.
bool answersOK(const QKeyEvent* event)
{
    // Key_Return is the main key, Key_Enter the one on the number pad.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

DialogWindow::DialogWindow(DialogPresenter* presenter, const QStringList& languageTable, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_presenter(presenter)
{
    // From here the presenter lives as long as the window, so m_presenter stays valid; the caller
    // must not delete it meanwhile.
    presenter->setParent(this);
    setObjectName(QStringLiteral("frmDialog"));
    setMinimumWidth(380); // the narrowest message window, its banner across it
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(presenter->title());
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("Container"));
    auto* message = messageLabel(container, presenter->text());
    auto* ok = new QPushButton(QStringLiteral("&OK"), container);
    ok->setObjectName(QStringLiteral("CmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), container);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // A hidden button takes no room in the layout, and the stretches on both sides keep the
    // remaining one centred.
    ok->setVisible(presenter->showOK());
    cancel->setVisible(presenter->showCancel());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* inner = new QVBoxLayout(container);
    inner->addWidget(message);
    inner->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture(this, QStringLiteral("Picture")));
    layout->addWidget(container);
    // The buttons are found by object name below this window, so this has to follow their creation
    // and naming.
    renderDialogTexts(languageTable);

    connect(ok, &QPushButton::clicked, presenter, &DialogPresenter::pressOK);
    connect(cancel, &QPushButton::clicked, presenter, &DialogPresenter::pressCancel);
    // Escape gives Cancel even where the Cancel button is hidden, so the callbacks of an OK-only
    // message must expect either answer.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, presenter,
        &DialogPresenter::pressCancel);
    connect(presenter, &DialogPresenter::titleChanged, this, &QWidget::setWindowTitle);
    connect(presenter, &DialogPresenter::raiseRequested, this, &QWidget::raise);
    // The signal is sent from inside the presenter, a child of this window. Deleting the window at
    // once would destroy the presenter while its method still runs, so the deletion waits for the
    // event loop.
    connect(presenter, &DialogPresenter::finished, this, [this] {
        hide();
        deleteLater();
    });
    // A question is answered by a key meant for it only; an OK-only message takes a fast Return as before.
    if (!presenter->informsOnly())
        new AnswerGuard(*this, presenter->clock());
}

void DialogWindow::renderDialogTexts(const QStringList& table)
{
    // The empty title key leaves the window title alone, which belongs to the presenter and its
    // count.
    renderCaptions(this, table, QString(), {QStringLiteral("cmdCancel"), QStringLiteral("CmdOK")});
}

bool DialogWindow::event(QEvent* event)
{
    // Showing counts as the first activation: a desktop that keeps the focus elsewhere would otherwise let the
    // dialog answer at its first tick, before anyone could read it.
    if (event->type() == QEvent::WindowActivate || (event->type() == QEvent::Show && !m_shown)) {
        // Later shows no longer count by themselves; from now on only an activation restarts the
        // count, so someone returning to the dialog has the full time again.
        m_shown = true;
        m_presenter->activated();
    }
    return QWidget::event(event);
}

void DialogWindow::keyPressEvent(QKeyEvent* event)
{
    // Outside a QDialog a push button is not auto-default, so it passes Enter up to the window,
    // even when Cancel has the focus.
    if (answersOK(event)) {
        m_presenter->pressOK();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DialogWindow::closeEvent(QCloseEvent* event)
{
    // Closed from its title bar: as Cancel, so the caller still gets its answer.
    if (!m_presenter->answered()) {
        // Refusing the close keeps the window until the answer is delivered; the finished signal
        // then hides and deletes it. Once answered, a close goes through normally.
        event->ignore();
        m_presenter->pressCancel();
        return;
    }
    QWidget::closeEvent(event);
}

// The error window has a single way out, so Enter, Escape, the button and the title bar all end in
// pressOK. It takes no language table: the button keeps its built-in caption.
ErrorWindow::ErrorWindow(ErrorPresenter* presenter, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_presenter(presenter)
{
    presenter->setParent(this);
    setObjectName(QStringLiteral("frmError"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(presenter->title());
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("picContainer"));
    auto* message = messageLabel(container, presenter->text());
    auto* ok = new QPushButton(QStringLiteral("&OK"), container);
    ok->setObjectName(QStringLiteral("CmdOK"));
    auto* inner = new QVBoxLayout(container);
    inner->addWidget(message);
    inner->addWidget(ok, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture(this, QStringLiteral("Picture")));
    layout->addWidget(container);

    connect(ok, &QPushButton::clicked, presenter, &ErrorPresenter::pressOK);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, presenter,
        &ErrorPresenter::pressOK);
    connect(presenter, &ErrorPresenter::titleChanged, this, &QWidget::setWindowTitle);
    connect(presenter, &ErrorPresenter::raiseRequested, this, &QWidget::raise);
    // As in DialogWindow, the presenter must return from its own method before it is deleted along
    // with the window.
    connect(presenter, &ErrorPresenter::finished, this, [this] {
        hide();
        deleteLater();
    });
}

void ErrorWindow::keyPressEvent(QKeyEvent* event)
{
    if (answersOK(event)) {
        m_presenter->pressOK();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ErrorWindow::event(QEvent* event)
{
    // A new presenter's count is zero, which would close the window at the first tick unless it is
    // held open. The first show therefore starts the count at ten, even if the window never gets
    // the focus.
    if (event->type() == QEvent::WindowActivate || (event->type() == QEvent::Show && !m_shown)) {
        m_shown = true;
        m_presenter->activated();
    }
    return QWidget::event(event);
}

void ErrorWindow::closeEvent(QCloseEvent* event)
{
    // This also ends a window held open against the count-down, because pressOK does not ask for
    // dontClose.
    if (!m_presenter->isClosed()) {
        event->ignore();
        m_presenter->pressOK();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace cafe::client
