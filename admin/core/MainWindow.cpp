#include "admin/core/MainWindow.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/RateDisplayText.h"
#include "admin/core/modDataAccess.h"
#include "common/ConversionError.h"
#include "common/Prompter.h"
#include "common/Regional.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"

#include <QScopeGuard>
#include <QTextStream>

#include <algorithm>
#include <utility>
#include <cmath>

namespace cafe::admin {

using namespace std::chrono_literals;

namespace {

const QString title = QStringLiteral("Zorvane");

int hundredths(double rate)
{
    const double scaled = std::round(rate * 100.0);
    if (!std::isfinite(scaled))
        return 0;
    return int(std::clamp(scaled, -2147483647.0, 2147483647.0));
}

} // namespace

void Gauge::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum > minimum ? maximum : minimum + 1;
    m_value = std::clamp(m_value, m_minimum, m_maximum);
}

void Gauge::setValue(int value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
}

quint32 colorFromBackColorSetting(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint64 value = 0;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        QString digits = t.mid(2);
        if (digits.endsWith(QLatin1Char('&')))
            digits.chop(1);
        value = digits.toLongLong(&ok, 16);
    } else {
        const double number = Regional::parseNumber(t, &ok);
        if (ok && std::isfinite(number))
            value = qint64(std::llround(number));
        else
            ok = false;
    }
    if (!ok || value < 0 || value > 0xFFFFFFFFLL)
        throw ConversionError(text);
    const auto bgr = quint32(value);
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

MainWindow::MainWindow(Clock& clock, Prompter& prompter, modDataAccess& data, QObject* parent)
    : QObject(parent), m_clock(clock), m_prompter(prompter), m_data(data)
{
    // Interval 0 in the design: the poll and the load refresh fire once the start-up has set them.
    m_timerOrders = clock.every(0ms, [this] { TimerOrders_Timer(); });
    m_timerOrders->setEnabled(false);
    // The staff were told of the failure once: the retries ask no answer.
    m_timerOrdersRetry = clock.once(PollRetry::firstWait, [this] { pollOrders(m_timerOrders->isEnabled(), true); });
    m_timerOrdersRetry->setEnabled(false);
    m_timerBlink = clock.every(500ms, [this] { TimerBlink_Timer(); });
    m_timerBlink->setEnabled(false);
    m_timerCafeLoad = clock.every(0ms, [this] { TimerCafeLoad_Timer(); });
    m_timerCafeLoad->setEnabled(false);
    m_timerBG = clock.every(5000ms, [this] { TimerBG_Timer(); });
}

MainWindow::~MainWindow() = default;

QString MainWindow::initFailureText()
{
    return QStringLiteral("Mindestens eine Funktion der Applikation konnte nicht konfiguriert werden.\n"
                          "Möglicherweise müssen Sie noch einige Einstellungen konfigurieren oder das Programm "
                          "neu Starten.");
}

QString MainWindow::lowStockText()
{
    return QStringLiteral("Warnung:\r\nDer Lagerbestand mindestens einer Ware ist unter der Warnungsgrenze.");
}

void MainWindow::MDIForm_Load()
{
    QString path;
    QString server;
    try {
        path = AdminSettings::readDataBaseName();
        server = AdminSettings::readServerName();
    } catch (const EngineError&) {
        if (m_hooks.showFirstRun)
            m_hooks.showFirstRun();
        return;
    }
    ModGlobal::setDataBasePath(path);
    ModGlobal::setServerName(server);
    initMainWindow();
}

