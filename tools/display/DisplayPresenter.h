#pragma once

#include "common/Clock.h"
#include "common/Prompter.h"
#include "tools/display/FormScale.h"

#include <QObject>

#include <memory>
#include <optional>

namespace cafe::display {

// The price line from the rate per minute; a failed read is an empty `rate`.
QString priceLine(bool standard, double moneyBase, std::optional<double> rate, const QString& header,
                  const QString& previous);

// The logic of the display window: three labels, the price every minute, the shown and minimised phases.
class DisplayPresenter : public QObject {
    Q_OBJECT
public:
    enum Control { Header = 0, Price = 1, Footer = 2, Background = 3 };

    // `font` is the start window's sample font; `dpi` the screen's logical dots per inch.
    DisplayPresenter(Clock& clock, const FontChoice& font, double dpi, QObject* parent = nullptr);
    ~DisplayPresenter() override;

    // Reads the settings and stores the design layout; the window's size follows with resized().
    void load();
    // The price line, the footer, the font; then scales to the current size.
    void activate();
    void resized(const QSize& outer);
    // Any key closes the display.
    void keyPressed();
    // Dragging: the left button alone, on the background, the header or the price line.
    static bool startsDrag(Qt::MouseButtons buttons, Control control);

    // The design size of the window, in pixels.
    QSize designSize() const;
    QSize currentSize() const { return m_size; }
    const QList<ControlState>& controls() const { return m_controls; }
    qint32 backColor() const { return m_backColor; }
    qint32 headerColor() const { return m_headerColor; }
    qint32 priceColor() const { return m_priceColor; }
    const QString& headerText() const { return m_headerText; }
    const QString& priceText() const { return m_priceText; }
    const QString& footerText() const { return m_footerText; }
    const FontChoice& font() const { return m_font; }
    bool fontApplied() const { return m_fontApplied; }
    bool minimisedPhase() const { return m_minimised; }

    void refreshPrice();

Q_SIGNALS:
    void changed();
    void minimiseRequested();
    void maximiseRequested();
    void raiseRequested();
    void closeRequested();

private:
    void backGroundTick();
    void foreGroundTick();

    Clock& m_clock;
    FontChoice m_font;
    double m_dpi;
    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<Timer> m_timerFront;
    std::unique_ptr<Timer> m_timerSetBackGround;
    std::unique_ptr<Timer> m_timerSetForeGround;

    FormLayout m_stored;
    QSize m_size;
    QList<ControlState> m_controls;
    qint32 m_backColor = 0;
    qint32 m_headerColor = 0;
    qint32 m_priceColor = 0;
    QString m_headerText;
    QString m_priceText;
    QString m_footerText;
    bool m_fontApplied = false;
    bool m_minimised = false;
    qint32 m_foreGroundSecondsLeft = 0;
    qint32 m_backGroundSecondsLeft = 0;
};

} // namespace cafe::display
