#pragma once

#include "common/Clock.h"
#include "tools/display/StartPresenter.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace cafe::display {

class DisplayWindow;

// "Kolm Display Startoptionen".
class StartWindow : public QWidget {
    Q_OBJECT
public:
    StartWindow(Prompter& prompter, Clock& clock, QWidget* parent = nullptr);
    StartPresenter& presenter() { return m_presenter; }

    StartValues values() const;
    void setValues(const StartValues& values);
    // OK: saves, opens the display and hides this window.
    void ok();
    DisplayWindow* display() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showColor(QFrame* box, qint32 color);

    StartPresenter m_presenter;
    Clock& m_clock;
    QLineEdit* m_database;
    QLineEdit* m_header;
    QLineEdit* m_footer;
    QLineEdit* m_headerSize;
    QLineEdit* m_footerSize;
    QLineEdit* m_displaySize;
    QLineEdit* m_foreTime;
    QLineEdit* m_backTime;
    QLineEdit* m_moneyBase;
    QFrame* m_backColor;
    QFrame* m_headerColor;
    QFrame* m_priceColor;
    QRadioButton* m_standard;
    QRadioButton* m_timeMode;
    QCheckBox* m_fullScreen;
    QLabel* m_fontTest;
    FontChoice m_font;
    QPointer<DisplayWindow> m_display;
};

} // namespace cafe::display
