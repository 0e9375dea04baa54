/*
 * Runs single FTP operations through libcurl and turns their failures into FtpError numbers. Each
 * operation builds a Session, which prepares a fresh easy handle from the settings, adds its own
 * options and callbacks, and calls perform(), which blocks until the transfer ends. Meanwhile
 * libcurl hands reply lines to the session, and errorFor() draws on the last one kept. Files,
 * buffers and command lists are handed over by pointer and must live until perform() returns. The
 * listing parser at the end needs no connection.
 */
#include "platform/ftp/CurlFtp.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace cafe::ftp::curl {
namespace {

void initialiseOnce()
{
    // Sessions can be built on several pool threads at once; call_once makes the later ones wait
    // until libcurl's process-wide setup has run.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistFree>;

void append(Slist& list, const QString& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.toUtf8().constData());
    if (!grown)
        throw FtpError(12001, inetErrorText(12001));
    // For a list that already has entries libcurl returns the same head pointer, so a plain
    // reset(grown) would free the very list it is meant to keep. Giving up ownership first
    // prevents that.
    list.release();
    list.reset(grown);
}

// One connection: an easy handle that remembers the server's last reply for 12003.
class Session {
public:
    Session(const FtpSettings& settings, const QString& remoteName)
    {
        initialiseOnce();
        m_curl = curl_easy_init();
        if (!m_curl)
            throw FtpError(12001, inetErrorText(12001));
        if (settings.host.isEmpty())
            throw FtpError(12007, inetErrorText(12007));
        const int port = settings.port > 0 ? settings.port : 21;
        // The brackets and colons of an IPv6 host stay unescaped. An empty remoteName leaves the
        // URL ending in "/", which stands for the login directory; a "/" inside a name becomes
        // %2F.
        const QByteArray url = "ftp://" + QUrl::toPercentEncoding(settings.host, "[]:") + ':'
            + QByteArray::number(port) + '/' + QUrl::toPercentEncoding(remoteName);
        curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "ftp");
        // Turns proxies off, including one named in an environment variable; settings.proxy is not
        // read.
        curl_easy_setopt(m_curl, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(m_curl, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(m_curl, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        // The login directory is the only location: never change directory.
        curl_easy_setopt(m_curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        // At least one second, because libcurl takes 0 as its own default or as no limit. With 0
        // in the settings the accept timeout becomes 1000 ms.
        const long timeout = std::max(1, settings.timeoutSeconds);
        curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, timeout);
        curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
        curl_easy_setopt(m_curl, CURLOPT_ACCEPTTIMEOUT_MS, timeout * 1000);
        // Ends a transfer that stays below one byte per second for the whole timeout, reported as
        // 12002. The total time has no limit.
        curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, timeout);
        if (!settings.userName.isEmpty() || !settings.password.isEmpty()) {
            m_user = settings.userName.toUtf8();
            m_password = settings.password.toUtf8();
            curl_easy_setopt(m_curl, CURLOPT_USERNAME, m_user.constData());
            curl_easy_setopt(m_curl, CURLOPT_PASSWORD, m_password.constData());
        }
        curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &Session::onReply);
        // libcurl keeps this address for onReply, so the object must stay where it is; the deleted
        // copy operations rule out moving as well.
        curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    }
    ~Session()
    {
        if (m_curl)
            curl_easy_cleanup(m_curl);
        m_password.fill('\0');
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    CURL* handle() const { return m_curl; }

    void perform()
    {
        const CURLcode result = curl_easy_perform(m_curl);
        if (result != CURLE_OK)
            throw errorFor(result);
    }

    // Results without a case of their own depend on what the server said. A refused download that
    // ended with "550 ..." becomes 12003 with that reply as its text; with no reply kept it
    // becomes 12004. The other codes ignore the reply.
    FtpError errorFor(CURLcode result) const
    {
        int code = 12003;
        switch (result) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            code = 12007;
            break;
        case CURLE_COULDNT_CONNECT:
            code = 12029;
            break;
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_FTP_ACCEPT_TIMEOUT:
            code = 12002;
            break;
        case CURLE_LOGIN_DENIED:
            code = 12014;
            break;
        case CURLE_URL_MALFORMAT:
            code = 12005;
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            code = 12006;
            break;
        case CURLE_OUT_OF_MEMORY:
            code = 12001;
            break;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            code = 12030;
            break;
        case CURLE_WRITE_ERROR:
        case CURLE_READ_ERROR:
        case CURLE_ABORTED_BY_CALLBACK:
            code = 12004;
            break;
        default:
            code = m_lastReply.isEmpty() ? 12004 : 12003;
            break;
        }
        return FtpError(code, inetErrorText(code, m_lastReply));
    }

