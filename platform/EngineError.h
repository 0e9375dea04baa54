#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <utility>

namespace cafe {

// The one failure that crosses an engine's boundary: callers show text() and branch on number().
class EngineError : public std::exception {
public:
    EngineError(int number, QString text)
        : m_number(number), m_text(std::move(text)), m_what(m_text.toUtf8()) {}

    int number() const noexcept { return m_number; }
    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_text;
    QByteArray m_what;
};

} // namespace cafe
