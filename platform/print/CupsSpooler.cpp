/*
 * Talks IPP to a CUPS scheduler and turns its answers into PrintJob values. The public methods
 * build a request and pass it to Impl::send, which opens the connection when first needed. Job
 * answers go through jobsOf, which gathers one group of attributes at a time and lets statusOf
 * derive the status. A failed request shows as an empty list, false or a default, with its reason
 * in lastError until a later request succeeds.
 */
#include "platform/print/CupsSpooler.h"

#include "platform/print/PageCount.h"

#include <cups/cups.h>

#include <QUrl>
#include <QTemporaryFile>

#include <cstdlib>

namespace cafe {

struct CupsSpooler::Impl {
    QByteArray server;
    int port = 0;
    QByteArray user;
    bool local = false;
    // Null until the first request and after a failed attempt, so the next request tries again.
    http_t* http = nullptr;
    QString lastError;

    ~Impl()
    {
        if (http)
            httpClose(http);
    }

    http_t* connection()
    {
        if (!http) {
            const char* host = server.isEmpty() ? cupsServer() : server.constData();
            const int p = port > 0 ? port : ippPort();
            // Connects in blocking mode and gives up after 5000 milliseconds.
            http = httpConnect2(host, p, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
            if (!http)
                lastError = QStringLiteral("cannot reach the print scheduler at %1").arg(QString::fromLocal8Bit(host));
        }
        return http;
    }

    ipp_t* request(ipp_op_t op)
    {
        ipp_t* r = ippNewRequest(op);
        // ippNewRequest has already added charset and language, which IPP wants first in the
        // group.
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user.constData());
        return r;
    }

    static QByteArray printerUri(const QString& printer)
    {
        char uri[HTTP_MAX_URI];
        // The coding flag percent-encodes the name, so a space becomes %20, and port 0 leaves the
        // port out. printerOfUri does the reverse.
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
            printer.toUtf8().constData());
        return uri;
    }

    static QByteArray jobUri(int id)
    {
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", id);
        return uri;
    }

