/*
 * Carries an error's number, source and description as one exception, with the description also
 * held as UTF-8 for what().
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

namespace cafe {

// A failure with the number, source and description its callers show and log.
class SourcedError : public std::exception {
public:
    SourcedError(int number, QString description, QString source)
        : m_number(number), m_source(std::move(source)), m_description(std::move(description)),
          m_what(m_description.toUtf8())
    {
    }

    int number() const noexcept { return m_number; }
    const QString& source() const noexcept { return m_source; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_source;
    QString m_description;
    // Built from m_description, so it must stay declared after it; held as a member because what()
    // returns a pointer into it.
    QByteArray m_what;
};

} // namespace cafe