void MainWindow::initMainWindow()
{
    try {
        const QString path = ModGlobal::getDataBasePath();
        // Beside the window, as every call of the counter.
        const auto read = [](const std::function<int(DataAccessInterface&)>& body) {
            int answer = 0;
            BackgroundCall::run([&] {
                answer = body(*ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName()));
            });
            return answer;
        };

        ModGlobal::setBeepOnNewOrder(AdminSettings::readBeepOnNewOrder());
        ModGlobal::setOrderTimerInterval(AdminSettings::readTimerInterval());
        m_timerOrders->setInterval(std::chrono::milliseconds(AdminSettings::readTimerInterval()));
        m_timerOrders->setEnabled(true);
        ModGlobal::setLastOrderPoll(Regional::dateText(m_clock.now()));

        m_backColor = colorFromBackColorSetting(AdminSettings::readBACKCOLOR());
        Q_EMIT changed();
        Q_EMIT placeRequested(0, 0, m_hooks.screenWidth ? m_hooks.screenWidth() : 0);

        // Rates that could not be read are told once, by what failed; the gauge then keeps no range of zeros.
        const auto rates = m_data.dbReadCafeRates();
        if (rates) {
            ModGlobal::setMinimumRate(rates->minRate);
            ModGlobal::setMaximumRate(rates->maxRate);
        }

        // 0, the default, follows the open-order poll: the online count never stands still while customers come.
        const int loadInterval = AdminSettings::readUpdateLoadInterval();
        m_timerCafeLoad->setInterval(
            std::chrono::milliseconds(loadInterval > 0 ? loadInterval : AdminSettings::readTimerInterval()));
        m_timerCafeLoad->setEnabled(true);

        m_cafeLoad.setRange(0, read([&](DataAccessInterface& e) { return e.countComputers(path); }));
        m_cafeLoad.setValue(0);
        if (rates) {
            m_currentRate.setRange(hundredths(rates->minRate), hundredths(rates->maxRate));
            m_currentRate.setValue(hundredths(rates->currentRate));
        }
        Q_EMIT changed();

        TimerCafeLoad_Timer();
        // "Offen" is right from the login on, not from the first tick of the poll; the notice keeps to the ticks.
        m_data.checkOpenOrders(m_txtQueue);
        if (m_txtQueue == modDataAccess::unknownOpenOrdersText())
            pollFailed();
        Q_EMIT changed();

        ModGlobal::setMinimumTimeAmount(AdminSettings::readMinimumTimeAmount());

        // Without a limit of the cafe's own, goods it keeps no stock of (a count of 0) would warn at every login.
        if (AdminSettings::isWarnForLowStockItemSet()
            && read([&](DataAccessInterface& e) { return e.countMinWarehouseQuantity(path); })
                < AdminSettings::readWarnForLowStockItem())
            m_prompter.tell(lowStockText(), title, Icon::Exclamation);

        setCaption(m_caption + QStringLiteral(" [") + ModGlobal::getLoggedInUserName() + QStringLiteral(" @ ")
            + ModGlobal::getCafeLongName() + QStringLiteral("]"));
    } catch (const std::exception&) {
        m_prompter.tell(initFailureText(), title, Icon::Critical);
    }
}

void MainWindow::setCaption(const QString& caption)
{
    m_caption = caption;
    Q_EMIT changed();
}

void MainWindow::setEnabled(bool enabled)
{
    m_enabled = enabled;
    Q_EMIT changed();
}

void MainWindow::setOrderTimerEnabled(bool enabled)
{
    if (!enabled)
        ++m_acknowledged;
    m_timerOrders->setEnabled(enabled);
}

void MainWindow::setCafeLoadTimerEnabled(bool enabled)
{
    m_timerCafeLoad->setEnabled(enabled);
}

void MainWindow::TimerOrders_Timer()
{
    pollOrders(true);
}

void MainWindow::pollOrdersNow()
{
    // A payment or a finished order changes what waits: the count and the notice follow at once. A poll still
    // reading may have read before the change, so one more follows it. Before the login set the poll up, there
    // is none to follow.
    if (m_timerOrders->interval() == std::chrono::milliseconds(0))
        return;
    if (m_inOrdersTick) {
        m_pollAgain = true;
        return;
    }
    // Rested, the poll only counts: the window that rests it shows the open orders itself.
    pollOrders(m_timerOrders->isEnabled());
}

void MainWindow::pollFailed()
{
    if (const auto wait = m_retry.failed(m_timerOrders->interval())) {
        m_timerOrdersRetry->setInterval(*wait);
        m_timerOrdersRetry->setEnabled(true);
    }
}

void MainWindow::pollOrders(bool mayBlink, bool quiet)
{
    if (m_inOrdersTick)
        return;
    m_inOrdersTick = true;
    // The read goes to the worker and the staff type on; a click on the notice or the list of the open orders
    // that comes meanwhile counts as after the tick, so its answer no longer starts the blinking.
    const int acknowledged = m_acknowledged;
    m_data.checkOpenOrders(this, m_txtQueue, [this, acknowledged, mayBlink](std::optional<bool> waiting) {
        m_inOrdersTick = false;
        if (waiting) {
            m_retry.read();
            m_timerOrdersRetry->setEnabled(false);
        } else {
            pollFailed();
        }
        Q_EMIT changed();
        if (waiting == true && acknowledged == m_acknowledged && mayBlink)
            m_timerBlink->setEnabled(true);
        // No order waits any more (it was paid, or its details read): the notice has nothing left to tell. A failed
        // read leaves it as it was.
        if (waiting == false)
            stopBlinking();
        Q_EMIT ordersPolled();
        if (std::exchange(m_pollAgain, false))
            pollOrdersNow();
    }, quiet);
}

