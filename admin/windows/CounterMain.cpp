#include "admin/windows/CounterMain.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/UnlockApplication.h"
#include "admin/core/modDataAccess.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewOrder.h"
#include "admin/windows/frmProgress.h"
#include "admin/windows/frmUnlockApplication.h"
#include "platform/ObjectFactory.h"
#include "ui/WidgetPrompter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace cafe::admin {

CounterMain::CounterMain(
    Prompter& prompter, modDataAccess& data, Clock& clock, ReportOperations* reports, QObject* parent)
    : QObject(parent),
      m_prompter(prompter),
      m_clock(clock),
      m_reports(reports),
      m_presenter(clock, prompter, data),
      m_progress(clock, m_presenter),
      // Keys typed while a list is read again in place wait for it: it has no rows meanwhile, and a command typed
      // right after a dialog closed was meant for the row current before.
      m_renderers(RenderServices{prompter, clock, m_progress, m_presenter, m_windows,
          [this] {
              QCoreApplication::processEvents(
                  m_windows.isAnyFollowing() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
          }}),
      m_salesScreen(m_windows, nullptr),
      m_sales(m_renderers, m_renderers.services(), m_salesScreen),
      m_services{prompter, data, m_sales, m_windows, m_progress,
          [](bool on) {
              if (on)
                  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
              else
                  QGuiApplication::restoreOverrideCursor();
          },
          [this](const QString& formName) {
              if (const auto show = m_dialogShowers.value(formName))
                  show();
          }},
      m_dialogReturn(clock),
      m_closedWindows(clock),
      m_callWait(clock)
{
    // Only while the counter sends on the keys a hidden window is given: before, they would reach its controls.
    if (auto* boxes = dynamic_cast<WidgetPrompter*>(&m_prompter))
        boxes->setKeepClosed([this](QWidget& closed) { m_closedWindows.keep(&closed); });
    // Read once for each accounts list: a list that shows its rows needs no message of its own when it fails.
    m_renderers.services().cafeRate = []() -> std::optional<double> {
        try {
            double rate = 0;
            BackgroundCall::run([&, path = ModGlobal::getDataBasePath()] {
                rate = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                           ->getCurrentRate(path);
            });
            return rate;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    m_main = std::make_unique<frmMain>(m_presenter, m_windows, m_general);
    m_salesScreen.setParentWidget(m_main.get());
    m_main->setClosedWindows(&m_closedWindows);
    m_main->setDialogLists([this](const QString& formName) { return m_salesScreen.hasListDialog(formName); });
    m_progressWindow = std::make_unique<frmProgress>(m_progress, m_main.get());
    m_progressWindow->setTakesKeys([this] { return !m_windows.isAnyFollowing(); });
    m_notice = std::make_unique<frmNewOrder>(m_presenter);

    auto& hooks = m_presenter.hooks();
    hooks.beep = [] { QApplication::beep(); };
    hooks.showOpenOrders = [this] { m_general.showOpenOrders(); };
    hooks.showUnlockDialog = [this] { showUnlockDialog(); };
    hooks.quit = [this] { Q_EMIT quitRequested(); };
    hooks.screenWidth = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry().width() : 0;
    };
    connect(&m_presenter, &MainWindow::noticeVisibilityChanged, this, [this](bool visible) {
        if (visible)
            placeNotice();
        m_notice->setVisible(visible);
    });
}

CounterMain::~CounterMain()
{
    if (auto* boxes = dynamic_cast<WidgetPrompter*>(&m_prompter))
        boxes->setKeepClosed({});
    // The list widgets go before the windows they show.
    m_notice.reset();
    m_progressWindow.reset();
    m_main.reset();
}

std::function<void()> CounterMain::ordersChanged()
{
    // Once the command that paid or finished an order is through.
    return [this] { QMetaObject::invokeMethod(&m_presenter, &MainWindow::pollOrdersNow, Qt::QueuedConnection); };
}

void CounterMain::setDialogShower(const QString& formName, std::function<void()> show)
{
    if (show)
        m_dialogShowers.insert(formName, std::move(show));
    else
        m_dialogShowers.remove(formName);
}

void CounterMain::start()
{
    m_main->show();
    // Asked for, as a window manager need not give a new window the keys by itself.
    m_main->activateWindow();
    m_presenter.initMainWindow();
}

void CounterMain::showUnlockDialog()
{
    auto* unlock = new UnlockApplication(m_presenter, m_prompter);
    // A top-level window: the disabled main window must not disable it too.
    auto* dialog = new frmUnlockApplication(*unlock);
    unlock->setParent(dialog);
    dialog->exec();
    m_closedWindows.keep(dialog);
}

void CounterMain::placeNotice()
{
    const QRect frame = m_main->frameGeometry();
    m_notice->move(frame.right() - m_notice->width() - 24, frame.bottom() - m_notice->height() - 40);
}

} // namespace cafe::admin
