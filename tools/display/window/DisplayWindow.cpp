/*
 * Shows the state of a DisplayPresenter on a frameless window with three labels and reports the
 * window's show, resize, key and mouse events back to it. The presenter's changed signal runs
 * apply(), which rewrites each label's colours, text, geometry and font from the presenter's
 * current state; the other signals raise, minimise, maximise or close the window. Presses on a
 * label are caught by an event filter, so they take the same path to moving or resizing as presses
 * on the background. Label indices 0, 1 and 2 stand for header, price and footer and double as
 * DisplayPresenter::Control values.
 */
#include "tools/display/window/DisplayWindow.h"

#include "tools/display/DisplaySettings.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

namespace cafe::display {

DisplayWindow::DisplayWindow(Clock& clock, const FontChoice& font, double dpi, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_presenter(clock, font, dpi, this)
{
    setObjectName(QStringLiteral("frmDisplay"));
    // close() also deletes the window, so whoever keeps a pointer to it needs one that notices,
    // such as a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    const char* names[3] = {"lblAdditionalText", "lblDisplay", "lblAdditionalText2"};
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QString::fromLatin1(names[i]));
        m_labels[i]->setAlignment(Qt::AlignCenter);
        m_labels[i]->setWordWrap(true);
        m_labels[i]->setAutoFillBackground(true);
        m_labels[i]->installEventFilter(this);
    }
    // Connected before load(), so a signal sent while loading already arrives, and after the
    // labels exist, because apply() dereferences all three.
    connect(&m_presenter, &DisplayPresenter::changed, this, &DisplayWindow::apply);
    connect(&m_presenter, &DisplayPresenter::raiseRequested, this, &QWidget::raise);
    connect(&m_presenter, &DisplayPresenter::minimiseRequested, this, &QWidget::showMinimized);
    connect(&m_presenter, &DisplayPresenter::maximiseRequested, this, &QWidget::showMaximized);
    // closed() goes out while the window is hidden but still exists, so a listener can show its
    // own window before close() has this one deleted.
    connect(&m_presenter, &DisplayPresenter::closeRequested, this, [this] {
        hide();
        Q_EMIT closed();
        close();
    });
    m_presenter.load();
    resize(m_presenter.designSize());
}

void DisplayWindow::apply()
{
    // A fresh palette rather than the window's own, whose Window role this method overwrites.
    const QPalette system;
    const QColor back = colorOf(m_presenter.backColor(), system);
    const QColor header = colorOf(m_presenter.headerColor(), system);
    const QColor price = colorOf(m_presenter.priceColor(), system);
    // The footer takes the header's colour once activated; before that it keeps the design's black.
    const QColor colors[3] = {header, price, m_presenter.fontApplied() ? header : QColor(Qt::black)};
    QPalette own = palette();
    own.setColor(QPalette::Window, back);
    setPalette(own);
    const QString texts[3] = {m_presenter.headerText(), m_presenter.priceText(), m_presenter.footerText()};
    for (int i = 0; i < 3; ++i) {
        QLabel* label = m_labels[i];
        QPalette p = label->palette();
        // The labels fill their own background, so the window's colour alone would not show behind
        // the texts.
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::WindowText, colors[i]);
        label->setPalette(p);
        label->setText(texts[i]);
        const ControlState& state = m_presenter.controls().value(i);
        label->setGeometry(state.geometry);
        QFont font(QStringLiteral("Arial"));
        // Until the chosen font is applied, header and price are bold Arial and the footer regular
        // Arial; afterwards the chosen family and style hold for all three.
        font.setBold(i != DisplayPresenter::Footer);
        if (m_presenter.fontApplied()) {
            const FontChoice& f = m_presenter.font();
            font.setFamily(f.family);
            font.setBold(f.bold);
            font.setItalic(f.italic);
            font.setStrikeOut(f.strikeOut);
            font.setUnderline(f.underline);
        }
        // QFont refuses point sizes of zero or less; below 1 the label keeps the default size.
        if (state.fontSize >= 1)
            font.setPointSizeF(state.fontSize);
        label->setFont(font);
    }
    m_labels[DisplayPresenter::Footer]->raise();
}

void DisplayWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window reappears, but the presenter is activated on the
    // first one only.
    if (!m_activated) {
        m_activated = true;
        m_presenter.activate();
    }
}

void DisplayWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_presenter.resized(size());
}

void DisplayWindow::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    m_presenter.keyPressed();
}

bool DisplayWindow::beginDragOrResize(Qt::MouseButtons buttons, DisplayPresenter::Control control,
                                      const QPoint& at)
{
    // No native window exists before the first show. The buttons must be exactly the left one:
    // left and right together start nothing.
    QWindow* window = windowHandle();
    if (!window || buttons != Qt::LeftButton)
        return false;
    // The frame has no border of its own: a few pixels at each edge resize it.
    constexpr int grip = 6;
    // With a width of 800, x from 0 to 5 is the left grip and 794 to 799 the right one. A corner
    // such as (2, 3) sets left and top together and resizes diagonally. Edges are tested before
    // the drag, so a grip wins over moving.
    Qt::Edges edges;
    if (at.x() < grip)
        edges |= Qt::LeftEdge;
    if (at.x() >= width() - grip)
        edges |= Qt::RightEdge;
    if (at.y() < grip)
        edges |= Qt::TopEdge;
    if (at.y() >= height() - grip)
        edges |= Qt::BottomEdge;
    if (edges)
        return window->startSystemResize(edges);
    if (DisplayPresenter::startsDrag(buttons, control))
        return window->startSystemMove();
    return false;
}

void DisplayWindow::mousePressEvent(QMouseEvent* event)
{
    beginDragOrResize(event->buttons(), DisplayPresenter::Background, event->position().toPoint());
    event->accept();
}

bool DisplayWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < 3; ++i) {
            if (watched == m_labels[i]) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                // The position is relative to the label; the grips are measured in window
                // coordinates.
                beginDragOrResize(mouse->buttons(), DisplayPresenter::Control(i),
                                  m_labels[i]->mapTo(this, mouse->position().toPoint()));
                // Consumed here, or the label would pass the press on to mousePressEvent() and it
                // would be handled twice, the second time as Background.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace cafe::display