void MainWindow::TimerBlink_Timer()
{
    if (m_newOrderShown) {
        m_newOrderShown = false;
        setNoticeShown(false);
    } else {
        m_newOrderShown = true;
        setNoticeShown(true);
        if (ModGlobal::getBeepOnNewOrder() && m_hooks.beep)
            m_hooks.beep();
    }
    Q_EMIT changed();
}

void MainWindow::TimerCafeLoad_Timer()
{
    if (m_inLoadTick)
        return;
    m_inLoadTick = true;
    // Read beside the windows; a tick stays out while the last one reads or shows its failure.
    m_data.readCafeLoad(this, [this](const modDataAccess::CafeLoad& load) {
        const auto done = qScopeGuard([this] { m_inLoadTick = false; });
        if (load.loggedIn) {
            m_cafeLoad.setValue(*load.loggedIn);
            m_cafeLoad.setText(QString::number(*load.loggedIn));
            setPanelText(1, QStringLiteral("Eingeloggte User: ") + QString::number(*load.loggedIn));
        }
        if (load.rate) {
            m_currentRate.setValue(hundredths(*load.rate));
            const QString shown = rateDisplayText(load.rateDisplay, *load.rate);
            m_currentRate.setText(shown);
            setPanelText(2, QStringLiteral("Rate: ") + shown);
        }
        Q_EMIT changed();
    });
}

void MainWindow::TimerBG_Timer()
{
    renderBackground();
}

void MainWindow::stopBlinking()
{
    if (!m_timerBlink->isEnabled() && !m_newOrderShown && !m_noticeShown)
        return;
    m_timerBlink->setEnabled(false);
    m_newOrderShown = false;
    setNoticeShown(false);
    Q_EMIT changed();
}

void MainWindow::acknowledge(bool hideNotice)
{
    ++m_acknowledged;
    m_timerBlink->setEnabled(false);
    m_newOrderShown = false;
    if (hideNotice)
        setNoticeShown(false);
    Q_EMIT changed();
    if (m_hooks.showOpenOrders)
        m_hooks.showOpenOrders();
}

void MainWindow::picNewOrder_Click()
{
    if (m_enabled)
        acknowledge(true);
}

void MainWindow::picOrderStatus_Click()
{
    if (m_enabled)
        acknowledge(true);
}

void MainWindow::newOrderNotice_Click()
{
    if (m_enabled)
        acknowledge(true);
}

void MainWindow::MnuLockApplication_Click()
{
    if (!m_enabled)
        return;
    setEnabled(false);
    if (m_hooks.showUnlockDialog)
        m_hooks.showUnlockDialog();
}

bool MainWindow::MDIForm_QueryUnload()
{
    if (m_ending)
        return true;
    if (!m_enabled)
        return false;
    const Answer answer = m_prompter.ask(Question{Icon::Question, title,
        QStringLiteral("Wollen Sie das Administrationskit wirklich beenden?"), Buttons::YesNo, 0});
    if (answer != Answer::Yes)
        return false;
    try {
        m_data.dbSetEmployeeLogDateEnd(
            ModGlobal::getLoggedInEmployeeID(), ModGlobal::getLoginTime(), Regional::dateText(m_clock.now()));
    } catch (const std::exception& error) {
        m_prompter.tell(modDataAccess::shownText(error), title, Icon::Critical);
        return false;
    }
    endProgram();
    return true;
}

void MainWindow::endOnSignal()
{
    if (m_ending)
        return;
    try {
        m_data.dbSetEmployeeLogDateEnd(
            ModGlobal::getLoggedInEmployeeID(), ModGlobal::getLoginTime(), Regional::dateText(m_clock.now()));
    } catch (const EngineError& error) {
        QTextStream(stderr) << "Zorvane: the work-time entry was not closed: " << error.text() << '\n';
    } catch (const std::exception& error) {
        QTextStream(stderr) << "Zorvane: the work-time entry was not closed: " << error.what() << '\n';
    }
    endProgram();
}

void MainWindow::endProgram()
{
    m_ending = true;
    if (m_hooks.quit)
        m_hooks.quit();
}

void MainWindow::setPanelText(int panel, const QString& text)
{
    if (panel < 1 || panel > 3)
        return;
    m_panels[panel - 1] = text;
    Q_EMIT changed();
}

QString MainWindow::panelText(int panel) const
{
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1] : QString();
}

void MainWindow::setNoticeShown(bool shown)
{
    if (m_noticeShown == shown)
        return;
    m_noticeShown = shown;
    Q_EMIT noticeVisibilityChanged(shown);
}

} // namespace cafe::admin
