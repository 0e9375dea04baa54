#pragma once

#include "platform/ftp/FtpTypes.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace cafe::ftp {

struct FtpRequest {
    enum class Kind { Upload, Download, Delete, List, Test };
    Kind kind = Kind::Test;
    QString localPath;   // Upload
    QString localFolder; // Download
    QString fileName;    // Download, Delete
};

struct FtpOutcome {
    std::optional<FtpError> error; // empty: done
    QStringList names;             // List
    bool ok() const { return !error.has_value(); }
};

// FTP operations that never block the event loop: the outcome comes back on the caller's thread as a
// continuation, so timers and datagrams are served during a transfer.
class FtpService {
public:
    using Done = std::function<void(const FtpOutcome&)>;
    virtual ~FtpService() = default;
    // `settings` is taken now (the caller reads them afresh for every operation); `done` runs on `context`'s
    // thread and is dropped when the context is gone.
    virtual void start(const FtpSettings& settings, const FtpRequest& request, QObject* context, Done done) = 0;
};

// libcurl on a worker thread per operation.
class CurlFtpService final : public FtpService {
public:
    void start(const FtpSettings& settings, const FtpRequest& request, QObject* context, Done done) override;
};

// Runs one request to the end on the calling thread (worker threads, tools).
FtpOutcome runBlocking(const FtpSettings& settings, const FtpRequest& request);

} // namespace cafe::ftp
