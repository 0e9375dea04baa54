#include "admin/core/ProgressWindow.h"

#include "admin/core/StatusPanel.h"

#include <cmath>

namespace cafe::admin {

using namespace std::chrono_literals;

ProgressWindow::ProgressWindow(Clock& clock, StatusPanel& status, QObject* parent)
    : QObject(parent), m_status(status), m_timer(clock.every(1000ms, [this] { tick(); }))
{
}

ProgressWindow::~ProgressWindow() = default;

QString ProgressWindow::busyText()
{
    return QStringLiteral("Eine Anzeige wird noch erstellt. Bitte warten Sie, bis sie fertig ist.");
}

bool ProgressWindow::begin()
{
    if (m_busy)
        return false;
    m_busy = true;
    // Reset here and not on each activation, so that a cancel pressed before the caller's next poll holds.
    m_cancel = false;
    m_elapsed = 0;
    m_render.clear();
    m_barVisible = true;
    m_cancelEnabled = true;
    m_panelBefore = m_status.panelText(3);
    m_status.setPanelText(3, QStringLiteral("Anzeige wird erstellt. Bitte warten..."));
    m_message = m_status.panelText(3);
    Q_EMIT changed();
    return true;
}

void ProgressWindow::end()
{
    // A run that wrote no text of its own (nothing read, a failed read, its window closed meanwhile) leaves the
    // status bar as it found it, not waiting.
    if (m_busy && m_status.panelText(3) == m_message)
        m_status.setPanelText(3, m_panelBefore);
    hide();
    m_cancel = false;
    m_busy = false;
    Q_EMIT changed();
}

void ProgressWindow::cmdCancel_Click()
{
    if (m_cancelEnabled)
        m_cancel = true;
}

void ProgressWindow::setBarVisible(bool visible)
{
    m_barVisible = visible;
    Q_EMIT changed();
}

void ProgressWindow::setCancelEnabled(bool enabled)
{
    m_cancelEnabled = enabled;
    Q_EMIT changed();
}

void ProgressWindow::setMinimum(double value)
{
    m_minimum = value;
    Q_EMIT changed();
}

void ProgressWindow::setMaximum(double value)
{
    m_maximum = value;
    Q_EMIT changed();
}

void ProgressWindow::setValue(double value)
{
    m_value = value;
    Q_EMIT changed();
}

void ProgressWindow::setLblMessage(const QString& text)
{
    m_message = text;
    Q_EMIT changed();
}

void ProgressWindow::setLblRender(const QString& text)
{
    m_render = text;
    Q_EMIT changed();
}

void ProgressWindow::show()
{
    if (m_visible)
        return;
    m_visible = true;
    Q_EMIT visibilityChanged(true);
}

void ProgressWindow::hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT visibilityChanged(false);
}

void ProgressWindow::tick()
{
    m_elapsedText = QStringLiteral("Dauer: %1 [sec.]").arg(qint64(std::floor(m_elapsed)));
    m_elapsed += 1;
    Q_EMIT changed();
}

} // namespace cafe::admin
