#include "platform/DbLocator.h"

#include <QUrl>
#include <QUrlQuery>

namespace cafe::dbdetail {

// libpq "key=value key='quoted value'" pairs; false when the text is not of that form.
bool parseKeyValues(const QString& text, QList<QPair<QString, QString>>& out)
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
        if (i == keyStart)
            return false;
        const QString key = text.mid(keyStart, i - keyStart).toLower();
        skipSpace();
        if (i >= n || text[i] != u'=')
            return false;
        ++i;
        skipSpace();
        QString value;
        if (i < n && text[i] == u'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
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
        skipSpace();
    }
    return true;
}

bool isUri(const QString& locator)
{
    const QString t = locator.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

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
        if (path.size() > 1)
            pairs.append({QStringLiteral("dbname"), path.mid(1)});
        const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        for (const auto& item : items)
            pairs.append({item.first.toLower(), item.second});
    } else {
        if (!parseKeyValues(locator, pairs))
            return false;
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
            pg.options.removeIf([&](const auto& o) { return o.first == key; });
            pg.options.append({key, value});
        }
    }
    return true;
}

QString scrubbed(QString text, const QString& secret)
{
    if (!secret.isEmpty())
        text.replace(secret, QLatin1String("***"));
    return text;
}

} // namespace cafe::dbdetail
