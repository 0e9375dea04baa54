/*
 * Couples a DisplayPresenter, owned by value, to the window that draws it; callers steer the
 * display through presenter() and learn of its end through closed().
 */
#pragma once

#include "tools/display/DisplayPresenter.h"

#include <QWidget>

class QLabel;

namespace cafe::display {

// The display: frameless, on top, three centred labels on the background colour.
class DisplayWindow : public QWidget {
    Q_OBJECT
public:
    DisplayWindow(Clock& clock, const FontChoice& font, double dpi, QWidget* parent = nullptr);
    DisplayPresenter& presenter() { return m_presenter; }

Q_SIGNALS:
    // Sent before the window is deleted; receivers must not use it later.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    bool beginDragOrResize(Qt::MouseButtons buttons, DisplayPresenter::Control control, const QPoint& at);

    DisplayPresenter m_presenter;
    // Indexed by DisplayPresenter::Control; deleted as the window's children.
    QLabel* m_labels[3];
    bool m_activated = false;
};

} // namespace cafe::display