    const QString& lastReply() const { return m_lastReply; }

private:
    // Any return value other than the byte count would abort the transfer. The length is tested
    // after trimming, so a bare "226" is not kept.
    static size_t onReply(char* data, size_t size, size_t count, void* self)
    {
        const size_t bytes = size * count;
        const QString line = QString::fromUtf8(data, static_cast<qsizetype>(bytes)).trimmed();
        // Only final replies ("550 ...", not "550-..." continuation lines) are kept.
        if (line.size() >= 4 && line.at(0).isDigit() && line.at(3) == u' ')
            static_cast<Session*>(self)->m_lastReply = line;
        return bytes;
    }

    CURL* m_curl = nullptr;
    QByteArray m_user;
    QByteArray m_password;
    QString m_lastReply;
};

size_t readFromFile(char* buffer, size_t size, size_t count, void* file)
{
    const qint64 got = static_cast<QFile*>(file)->read(buffer, static_cast<qint64>(size * count));
    return got < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(got);
}

// A short write returns 0, which libcurl treats as a write error, and errorFor() makes that 12004.
size_t writeToFile(char* data, size_t size, size_t count, void* file)
{
    const qint64 bytes = static_cast<qint64>(size * count);
    return static_cast<QSaveFile*>(file)->write(data, bytes) == bytes ? size * count : 0;
}

size_t writeToBuffer(char* data, size_t size, size_t count, void* buffer)
{
    static_cast<QByteArray*>(buffer)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// Sends one command on a session of its own, with no transfer.
void sendCommand(const FtpSettings& settings, const QString& command)
{
    Session session(settings, QString());
    Slist commands;
    append(commands, command);
    // Sent after login; NOBODY then suppresses the transfer. A refused command makes perform()
    // throw unless it starts with "*", which tells libcurl to ignore the refusal.
    curl_easy_setopt(session.handle(), CURLOPT_QUOTE, commands.get());
    curl_easy_setopt(session.handle(), CURLOPT_NOBODY, 1L);
    session.perform();
}

// Best effort: a failed upload leaves no half file behind.
void removeQuietly(const FtpSettings& settings, const QString& remoteName)
{
    try {
        sendCommand(settings, QStringLiteral("*DELE ") + remoteName);
    } catch (const FtpError&) {
    }
}

} // namespace

void uploadFile(const FtpSettings& settings, const QString& localPath)
{
    const QString name = remoteNameOf(localPath);
    const QString partName = name + QStringLiteral(".part");
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw FtpError(2, inetErrorText(2)); // the system's "file not found"
    Session session(settings, partName);
    Slist after;
    // libcurl sends these only after a transfer without error, and a refused rename makes
    // perform() throw as well.
    append(after, QStringLiteral("RNFR ") + partName);
    append(after, QStringLiteral("RNTO ") + name);
    curl_easy_setopt(session.handle(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(session.handle(), CURLOPT_READFUNCTION, &readFromFile);
    curl_easy_setopt(session.handle(), CURLOPT_READDATA, &file);
    curl_easy_setopt(session.handle(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    curl_easy_setopt(session.handle(), CURLOPT_POSTQUOTE, after.get());
    try {
        session.perform();
    } catch (const FtpError& error) {
        // These codes mean that host lookup, connection or login failed, so there is no part file
        // to remove and a second connection would probably fail too.
        if (error.number() != 12007 && error.number() != 12029 && error.number() != 12014)
            removeQuietly(settings, partName);
        throw;
    }
}

void downloadFile(const FtpSettings& settings, const QString& localFolder, const QString& fileName)
{
    QSaveFile target(localTargetOf(localFolder, fileName));
    if (!target.open(QIODevice::WriteOnly))
        throw FtpError(3, inetErrorText(3)); // the system's "path not found"
    Session session(settings, fileName);
    curl_easy_setopt(session.handle(), CURLOPT_WRITEFUNCTION, &writeToFile);
    curl_easy_setopt(session.handle(), CURLOPT_WRITEDATA, &target);
    // If this throws, target is destroyed without commit() and discards its temporary file, so an
    // existing local file stays as it was.
    session.perform();
    if (!target.commit())
        throw FtpError(12004, inetErrorText(12004));
}

void deleteFile(const FtpSettings& settings, const QString& fileName)
{
    sendCommand(settings, QStringLiteral("DELE ") + fileName);
}

QStringList listFiles(const FtpSettings& settings)
{
    // A URL ending in "/" makes libcurl send LIST, whose long lines the parser needs to tell
    // directories from files.
    Session session(settings, QString());
    QByteArray listing;
    curl_easy_setopt(session.handle(), CURLOPT_WRITEFUNCTION, &writeToBuffer);
    curl_easy_setopt(session.handle(), CURLOPT_WRITEDATA, &listing);
    session.perform();
    return fileNamesFromListing(listing);
}

void testConnection(const FtpSettings& settings)
{
    Session session(settings, QString());
    curl_easy_setopt(session.handle(), CURLOPT_NOBODY, 1L);
    session.perform();
}

namespace {

// Where the line goes on after its first `count` blank-separated fields.
qsizetype afterFields(const QString& line, int count)
{
    // Blanks before a field are skipped with it. For "a  bc d" and a count of 2 the position moves
    // 0, 1, 3, 5, and 5 is the blank before "d". With too few fields the result is the line's
    // length.
    qsizetype at = 0;
    for (int field = 0; field < count; ++field) {
        while (at < line.size() && line.at(at) == u' ')
            ++at;
        while (at < line.size() && line.at(at) != u' ')
            ++at;
    }
    return at;
}

} // namespace

QStringList fileNamesFromListing(const QByteArray& listing)
{
    QStringList names;
    const QList<QByteArray> lines = listing.split('\n');
    for (QByteArray raw : lines) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = stripAtNul(QString::fromUtf8(raw));
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("total ")))
            continue;
        QString name;
        bool directory = false;
        // at(0) exists because blank lines were skipped above.
        if (line.at(0).isDigit()) {
            // DOS form: date, time, "<DIR>" or size, name
            const QStringList fields = line.simplified().split(u' ');
            if (fields.size() < 4)
                continue;
            directory = fields.at(2).compare(QLatin1String("<DIR>"), Qt::CaseInsensitive) == 0;
            // Cut from the original line, since simplified() shrinks runs of blanks inside a name.
            // In "03-14-26  12:00PM  1234 2Balance.mdb" the third field is a size, and
            // "2Balance.mdb" remains.
            name = line.mid(afterFields(line, 3)).trimmed();
        } else {
            // Unix form: mode, links, owner, group, size, month, day, time or year, name
            directory = line.at(0) == u'd';
            // Only one blank is skipped, so further ones count as part of the name. In "-rw-r--r--
            // 1 0 0 12 Mar 14 2025 1Balance.mdb" eight fields precede the name; a line with fewer
            // yields an empty name and is dropped below.
            qsizetype at = afterFields(line, 8);
            if (at < line.size() && line.at(at) == u' ')
                ++at;
            name = line.mid(at);
            if (line.at(0) == u'l') {
                const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
                if (arrow >= 0)
                    name = name.left(arrow);
            }
        }
        if (directory || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        names.append(name);
    }
    return names;
}

} // namespace cafe::ftp::curl
