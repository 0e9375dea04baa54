/*
 * Carries out an FTP request and hands back its outcome without blocking the caller. start()
 * queues a task on the global thread pool; the task calls runBlocking(), which picks the operation
 * by kind and turns exceptions into an outcome. That outcome is posted to the application object's
 * event loop, where done is called.
 */
#include "platform/ftp/FtpService.h"

#include "platform/ftp/CurlFtp.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace cafe::ftp {

FtpOutcome runBlocking(const FtpSettings& settings, const FtpRequest& request)
{
    FtpOutcome outcome;
    try {
        switch (request.kind) {
        case FtpRequest::Kind::Upload:
            curl::uploadFile(settings, request.localPath);
            break;
        case FtpRequest::Kind::Download:
            curl::downloadFile(settings, request.localFolder, request.fileName);
            break;
        case FtpRequest::Kind::Delete:
            curl::deleteFile(settings, request.fileName);
            break;
        case FtpRequest::Kind::List:
            outcome.names = curl::listFiles(settings);
            break;
        case FtpRequest::Kind::Test:
            curl::testConnection(settings);
            break;
        }
    } catch (const FtpError& error) {
        outcome.error = error;
    } catch (const std::exception&) {
        // Other standard exceptions lose their own text and count as 12004, so they do not escape
        // into the pool's thread.
        outcome.error = FtpError(12004, inetErrorText(12004));
    }
    return outcome;
}

void CurlFtpService::start(const FtpSettings& settings, const FtpRequest& request, QObject* context, Done done)
{
    QPointer<QObject> target(context);
    // Captures copies, since start() returns before the task has finished.
    QThreadPool::globalInstance()->start([settings, request, target, done = std::move(done)]() {
        const FtpOutcome outcome = runBlocking(settings, request);
        // Posted to the application object, which outlives every context; the context is checked there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, done, outcome]() {
                if (target)
                    done(outcome);
            },
            Qt::QueuedConnection);
    });
}

} // namespace cafe::ftp
