/*
 * Adds three pictures of the balance program's windows to the shot list, each as a name and a
 * function that builds its window only when called. Each function goes through services(), which
 * prepares a program folder and the cafe table and loads a program object; a window is then built
 * on that object and takes ownership of it. Log lines, status and messages are put in by hand
 * instead of coming from a run or a peer. The shots work on the same demo folder and table, so the
 * setup has to bear being repeated.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"

#include "balance/core/BalanceError.h"
#include "balance/core/BalanceFiles.h"
#include "balance/net/BalanceProgram.h"
#include "balance/window/frmMain.h"
#include "balance/window/frmMessages.h"
#include "common/Prompter.h"
#include "platform/Database.h"

#include <QDir>
#include <QFile>

namespace cafe::screenshots {
namespace {

using namespace cafe::balance;

// Answers without showing a dialog, so a question cannot hold up a shot: ask() gives the
// question's own default, and the others return an empty optional.
class QuietPrompter final : public Prompter {
public:
    Answer ask(const Question& q) override { return q.defaultAnswer(); }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askFolder(const QString&, const QString&) override { return {}; }
    std::optional<quint32> askColor(const QString&, quint32) override { return {}; }
};

// Reports that there is no tray and refuses the icon, so a shot does not depend on the desktop it
// is taken on.
class NoTray final : public TrayFacility {
public:
    bool isAvailable() const override { return false; }
    bool add(const QIcon&, const QString&, QMenu*) override { return false; }
    void remove() override {}
    void setInfo(const QIcon&, const QString&) override {}
};

// The services a shown window needs, alive as long as the window.
struct Services : QObject {
    SystemClock clock;
    QuietPrompter prompter;
    ftp::CurlFtpService ftp;
    ProcessAlertLauncher alerts;
    NoTray tray;
    // Declared last so that it is destroyed first, while the clock, prompter, ftp and alerts it
    // was handed still exist.
    std::unique_ptr<BalanceProgram> program;
};

// A program folder beside the demo cafe with its ini file and balance database; the cafe table gets two peers.
Services* services(const DemoCafe& demo)
{
    const QString folder = demo.folder() + QStringLiteral("/balance");
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/KolmBalance.ini"));
    // Truncated and written afresh on each call, so a later shot starts from the same settings as
    // the first.
    if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ini.write("[Settings]\r\nProductionDatabase=" + demo.locator().toUtf8() + "\r\nScheduleMinutes=15\r\n");
    ini.close();
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ensureBalanceDatabase(BalancePaths(folder));
    Database db = Database::open(demo.locator());
    // Guards against adding the peers again for the next shot: with one local row at first, the
    // two inserts bring the count to 3, and later calls skip the block.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_NetworkCafes")).toInt() < 3) {
        db.exec(QStringLiteral("UPDATE Tbl_NetworkCafes SET CafeID = ?, IPAddress = ?, Port = ? WHERE IsLocal = ?"),
                {QStringLiteral("Mitte"), QStringLiteral("10.0.0.2"), QStringLiteral("8200"), true});
        // Order matters: id, long name, active, address, port. The insert below puts IsLocal =
        // false between the third and fourth value. One peer is active and one is not.
        const QList<QVariantList> peers = {{"Nord", "Cafe Nord", true, "10.0.0.3", "8200"},
                                           {"Sued", "Cafe Sued", false, "10.0.0.4", "8200"}};
        for (const QVariantList& p : peers)
            db.exec(QStringLiteral("INSERT INTO Tbl_NetworkCafes (CafeID, CafeLongName, Active, IsLocal, IPAddress, "
                                   "Port) VALUES (?, ?, ?, ?, ?, ?)"),
                    {p[0], p[1], p[2], false, p[3], p[4]});
    }
    // Has no parent yet: the caller must hand it to its window with setParent, or nothing deletes
    // it.
    auto* s = new Services;
    s->program = std::make_unique<BalanceProgram>(folder, BalanceProgram::Services{s->clock, s->prompter, s->ftp, s->alerts});
    // Comes after the ini file and the balance database have been put in the folder the program
    // was given.
    s->program->LoadSettings();
    return s;
}

// The pointer stored in out is only borrowed: the window owns the services, so it is valid no
// longer than the window.
frmMain* mainWindow(const DemoCafe& demo, Services** out = nullptr)
{
    Services* s = services(demo);
    if (out)
        *out = s;
    auto* window = new frmMain(*s->program, s->tray);
    s->setParent(window); // the services end after the window's own destructor
    return window;
}

} // namespace

void addBalanceShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("balance_cafes"), [](const DemoCafe& demo) -> QWidget* {
                      frmMain* window = mainWindow(demo);
                      // The action is found by its string, so the compiler will not notice if it
                      // is renamed in the window.
                      window->action(QStringLiteral("mnuProductionViewNetworkCafes"))->trigger();
                      return window;
                  }});
    shots.append({QStringLiteral("balance_log_failed_run"), [](const DemoCafe& demo) -> QWidget* {
                      Services* s = nullptr;
                      frmMain* window = mainWindow(demo, &s);
                      auto& program = *s->program;
                      BalanceLog& log = program.log();
                      log.resetLog();
                      log.addLogEntry(Severity::info(), QStringLiteral("Starting Scheduled Balance"));
                      log.addLogEntry(Severity::info(), QStringLiteral("Waiting for Network Connections to other Cafes"));
                      log.addLogEntry(Severity::info(), QStringLiteral("Start Collecting Data"));
                      log.addLogEntry(Severity::info(), QStringLiteral("Deleting old Data from FTP Server"));
                      log.addLogEntry(Severity::warning(), QStringLiteral("Attempt to connect to the server failed."));
                      log.addLogEntry(Severity::info(), QStringLiteral("Uploading Data to FTP Server"));
                      log.addLogEntry(Severity::error(), QStringLiteral("WinInet: Attempt to connect to the server failed."));
                      // The window already exists here, so colour, caption and status are set on
                      // the program object it was built on.
                      program.setBackground(QColor(255, 0, 0));
                      program.setCaption(applicationTitle() + QStringLiteral(" [Uploading Data to FTP Site...]"));
                      program.peers().setLocalStatus(QStringLiteral(":ERROR:"));
                      return window;
                  }});
    shots.append({QStringLiteral("balance_messages"), [](const DemoCafe& demo) -> QWidget* {
                      Services* s = services(demo);
                      auto* window = new frmMessages(*s->program);
                      s->setParent(window);
                      // Nord in the angle brackets matches the CafeID of a peer that services()
                      // puts in the table.
                      window->AddReceivedMessage(QStringLiteral("<Nord>1.0.0"));
                      window->AddReceivedMessage(QStringLiteral("<Nord>to= 60 [s]"));
                      window->AddReceivedMessage(QStringLiteral("<Nord>tb= 15 [min.]"));
                      window->AddReceivedMessage(QStringLiteral("<Nord>Good morning from Nord"));
                      return window;
                  }});
}

} // namespace cafe::screenshots
