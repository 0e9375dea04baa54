#pragma once

#include "common/Clock.h"

#include <QObject>
#include <QString>

#include <memory>

namespace cafe::admin {

class StatusPanel;

// The logic of the one progress window of the counter, frmProgress "Anzeige Status". It lives as long as the
// program; its one-second timer runs from the start. A caller begins a run, advances the bar, polls the cancel
// flag and ends the run; only one run at a time.
class ProgressWindow final : public QObject {
    Q_OBJECT
public:
    ProgressWindow(Clock& clock, StatusPanel& status, QObject* parent = nullptr);
    ~ProgressWindow() override;

    // Starts a run: clears the cancel flag and the elapsed seconds, writes the status line. False (and nothing
    // changes) while another run is going on.
    bool begin();
    // Hides the window and ends the run; the cancel flag is cleared.
    void end();
    bool isBusy() const { return m_busy; }

    bool getCancel() const { return m_cancel; }
    void setCancel(bool cancel) { m_cancel = cancel; }
    // The cancel button and the Esc key. The title bar's close box does nothing.
    void cmdCancel_Click();
    // The wait after a batch's collecting: the bar hidden and the cancel button off, until the next run.
    void setBarVisible(bool visible);
    bool isBarVisible() const { return m_barVisible; }
    void setCancelEnabled(bool enabled);
    bool isCancelEnabled() const { return m_cancelEnabled; }

    void setMinimum(double value);
    void setMaximum(double value);
    void setValue(double value);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double value() const { return m_value; }

    QString lblMessage() const { return m_message; }
    void setLblMessage(const QString& text);
    QString lblRender() const { return m_render; }
    void setLblRender(const QString& text);
    QString frameElapsedTime() const { return m_elapsedText; }

    void show();
    void hide();
    bool isVisible() const { return m_visible; }

    static QString busyText();

Q_SIGNALS:
    void changed();
    void visibilityChanged(bool visible);

private:
    void tick();

    StatusPanel& m_status;
    std::unique_ptr<Timer> m_timer;
    bool m_busy = false;
    bool m_cancel = false;
    double m_elapsed = 0;
    double m_minimum = 0;
    double m_maximum = 100;
    double m_value = 0;
    QString m_message;
    QString m_panelBefore;
    QString m_render;
    QString m_elapsedText;
    bool m_visible = false;
    bool m_barVisible = true;
    bool m_cancelEnabled = true;
};

} // namespace cafe::admin
