#pragma once

#include "platform/FailureKind.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <utility>

namespace cafe {

// The one failure that crosses an engine's boundary: callers branch on number(); a message to the staff chooses its
// words by kind() (with detail()), text() is the whole of it for the log. An engine's own failure (kind Own) has a
// text fit to be shown as it stands.
class EngineError : public std::exception {
public:
    EngineError(int number, QString text, FailureKind kind = FailureKind::Own, QString detail = {})
        : m_number(number), m_text(std::move(text)), m_kind(kind), m_detail(std::move(detail)), m_what(m_text.toUtf8())
    {
    }

    int number() const noexcept { return m_number; }
    const QString& text() const noexcept { return m_text; }
    FailureKind kind() const noexcept { return m_kind; }
    // What the kind's message names (a file's path, a missing table, a character's code), never a secret.
    const QString& detail() const noexcept { return m_detail; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_text;
    FailureKind m_kind;
    QString m_detail;
    QByteArray m_what;
};

} // namespace cafe
