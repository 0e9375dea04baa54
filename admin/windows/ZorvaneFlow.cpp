/*
 * Leads the program from window to window: splash, login, then the first-run configuration or the
 * counter. Each of the first three steps makes a presenter, connects its signals and shows the
 * window built on it; the signal that ends a step puts its window away and starts what follows.
 * The login and the counter work on one shared m_data. Leaving is only asked for here, through
 * quitRequested.
 */
#include "admin/windows/ZorvaneFlow.h"

#include "admin/core/FirstRunPresenter.h"
#include "admin/core/LoginPresenter.h"
#include "admin/core/SplashPresenter.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmFirstRun.h"
#include "admin/windows/frmLogin.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmSplash.h"
#include "platform/bond/Bond.h"

#include <QGuiApplication>
#include <QScreen>

namespace cafe::admin {

namespace {

void centre(QWidget& window)
{
    // A window not sized yet takes the size it shows with (its layout's) before it is placed.
    if (!window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window.size());
        // On a free area of 1920 by 1040 at 0,0 a window of 400 by 300 lands at 760,370.
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

// A window goes away after the current event: its own signal may still be on the stack.
template <class W>
void retire(std::unique_ptr<W>& window)
{
    if (!window)
        return;
    window->hide();
    // The pointer is null from here on, so the accessors no longer give out a window that waits
    // for its deletion.
    window.release()->deleteLater();
}

} // namespace

ZorvaneFlow::ZorvaneFlow(Prompter& prompter, Clock& clock, ReportOperations* reports, QObject* parent)
    : QObject(parent), m_prompter(prompter), m_clock(clock), m_reports(reports), m_data(prompter)
{
    connect(new bond::TerminationSignal(this), &bond::TerminationSignal::received, this, &ZorvaneFlow::terminate);
}

ZorvaneFlow::~ZorvaneFlow() = default;

frmMain* ZorvaneFlow::mainWindow() const
{
    return m_main ? &m_main->window() : nullptr;
}

void ZorvaneFlow::start()
{
    m_splashPresenter = std::make_unique<SplashPresenter>(m_clock);
    m_splash = std::make_unique<frmSplash>(*m_splashPresenter);
    connect(m_splashPresenter.get(), &SplashPresenter::finished, this, [this] {
        retire(m_splash);
        showLogin();
    });
    centre(*m_splash);
    m_splash->show();
    // Painted at once, not at the next turn of the event loop, so before the presenter starts.
    m_splash->repaint();
    m_splashPresenter->start();
}

void ZorvaneFlow::terminate()
{
    // Until a login has succeeded there is no counter to wind up, and the quit is asked for
    // directly.
    if (m_main)
        m_main->presenter().endOnSignal();
    else
        Q_EMIT quitRequested();
}

void ZorvaneFlow::showLogin()
{
    m_loginPresenter = std::make_unique<LoginPresenter>(m_prompter, m_data, m_clock);
    // Connected before load(), so a signal sent from inside it is already heard; m_login is still
    // null then, which retire() and the checks below allow for.
    connect(m_loginPresenter.get(), &LoginPresenter::firstRunRequested, this, [this] {
        retire(m_login);
        showFirstRun();
    });
    connect(m_loginPresenter.get(), &LoginPresenter::loggedIn, this, [this] {
        // Its window stays, hidden, until the counter has sent on the keys typed right behind its OK: they came to
        // it, and would go with it.
        std::unique_ptr<frmLogin> login = std::move(m_login);
        if (login)
            login->hide();
        // Comes before keep(): it makes the m_main that takes the login window over.
        showMain();
        if (login)
            m_main->closedWindows().keep(login.release());
    });
    connect(m_loginPresenter.get(), &LoginPresenter::quitRequested, this, [this] {
        retire(m_login);
        Q_EMIT quitRequested();
    });
    if (!m_loginPresenter->load())
        return;
    m_login = std::make_unique<frmLogin>(*m_loginPresenter);
    centre(*m_login);
    m_login->show();
    m_login->activateWindow();
}

void ZorvaneFlow::showFirstRun()
{
    m_firstRunPresenter = std::make_unique<FirstRunPresenter>(m_prompter);
    connect(m_firstRunPresenter.get(), &FirstRunPresenter::finished, this, [this] {
        retire(m_firstRun);
        Q_EMIT quitRequested();
    });
    m_firstRun = std::make_unique<frmFirstRun>(*m_firstRunPresenter);
    centre(*m_firstRun);
    m_firstRun->show();
    m_firstRun->activateWindow();
}

void ZorvaneFlow::showMain()
{
    m_main = std::make_unique<CounterMain>(m_prompter, m_data, m_clock, m_reports);
    connect(m_main.get(), &CounterMain::quitRequested, this, &ZorvaneFlow::quitRequested);
    // In place before start(), so the counter does not begin without it.
    m_operations = std::make_unique<CounterOperations>(*m_main, m_prompter);
    m_main->start();
}

} // namespace cafe::admin
