#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace cafe::client {

// The moves a phase table forbids, met so far: each is a fault of the program, logged critical and counted, and
// handed to who watches (a test fails there). The phase itself stays where it was unless its table names a safer one.
class PhaseFaults {
public:
    explicit PhaseFaults(const char* machine) : m_machine(machine) {}

    void raise(const QString& phase, const char* event)
    {
        ++m_count;
        qCritical("Fault: %s takes no %s in %s.", m_machine, event, qPrintable(phase));
        if (m_watch)
            m_watch(phase, QString::fromLatin1(event));
    }
    int count() const { return m_count; }
    void watch(std::function<void(const QString& phase, const QString& event)> watch) { m_watch = std::move(watch); }

private:
    const char* m_machine;
    int m_count = 0;
    std::function<void(const QString&, const QString&)> m_watch;
};

} // namespace cafe::client
