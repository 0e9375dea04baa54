/*
 * Runs the count-down and the single answer of message dialogs and error windows, apart from the
 * widgets that show them. A one-second timer calls tick, which asks for the window to be raised
 * and puts the count into its title. A button or the end of the count stops the timer, runs the
 * waiting callbacks and emits finished. The count starts at zero, so activated has to come before
 * the first tick, or that tick already ends a dialog.
 */
#include "client/windows/DialogPresenter.h"

#include "client/windows/ClientTexts.h"
#include "client/windows/Guarded.h"

namespace cafe::client {

using namespace std::chrono_literals;

namespace {

QString countTitle(qint32 count)
{
    return versionTitle() + QStringLiteral("   (%1)").arg(count);
}

} // namespace

DialogPresenter::DialogPresenter(Clock& clock, const QString& text, const MessageRequest& request,
    std::function<void(DialogAnswer)> answered, QObject* parent)
    : QObject(parent), m_clock(clock), m_text(text), m_request(request), m_title(versionTitle())
{
    if (answered)
        m_callbacks.push_back(std::move(answered));
    m_timer = clock.every(1000ms, [this] { tick(); });
}

DialogPresenter::~DialogPresenter() = default;

void DialogPresenter::alsoAnswer(std::function<void(DialogAnswer)> answered)
{
    if (answered)
        m_callbacks.push_back(std::move(answered));
}

void DialogPresenter::activated()
{
    // Each activation starts the count anew. The ticks show 10 down to 0, and the one showing 0
    // answers, the eleventh after activation.
    m_countdown = 10;
    m_title = versionTitle();
    Q_EMIT titleChanged(m_title);
}

DialogAnswer DialogPresenter::defaultAnswer() const
{
    // Any other name, an empty one too, counts as Cancel.
    return m_request.defaultButton == QLatin1String("CmdOK") ? DialogAnswer::Ok : DialogAnswer::Cancel;
}

void DialogPresenter::tick()
{
    if (m_answered)
        return;
    Q_EMIT raiseRequested();
    m_title = countTitle(m_countdown);
    Q_EMIT titleChanged(m_title);
    if (m_countdown < 1)
        answer(defaultAnswer());
    --m_countdown;
}

void DialogPresenter::answer(DialogAnswer a)
{
    if (m_answered)
        return;
    // Set before the callbacks run, so that one which leads back here returns at once; the loop
    // works on a list of its own.
    m_answered = true;
    m_timer.reset();
    auto callbacks = std::move(m_callbacks);
    m_callbacks.clear();
    for (auto& callback : callbacks)
        passOver([&] { callback(a); });
    // Comes last: those who asked have their answer before the window goes.
    Q_EMIT finished();
}

ErrorPresenter::ErrorPresenter(Clock& clock, const ErrorRequest& request, std::function<void()> closed, QObject* parent)
    : QObject(parent), m_request(request), m_onClosed(std::move(closed)), m_title(versionTitle()),
      m_dontClose(request.dontClose)
{
    m_timer = clock.every(1000ms, [this] { tick(); });
}

ErrorPresenter::~ErrorPresenter() = default;

void ErrorPresenter::activated()
{
    m_countdown = 10;
    m_title = versionTitle();
    Q_EMIT titleChanged(m_title);
}

void ErrorPresenter::tick()
{
    if (m_closed)
        return;
    Q_EMIT raiseRequested();
    m_title = countTitle(m_countdown);
    Q_EMIT titleChanged(m_title);
    if (m_countdown <= 0) {
        // Held open, the window goes on being raised at every tick until OK is pressed.
        if (!m_dontClose) {
            pressOK();
            return;
        }
        m_countdown = 0;
    }
    --m_countdown;
}

void ErrorPresenter::pressOK()
{
    if (m_closed)
        return;
    m_closed = true;
    m_dontClose = false;
    m_timer.reset();
    if (m_onClosed) {
        auto closed = std::move(m_onClosed);
        m_onClosed = nullptr;
        passOver([&] { closed(); });
    }
    Q_EMIT finished();
}

} // namespace cafe::client