    // The response, or nullptr (and lastError) when the request failed. Consumes `r`.
    ipp_t* send(ipp_t* r, int outputFd = -1)
    {
        http_t* h = connection();
        if (!h) {
            // The CUPS calls below free the request themselves, so only this path has to.
            ippDelete(r);
            return nullptr;
        }
        ipp_t* response = outputFd >= 0 ? cupsDoIORequest(h, r, "/", -1, outputFd) : cupsDoRequest(h, r, "/");
        // Codes up to OK_CONFLICTING are plain successes; a response can exist and still carry an
        // error. ippDelete accepts null.
        if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
            lastError = QString::fromUtf8(cupsLastErrorString());
            ippDelete(response);
            return nullptr;
        }
        lastError.clear();
        return response;
    }

    // Hold, release and cancel need only the job's URI. send turns error answers into nullptr, so
    // a response means success.
    bool command(ipp_op_t op, int id)
    {
        ipp_t* r = request(op);
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, jobUri(id).constData());
        ipp_t* response = send(r);
        ippDelete(response);
        return response != nullptr;
    }

    // A survey asks only what it needs: each further attribute of each job costs the scheduler time.
    enum class Detail { Survey, SurveyAllPrinters, Full };
    static void addJobAttributes(ipp_t* r, Detail detail)
    {
        // The order matters, because each level takes a prefix: the first 5 names, 6 with
        // job-printer-uri, or all 9.
        static const char* const wanted[] = {"job-id", "job-state", "job-state-reasons", "number-of-documents",
            "job-originating-host-name", "job-printer-uri", "job-originating-user-name", "job-name",
            "job-impressions"};
        const int count = detail == Detail::Survey ? 5 : detail == Detail::SurveyAllPrinters ? 6 : 9;
        ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", count, nullptr, wanted);
    }

    // Combines the IPP state with the spooling flag: a held job with 0 documents gives Paused and
    // Spooling together. A count of -1 means the scheduler sent none and does not count as
    // spooling. gone is written on every path, so it must not be null.
    static int statusOf(int state, ipp_attribute_t* reasons, int documents, bool* gone)
    {
        *gone = false;
        bool incoming = documents == 0;
        for (int i = 0; reasons && i < ippGetCount(reasons); ++i)
            incoming = incoming || qstrcmp(ippGetString(reasons, i, nullptr), "job-incoming") == 0;
        const int spooling = incoming ? PrintJobStatus::Spooling : 0;
        switch (state) {
        case IPP_JSTATE_PENDING:
            return spooling;
        case IPP_JSTATE_HELD:
        case IPP_JSTATE_STOPPED: // the printer stopped it: it waits as a paused job does
            return PrintJobStatus::Paused | spooling;
        case IPP_JSTATE_PROCESSING:
            return PrintJobStatus::Printing | spooling;
        // Canceled, aborted and completed jobs land here, and so does state 0, which jobsOf passes
        // when job-state was absent.
        default:
            *gone = true;
            return PrintJobStatus::None;
        }
    }

    static QString printerOfUri(const char* uri)
    {
        const QString text = QString::fromUtf8(uri ? uri : "");
        // A path ending in /printers/Front%20Desk yields "Front Desk". Without a slash the index
        // is -1 and the whole text is used.
        const int slash = text.lastIndexOf(QLatin1Char('/'));
        return QUrl::fromPercentEncoding(text.mid(slash + 1).toUtf8());
    }

    // The jobs of a response, one per group of job attributes.
    static QList<PrintJob> jobsOf(ipp_t* response, const QString& printer)
    {
        QList<PrintJob> result;
        PrintJob job;
        int state = 0;
        int documents = -1;
        // Points into the response, which must therefore outlive the loop.
        ipp_attribute_t* reasons = nullptr;
        bool inJob = false;
        // Closes the current group. The status is worked out only here, since it needs three
        // attributes that may come in any order. Groups without a positive id are dropped, and the
        // reset keeps values from leaking into the next job.
        auto finish = [&] {
            if (inJob && job.id > 0) {
                job.status = statusOf(state, reasons, documents, &job.gone);
                // Plain surveys do not request job-printer-uri, so the queue asked about fills in.
                if (job.printer.isEmpty())
                    job.printer = printer;
                result.append(job);
            }
            job = PrintJob();
            state = 0;
            documents = -1;
            reasons = nullptr;
            inJob = false;
        };
        for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
            const char* name = ippGetName(a);
            // libcups marks the border between two groups with a nameless attribute.
            if (!name) {
                finish();
                continue;
            }
            if (ippGetGroupTag(a) != IPP_TAG_JOB)
                continue;
            inJob = true;
            const QByteArray n(name);
            if (n == "job-id")
                job.id = ippGetInteger(a, 0);
            else if (n == "job-state")
                state = ippGetInteger(a, 0);
            else if (n == "job-state-reasons")
                reasons = a;
            else if (n == "job-originating-host-name")
                job.machineName = QString::fromUtf8(ippGetString(a, 0, nullptr));
            else if (n == "job-originating-user-name")
                job.userName = QString::fromUtf8(ippGetString(a, 0, nullptr));
            else if (n == "job-name")
                job.document = QString::fromUtf8(ippGetString(a, 0, nullptr));
            else if (n == "number-of-documents")
                documents = ippGetInteger(a, 0);
            else if (n == "job-impressions")
                job.totalPages = ippGetInteger(a, 0);
            else if (n == "job-printer-uri")
                job.printer = printerOfUri(ippGetString(a, 0, nullptr));
        }
        // No separator follows the last group, so it is closed here.
        finish();
        return result;
    }

    QList<PrintJob> getJobs(const QByteArray& uri, const QString& printer, int maxJobs, int afterId, Detail detail)
    {
        // An IPP limit starts at 1, so 0 or less is answered without a request.
        if (maxJobs <= 0)
            return {};
        ipp_t* r = request(IPP_OP_GET_JOBS);
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
        ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "limit", maxJobs);
        // first-job-id is inclusive: after job 41 the list starts at 42.
        if (afterId > 0)
            ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "first-job-id", afterId + 1);
        addJobAttributes(r, detail);
        ipp_t* response = send(r);
        if (!response)
            return {};
        QList<PrintJob> result = jobsOf(response, printer);
        ippDelete(response);
        // Holds the cap even if the scheduler ignores the limit.
        if (result.size() > maxJobs)
            result.resize(maxJobs);
        return result;
    }
};

