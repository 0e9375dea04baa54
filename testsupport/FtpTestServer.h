#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace cafe::test {

// A real pure-ftpd on 127.0.0.1 with a free port, serving one folder to a virtual user (and to anonymous
// logins, whose default password is a virtual user's too). Started from a temporary folder, stopped by its PID.
class FtpTestServer {
public:
    FtpTestServer(QString userName = QStringLiteral("cafe"), QString password = QStringLiteral("secret"));
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // Throws std::runtime_error with the server's output when it does not come up.
    void start();
    void stop();
    bool isRunning() const;

    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString userName() const { return m_userName; }
    QString password() const { return m_password; }
    // The login directory as a local folder.
    QString home() const;

private:
    QString m_userName;
    QString m_password;
    QTemporaryDir m_dir;
    int m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

// A port on 127.0.0.1 that nothing listens on right now.
int freeTcpPort();

} // namespace cafe::test
