/*
 * Takes pictures of the counter's workstation lists, their editors, the computer list's pop-up
 * menu and the client settings. Every shot begins in workstationCounter, which logs in, adds
 * sample rows and starts the counter. From there listShot opens a list in the main window,
 * editorShot and clientConfigShot hide the main window and show a filled dialog, and
 * computersMenuShot puts its picture together by hand. addWorkstationDialogShots ties these
 * helpers to shot names through function pointers and lambdas that run later.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/lists/SalesLists.h"
#include "admin/windows/frmClientConfig.h"
#include "admin/windows/frmIPPhone.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewApplication.h"
#include "admin/windows/frmNewComputer.h"
#include "admin/windows/frmNewScreenSaver.h"
#include "platform/Database.h"

#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QTableView>

namespace cafe::screenshots {

namespace {

// Logs in first, then adds rows, and starts the counter last, so that the sample data is there
// before a list is opened. Each table is filled only when it is empty, which lets several shots
// share one demo database.
admin::CounterMain& workstationCounter(const DemoCafe& demo)
{
    // Changes the default for the whole process: QLocale objects made without a name from here on
    // follow German rules, such as the decimal comma.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    logInToCounter(demo);
    Database db = Database::open(demo.locator());
    // The doubled quote is SQL's way of writing one quote inside a string, so the third row holds
    // Mobil D'land, the text the phone number editor shot also uses.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_IPPhone")).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO Tbl_IPPhone (Prefix, PricePerMinute, ProviderPricePerMinute, Description) "
                               "VALUES ('030', 0.05, 0.02, 'Berlin'), ('0049', 0.09, 0.04, 'Deutschland'), "
                               "('0171', 0.29, 0.19, 'Mobil D''land')"));
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Application")).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO Tbl_Application (ComputerID, AppName, AppExeName) VALUES "
                               "(1, 'Firefox', '/usr/bin/firefox'), (1, 'LibreOffice Writer', '/usr/bin/lowriter'), "
                               "(1, 'VLC', '/usr/bin/vlc')"));
    // The flags are bound as values in the order of the three placeholders, so the SQL needs no
    // boolean literal: the first two sites are enabled, the third is not. After C++ has read the
    // doubled backslashes, the second entry begins with two of them, as a network path does.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ScreenSaverSites")).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO Tbl_ScreenSaverSites (URL, DisplayTime, UserTimeOut, Enable) VALUES "
                               "('http://www.cafe-central.de/angebote.html', 30, 20, ?), "
                               "('\\\\server\\werbung\\kaffee.jpg', 15, 10, ?), "
                               "('http://www.getraenke-mueller.de/', 60, 30, ?)"),
            {true, true, false});
    admin::CounterMain* counter = &startLoggedInCounter();
    return *counter;
}

// The std::function parameter accepts a member function pointer of modGeneral as well as a lambda,
// so a caller can do extra work before opening the list. formName has to name the list that show
// opens; if it isn't found, the picture is still taken, but no row is selected.
QWidget* listShot(const DemoCafe& demo, const std::function<void(admin::modGeneral&)>& show, const QString& formName)
{
    admin::CounterMain& counter = workstationCounter(demo);
    show(counter.general());
    if (admin::ListWindow* w = counter.windows().find(formName))
        w->list().setCurrentRow(1);
    return still(counter.window(), &counter);
}

// Builds one editor from a widget type and its presenter type. The widget must be constructible
// from a presenter reference and a parent widget. The order matters: action and fields are set
// first, then Form_Activate runs on the filled presenter, and only then is the widget shown.
template <class Widget, class Presenter>
QWidget* editorShot(const DemoCafe& demo, const QString& action, const QList<QPair<QString, QVariant>>& fields)
{
    admin::CounterMain& counter = workstationCounter(demo);
    // Hidden so that the editor stands alone; the counter itself keeps running, as the editor uses
    // its presenter and is a child of its window.
    counter.window().hide();
    const admin::DialogPresenter::Services services{shotPrompter(), counter.presenter(), nullptr};
    Presenter* presenter = nullptr;
    // Decided at compile time, because presenters have different constructors. The branch not
    // taken is not instantiated, so a presenter without the two-argument constructor still
    // compiles; an ordinary if would need both calls to be valid.
    if constexpr (std::is_constructible_v<Presenter, admin::DialogPresenter::Services, admin::ListWindows&>)
        presenter = new Presenter(services, counter.windows());
    else
        presenter = new Presenter(services);
    auto* widget = new Widget(*presenter, &counter.window());
    // From here the widget owns the presenter and deletes it in its destructor.
    presenter->setParent(widget);
    presenter->setAction(action);
    for (const auto& [name, value] : fields)
        presenter->setField(name, value);
    presenter->Form_Activate();
    widget->show();
    return still(*widget, &counter);
}

// The computer list with its pop-up menu and the programs' sub-menu open over the second row.
QWidget* computersMenuShot(const DemoCafe& demo)
{
    admin::CounterMain& counter = workstationCounter(demo);
    counter.general().showAllComputers();
    counter.windows().window(QStringLiteral("frmComputers")).list().setCurrentRow(1);
    // The lookups go by object name and, for the grid, by type alone, so a renamed list or menu
    // has to be renamed here too.
    QWidget* list = counter.window().findChild<QWidget*>(QStringLiteral("frmComputers"));
    auto* menu = list->findChild<QMenu*>(QStringLiteral("mnuEdit"));
    auto* apps = list->findChild<QMenu*>(QStringLiteral("mnuApplications"));
    auto* grid = list->findChild<QTableView*>();
    // Lets pending layout and paint events run, so that the grab shows the list with its selected
    // row.
    QApplication::processEvents();
    // Menus are top-level windows of their own and would not appear in a grab of the main window.
    // That is why the window is grabbed first and the menus are painted into the picture
    // afterwards.
    QPixmap picture = counter.window().grab();
    // popup() returns at once, where exec() would wait for a choice. The point is given within the
    // table's viewport and has to be turned into screen coordinates.
    menu->popup(grid->viewport()->mapToGlobal(QPoint(220, 60)));
    QApplication::processEvents();
    // Opens the sub-menu beside its own entry. With the menu at (300, 200), 180 wide, and the
    // entry 44 below its top, the point is (479, 244), since QRect's right edge is left + width -
    // 1.
    apps->popup(menu->geometry().topRight() + QPoint(0, menu->actionGeometry(apps->menuAction()).top()));
    QApplication::processEvents();
    {
        // The block ends the painter before the picture is passed on. Menu positions are screen
        // coordinates, so the window's origin is taken off: with the window at (100, 80), a menu
        // at (479, 244) is drawn at (379, 164).
        QPainter painter(&picture);
        const QPoint origin = counter.window().mapToGlobal(QPoint(0, 0));
        painter.drawPixmap(menu->geometry().topLeft() - origin, menu->grab());
        painter.drawPixmap(apps->geometry().topLeft() - origin, apps->grab());
    }
    // The menus are closed only after they have been drawn, so they don't stay open on the screen
    // for the next shot.
    apps->hide();
    menu->hide();
    counter.window().hide();
    // The result is the finished picture and not the live window, which by now is hidden and has
    // no open menus.
    return pictureLabel(picture, &counter);
}

// The client settings as the read command shows them, on the tab given (1 to 5).
QWidget* clientConfigShot(const DemoCafe& demo, int tab)
{
    admin::CounterMain& counter = workstationCounter(demo);
    counter.window().hide();
    // The list holds the printer names on offer; the two printer fields set further down use
    // exactly these names.
    auto* presenter = new admin::ClientConfig({shotPrompter(), counter.presenter(), nullptr},
        {QStringLiteral("HP_LaserJet_Theke"), QStringLiteral("Canon_Farbe_Raum2")});
    // The stored settings go in first, so the values set below win over them. In the other order
    // the stored ones could replace the sample texts.
    admin::fillClientConfig(shotData().dbGetClientConfig(), *presenter);
    presenter->setField(QStringLiteral("txtDisclaimer"), QStringLiteral("\\\\server\\cafe\\disclaimer.html"));
    presenter->setField(QStringLiteral("chkActivateDisclaimer"), true);
    presenter->setField(QStringLiteral("cboShutDownTime"), QStringLiteral("23:30"));
    presenter->setField(QStringLiteral("txtShutDownWarning"), QStringLiteral("Der Computer wird in 5 Minuten Heruntergefahren"));
    presenter->setField(QStringLiteral("chkAutoShutDown"), true);
    presenter->setField(QStringLiteral("cboColorPrinter"), QStringLiteral("Canon_Farbe_Raum2"));
    presenter->setField(QStringLiteral("cboBlackWhitePrinter"), QStringLiteral("HP_LaserJet_Theke"));
    presenter->setField(QStringLiteral("txtColorPagePrice"), QStringLiteral("0,5"));
    presenter->setField(QStringLiteral("txtBWPagePrice"), QStringLiteral("0,1"));
    // The two options exclude each other, so both are set to leave exactly one of them on.
    presenter->setField(QStringLiteral("optAdvanced"), true);
    presenter->setField(QStringLiteral("optStandard"), false);
    presenter->setField(QStringLiteral("txtConfigString"), QStringLiteral("$ EUR für § Minuten"));
    // The tab is passed on as counted from 1 and chosen in the presenter before the widget exists,
    // so the widget is built from a presenter that is already filled.
    presenter->selectTab(QStringLiteral("TabStrip"), tab);
    auto* widget = new admin::frmClientConfig(*presenter, &counter.window());
    presenter->setParent(widget);
    presenter->Form_Activate();
    widget->show();
    return still(*widget, &counter);
}

} // namespace

void addWorkstationDialogShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("counter_phone_numbers"), [](const DemoCafe& demo) {
                      return listShot(demo, &admin::modGeneral::showPhoneNumbers, QStringLiteral("frmPhoneNumbers"));
                  }});
    shots.append({QStringLiteral("counter_computers"), [](const DemoCafe& demo) {
                      return listShot(demo, &admin::modGeneral::showAllComputers, QStringLiteral("frmComputers"));
                  }});
    shots.append({QStringLiteral("counter_ip_phone"), [](const DemoCafe& demo) {
                      // The values repeat the third sample row, with the prices as text with a
                      // decimal comma: 0.29 in the table is 0,29 here.
                      return editorShot<admin::frmIPPhone, admin::IPPhone>(demo, QStringLiteral("EditPhoneNumber"),
                          {{QStringLiteral("txtPrefix"), QStringLiteral("0171")},
                              {QStringLiteral("txtPricePerMinute"), QStringLiteral("0,29")},
                              {QStringLiteral("txtProviderPricePerMinute"), QStringLiteral("0,19")},
                              {QStringLiteral("txtDescription"), QStringLiteral("Mobil D'land")}});
                  }});
    shots.append({QStringLiteral("counter_new_computer"), [](const DemoCafe& demo) {
                      return editorShot<admin::frmNewComputer, admin::NewComputer>(demo,
                          QStringLiteral("CreateComputer"),
                          {{QStringLiteral("txtComputerName"), QStringLiteral("PC04")},
                              {QStringLiteral("txtCPU"), QStringLiteral("Core i5")},
                              {QStringLiteral("txtRam"), QStringLiteral("8 GB")},
                              {QStringLiteral("chkActivateComputer"), true}});
                  }});
    shots.append({QStringLiteral("counter_computers_menu"), &computersMenuShot});
    shots.append({QStringLiteral("counter_applications"), [](const DemoCafe& demo) {
                      // The sample programs all carry ComputerID 1, so that ID has to be current
                      // before the list of programs is opened.
                      return listShot(demo, [](admin::modGeneral& general) {
                          // PC01, as its row in the computer list makes it current.
                          admin::ModGlobal::setCurrentComputerID(1);
                          general.showApplications();
                      }, QStringLiteral("frmApplications"));
                  }});
    shots.append({QStringLiteral("counter_new_application"), [](const DemoCafe& demo) {
                      return editorShot<admin::frmNewApplication, admin::NewApplication>(demo,
                          QStringLiteral("CreateApplication"),
                          {{QStringLiteral("txtAppName"), QStringLiteral("GIMP")},
                              {QStringLiteral("txtAppExeName"), QStringLiteral("/usr/bin/gimp")}});
                  }});
    shots.append({QStringLiteral("counter_screen_savers"), [](const DemoCafe& demo) {
                      return listShot(demo, &admin::modGeneral::showScreenSaverSites, QStringLiteral("frmScreenSaver"));
                  }});
    shots.append({QStringLiteral("counter_new_screen_saver"), [](const DemoCafe& demo) {
                      // Shows the first sample site again, with its 30 and 20 from the table.
                      return editorShot<admin::frmNewScreenSaver, admin::NewScreenSaver>(demo,
                          QStringLiteral("EditScreenSaverSite"),
                          {{QStringLiteral("txtURL"), QStringLiteral("http://www.cafe-central.de/angebote.html")},
                              {QStringLiteral("txtDisplayTime"), QStringLiteral("30")},
                              {QStringLiteral("txtUserTimeout"), QStringLiteral("20")}});
                  }});
    // tab is captured by value because the lambdas run after the loop has ended; a reference would
    // then be dangling.
    for (int tab = 1; tab <= 5; ++tab)
        shots.append({QStringLiteral("counter_client_config_%1").arg(tab),
            [tab](const DemoCafe& demo) { return clientConfigShot(demo, tab); }});
}

} // namespace cafe::screenshots
