/*
 * Reads PostgreSQL locators, written as a URI or as key=value pairs, and hides or restores the
 * password in their text. Both forms are first reduced to one list of key and value pairs, from
 * which parsePg fills PgParams. For masking, passwordPlace finds the password's position in the
 * original text, so that one stretch is replaced and the rest stays as typed. maskedLocator puts
 * the mask there, and typedLocator puts the stored password back where the mask was left. No state
 * is kept between calls.
 */
#include "platform/DbLocator.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace cafe::dbdetail {

namespace {

// Counts characters of the undecoded text, so the length can differ from the decoded value's:
// 'a\'b' spans 6 characters for a value of 3.
struct ValueSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// As parseKeyValues, with where each value's text (quotes included) stands.
bool scanKeyValues(const QString& text, QList<QPair<QString, QString>>& out, QList<ValueSpan>* spans)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipSpace = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    skipSpace();
    if (i == n)
        return false;
    while (i < n) {
        const qsizetype keyStart = i;
        while (i < n && (text[i].isLetterOrNumber() || text[i] == u'_'))
            ++i;
        // A key needs at least one letter, digit or underscore, so a path such as /data/x.db fails
        // here at once.
        if (i == keyStart)
            return false;
        const QString key = text.mid(keyStart, i - keyStart).toLower();
        skipSpace();
        if (i >= n || text[i] != u'=')
            return false;
        ++i;
        // Spaces after the equals sign are skipped too, so an empty value before another pair
        // needs quotes: in "password= host=db" the password reads as "host=db".
        skipSpace();
        QString value;
        const qsizetype valueStart = i;
        if (i < n && text[i] == u'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                // A backslash takes the next character literally, so an escaped quote does not end
                // the value.
                if (text[i] == u'\\' && i + 1 < n) {
                    value += text[i + 1];
                    i += 2;
                } else if (text[i] == u'\'') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += text[i++];
                }
            }
            if (!closed)
                return false;
        } else {
            while (i < n && !text[i].isSpace()) {
                if (text[i] == u'\\' && i + 1 < n) {
                    value += text[i + 1];
                    i += 2;
                } else {
                    value += text[i++];
                }
            }
        }
        out.append({key, value});
        if (spans)
            spans->append({valueStart, i - valueStart});
        skipSpace();
    }
    return true;
}

const QString mask = QStringLiteral("***");

// Where the password stands in a PostgreSQL locator's text, decoded; none when it has none.
struct PasswordPlace {
    ValueSpan span;
    QString value;
    bool uri = false;
};

