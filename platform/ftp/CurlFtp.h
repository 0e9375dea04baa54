#pragma once

#include "platform/ftp/FtpTypes.h"

namespace cafe::ftp {

// The five FTP operations on libcurl, one connection each, blocking: run them off the user-interface thread.
// Every file lives in the login directory; data connections are active; transfers are binary. Each throws FtpError.
namespace curl {

// Stored as "<name>.part" first and renamed, so a peer never sees half a file; replaces a file of that name.
void uploadFile(const FtpSettings& settings, const QString& localPath);
// Written to a temporary name beside the target and renamed on success, replacing a local file.
void downloadFile(const FtpSettings& settings, const QString& localFolder, const QString& fileName);
// A missing file gives 12003 with the server's reply.
void deleteFile(const FtpSettings& settings, const QString& fileName);
// File names only (no directories, "." or ".."), in the server's order.
QStringList listFiles(const FtpSettings& settings);
// Connects, logs in and disconnects.
void testConnection(const FtpSettings& settings);

// Reads the names of files from a LIST reply (Unix or DOS form).
QStringList fileNamesFromListing(const QByteArray& listing);

} // namespace curl
} // namespace cafe::ftp
