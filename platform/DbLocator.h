#pragma once

// Reading a PostgreSQL locator: a URI or libpq "key=value" pairs.

#include <QList>
#include <QPair>
#include <QString>

namespace cafe::dbdetail {

struct PgParams {
    QString host, user, password, dbname;
    int port = -1;
    QList<QPair<QString, QString>> options;
};

// The pairs of a "key=value key='quoted value'" text, keys in lower case; false when it is not of that form.
bool parseKeyValues(const QString& text, QList<QPair<QString, QString>>& out);
bool isUri(const QString& locator);
// False when the text is no PostgreSQL locator.
bool parsePg(const QString& locator, PgParams& pg);
// The text with every occurrence of the secret masked.
QString scrubbed(QString text, const QString& secret);

} // namespace cafe::dbdetail

namespace cafe {

// The locator as a window shows it: the password of a PostgreSQL locator (URL or key=value) masked.
QString maskedLocator(const QString& locator);
// What a locator box that showed `stored` masked means: the typed text, with the stored password in place of a
// password that still reads as the mask (so an untouched box keeps the stored locator), as long as the typed
// locator names the same host, port, database and user.
QString typedLocator(const QString& typed, const QString& stored);

} // namespace cafe