CupsSpooler::CupsSpooler(const QString& server, int port, const QString& userName)
    : d(std::make_unique<Impl>())
{
    d->server = server.toLocal8Bit();
    d->port = port;
    d->user = userName.isEmpty() ? QByteArray(cupsUser()) : userName.toUtf8();
    const QByteArray host = server.isEmpty() ? QByteArray(cupsServer()) : d->server;
    // Only the text is examined, nothing is resolved: a socket path or a loopback name counts as
    // local.
    d->local = host.startsWith('/') || host == "localhost" || host == "127.0.0.1" || host == "::1"
        || host == "[::1]";
}

CupsSpooler::~CupsSpooler() = default;

QStringList CupsSpooler::printers()
{
    ipp_t* r = d->request(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ipp_t* response = d->send(r);
    QStringList names;
    if (!response)
        return names;
    // Each find continues behind the previous match, which walks through the printers of the
    // answer.
    for (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); a;
         a = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
        names.append(QString::fromUtf8(ippGetString(a, 0, nullptr)));
    ippDelete(response);
    return names;
}

QList<PrintJob> CupsSpooler::jobs(const QString& printer, int maxJobs, int afterId)
{
    return d->getJobs(Impl::printerUri(printer), printer, maxJobs, afterId, Impl::Detail::Survey);
}

QList<PrintJob> CupsSpooler::allJobs(int maxJobs, int afterId)
{
    // The root URI covers every queue, so there is no single name to fill in and each job's own
    // job-printer-uri is needed.
    return d->getJobs("ipp://localhost/", QString(), maxJobs, afterId, Impl::Detail::SurveyAllPrinters);
}

std::optional<PrintJob> CupsSpooler::job(const QString& printer, int id)
{
    ipp_t* r = d->request(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, Impl::jobUri(id).constData());
    Impl::addJobAttributes(r, Impl::Detail::Full);
    ipp_t* response = d->send(r);
    if (!response)
        return std::nullopt;
    // A finished job that the scheduler still remembers comes back with gone set; nullopt means a
    // failed request or an answer without a job.
    const QList<PrintJob> found = Impl::jobsOf(response, printer);
    ippDelete(response);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// Returns at least 1: the scheduler's own count if positive, else the count of document 1, else 1
// when fetching or counting fails.
int CupsSpooler::pageCount(const QString& printer, int id)
{
    if (const auto known = job(printer, id); known && known->totalPages > 0)
        return known->totalPages;
    // A raw queue counts nothing: count the document itself, which the scheduler hands to the job's owner.
    QTemporaryFile file;
    if (!file.open())
        return 1;
    ipp_t* r = d->request(IPP_OP_CUPS_GET_DOCUMENT);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, Impl::jobUri(id).constData());
    ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "document-number", 1);
    ipp_t* response = d->send(r, file.handle());
    if (!response)
        return 1;
    ippDelete(response);
    // The library wrote through the descriptor and left its position at the end.
    file.seek(0);
    const int pages = countDocumentPages(file.readAll());
    return pages > 0 ? pages : 1;
}

bool CupsSpooler::pause(const QString&, int id)
{
    return d->command(IPP_OP_HOLD_JOB, id);
}

bool CupsSpooler::resume(const QString&, int id)
{
    return d->command(IPP_OP_RELEASE_JOB, id);
}

bool CupsSpooler::cancel(const QString&, int id)
{
    return d->command(IPP_OP_CANCEL_JOB, id);
}

QStringList CupsSpooler::ownMachineNames()
{
    // On another computer's scheduler, localhost would name that computer and not this one.
    if (!d->local)
        return {};
    return {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
}

QString CupsSpooler::lastError() const
{
    return d->lastError;
}

} // namespace cafe
