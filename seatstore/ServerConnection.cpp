/*
 * Builds the locator of a server session from the caller's connection string, opens the session
 * and puts failures into the form the caller expects. Both spellings, URI and key=value, are
 * merged with one table of defaults and written out again in their own spelling. Pooled
 * connections are shared by locator, so equal input should keep giving equal text. An error may
 * pass toSeatError twice, in openServer and again in seatRun, and comes out the same the second
 * time.
 */
#include "seatstore/ServerConnection.h"

#include "enginecore/EngineSupport.h"

#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <utility>

namespace cafe::KolmSeatStore {

namespace {

QString quotedValue(QString value)
{
    value.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

QString hostTimeZone()
{
    // POSIX counts offsets westward, so a zone east of Greenwich carries a minus sign.
    const int east = QDateTime::currentDateTime().offsetFromUtc();
    // 19800 seconds east are 330 minutes and give HOST-05:30; -12600 gives HOST03:30. The sign is
    // dropped before dividing, so no minus lands among the digits.
    const int minutes = (east < 0 ? -east : east) / 60;
    return QStringLiteral("HOST%1%2:%3")
        .arg(east > 0 ? QStringLiteral("-") : QString())
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString serverLocator(const QString& DatabaseName, int statementTimeoutMs)
{
    if (!Database::isPostgreSQLLocator(DatabaseName))
        throw EngineError(ERR_SERVER, QStringLiteral("The connection string names no PostgreSQL database."),
                          FailureKind::NoConnection, QStringLiteral("die Angabe nennt keine PostgreSQL-Datenbank"));

    // The connection and keepalive times are in seconds, tcp_user_timeout and statement_timeout in
    // milliseconds. Keepalives give up a silent server after about 5 + 3 * 2 = 11 seconds.
    const QList<std::pair<QString, QString>> defaults{
        {QStringLiteral("connect_timeout"), QStringLiteral("10")},
        {QStringLiteral("keepalives"), QStringLiteral("1")},
        {QStringLiteral("keepalives_idle"), QStringLiteral("5")},
        {QStringLiteral("keepalives_interval"), QStringLiteral("2")},
        {QStringLiteral("keepalives_count"), QStringLiteral("3")},
        {QStringLiteral("tcp_user_timeout"), QString::number(StatementTimeoutMs)},
        {QStringLiteral("options"),
            QStringLiteral("-c statement_timeout=%1 -c TimeZone=%2").arg(statementTimeoutMs).arg(hostTimeZone())},
    };

    // Server settings the caller passes himself come after ours and so win.
    auto merged = [](const QString& key, const QString& ours, const QString& callers) {
        return key == QLatin1String("options") ? ours + QLatin1Char(' ') + callers : callers;
    };

    if (Database::isPostgreSQLUri(DatabaseName)) {
        QUrl url(DatabaseName.trimmed(), QUrl::StrictMode);
        QUrlQuery query(url);
        for (const auto& [key, value] : defaults) {
            QString given;
            bool found = false;
            for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
                // The loop runs over a copy, so removing from query is allowed. If the caller
                // repeats a key, in whatever case, the last value stays and one lower-case entry
                // replaces them all.
                if (item.first.toLower() == key) {
                    given = item.second;
                    found = true;
                    query.removeAllQueryItems(item.first);
                }
            }
            const QString result = found ? merged(key, value, given) : value;
            // Encoded because options hold spaces and equals signs: "-c TimeZone=HOST00:00" goes
            // out as "-c%20TimeZone%3DHOST00%3A00".
            query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(result)));
        }
        url.setQuery(query);
        return url.toString(QUrl::FullyEncoded);
    }

    QList<QPair<QString, QString>> pairs;
    if (!Database::keyValuePairs(DatabaseName, pairs))
        return DatabaseName; // not a locator of ours: opening it reports the fault
    const qsizetype given = pairs.size();
    for (const auto& [key, value] : defaults) {
        // Only the caller's entries are searched; those appended here have other keys. The
        // iterator is found anew each round because append may move the list.
        auto it = std::find_if(pairs.begin(), pairs.begin() + given, [&](const auto& p) { return p.first == key; });
        if (it == pairs.begin() + given)
            pairs.append({key, value});
        else
            it->second = merged(key, value, it->second);
    }
    QStringList parts;
    for (const auto& [key, value] : pairs)
        parts << key + QLatin1Char('=') + quotedValue(value);
    return parts.join(QLatin1Char(' '));
}

Database openServer(const QString& DatabaseName, int statementTimeoutMs)
{
    try {
        Database db = Database::open(serverLocator(DatabaseName, statementTimeoutMs), Database::OpenMode::Reusable);
        engine::refuseHostileText(db);
        return db;
    } catch (const std::exception& e) {
        throw toSeatError(e);
    }
}

EngineError toSeatError(const std::exception& error)
{
    if (auto* e = dynamic_cast<const DbError*>(&error)) {
        if (engine::isRefusedText(*e))
            return engine::toEngineError(*e);
        return EngineError(ERR_SERVER, e->text(), e->kind(), e->detail());
    }
    if (auto* e = dynamic_cast<const EngineError*>(&error)) {
        // The main engine passes database failures on under the data layer's own numbers.
        switch (e->number()) {
        case DbError::ConnectionFailed:
        case DbError::StatementFailed:
        case DbError::TransactionFailed:
        case DbError::InvalidArgument:
            return EngineError(ERR_SERVER, e->text(), e->kind(), e->detail());
        default:
            return *e;
        }
    }
    return engine::toEngineError(error);
}

} // namespace cafe::KolmSeatStore