std::optional<PasswordPlace> passwordPlace(const QString& locator)
{
    // Parsing first keeps text that is no PostgreSQL locator, or has an empty password, from being
    // searched at all.
    PgParams pg;
    if (!parsePg(locator, pg) || pg.password.isEmpty())
        return std::nullopt;
    if (isUri(locator)) {
        const qsizetype authority = locator.indexOf(QLatin1String("://")) + 3;
        qsizetype end = authority;
        while (end < locator.size() && locator[end] != u'/' && locator[end] != u'?' && locator[end] != u'#')
            ++end;
        const qsizetype at = locator.lastIndexOf(u'@', end - 1);
        if (at >= authority) {
            const qsizetype colon = locator.indexOf(u':', authority);
            if (colon >= 0 && colon < at) {
                const QString raw = locator.mid(colon + 1, at - colon - 1);
                return PasswordPlace{{colon + 1, at - colon - 1}, QUrl::fromPercentEncoding(raw.toUtf8()), true};
            }
        }
        // A password given as a query parameter.
        static const QRegularExpression query(QStringLiteral("[?&]password=([^&#]*)"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = query.match(locator);
        if (m.hasMatch())
            return PasswordPlace{{m.capturedStart(1), m.capturedLength(1)},
                QUrl::fromPercentEncoding(m.captured(1).toUtf8()), true};
        return std::nullopt;
    }
    QList<QPair<QString, QString>> pairs;
    QList<ValueSpan> spans;
    scanKeyValues(locator, pairs, &spans);
    // Searched from the back because parsePg lets the last of repeated keys win.
    for (qsizetype k = pairs.size() - 1; k >= 0; --k)
        if (pairs[k].first == QLatin1String("password"))
            return PasswordPlace{spans[k], pairs[k].second, false};
    return std::nullopt;
}

} // namespace

// libpq "key=value key='quoted value'" pairs; false when the text is not of that form.
bool parseKeyValues(const QString& text, QList<QPair<QString, QString>>& out)
{
    return scanKeyValues(text, out, nullptr);
}

bool isUri(const QString& locator)
{
    const QString t = locator.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// On false pg is left as it was; on true, fields the locator does not name keep the values they
// had.
bool parsePg(const QString& locator, PgParams& pg)
{
    QList<QPair<QString, QString>> pairs;
    if (isUri(locator)) {
        const QUrl url(locator.trimmed(), QUrl::StrictMode);
        if (!url.isValid())
            return false;
        if (!url.host().isEmpty())
            pairs.append({QStringLiteral("host"), url.host(QUrl::FullyDecoded)});
        if (url.port() > 0)
            pairs.append({QStringLiteral("port"), QString::number(url.port())});
        if (!url.userName().isEmpty())
            pairs.append({QStringLiteral("user"), url.userName(QUrl::FullyDecoded)});
        if (!url.password().isEmpty())
            pairs.append({QStringLiteral("password"), url.password(QUrl::FullyDecoded)});
        const QString path = url.path(QUrl::FullyDecoded);
        // A path of "/" alone names no database; "/shop" gives "shop".
        if (path.size() > 1)
            pairs.append({QStringLiteral("dbname"), path.mid(1)});
        // Query items come after the URI's own parts, so ?host=other overrides the host before the
        // path.
        const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        for (const auto& item : items)
            pairs.append({item.first.toLower(), item.second});
    } else {
        if (!parseKeyValues(locator, pairs))
            return false;
        // Pairs naming neither a host nor a database, such as "user=ann", do not count as a
        // PostgreSQL locator.
        bool hasTarget = false;
        for (const auto& p : pairs)
            hasTarget = hasTarget || p.first == QLatin1String("host") || p.first == QLatin1String("dbname");
        if (!hasTarget)
            return false;
    }
    for (const auto& [key, value] : pairs) {
        if (key == QLatin1String("host"))
            pg.host = value;
        else if (key == QLatin1String("port"))
            pg.port = value.toInt();
        else if (key == QLatin1String("user"))
            pg.user = value;
        else if (key == QLatin1String("password"))
            pg.password = value;
        else if (key == QLatin1String("dbname"))
            pg.dbname = value;
        else {
            // Removing the earlier entry keeps one option per key, with the last value given.
            pg.options.removeIf([&](const auto& o) { return o.first == key; });
            pg.options.append({key, value});
        }
    }
    return true;
}

QString scrubbed(QString text, const QString& secret)
{
    // Replacing an empty string would put the mask between all the characters.
    if (!secret.isEmpty())
        text.replace(secret, QLatin1String("***"));
    return text;
}

} // namespace cafe::dbdetail

namespace cafe {

using dbdetail::mask;
using dbdetail::passwordPlace;

QString maskedLocator(const QString& locator)
{
    const auto place = passwordPlace(locator);
    if (!place)
        return locator;
    // Replaced by position, not by searching: in ann:ann@db the user name stays readable. A quoted
    // value loses its quotes with it.
    return QString(locator).replace(place->span.start, place->span.length, mask);
}

QString typedLocator(const QString& typed, const QString& stored)
{
    if (typed == maskedLocator(stored))
        return stored;
    const auto masked = passwordPlace(typed);
    const auto kept = passwordPlace(stored);
    // A password other than the mask was typed anew and stands.
    if (!masked || !kept || masked->value != mask)
        return typed;
    // The stored password goes only to the server it was stored for: another one gets the mask, and the box must
    // be typed again.
    dbdetail::PgParams to;
    dbdetail::PgParams from;
    dbdetail::parsePg(typed, to);
    dbdetail::parsePg(stored, from);
    // An omitted port is -1 here, so it differs from one written out, even where both would reach
    // the same server.
    if (to.host.compare(from.host, Qt::CaseInsensitive) != 0 || to.port != from.port || to.dbname != from.dbname
        || to.user != from.user)
        return typed;
    QString password = kept->value;
    if (masked->uri) {
        password = QString::fromLatin1(QUrl::toPercentEncoding(password));
    } else {
        // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
        // added for the quotes would be doubled too. it's becomes 'it\'s'.
        password.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("\\'"));
        password = QLatin1Char('\'') + password + QLatin1Char('\'');
    }
    return QString(typed).replace(masked->span.start, masked->span.length, password);
}

} // namespace cafe
