/*
 * Supplies the error texts and the small name and path rules that the FTP operations share. The
 * functions keep no state apart from one constant table, so worker threads can call them at the
 * same time. An error number is turned into text either from that table or, for one number, from
 * the server's reply, which is first cut at a NUL. The path functions work on the strings alone
 * and never look at the disk.
 */
#include "platform/ftp/FtpTypes.h"

#include <QHash>

namespace cafe::ftp {

QString inetErrorText(int code, const QString& lastResponse)
{
    // Built on the first call and only read afterwards. Trailing blanks in some texts are part of
    // the text: callers compare and show them unchanged.
    static const QHash<int, QString> texts = {
        {12001, QStringLiteral("No more handles could be generated at this time")},
        {12002, QStringLiteral("The request has timed out.")},
        {12004, QStringLiteral("An internal error has occurred.")},
        {12005, QStringLiteral("URL is invalid.")},
        {12006, QStringLiteral("URL scheme could not be recognized, or is not supported.")},
        {12007, QStringLiteral("Server name could not be resolved.")},
        {12008, QStringLiteral("Requested protocol could not be located.")},
        {12009, QStringLiteral("Request to InternetQueryOption or InternetSetOption specified an invalid option value.")},
        {12010, QStringLiteral("Length of an option supplied to InternetQueryOption or InternetSetOption is incorrect "
                               "for the type of option specified.")},
        {12011, QStringLiteral("Request option can not be set, only queried. ")},
        {12012, QStringLiteral("Win32 Internet support is being shutdown or unloaded.")},
        {12013, QStringLiteral("Request to connect and login to an FTP server could not be completed because the "
                               "supplied user name is incorrect.")},
        {12014, QStringLiteral("Request to connect and login to an FTP server could not be completed because the "
                               "supplied password is incorrect. ")},
        {12015, QStringLiteral("Request to connect to and login to an FTP server failed.")},
        {12016, QStringLiteral("Requested operation is invalid. ")},
        {12017, QStringLiteral("Operation was canceled, usually because the handle on which the request was operating "
                               "was closed before the operation completed.")},
        {12018, QStringLiteral("Type of handle supplied is incorrect for this operation.")},
        {12019, QStringLiteral("Requested operation can not be carried out because the handle supplied is not in the "
                               "correct state.")},
        {12020, QStringLiteral("Request can not be made via a proxy.")},
        {12021, QStringLiteral("Required registry value could not be located. ")},
        {12022, QStringLiteral("Required registry value was located but is an incorrect type or has an invalid value.")},
        {12023, QStringLiteral("Direct network access cannot be made at this time. ")},
        {12024, QStringLiteral("Asynchronous request could not be made because a zero context value was supplied.")},
        {12025, QStringLiteral("Asynchronous request could not be made because a callback function has not been set.")},
        {12026, QStringLiteral("Required operation could not be completed because one or more requests are pending.")},
        {12027, QStringLiteral("Format of the request is invalid.")},
        {12028, QStringLiteral("Requested item could not be located.")},
        {12029, QStringLiteral("Attempt to connect to the server failed.")},
        {12030, QStringLiteral("Connection with the server has been terminated.")},
        {12031, QStringLiteral("Connection with the server has been reset.")},
        {12036, QStringLiteral("Request failed because the handle already exists.")},
    };
    // Decided before the table, which has no entry for 12003. A reply of blanks only, or one that
    // starts with a NUL, counts as empty and gives the fixed text.
    if (code == 12003) {
        const QString reply = stripAtNul(lastResponse).trimmed();
        return reply.isEmpty() ? QStringLiteral("Extended error returned from server.") : reply;
    }
    // Numbers outside the table end here, such as 12033, or the 2 and 3 used for local files that
    // cannot be opened.
    return texts.value(code, QStringLiteral("Error details not available."));
}

QString stripAtNul(const QString& text)
{
    const qsizetype at = text.indexOf(QChar(u'\0'));
    return at < 0 ? text : text.left(at);
}

QString remoteNameOf(const QString& localPath)
{
    // The later of the two separators wins, so mixed paths work too. In
    // "/var/balance/7Balance.mdb" the last "/" is at 12 and the name starts at 13. With neither
    // present both searches give -1 and the path is returned whole; a path ending in a separator
    // gives an empty name.
    const qsizetype at = std::max(localPath.lastIndexOf(u'/'), localPath.lastIndexOf(u'\\'));
    return at < 0 ? localPath : localPath.mid(at + 1);
}

QString localTargetOf(const QString& localFolder, const QString& fileName)
{
    // Avoids a doubled separator: "/tmp/dl" and "/tmp/dl/" both lead to "/tmp/dl/7Balance.mdb".
    if (localFolder.endsWith(u'/'))
        return localFolder + fileName;
    return localFolder + u'/' + fileName;
}

bool isPlainFileName(const QString& name)
{
    // The dot names are compared as a whole, so "a..b" passes, while "../x" fails on its slash.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
        && !name.contains(u'\\') && !name.contains(QChar(u'\0'));
}

} // namespace cafe::ftp
