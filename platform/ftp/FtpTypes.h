#pragma once

#include "platform/SourcedError.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace cafe::ftp {

// What one operation connects with; read afresh from the settings before every operation.
struct FtpSettings {
    QString host;
    QString userName; // empty: none passed
    QString password; // empty: none passed; never logged or shown
    QString proxy;    // kept, without effect: connections are always direct
    int port = 0;     // 0 means the FTP default 21
    int timeoutSeconds = 10; // connect and stall limit
};

// A failed FTP operation with the number and texts the callers show and log.
class FtpError : public SourcedError {
public:
    FtpError(int number, QString description, QString source = QStringLiteral("WinInet"))
        : SourcedError(number, std::move(description), std::move(source))
    {
    }
};

// The English text of an error code; 12003 carries the server's last reply (or its fixed text without one).
QString inetErrorText(int code, const QString& lastResponse = {});

// Cuts a text before its first NUL character.
QString stripAtNul(const QString& text);

// The remote name of an upload: the part after the last "/" (or "\"), all of the path when it has none.
QString remoteNameOf(const QString& localPath);

// The local target of a download: the folder, a separator unless it ends in one, the name.
QString localTargetOf(const QString& localFolder, const QString& fileName);

// A plain file name from a listing: no separators, not "." or "..", not empty.
bool isPlainFileName(const QString& name);

} // namespace cafe::ftp
