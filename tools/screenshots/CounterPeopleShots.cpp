#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/lists/EmployeesRenderer.h"
#include "admin/lists/GeneralLogRenderer.h"
#include "admin/lists/SearchRenderers.h"
#include "admin/lists/UsersRenderer.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/PeopleWindows.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"
#include "platform/Database.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>

namespace cafe::screenshots {

namespace {

// Employees, their working time, calls and computer sessions, which the demo cafe itself does not hold.
void addPeople(const DemoCafe& demo)
{
    Database db = Database::open(demo.locator());
    if (db.scalar(QStringLiteral("SELECT count(*) FROM Tbl_Employees")).toInt() > 0)
        return;
    Transaction tx(db);
    const QDateTime day(QDate(2026, 3, 14), QTime(8, 0));
    const QList<QStringList> staff{{"Max", "Muster", "12.04.1985", "männlich", "Hauptstr. 1", "10115", "Berlin"},
                                   {"Eva", "Klein", "01.09.1990", "weiblich", "Ringweg 7", "10245", "Berlin"},
                                   {"Ole", "Brandt", "", "männlich", "", "", "Potsdam"}};
    int level = 0;
    for (const QStringList& e : staff) {
        db.exec(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, BirthDate, Gender, Street, Zip, City, "
                               "Country, PhoneNumber, EmailAddress, SecurityLevel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {e[0], e[1], e[2], e[3], e[4], e[5], e[6], QStringLiteral("Deutschland"), QStringLiteral("030 1234"),
                 e[0].toLower() + QStringLiteral("@cafe-central.de"), level});
        const qint64 id = db.scalar(QStringLiteral("SELECT max(ID) FROM Tbl_Employees")).toLongLong();
        for (int d = 0; d < 3; ++d) {
            const QDateTime start = day.addDays(-d).addSecs(level * 1800);
            db.exec(QStringLiteral("INSERT INTO Tbl_EmployeeLog (EmployeeID, DateStart, DateEnd) VALUES (?, ?, ?)"),
                    {id, start, d == 0 && level == 0 ? QVariant() : QVariant(start.addSecs(8 * 3600 + 1800 + d * 900))});
        }
        level = level == 0 ? 2 : level * 2;
    }
    const QStringList streets{"Lindenallee 4", "Am Markt 12", "Seestr. 3", "Bahnhofstr. 27"};
    for (int i = 0; i < streets.size(); ++i)
        db.exec(QStringLiteral("UPDATE Tbl_Users SET Gender = ?, Street = ?, Zip = ?, City = ?, Country = ?, "
                               "PhoneNumber = ?, EmailAddress = ?, BirthDate = ? WHERE ID = ?"),
                {i % 2 ? QStringLiteral("männlich") : QStringLiteral("weiblich"), streets[i], QStringLiteral("1011%1").arg(i),
                 QStringLiteral("Berlin"), QStringLiteral("Deutschland"), i == 2 ? QVariant() : QVariant(QStringLiteral("030 55%1").arg(i)),
                 i == 2 ? QVariant() : QVariant(QStringLiteral("kunde%1@example.org").arg(i)),
                 QStringLiteral("%1.0%2.%3").arg(10 + i).arg(3 + i).arg(1980 + i * 3), qint64(i + 1)});
    for (int i = 0; i < 6; ++i) {
        const QDateTime in = day.addSecs(i * 2700);
        db.exec(QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn, DateLoggedOut) "
                               "VALUES (?, ?, ?, ?)"),
                {qint64(i % 4 + 1), qint64(i % 4 + 1), in, i == 5 ? QVariant() : QVariant(in.addSecs(2400))});
        db.exec(QStringLiteral("INSERT INTO Tbl_IpCallLog (ComputerName, UserName, Lastname, Firstname, CalledNumber, "
                               "StartOfcall, EndOfcall, CallLength, CostOfcall) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("PC0%1").arg(i % 4 + 1), QStringLiteral("amaier"), QStringLiteral("Maier"),
                 QStringLiteral("Anna"), QStringLiteral("0049301234%1").arg(i), in, in.addSecs(95 + i * 30),
                 95 + i * 30, 0.19 + i * 0.05});
    }
    tx.commit();
}

struct People {
    admin::CounterMain* counter;
    admin::RenderServices services;
};

// The counter after a login of level 0 on the demo cafe, its people windows extended as they load.
People peopleOn(const DemoCafe& demo)
{
    addPeople(demo);
    admin::CounterMain* counter = &startCounter(demo, QSize(1180, 640));
    admin::frmMain* main = &counter->window();
    QObject::connect(&counter->windows(), &admin::ListWindows::loaded, counter, [main](admin::ListWindow* window) {
        if (auto* widget = main->findChild<admin::frmListWindow*>(window->formName()))
            admin::extendPeopleWindow(*widget, *window);
    });
    return {counter, admin::RenderServices{shotPrompter(), shotClock(), counter->progress(), counter->presenter(),
                         counter->windows(), [] { QApplication::processEvents(); }}};
}

// The window opened with its caption and context, filled, and pictured inside the main window.
QWidget* still(People& people, const QString& formName, const QString& caption,
               const std::function<void(admin::RenderServices&)>& fill)
{
    if (!caption.isEmpty()) {
        admin::ListWindow& window = people.counter->windows().window(formName);
        window.setCaption(caption);
        window.setContext(caption);
    }
    fill(people.services);
    // Over the whole work area but not maximised, so that the window's caption stays in the picture.
    if (auto* mdi = people.counter->window().findChild<QMdiArea*>()) {
        for (QMdiSubWindow* sub : mdi->subWindowList()) {
            if (sub->isVisible())
                sub->setGeometry(mdi->viewport()->rect());
        }
    }
    return screenshots::still(people.counter->window(), people.counter);
}

} // namespace

void addCounterPeopleShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("counter_users"), [](const DemoCafe& demo) -> QWidget* {
                      People people = peopleOn(demo);
                      return still(people, QStringLiteral("frmUsers"), QStringLiteral("Alle Users"),
                          [](admin::RenderServices& s) {
                              ResultTable users;
                              admin::modDataAccess::dbGetUsers(users);
                              admin::renderUsers(users, s);
                          });
                  }});
    shots.append({QStringLiteral("counter_call_log"), [](const DemoCafe& demo) -> QWidget* {
                      People people = peopleOn(demo);
                      return still(people, QStringLiteral("frmGeneralLog"), {}, [](admin::RenderServices& s) {
                          ResultTable log;
                          admin::modDataAccess::dbGetIpCallLog(log);
                          admin::renderGeneralLog(log, admin::callLogView(), s);
                      });
                  }});
    shots.append({QStringLiteral("counter_computer_log"), [](const DemoCafe& demo) -> QWidget* {
                      People people = peopleOn(demo);
                      return still(people, QStringLiteral("frmGeneralLog"), {}, [](admin::RenderServices& s) {
                          ResultTable log;
                          admin::modDataAccess::dbGetComputerLog(log);
                          admin::renderGeneralLog(log, admin::computerLogView(), s);
                      });
                  }});
    shots.append({QStringLiteral("counter_employees"), [](const DemoCafe& demo) -> QWidget* {
                      People people = peopleOn(demo);
                      return still(people, QStringLiteral("frmEmployees"), QStringLiteral("Alle Mitarbeiter"),
                          [](admin::RenderServices& s) { admin::renderEmployees(admin::modDataAccess::dbGetEmployees(), s); });
                  }});

}

} // namespace cafe::screenshots
