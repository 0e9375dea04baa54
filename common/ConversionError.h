#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace cafe {

// A text that does not convert to the value a caller asked for (Basic's run-time error 13).
class ConversionError : public std::exception {
public:
    static constexpr int Number = 13;

    explicit ConversionError(const QString& input)
        : m_text(QStringLiteral("Type mismatch")), m_input(input), m_what(m_text.toUtf8()) {}

    int number() const noexcept { return Number; }
    const QString& text() const noexcept { return m_text; }
    // The text that failed to convert, for the caller's own diagnostics.
    const QString& input() const noexcept { return m_input; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_text;
    QString m_input;
    QByteArray m_what;
};

} // namespace cafe
