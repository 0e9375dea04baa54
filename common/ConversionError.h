#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <exception>

namespace cafe {

// A text that does not convert to the value a caller asked for (Basic's run-time error 13).
class ConversionError : public std::exception {
public:
    static constexpr int Number = 13;

    explicit ConversionError(const QString& input) : m_text(localText()), m_input(input), m_what(m_text.toUtf8()) {}

    // The error's text in the language of the regional settings, as Basic's run-time of that language gave it.
    static QString localText()
    {
        return QLocale().language() == QLocale::German ? QStringLiteral("Typen unverträglich")
                                                       : QStringLiteral("Type mismatch");
    }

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
