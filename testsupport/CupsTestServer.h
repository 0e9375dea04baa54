#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace cafe::test {

// A private CUPS scheduler for one test program: its own configuration, spool, state and logs in a temporary
// folder, listening on a Unix socket there (and on 127.0.0.1 at a free port when asked), the stock policy.
// Stopped when the object goes, also when the test program dies. Throws std::runtime_error with the
// scheduler's log when it cannot start.
class CupsTestServer {
public:
    explicit CupsTestServer(bool loopback = false);
    ~CupsTestServer();
    CupsTestServer(const CupsTestServer&) = delete;
    CupsTestServer& operator=(const CupsTestServer&) = delete;

    QString socketPath() const;
    int port() const; // 0 without loopback
    QString folder() const;

    // A raw queue whose device discards what it prints, stopped so that its jobs stay in the queue.
    void addQueue(const QString& name);
    // Submits a file with lp; the new job's id. Over loopback when `overLoopback`. Throws when lp fails.
    int submit(const QString& printer, const QString& file, const QStringList& options = {},
        bool overLoopback = false);
    // Starts lp reading the document from its standard input, over the socket: the job stays incoming until the
    // test closes the write channel (and waits for lp). The caller owns the process.
    std::unique_ptr<QProcess> startStreaming(const QString& printer);
    // Writes a document into the server's folder and gives its path.
    QString writeFile(const QString& name, const QByteArray& content);
    // Runs one of the CUPS command-line tools against this server; its output, or throws with it.
    QString run(const QString& program, QStringList arguments);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// A valid PDF of `pages` empty pages.
QByteArray minimalPdf(int pages);
// A PostScript document with DSC comments for `pages` pages.
QByteArray minimalPostScript(int pages);

} // namespace cafe::test
