#pragma once

#include "platform/FailureKind.h"

#include <QString>

#include <exception>
#include <stdexcept>
#include <utility>

class QFileDevice;

namespace cafe {

// A failure the program raises itself with words fit for the staff as they stand (German): a refused input, a
// missing window.
class ToldFailure : public std::runtime_error {
public:
    explicit ToldFailure(QString text) : std::runtime_error(text.toStdString()), m_text(std::move(text)) {}
    const QString& text() const noexcept { return m_text; }

private:
    QString m_text;
};

// A failure as the staff are told it, in German: the failing site's own words of what could not be done, then the
// cause chosen by the failure's kind. Never the driver's words or a statement: those belong to the log
// (logText()). An engine's own failure and a ToldFailure are told by their own text.
class FailureMessage {
public:
    // `whatFailed`: the site's words (German, a full sentence), or empty.
    static QString of(const std::exception& error, const QString& whatFailed = {});
    // The cause told for a kind; `detail` as the failure carries it (a path, a code, a German reason).
    static QString cause(FailureKind kind, const QString& detail = {});
    // The whole of the failure, for the log.
    static QString logText(const std::exception& error);
    // A file that could not be opened, written or removed, told by what failed; the system's words go to the log.
    static ToldFailure fileFailed(const QFileDevice& file);

    static QString databaseFailedText()
    {
        return QStringLiteral("Die Datenbank hat einen Fehler gemeldet; die Aktion wurde nicht ausgeführt. "
                              "Einzelheiten stehen im Protokoll des Programms.");
    }
    static QString failedText()
    {
        return QStringLiteral("Ein Fehler ist aufgetreten; die Aktion wurde nicht ausgeführt. Einzelheiten stehen im "
                              "Protokoll des Programms.");
    }
};

} // namespace cafe
