#pragma once

#include <QObject>

#include <chrono>
#include <memory>

namespace cafe {
class Clock;
class Timer;
}

namespace cafe::admin {

// The start window: after five seconds, or at once on a click or key, it hands over to the login, once.
class SplashPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds showTime{5000};

    explicit SplashPresenter(Clock& clock, QObject* parent = nullptr);
    ~SplashPresenter() override;

    // The five seconds count from here.
    void start();
    // A click on the picture or a key.
    void trigger();
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    void finished();

private:
    void finish();

    Clock& m_clock;
    std::unique_ptr<Timer> m_timer;
    bool m_finished = false;
};

} // namespace cafe::admin
