#pragma once

#include "admin/core/PollRetry.h"
#include "admin/core/StatusPanel.h"
#include "common/Clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class modDataAccess;
// A gauge of the main window. Whole-numbered like the progress bar that shows it: a range that cannot hold
// (maximum not above minimum) is widened by one, and a value outside the range is clamped.
class Gauge {
public:
    void setRange(int minimum, int maximum);
    void setValue(int value);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int value() const { return m_value; }
    // What the gauge reads, as the status bar names it: its bar alone says nothing where the value stands at the
    // range's end (a rate at the cafe's minimum, no computer counted).
    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

private:
    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 0;
    QString m_text;
};

// The logic of the main window frmMain: the order poll with its blinking notice, the cafe load, the status
// panels, the lock, and the closing question. The widget shows what this holds and forwards the clicks.
class MainWindow final : public QObject, public StatusPanel {
    Q_OBJECT
public:
    static QString designCaption() { return QStringLiteral("Zorvane Administrations Kit"); }

    // What the window starts elsewhere; unset hooks do nothing.
    struct Hooks {
        std::function<void()> beep;
        std::function<void()> showOpenOrders;    // the read command of the open orders
        std::function<void()> showUnlockDialog;  // modal; returns when unlocked
        std::function<void()> showFirstRun;      // the first-run configuration; it ends the program
        std::function<void()> quit;              // ends the program at once
        std::function<int()> screenWidth;        // in pixels
    };

    MainWindow(Clock& clock, Prompter& prompter, modDataAccess& data, QObject* parent = nullptr);
    ~MainWindow() override;

    Hooks& hooks() { return m_hooks; }
    // The counter's data access, which this window hands to the windows it opens.
    modDataAccess& dataAccess() const { return m_data; }

    // Load: the connection settings, then the start-up initialisation; missing settings open the first run.
    void MDIForm_Load();
    void initMainWindow();

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // 0xRRGGBB.
    quint32 backColor() const { return m_backColor; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    Gauge& ProgressCafeLoad() { return m_cafeLoad; }
    // In hundredths of the hourly rate.
    Gauge& ProgressCurrentRate() { return m_currentRate; }
    QString txtQueue() const { return m_txtQueue; }
    bool picNewOrderVisible() const { return m_newOrderShown; }
    bool picOrderStatusVisible() const { return !m_newOrderShown; }
    bool newOrderNoticeVisible() const { return m_noticeShown; }

    Timer& TimerOrders() { return *m_timerOrders; }
    Timer& TimerBlink() { return *m_timerBlink; }
    Timer& TimerCafeLoad() { return *m_timerCafeLoad; }
    Timer& TimerBG() { return *m_timerBG; }
    // The quiet poll soon after a failed one, so that "Offen" is known again soon after the database is back.
    Timer& TimerOrdersRetry() { return *m_timerOrdersRetry; }
    // Other windows rest the poll while they show the open orders.
    void setOrderTimerEnabled(bool enabled);
    // The report dates dialog rests the load refresh while it is open; on again, it runs at the interval it holds.
    void setCafeLoadTimerEnabled(bool enabled);

    void TimerOrders_Timer();
    // Polls the open orders now, after a write that changed them (a payment, a finished order).
    void pollOrdersNow();
    void TimerBlink_Timer();
    void TimerCafeLoad_Timer();
    void TimerBG_Timer();
    void renderBackground() {}

    void picNewOrder_Click();
    void picOrderStatus_Click();
    // frmNewOrder's Form_Click and Label1_Click.
    void newOrderNotice_Click();

    // The lock command (MnuLockApplication, the toolbar's "Lock").
    void MnuLockApplication_Click();

    // The closing question; true when the program ends.
    bool MDIForm_QueryUnload();
    // Ends the program without the closing question: the caller has closed the work-time entry itself.
    void endProgram();
    // Ended from outside (SIGTERM, SIGINT, SIGHUP): closes the work-time entry now and ends without asking; a
    // failure goes to standard error, since nobody may be there to answer a message.
    void endOnSignal();

    void setPanelText(int panel, const QString& text) override;
    QString panelText(int panel) const override;

    static QString initFailureText();
    static QString lowStockText();

Q_SIGNALS:
    void changed();
    void noticeVisibilityChanged(bool visible);
    void placeRequested(int left, int top, int width);
    // A poll's answer has been taken (shown, or its failure reported).
    void ordersPolled();

private:
    void acknowledge(bool hideNotice);
    void pollOrders(bool mayBlink, bool quiet = false);
    void pollFailed();
    void stopBlinking();
    void setNoticeShown(bool shown);

    Clock& m_clock;
    Prompter& m_prompter;
    modDataAccess& m_data;
    Hooks m_hooks;
    QString m_caption = designCaption();
    quint32 m_backColor = 0;
    bool m_enabled = true;
    // Once the program ends, the windows that close with it ask nothing more.
    bool m_ending = false;
    Gauge m_cafeLoad;
    Gauge m_currentRate;
    QString m_txtQueue = QStringLiteral("Offen: 0");
    bool m_newOrderShown = false;
    bool m_noticeShown = false;
    QString m_panels[3];
    // A tick whose read runs or whose message box is still open does not start another.
    bool m_inOrdersTick = false;
    bool m_pollAgain = false;
    // Counts the acknowledgements and rests of the poll, which a tick still reading comes before.
    int m_acknowledged = 0;
    PollRetry m_retry;
    bool m_inLoadTick = false;
    std::unique_ptr<Timer> m_timerOrders;
    std::unique_ptr<Timer> m_timerOrdersRetry;
    std::unique_ptr<Timer> m_timerBlink;
    std::unique_ptr<Timer> m_timerCafeLoad;
    std::unique_ptr<Timer> m_timerBG;
};

// Appearence/BACKCOLOR: a decimal or "&H…&" number holding 0x00BBGGRR, as 0xRRGGBB. Throws ConversionError
// on other text.
quint32 colorFromBackColorSetting(const QString& text);

} // namespace cafe::admin
