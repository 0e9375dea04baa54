/*
 * Prepares demo surroundings for the display, diagnosis and mail export windows and hands each
 * window to the caller without showing it. The display shots write their settings and a rate row
 * first. The diagnosis shot uses fixed answers for name lookup and ping and reads client files
 * written to the demo folder, so its result doesn't depend on a real network.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "common/Clock.h"
#include "common/SettingsStore.h"
#include "common/VersionRecord.h"
#include "engine/Registration.h"
#include "platform/Database.h"
#include "tools/diagnosis/window/DiagnosisWindow.h"
#include "tools/display/DisplaySettings.h"
#include "tools/display/window/DisplayWindow.h"
#include "tools/display/window/StartWindow.h"
#include "tools/mailexport/window/MailWindow.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace cafe::screenshots {

namespace {

// KolmDisplay's settings in the demo folder, never the user's own.
void displaySettings(const DemoCafe& demo)
{
    using namespace display::ModRegistry;
    // Has to come before the save calls below, so that they write under the demo folder.
    SettingsStore::setRootFolder(QDir(demo.folder()).filePath(QStringLiteral("settings")));
    KolmDataEngine::registerClasses();
    {
        Database db = Database::open(demo.locator());
        // Both display shots run this, so the rate is added only when the table has no row yet.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Rate")).toInt() == 0)
            db.exec(QStringLiteral("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, "
                                   "DynamicMode, TouristMinimumAmount) VALUES (0.03, 0.05, 0.04, 1, 'Linear', 0)"));
    }
    saveDatabaseName(demo.locator());
    saveAdditionalText(QStringLiteral("Internet Café"));
    saveAdditionalText2(QStringLiteral("Willkommen!"));
    saveBackColor(display::storedColor(0x102040u));
    saveForeColorTimeDisplay(display::storedColor(0xFFD040u));
}

// Every demo computer resolves; PC03 does not answer, PC04 has no address.
class DemoResolver : public diagnosis::HostResolver {
public:
    QString firstIPv4(const QString& name) override
    {
        // An empty string is the answer for a computer without an address; the name is compared
        // without regard to case.
        if (name.compare(QLatin1String("PC04"), Qt::CaseInsensitive) == 0)
            return {};
        // The last two characters are read as a number and 10 is added: PC01 ends in 11 and PC03
        // in 13. A name without digits there counts as 0 and ends in 10.
        return QStringLiteral("192.168.1.%1").arg(name.right(2).toInt() + 10);
    }
};

// Only an address whose last part is exactly 13 times out, which is what DemoResolver gives for
// PC03. The dot in the suffix keeps a last part such as 113 from matching.
class DemoPinger : public diagnosis::Pinger {
public:
    int ping(const QString& address) override
    {
        return address.endsWith(QLatin1String(".13")) ? diagnosis::PingStatus::TimedOut
                                                       : diagnosis::PingStatus::Reply;
    }
};

// Writes 64 zero bytes and then the version records, so the records don't begin at the start of
// the file. WriteOnly empties an existing file first, so a repeated run doesn't append a second
// set.
void installDemoClient(const QString& folder, const QByteArray& records)
{
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(QStringLiteral("ZorvaneClient")));
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(64, '\0') + records);
}

// Copies the struct's bytes as they lie in memory, so the file follows the layout of VersionRecord
// in this build. The QByteArray holds its own copy and may outlive r.
QByteArray record(const char* component, quint16 a, quint16 b, quint16 c, quint16 d)
{
    const VersionRecord r = makeVersionRecord(component, a, b, c, d);
    return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
}

} // namespace

void addToolShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("kolmdisplay_start"), [](const DemoCafe& demo) -> QWidget* {
                      displaySettings(demo);
                      return new display::StartWindow(shotPrompter(), shotClock());
                  }});
    shots.append({QStringLiteral("kolmdisplay_display"), [](const DemoCafe& demo) -> QWidget* {
                      displaySettings(demo);
                      auto* window = new display::DisplayWindow(shotClock(), FontChoice{QStringLiteral("Arial"), true}, 96);
                      // With this attribute on, Qt would delete the window once it is closed,
                      // although the caller still holds the returned pointer.
                      window->setAttribute(Qt::WA_DeleteOnClose, false);
                      // At 1440 twips to the inch, 5000 twips at 96 dpi are about 333 pixels, so
                      // the window is about 666 pixels square.
                      window->resize(display::twipsToPixels(5000, 96) * 2, display::twipsToPixels(5000, 96) * 2);
                      return window;
                  }});
    shots.append({QStringLiteral("kolmdiagnosis"), [](const DemoCafe& demo) -> QWidget* {
                      // Both helpers are static because the window is given them and lives on
                      // after this lambda has returned.
                      static DemoResolver resolver;
                      static DemoPinger pinger;
                      const QString net = QDir(demo.folder()).filePath(QStringLiteral("net"));
                      // The two computers differ on purpose: PC01 gets three records of version 4,
                      // PC02 only two of version 3. PC03 and PC04 get no client file here.
                      installDemoClient(net + QStringLiteral("/PC01/opt/cafe"),
                                        record("ZorvaneClient", 4, 0, 0, 132) + record("KolmDataEngine", 4, 0, 0, 0)
                                            + record("KolmSeatStore", 4, 0, 0, 0));
                      installDemoClient(net + QStringLiteral("/PC02/opt/cafe"),
                                        record("ZorvaneClient", 3, 0, 0, 132) + record("KolmDataEngine", 3, 0, 0, 97));
                      auto* window = new diagnosis::DiagnosisWindow(shotPrompter(), resolver, pinger);
                      window->findChild<QLineEdit*>(QStringLiteral("txtDataBase"))->setText(demo.locator());
                      // The placeholder takes the position that PC01 and PC02 have in the folders
                      // written above.
                      window->findChild<QLineEdit*>(QStringLiteral("txtClientPath"))
                          ->setText(net + QStringLiteral("/{ComputerName}/opt/cafe/"));
                      window->startDiagnosis();
                      return window;
                  }});
    shots.append({QStringLiteral("kolmmail"), [](const DemoCafe& demo) -> QWidget* {
                      auto* window = new mailexport::MailWindow(shotPrompter());
                      window->findChild<QLineEdit*>(QStringLiteral("txtDatabase"))->setText(demo.locator());
                      // The two fields are only filled in; no export is started here.
                      window->findChild<QLineEdit*>(QStringLiteral("txtOutputFile"))
                          ->setText(QDir(demo.folder()).filePath(QStringLiteral("adressen.txt")));
                      return window;
                  }});
}

} // namespace cafe::screenshots
