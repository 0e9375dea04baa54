/*
 * Shows the state of a ProgressWindow and sends cancel requests back to it. The widgets are built
 * once in the constructor; after that each changed signal runs refresh(), which copies texts,
 * range, value and button state from the model. Showing and hiding also follow the model's signal,
 * not the user: neither Esc nor the close box ends the dialog.
 */
#include "admin/windows/frmProgress.h"

#include "admin/core/ProgressWindow.h"
#include "admin/windows/Pictures.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace cafe::admin {

namespace {

// Rounds to the nearest int and holds large values at the limits, since converting a double
// outside int's range is undefined: 2.5 gives 3, 1e12 gives 2147483647.
int whole(double v)
{
    return int(std::clamp(std::round(v), -2147483647.0, 2147483647.0));
}

} // namespace

frmProgress::frmProgress(ProgressWindow& progress, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_progress(progress)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Anzeige Status"));
    setModal(false);

    // Also sets m_message, which refresh() writes to, so it must run before the first refresh().
    QHBoxLayout* header = infoHeader(this, &m_message);

    m_elapsed = new QGroupBox(this);
    m_elapsed->setObjectName(QStringLiteral("frameElapsedTime"));
    m_render = new QLabel(m_elapsed);
    m_render->setObjectName(QStringLiteral("lblRender"));
    // A fixed size keeps a new text from laying out the window again.
    m_render->setFixedSize(370, m_render->fontMetrics().height());
    m_bar = new QProgressBar(m_elapsed);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setTextVisible(false);
    auto* inner = new QVBoxLayout(m_elapsed);
    inner->addWidget(m_render);
    inner->addWidget(m_bar);

    auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Buttons in a QDialog are auto-default; without this, Enter could cancel the running work.
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(topicLabel(this, 420));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    body->addLayout(header);
    body->addWidget(m_elapsed);
    body->addLayout(buttons);
    layout->addLayout(body);
    setFixedSize(420, 200);

    connect(cancel, &QPushButton::clicked, this, [this] { m_progress.cmdCancel_Click(); });
    connect(&m_progress, &ProgressWindow::changed, this, &frmProgress::refresh);
    // Refreshed before it shows, so that no old text or value appears. The focus flag is set only
    // while the window is hidden, because changing window flags hides a visible window.
    connect(&m_progress, &ProgressWindow::visibilityChanged, this, [this](bool visible) {
        refresh();
        if (visible && !isVisible()) {
            const bool takes = !m_takesKeys || m_takesKeys();
            setWindowFlag(Qt::WindowDoesNotAcceptFocus, !takes);
        }
        setVisible(visible);
    });
    refresh();
}

// QDialog::reject() is not called, as it would hide the window while the work may still run.
void frmProgress::reject()
{
    // Esc presses the cancel button; the window stays.
    m_progress.cmdCancel_Click();
}

void frmProgress::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void frmProgress::refresh()
{
    m_message->setText(m_progress.lblMessage());
    m_elapsed->setTitle(m_progress.frameElapsedTime());
    m_render->setText(m_progress.lblRender());
    const int minimum = whole(m_progress.minimum());
    // Keeps the range at least one step wide: Qt draws 0 to 0 as a busy indicator, so that becomes
    // 0 to 1.
    const int maximum = std::max(minimum + 1, whole(m_progress.maximum()));
    // The bar would repaint itself at once for each new value, also for the last one just before the window
    // hides; its value shows with the window's next paint instead, as the renders let events run after a step.
    m_bar->setUpdatesEnabled(false);
    m_bar->setRange(minimum, maximum);
    // QProgressBar ignores a value outside its range, so it is clamped: 7 in a range of 0 to 5
    // shows as 5.
    m_bar->setValue(std::clamp(whole(m_progress.value()), minimum, maximum));
    m_bar->setUpdatesEnabled(true);
    m_bar->setVisible(m_progress.isBarVisible());
    if (auto* cancel = findChild<QPushButton*>(QStringLiteral("cmdCancel")))
        cancel->setEnabled(m_progress.isCancelEnabled());
}

} // namespace cafe::admin
