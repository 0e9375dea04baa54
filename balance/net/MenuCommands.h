#pragma once

#include "balance/core/DataCommands.h"

#include <QObject>

namespace cafe::balance {

class BalanceProgram;
class MainList;
struct FtpCall;

// The main window's menu commands that need more than one call: the data and FTP commands (refused during a
// run), the commands of the cafes view, and the log commands. The window passes the selected rows.
class MenuCommands : public QObject {
    Q_OBJECT
public:
    MenuCommands(BalanceProgram& program, MainList& list, QObject* parent = nullptr);

    DataCommands data();
    // False (and a message) while a run goes on.
    bool idle();

    void viewProduction(const QString& objectType);
    void viewBalance(const QString& objectType);
    void mergeNetworkData(int selectedRow);
    void cleanupSelectedCafe(int selectedRow);
    void connectTo(int selectedRow);
    void setDateLastmodified(const QList<int>& selectedRows);

    void ftpTestConnection();
    void ftpListFiles();
    void ftpUploadFile();
    void ftpDownloadFile(int selectedRow);
    void ftpDeleteFile(int selectedRow);

    void clearAllLogs();
    QString aboutText() const;

Q_SIGNALS:
    void ftpBusy(bool busy);

private:
    void runFtp(const FtpCall& call);
    bool cafesViewOnly();

    BalanceProgram& m_program;
    MainList& m_list;
};

} // namespace cafe::balance
