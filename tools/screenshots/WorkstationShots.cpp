#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modGeneral.h"
#include "admin/lists/ReportingPackagesFiller.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/WorkstationWindows.h"
#include "admin/windows/frmMain.h"
#include "common/RecordString.h"
#include "platform/Database.h"


namespace cafe::screenshots {

namespace {

// Prefixes, advertising pages, programs and report programs on the demo cafe, added once; one computer is
// switched off so that both pictures show.
void addWorkstationRows(const DemoCafe& demo)
{
    Database db = Database::open(demo.locator());
    if (db.query(QStringLiteral("SELECT ID FROM Tbl_IPPhone")).rowCount() > 0)
        return;
    Transaction tx(db);
    const QList<QVariantList> prefixes{{QStringLiteral("0049"), 0.12346, 0.08, QStringLiteral("Deutschland Festnetz")},
        {QStringLiteral("004915"), 0.29, 0.19, QStringLiteral("Deutschland Mobil")},
        {QStringLiteral("0043"), 0.1, 0.05, QStringLiteral("Österreich")}, {QStringLiteral("001"), 0.05, 0.0, QString()}};
    for (const QVariantList& p : prefixes)
        db.exec(QStringLiteral("INSERT INTO Tbl_IPPhone (Prefix, PricePerMinute, ProviderPricePerMinute, Description) "
                               "VALUES (?, ?, ?, ?)"),
            p);
    const QList<QVariantList> sites{{QStringLiteral("http://www.cafe-central.example/angebote.html"), 30, 120, true},
        {QStringLiteral("\\\\server\\werbung\\sommer.htm"), 45, 300, false},
        {QStringLiteral("http://www.cafe-central.example/"), 20, 60, true}};
    for (const QVariantList& s : sites)
        db.exec(QStringLiteral("INSERT INTO Tbl_ScreenSaverSites (URL, DisplayTime, UserTimeOut, Enable) "
                               "VALUES (?, ?, ?, ?)"),
            s);
    const QList<QVariantList> programs{{QStringLiteral("Textverarbeitung"), QStringLiteral("/usr/bin/libreoffice --writer"), 1},
        {QStringLiteral("Browser"), QStringLiteral("/usr/bin/firefox"), 1},
        {QStringLiteral("Bildbetrachter"), QStringLiteral("/usr/bin/eog"), 1}};
    for (const QVariantList& a : programs)
        db.exec(QStringLiteral("INSERT INTO Tbl_Application (AppName, AppExeName, ComputerID) VALUES (?, ?, ?)"), a);
    db.exec(QStringLiteral("UPDATE Tbl_Computer SET Enabled = ? WHERE ComputerName = ?"), {false, QStringLiteral("PC03")});
    tx.commit();
}

Shot listShot(const QString& name, void (*command)())
{
    return {name, [command](const DemoCafe& demo) -> QWidget* {
                addWorkstationRows(demo);
                admin::CounterMain& counter = startCounter(demo, QSize(1100, 620));
                admin::ModGlobal::setCurrentComputerID(1);
                command();
                return still(counter.window(), &counter);
            }};
}

class NoPanel final : public admin::StatusPanel {
public:
    void setPanelText(int, const QString&) override {}
    QString panelText(int) const override { return {}; }
};

} // namespace

void addWorkstationShots(QList<Shot>& shots)
{
    shots.append(listShot(QStringLiteral("counter_computers"), &admin::modGeneral::showAllComputers));
    shots.append(listShot(QStringLiteral("counter_applications"), &admin::modGeneral::showApplications));
    shots.append(listShot(QStringLiteral("counter_phone_numbers"), &admin::modGeneral::showPhoneNumbers));
    shots.append(listShot(QStringLiteral("counter_screensaver_sites"), &admin::modGeneral::showScreenSaverSites));
    shots.append({QStringLiteral("counter_reporting_packages"), [](const DemoCafe&) -> QWidget* {
                      // Filled as the command fills it; shown here without blocking the tool.
                      static NoPanel panel;
                      static admin::ListWindows windows;
                      static admin::ProgressWindow progress(shotClock(), panel);
                      admin::RenderServices services{shotPrompter(), shotClock(), progress, panel, windows, [] {}};
                      const QChar sep = RecordString::separator();
                      admin::fillReportingPackages({QStringLiteral("1") + sep + QStringLiteral("Umsatz") + sep +
                                                        QStringLiteral("umsatz"),
                                                       QStringLiteral("2") + sep + QStringLiteral("Kunden") + sep +
                                                           QStringLiteral("kunden")},
                          services);
                      return new admin::frmReportingPackages(windows, windows.window(QStringLiteral("frmReportingPackages")));
                  }});
}

} // namespace cafe::screenshots
