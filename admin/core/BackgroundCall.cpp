#include "admin/core/BackgroundCall.h"

#include "common/Clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cafe::admin {

namespace {

int g_running = 0;
CallWaitDisplay* g_display = nullptr;
Clock* g_clock = nullptr;
// What timers left for the end of the calls that were waiting (main thread only).
std::vector<std::function<void()>> g_afterCalls;

QThreadPool& worker()
{
    // A child of the application: its thread and the connections it keeps end with the application.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        // A read makes and frees tens of megabytes on this thread. The counter makes every thread allocate in one
        // arena (freedmemory), so what a read freed stays for the next read here as on the main thread.
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(-1);
    }
    return *pool;
}

// Refuses what would let the user start something while a call runs.
class InputHold final : public QObject {
public:
    InputHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputHold() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::InputMethod:
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            return false;
        }
    }
};

// The window's word of the wait, for the outermost call.
class WaitWords {
public:
    WaitWords() : m_display(g_running == 0 ? g_display : nullptr)
    {
        if (!m_display)
            return;
        m_display->begin();
        Clock& clock = g_clock ? *g_clock : Clock::current();
        m_since = clock.steady();
        m_words = clock.every(std::chrono::milliseconds(BackgroundCall::firstWaitWordMs), [this, &clock] {
            m_words->setInterval(std::chrono::milliseconds(BackgroundCall::waitWordMs));
            m_display->waited(int((clock.steady() - m_since).count() / 1000));
        });
    }
    ~WaitWords()
    {
        m_words.reset();
        if (m_display)
            m_display->end();
    }
    WaitWords(const WaitWords&) = delete;
    WaitWords& operator=(const WaitWords&) = delete;

private:
    CallWaitDisplay* m_display;
    std::chrono::milliseconds m_since{0};
    std::unique_ptr<Timer> m_words;
};

} // namespace

void BackgroundCall::setWaitDisplay(CallWaitDisplay* display, Clock* clock)
{
    g_display = display;
    g_clock = display ? clock : nullptr;
}

void BackgroundCall::run(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    QSemaphore done;
    QEventLoop loop;
    InputHold hold;
    std::optional<WaitWords> words(std::in_place);
    ++g_running;
    worker().start([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        done.release(); // the last touch of the caller's objects
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    done.acquire(); // also when the application ended the loop early
    words.reset();
    if (--g_running == 0 && !g_afterCalls.empty()) {
        // From the event loop, not inside the caller's command.
        QMetaObject::invokeMethod(
            &worker(),
            [steps = std::exchange(g_afterCalls, {})] {
                for (const auto& step : steps)
                    whenIdle(nullptr, step);
            },
            Qt::QueuedConnection);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void BackgroundCall::start(QObject* context, std::function<void()> work, std::function<void(std::exception_ptr)> then)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        then(failure);
        return;
    }
    // The answer goes by way of the pool, which outlives the task, and finds out on the main thread whether the
    // context still lives.
    QThreadPool* pool = &worker();
    pool->start([work = std::move(work), then = std::move(then), target = QPointer<QObject>(context), pool] {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            pool,
            [then, target, failure] {
                if (target)
                    whenIdle(target, [then, failure] { then(failure); });
            },
            Qt::QueuedConnection);
    });
}

void BackgroundCall::whenIdle(QObject* context, std::function<void()> step)
{
    if (g_running > 0) {
        // Once the calls are done; a context gone by then takes nothing.
        if (context)
            step = [target = QPointer<QObject>(context), step = std::move(step)] {
                if (target)
                    step();
            };
        g_afterCalls.push_back(std::move(step));
        return;
    }
    step();
}

Answer TellsAfterCall::ask(const Question& question)
{
    if (question.buttons != Buttons::Ok) {
        qWarning("a question was asked off the window's thread: %s", qPrintable(question.text));
        return question.escapeAnswer();
    }
    m_kept << question;
    return Answer::Ok;
}

void TellsAfterCall::tellNow()
{
    for (const Question& q : std::exchange(m_kept, {}))
        if (m_shown)
            m_shown->ask(q);
}

bool BackgroundCall::isRunning()
{
    return g_running > 0;
}

} // namespace cafe::admin
