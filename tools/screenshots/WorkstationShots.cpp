/*
 * Adds a single shot, the list of reporting packages, filled with two sample records and built
 * directly instead of through the counter. The filler writes into a set of list windows, from
 * which the form is then created.
 */
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/lists/ReportingPackagesFiller.h"
#include "admin/windows/WorkstationWindows.h"
#include "common/RecordString.h"

namespace cafe::screenshots {

namespace {

// Drops every text and reports an empty one, which meets the interface where no status bar is on
// show.
class NoPanel final : public admin::StatusPanel {
public:
    void setPanelText(int, const QString&) override {}
    QString panelText(int) const override { return {}; }
};

} // namespace

void addWorkstationShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("counter_reporting_packages"), [](const DemoCafe&) -> QWidget* {
                      // Filled as the command fills it; shown here without blocking the tool.
                      static NoPanel panel;
                      // Static because the returned form works on these windows after the lambda
                      // has ended. The panel is declared before the progress window that takes it,
                      // so it is also destroyed after it.
                      static admin::ListWindows windows;
                      static admin::ProgressWindow progress(shotClock(), panel);
                      admin::RenderServices services{shotPrompter(), shotClock(), progress, panel, windows, [] {}};
                      const QChar sep = RecordString::separator();
                      // Each record is three fields joined by the separator, here a number, a
                      // title and a lower-case name.
                      admin::fillReportingPackages({QStringLiteral("1") + sep + QStringLiteral("Umsatz") + sep +
                                                        QStringLiteral("umsatz"),
                                                       QStringLiteral("2") + sep + QStringLiteral("Kunden") + sep +
                                                           QStringLiteral("kunden")},
                          services);
                      // Looked up after filling, by the name of the list the form displays.
                      return new admin::frmReportingPackages(windows, windows.window(QStringLiteral("frmReportingPackages")));
                  }});
}

} // namespace cafe::screenshots
