#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

namespace cafe::balance {

inline QString applicationTitle() { return QStringLiteral("Zorvane Network Balance"); }

// A failure of the balance's data operations, with the number, source and description the menu shows.
class BalanceError : public std::exception {
public:
    BalanceError(int number, QString description, QString source = applicationTitle())
        : m_number(number), m_source(std::move(source)), m_description(std::move(description)),
          m_what(m_description.toUtf8())
    {
    }

    int number() const noexcept { return m_number; }
    const QString& source() const noexcept { return m_source; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

    static constexpr int noLocalCafe = 3000;
    static constexpr int noNetworkCafes = 31000;
    static constexpr int badCafeId = 31001;
    static constexpr int badPeerFile = 31002;
    static constexpr int badArgument = 31003;
    static constexpr int fileOperation = 31004;

private:
    int m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};

} // namespace cafe::balance
