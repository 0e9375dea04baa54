#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/core/SearchWindow.h"
#include "admin/core/modOperations.h"
#include "admin/lists/EmployeesRenderer.h"
#include "admin/lists/ListRenderers.h"
#include "admin/staff/EmployeeLogWindow.h"
#include "admin/staff/SecurityLevels.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/StaffWindows.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewEmployee.h"
#include "platform/Database.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTabWidget>

namespace cafe::screenshots {

namespace {

// The demo cafe with four employees (levels 0, 2, 4, 8), their work time, and a computer and a call log.
admin::CounterMain& staffCounter(const DemoCafe& demo)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    logInToCounter(demo);
    Database db = Database::open(demo.locator());
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_EmployeeLog")).toInt() == 0) {
        const char* people[][5] = {{"Max", "Muster", "Berlin", "männlich", "0"}, {"Petra", "Lang", "Köln", "weiblich", "2"},
            {"Ömer", "Yilmaz", "Hamburg", "männlich", "4"}, {"Sara", "Klein", "Bonn", "weiblich", "8"}};
        for (const auto& p : people)
            db.exec(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, City, Gender, Country, "
                                   "PhoneNumber, EmailAddress, SecurityLevel) VALUES (?, ?, ?, ?, 'Deutschland', "
                                   "'0221 123456', ?, ?)"),
                {QString::fromUtf8(p[0]), QString::fromUtf8(p[1]), QString::fromUtf8(p[2]), QString::fromUtf8(p[3]),
                    QString::fromUtf8(p[0]).toLower() + QStringLiteral("@cafe-central.de"), QString::fromLatin1(p[4]).toInt()});
        const qint64 max = db.scalar(QStringLiteral("SELECT ID FROM Tbl_Employees WHERE FirstName = 'Max'")).toLongLong();
        const qint64 petra =
            db.scalar(QStringLiteral("SELECT ID FROM Tbl_Employees WHERE FirstName = 'Petra'")).toLongLong();
        const QList<std::tuple<qint64, const char*, const char*>> work{{max, "2026-03-14 08:00:00", "2026-03-14 09:30:00"},
            {max, "2026-03-13 08:00:00", "2026-03-13 10:15:00"}, {max, "2026-03-12 14:00:00", "2026-03-12 14:30:00"},
            {petra, "2026-03-14 12:00:00", nullptr}, {petra, "2026-03-13 12:00:00", "2026-03-13 18:00:00"}};
        for (const auto& [id, start, end] : work)
            db.exec(QStringLiteral("INSERT INTO Tbl_EmployeeLog (EmployeeID, DateStart, DateEnd) VALUES (?, ?, ?)"),
                {id, QString::fromLatin1(start), end ? QVariant(QString::fromLatin1(end)) : QVariant()});
        for (int i = 0; i < 6; ++i)
            db.exec(QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn, DateLoggedOut) "
                                   "VALUES (?, ?, ?, ?)"),
                {qint64(i % 4 + 1), qint64(i % 3 + 1), QDateTime(QDate(2026, 3, 14), QTime(9 + i, 5)),
                    QDateTime(QDate(2026, 3, 14), QTime(9 + i, 50))});
        admin::ModGlobal::setLoggedInEmployeeID(int(max));
    }
    admin::ModGlobal::setLoggedInEmployeeID(
        db.scalar(QStringLiteral("SELECT ID FROM Tbl_Employees WHERE FirstName = 'Max'")).toInt());
    admin::CounterMain* counter = &startLoggedInCounter();
    return *counter;
}

QWidget* employeeEditorShot(const DemoCafe& demo, int tab)
{
    admin::CounterMain& counter = staffCounter(demo);
    counter.window().hide();
    auto* presenter = new admin::NewEmployee({shotPrompter(), counter.presenter(), nullptr});
    auto* widget = new admin::frmNewEmployee(*presenter, &counter.window());
    presenter->setParent(widget);
    presenter->addListItems(QStringLiteral("txtSecurityLevel"), admin::securityLevels());
    presenter->setAction(QStringLiteral("CreateEmployee"));
    const QList<QPair<const char*, QString>> fields{{"txtFirstName", QStringLiteral("Jana")},
        {"txtLastName", QStringLiteral("Weiß")}, {"txtAge", QStringLiteral("12.04.1990")},
        {"txtGender", QStringLiteral("weiblich")}, {"txtPhoneNumber", QStringLiteral("0221 987654")},
        {"txtMobileNumber", QStringLiteral("0171 2345678")}, {"txtEmailAddress", QStringLiteral("jana@cafe-central.de")},
        {"txtHomePage", QStringLiteral("www.cafe-central.de")}, {"txtStreet", QStringLiteral("Domstraße 5")},
        {"txtZip", QStringLiteral("50667")}, {"txtCity", QStringLiteral("Köln")},
        {"txtCountry", QStringLiteral("Deutschland")}, {"txtPassword", QStringLiteral("geheim")},
        {"txtSecurityLevel", QStringLiteral("4")}};
    for (const auto& [name, value] : fields)
        presenter->setField(QLatin1String(name), value);
    presenter->Form_Activate();
    presenter->selectTab(QStringLiteral("TabStrip"), tab);
    widget->show();
    return still(*widget, &counter);
}

QWidget* listShot(const DemoCafe& demo, void (admin::modGeneral::*show)(), const QString& formName, int current)
{
    admin::CounterMain& counter = staffCounter(demo);
    (counter.general().*show)();
    if (admin::ListWindow* w = counter.windows().find(formName))
        w->list().setCurrentRow(current);
    return still(counter.window(), &counter);
}

// The call and computer log with its menu open beside the list.
QWidget* generalLogShot(const DemoCafe& demo)
{
    admin::CounterMain& counter = staffCounter(demo);
    counter.general().showComputerLog();
    if (admin::ListWindow* w = counter.windows().find(QStringLiteral("frmGeneralLog")))
        w->list().setSelection(1, 2);
    QApplication::processEvents();
    QApplication::processEvents();
    QPixmap picture = counter.window().grab();
    auto* list = counter.window().findChild<QWidget*>(QStringLiteral("frmGeneralLog"));
    if (auto* menu = list ? list->findChild<QMenu*>(QStringLiteral("mnuEdit")) : nullptr) {
        menu->popup(list->mapToGlobal(QPoint(240, 140)));
        QApplication::processEvents();
        const QPixmap shown = menu->grab();
        menu->hide();
        QPainter painter(&picture);
        painter.drawPixmap(list->mapTo(&counter.window(), QPoint(240, 140)), shown);
    }
    counter.window().hide();
    return pictureLabel(picture, &counter);
}

// The work-time log of all employees with three rows selected, and the sum they give.
QWidget* employeeLogShot(const DemoCafe& demo)
{
    admin::CounterMain& counter = staffCounter(demo);
    counter.window().hide();
    auto* windows = new admin::ListWindows(&counter);
    admin::RenderServices services = counter.listRenderers().services();
    admin::RenderServices own{services.prompter, services.clock, services.progress, services.status, *windows,
        services.processEvents};
    admin::ModGlobal::setCurrentEmployeeID(0);
    admin::ListWindow& window = windows->window(QStringLiteral("frmEmployeeLog"));
    window.setDesignSwitch(QStringLiteral("CmdDelete"), false);
    new admin::EmployeeLogWindow(window, shotPrompter(), counter.presenter(), operationsOf(counter));
    window.setCaption(QStringLiteral("Log für alle Mitarbeiter"));
    window.setSwitch(QStringLiteral("CmdDelete"), true);
    admin::renderEmployeeLog(shotData().dbGetEmployeeLog(0), own);
    // Made after the render, whose modal show would otherwise block the tool.
    auto* dialog = new admin::frmEmployeeLog(*windows, window, &counter.window());
    window.list().setSelection(0, 2);
    dialog->show();
    QApplication::processEvents();
    QApplication::processEvents();
    const QPixmap log = dialog->grab();
    dialog->hide();

    QStringList hours;
    for (int row : window.list().selectedRows())
        hours << window.list().cell(row, 4).text;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Zorvane"),
        admin::EmployeeLogWindow::sumText(hours).value_or(QString()), QMessageBox::Ok, dialog);
    box.show();
    QApplication::processEvents();
    const QPixmap sum = box.grab();
    box.hide();

    QPixmap picture(log.width(), log.height());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, log);
    painter.drawPixmap((log.width() - sum.width()) / 2, (log.height() - sum.height()) / 2, sum);
    painter.end();
    return pictureLabel(picture, &counter);
}

QWidget* searchShot(const DemoCafe& demo, const char* type, const char* field, const char* typed)
{
    admin::CounterMain& counter = staffCounter(demo);
    counter.window().hide();
    admin::modOperations& operations = operationsOf(counter);
    operations.showSearch(QString::fromLatin1(type));
    QDialog* search = counter.window().findChild<QDialog*>(QStringLiteral("frmSearch"));
    if (!search)
        return pictureLabel(QPixmap(), &counter);
    if (auto* presenter = dynamic_cast<admin::SearchWindow*>(
            operations.services().dialogs.find(QStringLiteral("frmSearch")))) {
        presenter->setField(QLatin1String(field), QString::fromUtf8(typed));
        presenter->cmdSearch_Click();
    }
    if (admin::ListWindow* w = counter.windows().find(QStringLiteral("frmSearch")))
        w->list().setCurrentRow(0);
    return still(*search, &counter);
}

} // namespace

void addStaffShots(QList<Shot>& shots)
{
    for (int tab = 1; tab <= 4; ++tab)
        shots.append({QStringLiteral("staff_new_employee_%1").arg(tab),
            [tab](const DemoCafe& demo) { return employeeEditorShot(demo, tab); }});
    shots.append({QStringLiteral("staff_employees"), [](const DemoCafe& demo) {
                      return listShot(demo, &admin::modGeneral::showAllEmployees, QStringLiteral("frmEmployees"), 1);
                  }});
    shots.append({QStringLiteral("staff_employee_log_sum"), &employeeLogShot});
    shots.append({QStringLiteral("staff_general_log"), &generalLogShot});
    const char* searches[][3] = {{"User", "txtLastName", ""}, {"Account", "txtuserName", ""},
        {"Mitarbeiter", "txtEmployeeLastName", ""}, {"Computer", "txtComputerName", "PC"},
        {"Vorwahlen", "txtPhoneDestination", ""}};
    for (const auto& s : searches)
        shots.append({QStringLiteral("staff_search_") + QString::fromLatin1(s[0]).toLower(),
            [s](const DemoCafe& demo) { return searchShot(demo, s[0], s[1], s[2]); }});
}

} // namespace cafe::screenshots
